/*
 * Derives a measure's width in columns from the X of the notes and glyph symbols in it, and the
 * right edge their glyphs reach. Each scan starts at element 1 of ScoreData, skips earlier
 * measures and relies on measure order: the first element of a later measure ends it. The
 * per-staff edge is the exception and filters the whole list. The width calculations write Width,
 * sometimes NaturalWidth, and may raise Beats.
 */
#include "layout/MeasureWidth.h"

#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolTable.h"

namespace tavrino::layout {

using namespace tavrino::model;

namespace {

constexpr float kMinMeasureWidth = 2.0f;

// Resolves -1 to the current measure; nullptr when the index names no measure.
ScoreMeasure *ResolveMeasure(Score &score, const ScoreView &view, int16_t &index)
{
    // Writing through the reference tells the caller which measure -1 stood for, even when the
    // lookup then finds none.
    if (index == kCurrentMeasureIndex)
        index = view.CurrentMeasure;
    return ItemAt(score.MeasureData, index);
}

// The X of a note or glyph symbol element and its code; false for every
// other element.
bool ContentOf(const Score &score, const ScoreElement &e, float &x, int &code, bool &isSymbol)
{
    if (const ScoreSymbol *sym = SymbolOf(score, e)) {
        x = sym->X;
        code = sym->Code;
        isSymbol = true;
        return true;
    }
    if (const ScoreNote *note = NoteOf(score, e)) {
        x = note->X;
        code = note->Code;
        isSymbol = false;
        return true;
    }
    return false;
}

// A glyph symbol that pushed the width to w keeps Beats at least 2 x w.
void RaiseBeats(ScoreMeasure &measure, int16_t w)
{
    // Dividing by 2.0 keeps odd Beats exact: Beats 11 against w 6 gives 5.5 < 6, so Beats becomes
    // 12. Saturate holds anything above 255 at 255.
    if (measure.Beats / 2.0 < w)
        measure.Beats = Saturate<uint8_t>(2 * int(w));
}

} // namespace

float CalcMeasureWidth(Score &score, const ScoreView &view, int16_t &index)
{
    ScoreMeasure *measure = ResolveMeasure(score, view, index);
    if (!measure)
        return 0.0f;
    // Both fields start at the floor of 2, so an early return at the next measure leaves
    // NaturalWidth at 2 while Width takes w.
    measure->Width = kMinMeasureWidth;
    measure->NaturalWidth = kMinMeasureWidth;
    int16_t w = 2;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        if (e.Measure < index)
            continue;
        if (e.Measure > index) {
            measure->Width = w;
            return w;
        }
        float x = 0.0f;
        int code = 0;
        bool isSymbol = false;
        if (!ContentOf(score, e, x, code, isSymbol))
            continue;
        const float reach = x + 1.0f;
        // The test is strict: a note at X 5.4 reaches 6.4 > 2, so w becomes round(6.4) = 6. A
        // later note at X 5 reaches exactly 6 and changes nothing.
        if (reach > static_cast<float>(w)) {
            w = RoundTo<int16_t>(reach);
            if (isSymbol)
                RaiseBeats(*measure, w);
        }
    }
    measure->Width = w;
    measure->NaturalWidth = w;
    return w;
}

float CalcMeasureWidthMoreThan(Score &score, const ScoreView &view, int16_t &index)
{
    ScoreMeasure *measure = ResolveMeasure(score, view, index);
    if (!measure)
        return 0.0f;
    int16_t w = RoundTo<int16_t>(measure->Width);
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        if (e.Measure < index)
            continue;
        if (e.Measure > index) {
            // This exit updates Width only; NaturalWidth changes only when the scan reaches the
            // end of the list.
            if (w > measure->Width) {
                measure->Width = w;
                return w;
            }
            return 0.0f;
        }
        float x = 0.0f;
        int code = 0;
        bool isSymbol = false;
        if (!ContentOf(score, e, x, code, isSymbol))
            continue;
        // Unlike CalcMeasureWidth, this tests X itself against w, so a note standing on column w
        // still widens. Width 6 and X 6 give w = round(7) = 7, and 7 is returned.
        if (x >= static_cast<float>(w)) {
            w = RoundTo<int16_t>(x + 1.0f);
            if (isSymbol)
                RaiseBeats(*measure, w);
        }
    }
    if (w > measure->Width) {
        measure->Width = w;
        measure->NaturalWidth = w;
        return w;
    }
    return 0.0f;
}

float GetMeasureRightEdge(const Score &score, int16_t measure)
{
    float edge = 0.0f;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        if (e.Measure < measure)
            continue;
        if (e.Measure > measure)
            break;
        float x = 0.0f;
        int code = 0;
        bool isSymbol = false;
        if (!ContentOf(score, e, x, code, isSymbol))
            continue;
        const float r = x + SymbolTable(code).Width;
        if (r > edge)
            edge = r;
    }
    // Adding 0.76 before rounding: edge 4.3 gives 5.06, which rounds to 5, and an empty measure
    // gives round(0.76) = 1.
    return static_cast<float>(RoundHalfEven(static_cast<double>(edge) + 0.76));
}

float GetStaffMeasureRightEdge(const Score &score, int16_t staff, int16_t measure)
{
    float edge = 0.0f;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        const ScoreElement &e = score.ScoreData[i];
        // Equality tests replace the ordered skip and stop, so every element is checked; only
        // glyph symbols count here, not notes.
        if (e.Staff != staff || e.Measure != measure)
            continue;
        if (const ScoreSymbol *sym = SymbolOf(score, e)) {
            const float r = sym->X + SymbolTable(sym->Code).Width;
            if (r > edge)
                edge = r;
        }
    }
    return edge;
}

} // namespace tavrino::layout
