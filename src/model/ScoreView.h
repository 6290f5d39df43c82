#pragma once

// The view and window state of one score window: page flow, the current
// page, staff, measure and line, the scale units, the staff offsets and the
// line-header lists. None of it is saved; the layout rebuilds the derived
// parts (PageData, HeaderObj, HeaderSym, StaffY, LineStaffY) after every
// structural change.

#include "model/Records.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrino::model {

// A fixed two-dimensional table (rows 0..Rows-1, columns 0..Cols-1) that
// refuses cells outside instead of reading past its storage.
template <typename T, int Rows, int Cols> class FixedGrid
{
public:
    static constexpr int kRows = Rows;
    static constexpr int kCols = Cols;

    FixedGrid() : cells_(static_cast<std::size_t>(Rows) * Cols, T{}) {}

    static bool Contains(long long row, long long col)
    {
        return row >= 0 && row < Rows && col >= 0 && col < Cols;
    }
    T *Cell(long long row, long long col)
    {
        return Contains(row, col) ? &cells_[static_cast<std::size_t>(row * Cols + col)] : nullptr;
    }
    const T *Cell(long long row, long long col) const
    {
        return Contains(row, col) ? &cells_[static_cast<std::size_t>(row * Cols + col)] : nullptr;
    }
    void Fill(const T &v) { cells_.assign(cells_.size(), v); }

    bool operator==(const FixedGrid &) const = default;

private:
    std::vector<T> cells_;
};

constexpr int kStaffYSlots = 257;    // staves 0..256
constexpr int kLineStaffYLines = 65; // lines 0..64
constexpr int kDefaultHeaderClefPos = 60;
constexpr int kPageButtons = 10;

// The page strip of a score window as data: the ten page buttons (1..10;
// entry 0 unused), which one is checked and the page-count text. Widgets
// only mirror it.
struct PageStripState
{
    std::array<std::string, kPageButtons + 1> Captions{};
    std::array<bool, kPageButtons + 1> Enabled{};
    int CheckedButton = 1; // one of the option buttons is always checked
    std::string CountText;

    bool operator==(const PageStripState &) const = default;
};

// The room one page keeps for what rises over its lines, as the flow found
// it (layout/RiseRoom.h).
struct PageRoom
{
    int Staves = 0;
    // Canvas units each staff band stands lower than the fixed spacing puts
    // it, the room kept above every band before it on the page included: at
    // (line - 1) * Staves + staff - 1. Empty where nothing needed room.
    std::vector<int32_t> Drop;
    // Canvas units what rises over each line reaches above the top of its
    // first band, at line - 1 (0 where it stays inside the band).
    std::vector<int32_t> Reach;

    bool operator==(const PageRoom &) const = default;
};

// How the content of one measure is spread so that each of its chord names
// stands over its beat, clear of the names beside it. At stored column
// At[k] (increasing) the content stands Inner[k] columns further right for
// the measure's own names, and Tail[k] more for the first names of the
// measure after it on its line; between two points it is spread evenly,
// before the first and after the last it keeps its stored spacing, so a
// measure is drawn Inner.back() (and Tail.back()) columns wider. Least[k]:
// what the measure's own names ask with the least white between them, for
// a line that cannot hold Inner. Reach: the columns right of the measure's
// content origin where its names' ink ends, Inner taken. The flow writes
// what it takes: Blend, how far from Least towards Inner the measure's line
// holds (1 where all of Inner fits), Share, the share of that the line
// holds (below 1 only where not even Least fits), and whether the Tail is
// taken (the measure after it stands on its line).
struct NameSpread
{
    std::vector<float> At;
    std::vector<float> Inner;
    std::vector<float> Least;
    std::vector<float> Tail;
    float Reach = 0.0f;
    float Blend = 1.0f;
    float Share = 1.0f;
    bool TailTaken = false;

    bool operator==(const NameSpread &) const = default;
};

struct ScoreView
{
    // Page flow (rebuilt by the layout). PageData(0) stays empty.
    std::vector<ScorePage> PageData = std::vector<ScorePage>(1);
    int16_t PageCount = 1;
    // Whole columns each measure is drawn wider than it is stored, its
    // content standing that much further right, where its first note would
    // stand closer than a quarter column to the ink at its start (a key
    // change inside a line saved before the header grew, a repeat sign);
    // negative, narrower and further left, where it opens a line whose
    // header shows its key change and its notes keep room for a header
    // inside a line. Rebuilt with the page flow; a measure past its end
    // reads as 0.
    std::vector<int16_t> ContentShift;
    // How each measure's content is spread under its chord names, by
    // measure (render/ChordSymbolPlace.h plans it before each flow, the flow
    // takes what fits; layout/ContentSpread.h reads it). A measure past its
    // end spreads nothing.
    std::vector<NameSpread> NameSpreads;

    // Where the user is.
    int16_t CurrentPage = 1;
    int16_t FirstPageButton = 1;
    uint8_t LinesPerPage = 0;
    uint8_t CurrentLine = 0;
    int16_t CurrentStaff = 1;
    int16_t SpareStaffIndex = 0; // kept in the undo snapshot; nothing reads it
    int16_t CurrentMeasure = 0;
    int16_t FirstVisibleMeasure = 1;
    int16_t LastVisibleMeasure = 0;

