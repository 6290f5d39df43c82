/*
 * Draws the elements of one page by walking the score's element list in order from the page's
 * first measure, after the frame has filled LineStaffY for that page. DrawPage sets up a PageWalk
 * and clears draw flags, either in each element's DrawState or in caller-owned DrawnFlags. It then
 * maps each measure of the page to its line and x origin, draws graphics that begin on earlier
 * pages, and runs Walk. Walk colours each element and dispatches it by kind to the graphic, text,
 * placed-symbol or note painters. The PageWalk members give those painters staff positions, column
 * offsets and ledger-line neighbours cached per line and staff, and the print helpers put
 * symbol-table glyphs on the target as UTF-8.
 */
#include "render/PageSymbols.h"

#include "layout/ContentSpread.h"
#include "layout/PageFlow.h"
#include "model/ClefInForce.h"
#include "model/Clefs.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/ChordNotes.h"
#include "render/GraphicPainters.h"
#include "render/LedgerLines.h"
#include "render/MusicGlyphs.h"
#include "render/NoteHeads.h"
#include "render/Notes.h"
#include "render/PageWalk.h"
#include "render/Texts.h"
#include "render/TupletGroups.h"
#include "render/TupletMarks.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tavrino::render {

using namespace model;

// Turns column x of the walked measure into a canvas distance: the drawn column times the view's
// XUnit.
float PageWalk::ColumnDX(double x) const
{
    return float(layout::DrawnColumn(View, WalkMeasure, x) * View.XUnit);
}

// Canvas y of staff position p on the walked line is the band top plus (SpaceAbove + p) steps;
// band 100, SpaceAbove 2, p 4 and step 5 give 100 + 6*5 = 130. A missing band or staff gives 0.
float PageWalk::StaffPosY(int staff, double p) const
{
    const float *band = View.LineStaffY.Cell(WalkLine, staff);
    const ScoreStaff *st = ItemAt(Score.StaffData, staff);
    if (!band || !st)
        return 0.0f;
    return float(*band + (st->SpaceAbove + p) * View.StepHeight);
}

