#pragma once

// The flow of a score's pages with room between staff bands: the page frame
// measures each page as it would raise its chord symbols, endings and row
// marks and as its staves' ink reaches out of their lines
// (render/PageFrame.h, MeasurePageRises), and the flow keeps room where what
// rises over a band or the band's own ink would come within a staff space
// of what stands above it (layout/RiseRoom.h). Every flow of a score that
// is shown, printed or put out goes through here, after every change and
// every undo, so that the pages the editor shows are the pages it prints and
// the flow of the score as it stands.

#include "model/Score.h"
#include "model/ScoreView.h"

namespace tavrino::render {

// layout::LayoutPages with the spread chord names ask of their bars planned
// first (PlanNameSpread) and the frame's measure of what rises and how far
// the staves' ink reaches. A score where nothing rises (no chord symbol,
// ending or row mark) and no staff's ink may come near the staff above it
// (render/StaffSpill.h) flows with no measuring, as the measure would find
// no room to keep. What the measuring draws on leaves the view as it found
// it (LineStaffY, ChordSymbolRise, LastVisibleMeasure). Returns true when
// CurrentPage had to move.
bool FlowPages(model::Score &score, model::ScoreView &view);

} // namespace tavrino::render