    // Scale units (values at zoom 1.0 until the canvas set-up computes them).
    double ZoomFactor = 1.0;
    std::array<float, 5> BaseMetrics{32.0f, 4.0f, 2.0f, 4.0f, 0.0f};
    float XUnit = 32.0f;         // canvas units per column
    float StepHeight = 4.0f;     // canvas units per step
    float LeftMargin = 2.0f;     // columns
    float TitleAreaSteps = 4.0f; // steps
    float TopOffset = 0.0f;      // columns reserved at the right end of a line
    float BottomMarginSteps = 9.0f;

    // The canvas, in its pixels (the sheet at 96 pixels per inch until the
    // canvas set-up measures it). It may grow (one line of staves must fit)
    // but never shrinks while the window lives.
    int16_t CanvasReady = 0; // -1 once the canvas set-up has run
    int32_t CanvasWidth = 916;
    int32_t CanvasHeight = 1311;
    // The sheet's height as the canvas set-up made it, before any growth:
    // printed and exported pages keep it.
    int32_t PageHeight = 1311;
    int32_t CanvasFontSize = 24;
    int16_t ScrollSlack = 10;    // extra scroll range beyond the canvas edge
    int16_t GraphicPenWidth = 1; // pen of graphics placed with the mouse
    float PrintScaleX = 0.0f;    // printer scale size / canvas size; 0 until
    float PrintScaleY = 0.0f;    // a printer has been read
    // A canvas set-up that left the printer probe for the first print
    // (layout::ProbeTime::FirstPrint) and the canvas size it had.
    bool ProbeLeft = false;
    int32_t ProbeCanvasWidth = 0;
    int32_t ProbeCanvasHeight = 0;
    float ViewportHeight = 0.0f; // visible height of the canvas area

    PageStripState PageStrip;

    // Staff offsets: StaffY(staff) from the top of a line, LineStaffY(line,
    // staff) on the current page, both in canvas units.
    std::array<float, kStaffYSlots> StaffY{};
    FixedGrid<float, kLineStaffYLines, kStaffYSlots> LineStaffY;
    // What the page frame raised on the page it drew last, for the symbols
    // drawn over it: the whole steps the chord symbols above each staff of
    // each line stand raised, clear of the ink under them (0 elsewhere).
    FixedGrid<int16_t, kLineStaffYLines, kStaffYSlots> ChordSymbolRise;
    // The room the flow keeps on each page for what rises over its lines
    // (layout/RiseRoom.h), by page; a page where nothing needed room keeps
    // none.
    std::vector<PageRoom> PageRooms;

    // Line-start header items of the line being drawn; entry 0 spare.
    // Elements of HeaderObj refer into HeaderSym, not SymbolData.
    std::vector<ScoreElement> HeaderObj = std::vector<ScoreElement>(1);
    std::vector<ScoreSymbol> HeaderSym = std::vector<ScoreSymbol>(1);
    uint8_t HeaderClefPos = kDefaultHeaderClefPos;

    // Window state of the editing operations (not saved, not in the undo
    // snapshot).
    bool MouseFlag = true;
    std::string MidiFileName;
    std::string TextFontName;
    float TextFontSize = 0.0f;
    int32_t TextFontColor = 0;
    int16_t TextFontBold = 0;
    int16_t TextFontItalic = 0;
    uint8_t NewNoteStaccato = 0;
    uint8_t NewNoteTenuto = 0;
    uint8_t NewNoteAccent = 0;
    uint8_t NewNoteOrigin = 0;
    int16_t LastAddedNote = 0;
    int16_t SelectionCount = 0;
    int16_t UndoAvailable = 0; // -1 while a snapshot can be restored

    // The insertion cursor: its tag "staff,measure,xInMeasure,line" (read
    // with ParseCursorTag) and the top-left corner where the window draws
    // it, in canvas units. While SuppressInputCursor is -1 (a scanned-score
    // import) the cursor stays where it is.
    std::string CursorTag;
    float CursorLeft = 0.0f;
    float CursorTop = 0.0f;
    // Where the cursor stands in the measure its tag names: CursorColumns
    // right of the measure's content origin (CalcMeasurePos), its top
    // CursorBandSteps steps below the top of its staff's band. A new flow
    // puts it back there, wherever the measure went.
    float CursorColumns = 0.0f;
    float CursorBandSteps = 0.0f;
    int16_t SuppressInputCursor = 0;
    // The blinking marker beside the current staff (its top) and the frame
    // around the current staff's band, from the line header to the right
    // edge of the writing area; canvas units.
    float StaffPosTop = 0.0f;
    float StaffShapeLeft = 0.0f;
    float StaffShapeTop = 0.0f;
    float StaffShapeWidth = 0.0f;
    float StaffShapeHeight = 0.0f;

    // Text of the window's tempo box; the window mirrors it in the box.
    std::string TempoText = "120";
    // The measures the last change of the score's tempo carried along:
    // 1 to TempoRunEnd - 1, set to TempoRunTempo while the score had
    // TempoRunMeasures measures. Stepping the tempo through the tempo of the
    // measure after them leaves that measure's own tempo where it was.
    int32_t TempoRunEnd = 0;
    int16_t TempoRunTempo = 0;
    int32_t TempoRunMeasures = 0;

    // Millisecond-clock reading when the last paste finished; 0 none yet.
    int64_t LastPasteTime = 0;
};

} // namespace tavrino::model