// Gathers the extent of every note head of one line, for all staves in one pass, as neighbours for
// ledger lines. Only the last line asked is cached, so asking for another line rebuilds the whole
// table.
const std::vector<LedgerHead> &PageWalk::LedgerHeadsOf(int line, int staff)
{
    // Returned for a staff outside the table, so the reference is always to a live vector.
    static const std::vector<LedgerHead> none;
    if (LedgerHeadsLine != line) {
        // Every staff of the line in one pass over its elements.
        LedgerHeadsLine = line;
        // One slot per staff plus slot 0, so staff numbers index the table directly.
        LedgerHeads.assign(std::size_t(std::max<int>(Score.StaffDataCount, 0)) + 1, {});
        const ScorePage *pg = ItemAt(View.PageData, Page);
        if (pg && line >= 1 && line < kPageLineSlots) {
            const int first = pg->LineFirstMeasure[std::size_t(line)];
            const int count = pg->LineMeasureCount[std::size_t(line)];
            const layout::LineOfMeasures measures(Score, View, Page, first);
            const int32_t upper = UpperBound(Score.ScoreData);
            // Starts at the first element filed at or after the line's first measure and stops at
            // the first element past its last measure.
            for (int32_t i = FindMeasureInsertIndex(Score, Saturate<int16_t>(first)); i >= 1 && i <= upper;
                 ++i) {
                const ScoreElement &e = Score.ScoreData[std::size_t(i)];
                if (e.Measure >= first + count)
                    break;
                const ScoreNote *n = e.Kind == kKindNote ? ItemAt(Score.NoteData, e.NoteIndex) : nullptr;
                // Only heads are gathered: elements without a note or staff slot, transposition
                // marks, controllers, clefs, rests and notes without a finite x are skipped.
                if (!n || e.Staff < 1 || std::size_t(e.Staff) >= LedgerHeads.size() ||
                    n->Code == SymTranspose || IsControllerCode(n->Code) || ClefOfSymbolCode(n->Code) ||
                    IsRestCode(n->Code) || IsGraceRestCode(n->Code) || !std::isfinite(n->X))
                    continue;
                const float w = layout::HeadWidth(n->Code, View.StepHeight);
                LedgerHead h;
                h.Left = measures.ColumnX(e.Measure, n->X);
                h.Right = h.Left + w;
                double top = n->Y, bottom = n->Y;
                bool seconds = false; // a head a step from another stands beside the stem
                // ChordY holds the chord's other heads up to the first empty slot. Top and bottom
                // become the smallest and largest positions, and seconds is set once any two
                // heads, the main one included, lie exactly one step apart.
                for (std::size_t k = 0; k < n->ChordY.size() && n->ChordY[k] != kChordSlotEmpty; ++k) {
                    const double p = n->ChordY[k];
                    seconds = seconds || std::abs(p - n->Y) == 1.0;
                    for (std::size_t j = 0; j < k && !seconds; ++j)
                        seconds = std::abs(p - double(n->ChordY[j])) == 1.0;
                    top = std::min(top, p);
                    bottom = std::max(bottom, p);
                }
                // When PlaceChordHeads displaces a head, the extent widens by one head width: to
                // the right with the stem up, to the left with it down.
                if (seconds) {
                    const bool up = layout::HeadsStemUp(n->Code, layout::StemDrawnUp(Score, i));
                    if (PlaceChordHeads(*n, up).AnyDisplaced())
                        (up ? h.Right : h.Left) += up ? w : -w;
                }
                // The same 40 that DrawNoteElement adds to a head's y before DrawLedgerLines, so
                // heads and ledger lines are compared in one frame.
                h.Top = StaffPosY(e.Staff, top) + 40.0;
                h.Bottom = StaffPosY(e.Staff, bottom) + 40.0;
                LedgerHeads[std::size_t(e.Staff)].push_back(h);
            }
        }
    }
    return staff >= 1 && std::size_t(staff) < LedgerHeads.size() ? LedgerHeads[std::size_t(staff)] : none;
}

// Finds the LedgerNeighbours of a staff on the walked line, or makes one. Its gatherer captures
// the line by value, so it keeps reading that line after the walk moves on. Each is held by
// unique_ptr, so returned pointers stay valid as LedgerRows grows.
const LedgerNeighbours *PageWalk::LedgerNeighboursOf(int staff)
{
    for (const LedgerRow &row : LedgerRows)
        if (row.Line == WalkLine && row.Staff == staff)
            return row.Heads.get();
    const int line = WalkLine;
    auto gather = [this, line, staff] { return LedgerHeadsOf(line, staff); };
    LedgerRows.push_back({line, staff, std::make_unique<LedgerNeighbours>(gather, View.StepHeight)});
    return LedgerRows.back().Heads.get();
}

// The range of staff positions visible on the page: the page's y extent minus the staff's zero,
// divided by StepHeight. With y from 0 to 500, zero 130 and step 5 it is -26 to 74. A missing band
// or staff, or a step that is not positive, gives the empty range 0 to -1.
Extent PageWalk::PositionsOnPage(int staff) const
{
    const float *band = View.LineStaffY.Cell(WalkLine, staff);
    const ScoreStaff *st = ItemAt(Score.StaffData, staff);
    const double step = View.StepHeight;
    if (!band || !st || !(step > 0.0))
        return {0.0, -1.0};
    const Extent y = PageExtentY(Target, View);
    const double zero = double(*band) + double(st->SpaceAbove) * step;
    return {(y.Low - zero) / step, (y.High - zero) / step};
}

