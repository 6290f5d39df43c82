#pragma once

// The element every placement appends for its new record.

#include "model/Score.h"

#include <cstdint>

namespace tavrino::edit {

// True when the element list cannot take one more element.
bool ElementListFull(const model::Score &score);

// Appends an element of `kind` (symbol, note, text or graphic) on the staff,
// with the staff's channel, pointing at record `record` of its kind's array,
// and moves it to the end of its measure's run. Returns its index; 0 (and
// nothing appended) when the list is full or the staff does not exist.
int32_t AppendPlacedElement(model::Score &score, uint8_t kind, int16_t staff, int16_t measure, float x,
                            int32_t record);

} // namespace tavrino::edit
