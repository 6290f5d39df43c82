#pragma once

// Room between staff bands: the chord symbols above a staff, the endings
// and the marks on their row stand raised clear of the ink under them
// (render/ContentInk.h); where they then come within a staff space of the
// ink of what stands above them (the line before, the staves above in the
// same line), or the staff's own ink (its notes, ledger lines, stems, marks,
// texts: whatever it draws above its lines, and its lines themselves) would,
// the staff's band moves down by what it needs; what rises over a page's
// first staff also stays under the page's top edge and the title's texts.
// The flow keeps that room (ScoreView::PageRooms) and a page holds one line
// fewer where its lines no longer fit; every position on a page (LineStaffY,
// the page frame, the ledger lines, the pointer, the play box) adds BandDrop
// to where the fixed spacing puts a band.
//
// Layout draws nothing: what rises is measured by the renderer, which hands
// the flow a RiseMeasure (render/RiseFlow.h).

#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tavrino::layout {

// A box of ink in canvas units.
struct InkBox
{
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;
    // Ink of a graphic drawn from its staff to another (a slur or a line
    // joining two staves): it lies between them by design, so the staves
    // do not move apart for it; what rises over the staff below still
    // clears it.
    bool Joins = false;
};

// What one staff of a line draws that decides how close it may stand under
// what is above it, in canvas units of the page laid out with no room.
struct StaffReach
{
    // What rises over the staff: its chord symbols above it, its endings and
    // the marks on their row, as high as they stand raised.
    std::vector<InkBox> Over;
    // Its staff lines and whatever of its own ink (its content and headers)
    // reaches above them.
    std::vector<InkBox> High;
    // Its staff lines and whatever of its own ink reaches below them.
    std::vector<InkBox> Low;
};

struct LineReach
{
    std::vector<StaffReach> Staves; // staff s at s - 1
};

struct PageReach
{
    std::vector<LineReach> Lines; // line l of the page at l - 1
    std::vector<InkBox> Title;    // the ink of the title's texts
};

// The renderer's measure of what rises, asked by the flow.
class RiseMeasure
{
public:
    virtual ~RiseMeasure() = default;
    // What rises over the lines of `page`, which view.PageData holds with
    // its lines one under the other and no room kept (LineStaffY may be
    // refilled for it), and how far each staff's ink reaches out of its
    // lines; nullopt where nothing on the page rises and no staff's ink may
    // come near the staff above it.
    virtual std::optional<PageReach> Measure(model::Score &score, model::ScoreView &view, int page) = 0;
};

// Canvas units the band of a staff on a line of the page stands lower than
// the fixed spacing puts it: the room the flow keeps above it and above
// every band before it on the page; 0 where the page keeps none.
int32_t BandDrop(const model::ScoreView &view, int page, int line, int staff);

// Canvas units what rises over a line of the page reaches above the top of
// its first band (its LineStaffY with the room); 0 where it stays inside.
int32_t LineReachAbove(const model::ScoreView &view, int page, int line);

// Of `lines` lines of a page measured so (LineStaffY holding the page with
// no room), the lines the page holds once each band stands clear of what is
// above it, at least one, and the room it keeps for them. A page's first
// line moves down no further than its height leaves room for (it always
// stands on its page); a later line that no longer fits goes to the next
// page.
struct PageFit
{
    int Lines = 0;
    model::PageRoom Room;
};
PageFit FitRisingLines(const model::Score &score, const model::ScoreView &view, int page, int lines,
                       const PageReach &reach);

} // namespace tavrino::layout