// Encodes the glyph's single UTF-16 unit as UTF-8: one byte below 0x80, two below 0x800, otherwise
// three; U+00E9 becomes C3 A9.
void PrintGlyphChar(RenderTarget &target, std::int32_t glyph)
{
    const char16_t u = GlyphUnit(glyph);
    // No character, or half of a surrogate pair: nothing to print.
    if (u == 0 || (u >= 0xD800 && u <= 0xDFFF))
        return;
    char buf[3];
    std::size_t n = 0;
    if (u < 0x80) {
        buf[n++] = char(u);
    } else if (u < 0x800) {
        buf[n++] = char(0xC0 | (u >> 6));
        buf[n++] = char(0x80 | (u & 0x3F));
    } else {
        buf[n++] = char(0xE0 | (u >> 12));
        buf[n++] = char(0x80 | ((u >> 6) & 0x3F));
        buf[n++] = char(0x80 | (u & 0x3F));
    }
    target.Print(std::string_view(buf, n));
}

// Positions at x and at y shifted by the row's OffsetY, then prints. A code outside the table
// prints nothing and leaves the position as it was.
void PrintGlyphRow(RenderTarget &target, int row, float x, float y)
{
    if (!IsSymbolTableCode(row))
        return;
    const SymbolMetrics &m = SymbolTable(row);
    target.CurrentX = x;
    target.CurrentY = y + m.OffsetY;
    PrintGlyphChar(target, m.GlyphChar);
}

// Prints at the current position; a code outside the table prints nothing.
void PrintRowChar(RenderTarget &target, int row)
{
    if (IsSymbolTableCode(row))
        PrintGlyphChar(target, SymbolTable(row).GlyphChar);
}

// The position is set even when the code prints nothing.
void PrintRowChar(RenderTarget &target, int row, float x, float y)
{
    target.CurrentX = x;
    target.CurrentY = y;
    PrintRowChar(target, row);
}

// Prints at scale times the current size while keeping the glyph cell's baseline still. The
// baseline is found from CurrentY at the old size, and CurrentY is moved so that the ascent at the
// new size ends on it. Only the font size is put back afterwards.
void PrintRowCharScaled(RenderTarget &target, int row, float scale)
{
    const float size = target.FontSize;
    const double baseline = target.CurrentY + MusicGlyphs::CellAscent * target.FontSizeUnits();
    target.FontSize = size * scale;
    target.CurrentY = static_cast<float>(baseline - MusicGlyphs::CellAscent * target.FontSizeUnits());
    PrintRowChar(target, row);
    target.FontSize = size;
}

// 0 for codes outside the symbol table.
float RowOffsetY(int row)
{
    return IsSymbolTableCode(row) ? SymbolTable(row).OffsetY : 0.0f;
}

namespace {

// Glyph sizes of the music font on the canvas and on the printer.
constexpr float kCanvasGlyphSize = 24.0f;
constexpr float kPrinterGlyphSize = 20.0f;

// Where each measure of the page stands: its line and the canvas x of its
// start. Taken from the page's lines, so an empty measure still moves the
// measures after it and the walk may go back to an earlier measure.
struct PageMeasures
{
    int First = 0; // measure of origin[0]
    // Canvas x where each measure's content starts, indexed by measure minus First.
    std::vector<float> Origin;
    // Page line of each measure; a slot no line wrote keeps 0.
    std::vector<uint8_t> Line;

