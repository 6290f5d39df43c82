#pragma once

// The flow of the score's measures into lines and pages against the canvas,
// and the geometric questions asked of it afterwards: which page and line a
// measure stands on, where a measure begins, how wide a line header is, how
// many lines fit on a page and where each staff of each line begins.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>

namespace tavrino::layout {

// Bounds of the flow: a page holds lines 1..64 (LineStaffY has rows for no
// more), a line at most 255 measures (a byte counts them); page stamps stop
// at 255 and line stamps at 127.
constexpr int kMaxLinesPerPage = model::kLineStaffYLines - 1;
constexpr int kMaxMeasuresPerLine = 255;
constexpr int kMaxPageStamp = 255;
constexpr int kMaxLineStamp = 127;

// Width in columns of the line-start header (clef, naturals where the
// measure changes the key, key signature, time signature) of a staff on a
// line whose first measure is given (HeaderWidthForKey).
int16_t HeaderWidthAt(const model::Score &score, int staff, int firstMeasure);

// Width in columns of the header of a line whose first measure is given,
// for every staff of it: the widest staff's header, so that the measures
// of all staves begin at one x and the system's bar lines line up.
int16_t SystemHeaderWidthAt(const model::Score &score, int firstMeasure);

// Lines that fit on the page: 0 when none does, when there are no staves or
// when the count does not fit in 16 bits.
int16_t CalcLinesPerPage(const model::Score &score, const model::ScoreView &view, int page);

// Lines of the page that are drawn: those that fit, and at least every line
// the flow put on the page (a line taller than the canvas stands alone on
// its page), within the rows of LineStaffY.
int PageLinesDrawn(const model::Score &score, const model::ScoreView &view, int page);

// The factor, at most 1, by which a printed or exported page is drawn so
// that its top area, its lines and the strip the flow keeps free at its
// foot fit one output page (OutputPageHeight): 1 for every page whose
// lines fit.
double PageFitScale(const model::Score &score, const model::ScoreView &view, int page);

// Whole columns of `span` canvas units, the fraction dropped; 0 when a
// column has no width.
int32_t WholeColumns(double span, double xUnit);

// The staff lines of a line run past its measures to the canvas' right edge
// short of TopOffset columns. With the line's measures taking lineColumns
// columns (each width rounded as it is added): the whole columns left after
// them, and the canvas x where the lines and the line's closing bar end.
int32_t RemainingColumns(const model::ScoreView &view, int32_t lineColumns);
double LineEndX(const model::ScoreView &view, int32_t lineColumns);

// Header width of the line of the page that holds the measure, the same
// for every staff (SystemHeaderWidthAt of the line's first measure); the
// header of measure 1 decides when no line of the page holds it.
int16_t CalcLineHeaderWidth(const model::Score &score, const model::ScoreView &view, int page, int staff,
                            int measure);

// Columns a measure is drawn wider than stored, its content moved right by
// them; negative, narrower and moved left (ContentShift, as the last flow
// found it by layout/MeasureStart.h).
int16_t MeasureContentShift(const model::ScoreView &view, int measure);

// Width in columns of a measure as drawn: the stored width, its content
// shift and the room its content is spread by under its chord names
// (layout/ContentSpread.h, SpreadRoom). Everything that places measures
// side by side adds these.
float DrawnMeasureWidth(const model::Score &score, const model::ScoreView &view, int measure);

// Where a measure stands on its line, the line's first measure given:
// the columns from where the line's measures begin (the end of its header)
// to the measure's left edge, the drawn widths of the measures before it
// added as they are, a fraction of a column included. The one answer to
// where a measure begins: the bar lines, the notes and everything placed in
// a measure, the pointer and its hit test, the selection box, the velocity
// bars and the play box all ask it, so that a measure a fraction of a column
// wide moves every later bar line with its notes.
double MeasureColumnsInLine(const model::Score &score, const model::ScoreView &view, int lineFirst,
                            int measure);

// Whole columns the measures of a line take up to and including `measure`
// (MeasureColumnsInLine and its width, to the nearest column): where the
// page frame's staff lines and closing bar reckon the line's end from.
int32_t LineColumnsThrough(const model::Score &score, const model::ScoreView &view, int lineFirst,
                           int measure);

// Canvas x where the line of measures lineFirst..lineLast ends: where its
// staff lines and its closing bar end (LineEndX of its whole columns). Its
// last measure is drawn on to there: the one answer to where a line's last
// measure ends, which the page frame (the closing bar, what stands over it
// and the screen's end-of-line mark), the pointer and its hit test, the
// selection box, the velocity bars and the play box all ask.
double LineRightX(const model::Score &score, const model::ScoreView &view, int lineFirst, int lineLast);

// The measures of one line of a page on the canvas, the line's first
// measure given. Asked measure after measure, it goes on from the last one
// asked rather than adding the line's widths anew.
class LineOfMeasures
{
public:
    LineOfMeasures(const model::Score &score, const model::ScoreView &view, int page, int lineFirst);

