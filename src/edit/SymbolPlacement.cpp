/*
 * Places single-point symbols. Each public call goes through PlaceSymbol, which checks the click
 * and the room in the lists, then appends a symbol record and its element at a given column,
 * reorders the measure and returns the record index, or 0 on failure. Placed turns that index into
 * an EditResult that is Changed only when a symbol was added. The chord call then fills the new
 * record's chord fields.
 */
#include "edit/SymbolPlacement.h"

#include "edit/NoteEntry.h"
#include "edit/PlacedElement.h"
#include "model/ElementOrder.h"
#include "model/RecordOps.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"

namespace tavrino::edit {

namespace {

constexpr float kSymbolArgA = 24.0f;
constexpr uint8_t kChordSource = 7;
constexpr int kFirstMark = 202;
constexpr int kLastMark = 498;

// No dialog answer: the record never takes chord fields by accident.
const model::DialogHandOver &NoDialog()
{
    static const model::DialogHandOver none;
    return none;
}

// Appends the symbol record and its element and orders the measure; the
// record's index, 0 when a list is full.
int16_t PlaceSymbol(model::Score &score, const ToolClick &click, float x, int32_t argB)
{
    // Both checks come before anything is appended.
    if (!ClickInScore(score, click) || ElementListFull(score))
        return 0;
    // The click's whole staff step becomes the record's vertical value as a float; argB carries
    // the glyph or the chord index.
    const int16_t symbol =
        model::AddSymbolRecord(score, click.Tool, x, float(click.Step), kSymbolArgA, argB, NoDialog());
    if (symbol == 0)
        return 0;
    AppendPlacedElement(score, model::kKindSymbol, click.Staff, click.Measure, x, symbol);
    // The element was appended at the list's end, so the measure is sorted again to put it in
    // column order.
    model::SortMeasureElements(score, click.Measure);
    return symbol;
}

EditResult Placed(int16_t symbol)
{
    EditResult r;
    r.Changed = symbol != 0;
    return r;
}

} // namespace

// Inclusive at both ends: 202 and 498 are mark tools, while the dynamics code 201 and the chord
// code 700 are not.
bool IsMarkTool(int code)
{
    return code >= kFirstMark && code <= kLastMark;
}

EditResult PlaceDynamics(model::Score &score, const ToolClick &click, int32_t glyph)
{
    return Placed(PlaceSymbol(score, click, click.InsertX, glyph));
}

EditResult PlaceMark(model::Score &score, const ToolClick &click)
{
    // Marks snap to FineX, the eighth-column grid, while dynamics and chords use InsertX.
    return Placed(PlaceSymbol(score, click, click.FineX, 0));
}

EditResult PlaceChordSymbol(model::Score &score, const ToolClick &click, const ChordChoice &chord)
{
    const int16_t symbol = PlaceSymbol(score, click, click.InsertX, chord.ChordIndex);
    if (symbol != 0) {
        model::ScoreSymbol &s = score.SymbolData[std::size_t(symbol)];
        s.Source = kChordSource;
        // The chord index and pattern are narrowed into byte fields; within the documented ranges
        // 0..49 and 0..41 they pass unchanged.
        s.ChordType = model::Saturate<uint8_t>(chord.ChordIndex);
        s.ChordPattern = model::Saturate<uint8_t>(chord.Pattern);
        s.ChordStart = chord.Start;
        s.ChordBeats = chord.Beats;
    }
    return Placed(symbol);
}

} // namespace tavrino::edit