    // True for measures from First through the last slot grown.
    bool Holds(int m) const { return m >= First && m - First < int(Origin.size()); }
};

PageMeasures MeasuresOfPage(const Score &score, const ScoreView &view, int page, const ScorePage &pg)
{
    PageMeasures pm;
    pm.First = pg.LineFirstMeasure[1];
    // The lines the frame draws: a line taller than the canvas, alone on
    // its page, is walked too.
    const int lines = std::min<int>(layout::PageLinesDrawn(score, view, page), kPageLineSlots - 1);
    for (int l = 1; l <= lines; ++l) {
        const int first = pg.LineFirstMeasure[std::size_t(l)];
        const int count = pg.LineMeasureCount[std::size_t(l)];
        // A line left empty before a measure wider than a line holds
        // nothing to walk; the lines after it still do.
        if (count == 0)
            continue;
        // Slots count from First, so a line starting before it ends the table.
        if (first < pm.First)
            break;
        const layout::LineOfMeasures measures(score, view, page, first);
        for (int m = first; m < first + count; ++m) {
            const std::size_t slot = std::size_t(m - pm.First);
            if (pm.Origin.size() <= slot) {
                pm.Origin.resize(slot + 1, 0.0f);
                pm.Line.resize(slot + 1, 0);
            }
            pm.Origin[slot] = float(measures.ContentX(m));
            pm.Line[slot] = uint8_t(l);
        }
    }
    return pm;
}

// Sets the music font at the mode's glyph size. Bold and italic are both turned off, each only
// when it is set.
void SetMusicFont(PageWalk &walk)
{
    RenderTarget &t = walk.Target;
    SetWhenDifferent(t.FontName, std::string(MusicFontName));
    SetWhenDifferent(t.FontSize, walk.Mode == RenderMode::Canvas ? kCanvasGlyphSize : kPrinterGlyphSize);
    if (t.FontBold) {
        t.FontBold = false;
        t.FontItalic = false;
    }
    if (t.FontItalic)
        t.FontItalic = false;
}

// Chooses the element's ink. A note recomputes walk.Shade from velocity as (127 - v) * 2 * 0.74 +
// 32: velocity 127 gives 32, velocity 64 gives 125.24, rounded to 125. The shade stays in the
// walk, so an element without a note reuses the last one.
void ColourElement(PageWalk &walk, const ScoreElement &e)
{
    RenderTarget &t = walk.Target;
    if (const ScoreNote *n = ItemAt(walk.Score.NoteData, e.NoteIndex)) {
        const int16_t span = int16_t((127 - n->Velocity) * 2);
        walk.Shade = RoundTo<int16_t>(double(span) * 0.74 + 32.0);
    }
    walk.ElementColor =
        walk.Window.Options.NoteColorChecked ? Rgb(walk.Shade, walk.Shade, walk.Shade) : Rgb(0, 0, 0);
    // Mark 2 sets CopyReadyFlag whether or not the mark is the one shown.
    if (e.Mark == 2)
        walk.Window.CopyReadyFlag = 1;
    // The shown mark picks the colour: 0 the shade (or black), 1 selected red, 2 copy blue; any
    // other value leaves ForeColor as it was.
    switch (walk.ShownMark(e)) {
    case 0:
        SetWhenDifferent(t.ForeColor, walk.ElementColor);
        if (e.Kind == kKindSymbol) {
            // Placed symbols are never shaded.
            walk.ElementColor = Rgb(0, 0, 0);
            t.ForeColor = Rgb(0, 0, 0);
        }
        break;
    case 1:
        SetWhenDifferent(t.ForeColor, SelectedColor);
        break;
    case 2:
        SetWhenDifferent(t.ForeColor, CopyMarkColor);
        break;
    default:
        break;
    }
}

// Heads take ledger lines out to them; rests of either size take their own
// (PrintRest), controller events and clefs none.
bool TakesLedgerLines(int code)
{
    return code != SymController && code != SymClefTreble && code != SymClefBass && code != SymClefAlto &&
           code != SymClefTenor && code != SymClefSoprano && !IsRestCode(code) && !IsGraceRestCode(code);
}

// A clef element that opens its line's first measure, before any note or
// rest of its staff, is drawn by the line's header in place of the old clef.
bool ClefInLineHeader(const PageWalk &walk, const ScoreElement &e, const ScoreNote &n)
{
    if (!ClefOfSymbolCode(n.Code))
        return false;
    const ScorePage *pg = ItemAt(walk.View.PageData, walk.Page);
    // Only a clef in the measure that opens the walked line qualifies.
    if (!pg || walk.WalkLine < 1 || walk.WalkLine >= kPageLineSlots ||
        pg->LineFirstMeasure[std::size_t(walk.WalkLine)] != e.Measure)
        return false;
    return ClefLeadsItsMeasure(walk.Score, walk.ElementIndex);
}

// Draws a note-kind element. An element without a note, a transposition mark or a clef drawn by
// the line header is only finished. A change of staff resets the group state, and tuplet members
// go to DrawTupletMember. Any other element gets its x offset, y and code, then ledger lines, then
// its head or chord, and is finished before its marks.
void DrawNoteElement(PageWalk &walk, ScoreElement &e)
{
    const ScoreNote *found = walk.Note();
    if (!found || found->Code == SymTranspose || ClefInLineHeader(walk, e, *found)) {
        walk.FinishElement();
        return;
    }
    const ScoreNote &n = *found;
    if (e.Staff != walk.PreviousStaff)
        walk.ResetGroupState();
    walk.PreviousStaff = e.Staff;
    if (n.TupletFlag > 0) {
        DrawTupletMember(walk, e, n);
        return;
    }
    if (walk.GroupStartX == 0)
        walk.ResetGroupState();

    const float *band = walk.View.LineStaffY.Cell(walk.WalkLine, e.Staff);
    const ScoreStaff *st = ItemAt(walk.Score.StaffData, e.Staff);
    // A staff without a band on this line, or outside 1..StaffDataCount, draws nothing but is
    // still finished so the walk moves on.
    if (!band || !st || e.Staff < 1 || e.Staff > walk.Score.StaffDataCount) {
        walk.FinishElement();
        return;
    }
    const float step = walk.View.StepHeight;
    walk.ElementDX = walk.ColumnDX(n.X);
    // The same formula as StaffPosY, on the walked line.
    walk.ElementY = *band + float(st->SpaceAbove) * step + n.Y * step;
    walk.NoteCode = Saturate<int16_t>(int64_t(n.Code));
    if (TakesLedgerLines(walk.NoteCode))
        DrawLedgerLines(walk.Target, walk.Score, walk.View, walk.Page, walk.WalkLine, e.Staff, walk.NoteX(),
                        walk.ElementY + 40.0f, HeadWiderThanFilled(n.Code, step),
                        walk.LedgerNeighboursOf(e.Staff));
    BeginNote(walk, e, n);
    // An empty first chord slot means a lone head; otherwise the element is drawn as a chord.
    if (n.ChordY[0] == kChordSlotEmpty)
        DrawSingleElement(walk, e, n);
    else
        DrawChord(walk, e, n);
    walk.FinishElement();
    FinishNoteMarks(walk);
}

// Sends an element to its painter by kind. Graphics and texts are drawn before the music font is
// set; the other kinds get it first. Note elements are finished inside DrawNoteElement, and every
// other kind is finished here, unknown kinds included.
void Dispatch(PageWalk &walk, ScoreElement &e)
{
    switch (e.Kind) {
    case kKindGraphic:
        DrawGraphicElement(walk, e);
        walk.FinishElement();
        return;
    case kKindText:
        DrawTextElement(walk, e);
        walk.FinishElement();
        return;
    default:
        break;
    }
    SetMusicFont(walk);
    switch (e.Kind) {
    case kKindSymbol:
        DrawPlacedSymbol(walk, e);
        break;
    case kKindMeasureMarker:
        // A measure marker draws nothing; it resets the group state, so no group carries over into
        // the next measure.
        walk.ResetGroupState();
        break;
    case kKindNote:
        DrawNoteElement(walk, e);
        return;
    default:
        break; // unknown kinds are passed over
    }
    walk.FinishElement();
}

// A graphic is filed with its first measure, so the walk of a page does not
// reach one that begins on an earlier page: its pieces on this page (a tie
// over the page break, a slur through the whole page) are drawn here, before
// the walk. An ellipse reaching this page draws here only when it ends here.
void DrawGraphicsFromEarlierPages(PageWalk &walk, const PageMeasures &pm)
{
    const int first = pm.First;
    const int last = first + int(pm.Origin.size()) - 1;
    // With the page holding measures 10 to 14, a graphic from 8 to 20 arrives, but a circle from 8
    // to 20 does not, since its end lies past the page.
    auto arrives = [&](const ScoreGraphic &g) {
        const int from = std::min(g.Measure1, g.Measure2);
        const int to = std::max(g.Measure1, g.Measure2);
        return from < first && to >= first && (to <= last || g.Code != SymCircle);
    };
    const auto &graphics = walk.Score.GraphicData;
    // Without any arriving graphic there is no scan; slot 0 of GraphicData is not tested.
    if (std::none_of(graphics.begin() + (graphics.empty() ? 0 : 1), graphics.end(), arrives))
        return;
    const std::vector<ScoreElement> &data = walk.Score.ScoreData;
    // Taking the list as ordered by measure, the scan ends at the first element of this page's
    // measures.
    for (std::size_t i = 1; i < data.size() && data[i].Measure < first; ++i) {
        const ScoreElement &e = data[i];
        const ScoreGraphic *g = e.Kind == kKindGraphic ? ItemAt(graphics, e.GraphicIndex) : nullptr;
        if (g && arrives(*g)) {
            if (walk.Watch) {
                walk.Watch->Line = 0; // each piece names its line
                walk.Watch->Drawing(e);
            }
            // These elements are coloured and drawn but not marked drawn, so the walk may still
            // meet them.
            ColourElement(walk, e);
            DrawGraphicElement(walk, e);
        }
    }
}

// Steps through the elements from ElementIndex. A painter may ask for a restart at another element
// through RestartPending and RestartIndex, so elements already drawn are stepped over by their
// flag. The walk ends past LastElement, or at the first element whose measure lies beyond
// LastVisibleMeasure or outside the page table.
void Walk(PageWalk &walk, const PageMeasures &pm)
{
    std::vector<ScoreElement> &data = walk.Score.ScoreData;
    // Every path finishes an element or moves on; the bound only guards
    // against a restart that would never end.
    const long long maxSteps = 16LL * (walk.LastElement + 2) + 64;
    // With LastElement 100 the bound is 16 * 102 + 64 = 1696 steps.
    for (long long steps = 0; steps < maxSteps; ++steps) {
        if (walk.RestartPending > 0) {
            walk.ElementIndex = walk.RestartIndex;
            walk.RestartPending = 0;
            walk.RestartIndex = 0;
        }
        if (walk.ElementIndex > walk.LastElement)
            return;
        ScoreElement *e = ItemAt(data, walk.ElementIndex);
        // Index 0, elements already drawn and measures before the page are stepped over.
        if (!e || walk.ElementIndex < 1 || walk.Drawn(walk.ElementIndex) || e->Measure < pm.First) {
            ++walk.ElementIndex;
            continue;
        }
        if (e->Measure > walk.View.LastVisibleMeasure || !pm.Holds(e->Measure))
            return; // past the page's last line
        const std::size_t slot = std::size_t(e->Measure - pm.First);
        // The measure, line and origin of this element, for the painters.
        walk.WalkMeasure = e->Measure;
        walk.WalkLine = pm.Line[slot];
        walk.MeasureOriginX = pm.Origin[slot];
        walk.CurrentElement = walk.ElementIndex;

        const int32_t index = walk.ElementIndex;
        if (walk.Watch) {
            walk.Watch->Line = walk.WalkLine;
            walk.Watch->Drawing(*e);
        }
        ColourElement(walk, *e);
        Dispatch(walk, *e);
        // A step that neither finished its element nor moved on would stall the walk.
        if (walk.ElementIndex == index && walk.RestartPending == 0 && !walk.Drawn(index))
            walk.MarkDrawn(index);
    }
}

} // namespace