    // Canvas x of a measure's left edge, where the bar line before it
    // stands: the left margin, the line's header (CalcLineHeaderWidth) and
    // MeasureColumnsInLine.
    double LeftX(int measure) const;
    // Canvas x of the origin of a measure's content (its elements' X): its
    // left edge moved by its content shift.
    double ContentX(int measure) const;
    // Canvas x where stored column `column` of a measure's content is
    // drawn: its content origin and the column as the measure spreads it
    // (layout/ContentSpread.h, DrawnColumn).
    double ColumnX(int measure, double column) const;
    // Canvas x of a measure's right edge: where the bar line after it
    // stands inside the line (its left edge and its drawn width); the line's
    // last measure, lineLast, reaches the line's end (LineRightX).
    double RightX(int measure, int lineLast) const;
    // Canvas x where the line's header begins (the left margin): the header
    // draws the key change and the clef its first measure opens with.
    double HeaderLeftX() const;
    // Canvas x from which a pointer reaches the line's first measure: where
    // the ink of the line's header ends (HeaderInkRight), so that a point in
    // the white after its time signatures places at the measure's first
    // place.
    double FirstReachX() const;

private:
    const model::Score &score_;
    const model::ScoreView &view_;
    int first_;
    double start_; // canvas x where the line's measures begin
    // MeasureColumnsInLine of the measure last asked.
    mutable int reached_;
    mutable double columns_ = 0.0;
};

// LineOfMeasures' LeftX, RightX and ContentX of one measure.
double MeasureLeftX(const model::Score &score, const model::ScoreView &view, int page, int lineFirst,
                    int measure);
double MeasureRightX(const model::Score &score, const model::ScoreView &view, int page, int lineFirst,
                     int lineLast, int measure);
double MeasureContentX(const model::Score &score, const model::ScoreView &view, int page, int lineFirst,
                       int measure);

// MeasureContentX of a measure on its line of CurrentPage. The start of a
// line when the measure is not on that page.
float CalcMeasurePos(const model::Score &score, const model::ScoreView &view, int measure);

// Canvas x where stored column `column` of a measure on CurrentPage is
// drawn (CalcMeasurePos and DrawnColumn), and the stored column drawn at
// canvas x (its inverse): where a click or the cursor stands in the
// measure's content.
double CalcMeasureX(const model::Score &score, const model::ScoreView &view, int measure, double column);
double StoredColumnAt(const model::Score &score, const model::ScoreView &view, int measure, double x);
// The canvas x that stands for canvas x in a measure's stored content: x
// itself where the measure spreads nothing, else CalcMeasurePos and the
// stored column drawn at x. What a click finds there reads its places from
// it. Given `pen`, the canvas units a glyph placed from the point is
// printed left of it, the pen's place is taken back and the point stands
// as far right of it, so that a point over a drawn head finds the head.
float StoredCanvasX(const model::Score &score, const model::ScoreView &view, int measure, float x,
                    float pen = 0.0f);

// StaffY: offset of each staff from the top of a line, rounded to whole
// pixels after each staff.
void CalcStaffY(const model::Score &score, model::ScoreView &view);

// Fills LineStaffY for the lines of the page: the bands stacked under its
// top area, each lower by the room the flow keeps above it (BandDrop).
void CalcLineStaffY(const model::Score &score, model::ScoreView &view, int page);

// Page holding the measure, 0 when none.
int16_t FindMeasurePage(const model::ScoreView &view, int measure);

struct PageLine
{
    int16_t Page = 0;
    int16_t Line = 0;

    bool operator==(const PageLine &) const = default;
};

// Page and line holding the measure: (page, 0) when the page holds it but
// none of its lines does, (0, 0) when no page holds it.
PageLine FindMeasurePageLine(const model::ScoreView &view, int measure);

// Line of the page holding the measure by the lines' first measures (a line
// of no measures never holds one); 0 when none.
int LineOfMeasureOnPage(const model::ScoreView &view, int page, int measure);

class RiseMeasure;

// Rebuilds PageData, PageCount and the page and line stamps of every
// measure, brings CurrentPage and FirstPageButton back within 1..PageCount,
// refreshes the page strip and empties the header lists. Returns true when
// CurrentPage had to move (the caller then shows the page anew). The
// measures are cut into lines against the canvas' width; each page takes
// the lines that fit under its top area. Given `rises` (the renderer's,
// render/RiseFlow.h), a page where something rises over its lines, or a
// staff's ink comes near the staff above it, keeps room for it
// (ScoreView::PageRooms, layout/RiseRoom.h) and holds the lines that still
// fit; without it, or where nothing needs room, the lines follow one another
// with no room between them. What a user sees is flowed by
// render::FlowPages, never without the measure where it could find room.
bool LayoutPages(model::Score &score, model::ScoreView &view, RiseMeasure *rises = nullptr);

} // namespace tavrino::layout
