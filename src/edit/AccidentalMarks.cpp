#include "edit/AccidentalMarks.h"

#include "model/AccidentalSigns.h"
#include "model/ElementOrder.h"
#include "model/PitchTables.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <optional>

namespace tavrino::edit {

namespace {

bool IsAlterable(int code)
{
    return model::IsNoteCode(code) || model::IsGraceNoteCode(code);
}

int PitchClass(int key)
{
    return key % 12;
}

// Calls f(element, note) for every note record of the staff in the measure,
// in list order.
template <typename F> void ForEachStaffNote(model::Score &score, int16_t staff, int16_t measure, F &&f)
{
    const int upper = model::UpperBound(score.ScoreData);
    for (int32_t i = model::FindMeasureInsertIndex(score, measure); i <= upper; ++i) {
        model::ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Measure > measure)
            break;
        if (e.Staff != staff || e.Measure != measure || e.Kind != model::kKindNote)
            continue;
        if (model::ScoreNote *n = model::NoteOf(score, e))
            f(i, *n);
    }
}

// Calls f(key, alter) for the main note and each filled chord slot.
template <typename F> void ForEachPitch(model::ScoreNote &n, F &&f)
{
    f(n.Key, n.Alter);
    for (int k = 0; k < model::kChordSlots; ++k) {
        if (n.ChordY[std::size_t(k)] == model::kChordSlotEmpty)
            break;
        model::ChordNoteRec &c = n.ChordNote[std::size_t(k)];
        f(c.Key, c.Alter);
    }
}

} // namespace

bool AccidentalAlteration(int code, int &alteration)
{
    const std::optional<int> a = model::AlterationOfSign(code);
    if (a)
        alteration = *a;
    return a.has_value();
}

void UpdateAccidentalMarks(model::Score &score, int16_t staff, int16_t measure)
{
    const model::StaffMeasureState *cell = score.GridCell(staff, measure);
    const int keySignature = cell ? cell->KeySignature : 0;

    // Pass 1: the key signature; every other record of the staff is cleared.
    ForEachStaffNote(score, staff, measure, [&](int32_t, model::ScoreNote &n) {
        n.Alter = 0;
        for (model::ChordNoteRec &c : n.ChordNote)
            c.Alter = 0;
        if (!IsAlterable(n.Code))
            return;
        ForEachPitch(n, [&](uint8_t key, int16_t &alter) {
            alter = int16_t(model::KeySignatureAlteration(keySignature, PitchClass(key)));
        });
    });

    // Pass 2: each accidental rewrites the later notes of its staff
    // position's key, in that octave only, as it reads on the page; a later
    // accidental overwrites what an earlier one set.
    ForEachStaffNote(score, staff, measure, [&](int32_t i, model::ScoreNote &a) {
        int alteration = 0;
        if (!AccidentalAlteration(a.Code, alteration))
            return;
        const uint8_t marked = a.Key;
        ForEachStaffNote(score, staff, measure, [&](int32_t j, model::ScoreNote &n) {
            if (j <= i || !IsAlterable(n.Code))
                return;
            ForEachPitch(n, [&](uint8_t key, int16_t &alter) {
                if (key == marked)
                    alter = int16_t(alteration);
            });
        });
    });
}

void UpdateAccidentalMarks(model::Score &score, int16_t staff, int16_t first, int16_t last)
{
    first = std::max<int16_t>(first, 1);
    last = std::min<int16_t>(last, score.MeasureCount);
    for (int16_t m = first; m <= last; ++m)
        UpdateAccidentalMarks(score, staff, m);
}

} // namespace tavrino::edit