namespace {

// The body shared by both entry points; `watch` is null for a plain draw.
void DrawPage(RenderMode mode, RenderTarget &target, int page, Score &score, ScoreView &view,
              PageSymbolsWindow &window, DrawnFlags *flags, ElementWatch *watch)
{
    PageWalk walk(mode, target, page, score, view, window);
    walk.Watch = watch;
    // Any render satisfies a pending redraw request.
    window.RedrawPending = 0;
    // With flags, draw state goes to a fresh vector sized to the element list and the score's
    // DrawState is left alone; without them, DrawState is cleared in the score from index 1.
    if (flags) {
        flags->Drawn.assign(score.ScoreData.size(), 0);
        walk.Flags = &flags->Drawn;
    } else {
        for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
            score.ScoreData[i].DrawState = 0;
    }
    // On the printer, a positive print scale from the view is used over the target's device scale.
    if (mode == RenderMode::Printer) {
        walk.DeviceScaleX = view.PrintScaleX > 0 ? view.PrintScaleX : float(target.DeviceScaleX());
        walk.DeviceScaleY = view.PrintScaleY > 0 ? view.PrintScaleY : float(target.DeviceScaleY());
    } else {
        // 1 on the canvas; a page picture drawn smaller to fit its sheet
        // places its curves in its own pixels.
        walk.DeviceScaleX = float(target.DeviceScaleX());
        walk.DeviceScaleY = float(target.DeviceScaleY());
    }
    // With flags, the first elements are read as PrepareScoreForPages left them; without, they are
    // rebuilt here.
    if (!flags)
        SetMeasureFirstElements(score);
    walk.LastElement = UpperBound(score.ScoreData);
    // LastVisibleMeasure becomes the score's last measure index, so in Walk the page table is what
    // ends the walk at the page.
    view.LastVisibleMeasure = Saturate<int16_t>(UpperBound(score.MeasureData));

    // Page 0, or a page that PageData does not hold, draws no symbols.
    if (const ScorePage *pg = page >= 1 ? ItemAt(view.PageData, page) : nullptr) {
        const PageMeasures pm = MeasuresOfPage(score, view, page, *pg);
        walk.WalkMeasure = pm.First;
        walk.WalkLine = 1;
        // A page whose lines hold no measures draws nothing.
        if (!pm.Origin.empty()) {
            walk.MeasureOriginX = pm.Origin[0];
            // Start at the page's first measure; a stale first element (a
            // measure without elements) falls back to the search.
            const ScoreMeasure *first = ItemAt(score.MeasureData, pm.First);
            const ScoreElement *start = first ? ItemAt(score.ScoreData, first->FirstElement) : nullptr;
            walk.ElementIndex = (start && first->FirstElement >= 1 && start->Measure == pm.First)
                                    ? first->FirstElement
                                    : FindMeasureInsertIndex(score, Saturate<int16_t>(pm.First));
            // Earlier-page graphics are drawn first, so this page's own elements are drawn over
            // them.
            DrawGraphicsFromEarlierPages(walk, pm);
            Walk(walk, pm);
        }
    }

    // Leaves the target on the music font for whatever draws next.
    if (target.FontName != MusicFontName) {
        target.FontName = std::string(MusicFontName);
        target.FontSize = kCanvasGlyphSize;
    }
}

} // namespace

void DrawPageSymbols(RenderMode mode, RenderTarget &target, int page, Score &score, ScoreView &view,
                     PageSymbolsWindow &window, DrawnFlags *flags)
{
    DrawPage(mode, target, page, score, view, window, flags, nullptr);
}

// A local window and local flags leave the caller's window and the score's DrawState untouched;
// any message the render adds is dropped with the window.
void WalkPageSymbols(RenderMode mode, RenderTarget &target, int page, Score &score, ScoreView &view,
                     const RenderOptions &options, ElementWatch &watch)
{
    PageSymbolsWindow window;
    window.Options = options;
    window.RenderingForOutput = 1;
    DrawnFlags flags;
    DrawPage(mode, target, page, score, view, window, &flags, &watch);
}

} // namespace tavrino::render
