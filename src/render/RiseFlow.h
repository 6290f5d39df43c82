#pragma once

// The flow of a score's pages with room for what rises over their lines:
// the page frame measures each page as it would raise its chord symbols,
// endings and row marks (render/PageFrame.h, MeasurePageRises), and the
// flow keeps room where they would reach into what stands above them
// (layout/RiseRoom.h). Every flow of a score that is shown, printed or put
// out goes through here, so that the pages the editor shows are the pages
// it prints.

#include "model/Score.h"
#include "model/ScoreView.h"

namespace tavrino::render {

// layout::LayoutPages with the spread chord names ask of their bars planned
// first (PlanNameSpread) and the frame's measure of what rises. A score where
// nothing rises (no chord symbol, ending or row mark) flows with no
// measuring. What the measuring draws on leaves the view as it found it
// (LineStaffY, ChordSymbolRise, LastVisibleMeasure). Returns true when
// CurrentPage had to move.
bool FlowPages(model::Score &score, model::ScoreView &view);

} // namespace tavrino::render
