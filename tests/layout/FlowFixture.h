#pragma once

// A small score for the flow and geometry tests: staves of a chosen spacing,
// measures of a chosen width (each holding one measure marker on staff 1)
// and a view at zoom 1 on a canvas of a chosen size.

#include "model/Score.h"
#include "model/ScoreView.h"

#include <vector>

namespace flowtest {

struct FlowScore
{
    tavrino::model::Score score;
    tavrino::model::ScoreView view;

    FlowScore(int staves, int measures, float width = 4.0f, int canvasWidth = 916, int canvasHeight = 1311,
              int spaceAbove = 10, int spaceBelow = 10)
    {
        using namespace tavrino::model;
        score.StaffData.resize(static_cast<std::size_t>(staves) + 1);
        for (int s = 1; s <= staves; ++s) {
            score.StaffData[s].SpaceAbove = static_cast<int16_t>(spaceAbove);
            score.StaffData[s].SpaceBelow = static_cast<int16_t>(spaceBelow);
        }
        score.StaffDataCount = static_cast<int16_t>(staves);
        SetMeasures(measures, width);
        view.CanvasWidth = canvasWidth;
        view.CanvasHeight = canvasHeight;
        view.CanvasReady = -1;
    }

    // Measures 1..n of one width, each with a marker on staff 1.
    void SetMeasures(int n, float width)
    {
        using namespace tavrino::model;
        score.MeasureData.assign(static_cast<std::size_t>(n) + 1, ScoreMeasure{});
        score.ScoreData.assign(1, ScoreElement{});
        for (int m = 1; m <= n; ++m) {
            score.MeasureData[m].Width = width;
            ScoreElement marker;
            marker.Staff = 1;
            marker.Measure = static_cast<int16_t>(m);
            marker.Kind = kKindMeasureMarker;
            score.ScoreData.push_back(marker);
            score.MeasureData[m].FirstElement = static_cast<int32_t>(score.ScoreData.size() - 1);
        }
        score.MeasureCount = static_cast<int16_t>(n);
        score.StaffMeasureData.Resize(n);
    }

    void SetKey(int staff, int measure, int key)
    {
        score.GridCell(staff, measure)->KeySignature = static_cast<uint8_t>(key);
    }
};

} // namespace flowtest
