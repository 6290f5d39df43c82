#pragma once

// A small score for the flow and geometry tests: the common test score with
// staves of a chosen spacing and measures of a chosen width, each measure
// holding one measure marker on staff 1, and a view at zoom 1 on a canvas of
// a chosen size.

#include "common/ScoreFixtures.h"
#include "model/Score.h"
#include "model/ScoreView.h"

namespace flowtest {

struct FlowScore
{
    tavrino::model::Score score;
    tavrino::model::ScoreView view;

    FlowScore(int staves, int measures, float width = 4.0f, int canvasWidth = 916, int canvasHeight = 1311,
              int spaceAbove = 10, int spaceBelow = 10)
        : staves_(staves), spaceAbove_(spaceAbove), spaceBelow_(spaceBelow)
    {
        SetMeasures(measures, width);
        view.CanvasWidth = canvasWidth;
        view.CanvasHeight = canvasHeight;
        view.CanvasReady = -1;
    }

    // Rebuilds the score with measures 1..n of one width, each with a marker
    // on staff 1.
    void SetMeasures(int n, float width)
    {
        using namespace tavrino::model;
        score = tavrino::test::MakeScore(staves_, n);
        for (int s = 1; s <= staves_; ++s) {
            score.StaffData[s].SpaceAbove = static_cast<int16_t>(spaceAbove_);
            score.StaffData[s].SpaceBelow = static_cast<int16_t>(spaceBelow_);
        }
        for (int m = 1; m <= n; ++m) {
            score.MeasureData[m].Width = width;
            score.MeasureData[m].FirstElement =
                tavrino::test::AppendElement(score, 1, static_cast<int16_t>(m), 0.0f, kKindMeasureMarker);
        }
    }

    void SetKey(int staff, int measure, int key)
    {
        score.GridCell(staff, measure)->KeySignature = static_cast<uint8_t>(key);
    }

private:
    int staves_;
    int spaceAbove_;
    int spaceBelow_;
};

} // namespace flowtest
