#pragma once

// A laid-out two-staff score of eight measures and the clicks the canvas
// dispatcher hands to the insertion tools.

#include "common/ScoreFixtures.h"
#include "edit/ToolClick.h"
#include "layout/PageFlow.h"

namespace tavrino::test {

struct ToolWindow
{
    model::Score score = MakeScore(2, 8);
    model::ScoreView view;

    ToolWindow()
    {
        view.CanvasReady = -1;
        layout::LayoutPages(score, view);
        layout::CalcLineStaffY(score, view, 1);
    }

    // A click with the tool at InsertX (and FineX) x, velocity 80, a quarter long.
    static edit::ToolClick At(int16_t tool, float x, int16_t measure = 1, int16_t staff = 1, int step = 0,
                              int key = 60)
    {
        edit::ToolClick c;
        c.Tool = tool;
        c.Staff = staff;
        c.Measure = measure;
        c.InsertX = x;
        c.FineX = x;
        c.Step = step;
        c.Key = key;
        c.Velocity = 80;
        c.Duration = 120;
        return c;
    }
};

} // namespace tavrino::test
