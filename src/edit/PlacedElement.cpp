/*
 * Builds the element that placement code appends for a new record: it takes the staff's channel
 * and the record index in the field of its kind, then goes into its measure's ordered run.
 * ElementListFull guards the append, so a caller can test for room before making the record.
 */
#include "edit/PlacedElement.h"

#include "model/ElementOrder.h"

namespace tavrino::edit {

bool ElementListFull(const model::Score &score)
{
    return model::UpperBound(score.ScoreData) >= model::kMaxUpperBound;
}

int32_t AppendPlacedElement(model::Score &score, uint8_t kind, int16_t staff, int16_t measure, float x,
                            int32_t record)
{
    const model::ScoreStaff *st = model::ItemAt(score.StaffData, staff);
    // A full list, a missing staff record or a staff number below 1 returns 0 before anything is
    // pushed, so a 0 result means the list is unchanged.
    if (ElementListFull(score) || !st || staff < 1)
        return 0;
    model::ScoreElement e;
    e.Kind = kind;
    e.Staff = staff;
    e.Measure = measure;
    e.X = x;
    e.Channel = st->Channel;
    switch (kind) {
    case model::kKindSymbol:
        e.SymbolIndex = record;
        break;
    case model::kKindNote:
        e.NoteIndex = record;
        break;
    case model::kKindText:
        e.TextIndex = record;
        break;
    case model::kKindGraphic:
        e.GraphicIndex = record;
        break;
    default:
        break;
    }
    score.ScoreData.push_back(e);
    // n is the upper bound right after the push, the index of the new element, and
    // PlaceElementInOrder is given that index.
    const int32_t n = model::UpperBound(score.ScoreData);
    model::PlaceElementInOrder(score, n);
    return n;
}

} // namespace tavrino::edit
