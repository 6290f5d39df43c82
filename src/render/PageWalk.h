#pragma once

// The state of one walk of the symbol renderer over the elements of a page,
// shared by the files that draw each kind. Everything here lives for one call
// of DrawPageSymbols.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "render/ChordSymbolPlace.h"
#include "render/LedgerLines.h"
#include "render/PageExtent.h"
#include "render/PageSymbols.h"
#include "render/RenderTarget.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrino::render {

struct ContentUnderMarks;

struct PageWalk
{
    PageWalk(RenderMode mode, RenderTarget &target, int page, model::Score &score, model::ScoreView &view,
             PageSymbolsWindow &window)
        : Mode(mode), Target(target), Page(page), Score(score), View(view), Window(window)
    {
    }

    RenderMode Mode;
    RenderTarget &Target;
    int Page;
    model::Score &Score;
    model::ScoreView &View;
    PageSymbolsWindow &Window;
    // The walk's own draw flags (one per element of ScoreData), or null:
    // the elements' DrawState.
    std::vector<std::uint8_t> *Flags = nullptr;
    // Told of each element before it is drawn, or null.
    ElementWatch *Watch = nullptr;

    int32_t ElementIndex = 0;
    int32_t LastElement = 0;
    int32_t WalkMeasure = 0;
    int WalkLine = 0;
    float MeasureOriginX = 0;
    float ElementDX = 0;
    float ElementY = 0;
    int32_t CurrentElement = 0;
    int16_t Shade = 0;
    Colour ElementColor = 0;
    float DeviceScaleX = 1.0f;
    float DeviceScaleY = 1.0f;
    int32_t RestartPending = 0;
    int32_t RestartIndex = 0;
    int16_t PreviousStaff = 0;
    int16_t NoteCode = 0;

    // Tuplet group state (the group being drawn).
    int32_t OpenTupletId = -1;
    int16_t GroupStemDir = 0;
    float GroupStartX = 0;
    float GroupEndX = 0;
    float GroupStartY = 0;
    float GroupClosedX = 0;
    // Kept across elements, outside the group reset.
    int16_t BracketSide = 0;
    int16_t TupletStartX = 0;

    // Where the chord symbols of the page's lines stand apart.
    ChordSymbolRows ChordRows;
    // The heads beside which the ledger lines of a staff on the walked line
    // stand (LedgerNeighbours), gathered for a line and staff once.
    const LedgerNeighbours *LedgerNeighboursOf(int staff);
    struct LedgerRow
    {
        int Line, Staff;
        std::unique_ptr<LedgerNeighbours> Heads;
    };
    std::vector<LedgerRow> LedgerRows;
    // The heads of each staff of one line (by staff), gathered in one pass.
    const std::vector<LedgerHead> &LedgerHeadsOf(int line, int staff);
    int LedgerHeadsLine = 0;
    std::vector<std::vector<LedgerHead>> LedgerHeads;
    // What the fermatas over the page's staves stand clear of, measured
    // when the first one is drawn (render/MarkLift.h).
    std::shared_ptr<ContentUnderMarks> MarkContent;

    // Where PrintArticulations puts the marks.
    float ArticX = 0;
    float AccentY = 0;
    float TenutoY = 0;
    float StaccatoY = 0;

    void ResetGroupState()
    {
        GroupStemDir = 0;
        OpenTupletId = -1;
        GroupStartX = 0;
        GroupEndX = 0;
        GroupStartY = 0;
        GroupClosedX = 0;
    }

    // The element being walked and its records; nullptr when an index is
    // outside its array (the step that needs it is then passed over).
    model::ScoreElement *Element() { return model::ItemAt(Score.ScoreData, ElementIndex); }
    model::ScoreNote *Note()
    {
        const model::ScoreElement *e = Element();
        return e ? model::ItemAt(Score.NoteData, e->NoteIndex) : nullptr;
    }
    void FinishElement()
    {
        if (Element())
            MarkDrawn(ElementIndex);
    }
    // Whether element i (an index into ScoreData) is drawn on this page: its
    // DrawState, or its flag in the walk's own flags (DrawnFlags).
    bool Drawn(int32_t i) const
    {
        return Flags ? (*Flags)[std::size_t(i)] == 1 : Score.ScoreData[std::size_t(i)].DrawState == 1;
    }
    void MarkDrawn(int32_t i)
    {
        if (Flags)
            (*Flags)[std::size_t(i)] = 1;
        else
            Score.ScoreData[std::size_t(i)].DrawState = 1;
    }

    // The mark element e is drawn with: its own on the screen, none on a
    // page drawn for output (printed, or a page picture). The selection and
    // the copy mark are editing states the file keeps; paper shows neither.
    std::uint8_t ShownMark(const model::ScoreElement &e) const
    {
        return Window.RenderingForOutput != 0 ? std::uint8_t(0) : e.Mark;
    }

    // Canvas y of staff position p (steps) of the element's staff on the walked line.
    float StaffPosY(int staff, double p) const;
    // The staff positions of the staff on the walked line whose y lies within
    // the page's extent (PageExtentY); empty when the staff has no place.
    Extent PositionsOnPage(int staff) const;
    // Note x of the element: MeasureOriginX + ElementDX.
    float NoteX() const { return MeasureOriginX + ElementDX; }
    // Canvas units right of the walked measure's content origin where its
    // stored column x is drawn (layout/ContentSpread.h): an element's
    // ElementDX before its glyph's own offsets.
    float ColumnDX(double x) const;
};

// Glyph printing: CurrentX := x; CurrentY := y + OffsetY of the row; prints the
// row's character. No OffsetX (callers that use it add it to x).
void PrintGlyphRow(RenderTarget &target, int row, float x, float y);
// Prints the character of a held glyph code (low 16 bits) at the current pen.
void PrintGlyphChar(RenderTarget &target, std::int32_t glyph);
// Prints the character of a symbol-table row at the current pen, or, given
// (x, y), with the pen put there first (no OffsetY). A code outside the table
// prints nothing.
void PrintRowChar(RenderTarget &target, int row);
void PrintRowChar(RenderTarget &target, int row, float x, float y);
// Prints the character of a row at the current pen at `scale` times the
// font's size, its baseline (the line a clef names, a head's centre) where
// the full-size character's would be. The font's size is given back.
void PrintRowCharScaled(RenderTarget &target, int row, float scale);
// OffsetY of a symbol-table row; 0 for a code outside the table.
float RowOffsetY(int row);

// Writes a target property only when it differs.
template <typename T, typename V> inline void SetWhenDifferent(T &property, const V &value)
{
    if (property != value)
        property = value;
}

} // namespace tavrino::render
