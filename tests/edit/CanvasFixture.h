#pragma once

// A flowed score shown from its first page, the pointer last located on
// line 1, staff 1, measure 1: the canvas geometry tests start from it. At
// zoom 1 lines start at 16, staves 10 steps above and below take 112 units,
// staff 1's lines lie at 56..88 and measure 1 starts at x 128, 128 wide.

#include "layout/FlowFixture.h"
#include "layout/PageFlow.h"
#include "model/PitchTables.h"

namespace canvastest {

struct LaidOutPage : flowtest::FlowScore
{
    LaidOutPage(int staves, int measures) : FlowScore(staves, measures)
    {
        tavrino::model::InitNaturalNoteTables(); // a start-up table
        tavrino::layout::LayoutPages(score, view);
        view.CurrentPage = 1;
        view.CurrentLine = 1;
        view.CurrentStaff = 1;
        view.CurrentMeasure = 1;
    }
};

} // namespace canvastest
