/*
 * Finds the clef a staff is read in by walking the element list in order, where the last clef
 * element before a point wins, and falls back to the measure's attribute clef. StepOfKey maps a
 * pitch back to a staff step through that clef's table. ClefLeadsItsMeasure looks both ways from
 * one clef element, within the run of its own measure.
 */
#include "model/ClefInForce.h"

#include "model/Clefs.h"
#include "model/ElementOrder.h"
#include "model/PitchTables.h"
#include "model/SymbolCodes.h"

#include <stdexcept>

namespace tavrino::model {

std::optional<int16_t> ClefElementInForce(const Score &score, int16_t staff, int16_t measure, float x)
{
    std::optional<int16_t> clef;
    const int last = UpperBound(score.ScoreData);
    for (int i = 1; i <= last; ++i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        // The scan relies on the list being in measure order, so the first element past the
        // measure ends it.
        if (e.Measure > measure)
            break;
        if (e.Measure == 0 || e.Staff != staff || e.Kind != kKindNote)
            continue;
        // In the target measure, the first element of the staff right of x ends the scan, so clefs
        // listed after it are not considered.
        if (e.Measure == measure && e.X > x)
            break;
        const ScoreNote *n = e.NoteIndex >= 1 ? ItemAt(score.NoteData, e.NoteIndex) : nullptr;
        if (!n)
            throw std::out_of_range("element names no note record");
        if (const auto found = ClefOfSymbolCode(n->Code))
            clef = *found;
    }
    return clef;
}

int16_t AttributeClef(const StaffMeasureState &cell)
{
    // The lower staff of a pair (Part 2) always reads in bass (-2), whatever clef the cell stores.
    constexpr int16_t kBass = -2;
    return cell.Part == 2 ? kBass : cell.Clef;
}

std::optional<int16_t> StepOfKey(int16_t clef, int octaveShift, int key)
{
    const std::optional<int> base = ClefStaffIndexBase(clef);
    // The octave shift is taken off before the lookup: with octaveShift 1, key 60 looks up pitch
    // 48, which must lie in 0..PitchCount-1.
    const int written = key - 12 * octaveShift;
    if (!base || written < 0 || written >= PitchCount)
        return std::nullopt;
    return PitchToStaffPos(written, *base);
}

bool ClefLeadsItsMeasure(const Score &score, int32_t element)
{
    const ScoreElement *clef = element >= 1 ? ItemAt(score.ScoreData, element) : nullptr;
    const ScoreNote *own = clef && clef->Kind == kKindNote ? NoteOf(score, *clef) : nullptr;
    if (!own || !ClefOfSymbolCode(own->Code))
        return false;
    auto precedes = [&](int32_t i) {
        const ScoreElement &e = score.ScoreData[std::size_t(i)];
        if (e.Staff != clef->Staff || e.Kind != kKindNote || !(e.X < clef->X))
            return false;
        const ScoreNote *n = NoteOf(score, e);
        return n && (IsNoteCode(n->Code) || IsRestCode(n->Code) || IsGraceNoteCode(n->Code) ||
                     IsGraceRestCode(n->Code));
    };
    // Each direction stops at the first element of another measure, since a measure's elements sit
    // together in the list.
    for (int32_t i = element - 1; i >= 1 && score.ScoreData[std::size_t(i)].Measure == clef->Measure; --i)
        if (precedes(i))
            return false;
    const int32_t last = UpperBound(score.ScoreData);
    for (int32_t i = element + 1; i <= last && score.ScoreData[std::size_t(i)].Measure == clef->Measure; ++i)
        if (precedes(i))
            return false;
    return true;
}

std::optional<int16_t> ClefInForce(const Score &score, int16_t staff, int16_t measure, float x)
{
    if (const std::optional<int16_t> element = ClefElementInForce(score, staff, measure, x))
        return element;
    if (const StaffMeasureState *cell = score.GridCell(staff, measure))
        return AttributeClef(*cell);
    return std::nullopt;
}

} // namespace tavrino::model
