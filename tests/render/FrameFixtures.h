#pragma once

// Scores for the page frame tests: the common test score laid out on a view
// at zoom 1, and the four-staff score stored as tests/data/four-staves.tavr.

#include "common/ScoreFixtures.h"
#include "layout/MeasureStart.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/Records.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "render/BarLines.h"

#include <cstdint>
#include <string>

namespace frametest {

using namespace tavrino;

// A view at zoom 1 on a canvas of the given size.
inline model::ScoreView MakeView(int canvasWidth = 916, int canvasHeight = 1311)
{
    model::ScoreView view;
    layout::SetScaleUnits(view, 1.0);
    view.CanvasReady = -1;
    view.CanvasWidth = canvasWidth;
    view.CanvasHeight = canvasHeight;
    return view;
}

inline void SetStaff(model::ScoreStaff &st, const char *name, int clef, int key, int kind = 1, int part = 1)
{
    st.InstrumentName = name;
    st.DisplayName = name;
    st.Clef = int16_t(clef);
    st.KeySignature = uint8_t(key);
    st.StaffKind = uint8_t(kind);
    st.Part = uint8_t(part);
}

// Appends a key-change note (the new key in its Key byte) for a staff from
// a measure on. Elements must be appended in measure order.
inline void AddKeyChange(model::Score &score, int16_t staff, int16_t measure, uint8_t key)
{
    test::AppendNote(score, staff, measure, 0.0f, model::SymTranspose, key);
}

// Four staves in A major, 3/4: a flute, a piano pair (treble over bass) and
// a viola in the alto clef; sixteen measures of four columns, six to a line
// on the default canvas. Measure 3 opens a repeat, a first ending runs over
// measures 6 and 7 (across the first line break) and closes the repeat, a
// second ending stands on measure 8, measure 4 carries a segno, and the key
// changes to one flat at measure 10, inside the second line.
inline model::Score MakeFourStaves()
{
    model::Score score = test::MakeScore(4, 16);
    SetStaff(score.StaffData[1], "Flute", -1, 3);
    SetStaff(score.StaffData[2], "Piano", -1, 3, 2, 1);
    SetStaff(score.StaffData[3], "Piano", -2, 3, 2, 2);
    SetStaff(score.StaffData[4], "Viola", 1, 3);
    for (int s = 1; s <= 4; ++s) {
        score.StaffData[s].TimeNumerator = 3;
        score.StaffData[s].TimeDenominator = 4;
        score.StaffData[s].Program = s == 1 ? 73 : s == 4 ? 41 : 0;
    }
    score.FileInfo.TimeNumerator = 3;
    score.FileInfo.TimeDenominator = 4;
    score.FileInfo.Title = "Four staves";
    for (int m = 0; m <= 16; ++m)
        score.MeasureData[m].Beats = 3;

    score.MeasureData[3].BarType = layout::kMarkStartRepeat;
    score.MeasureData[4].BarType = 18;
    score.MeasureData[6].BarType = layout::kMarkFirstEnding;
    score.MeasureData[6].EndingPosition = 0;
    score.MeasureData[7].BarType = layout::kMarkFirstEnding;
    score.MeasureData[7].EndingPosition = 2;
    score.MeasureData[8].BarType = layout::kMarkSecondEnding;

    // The piano pair takes a change on either staff for both.
    AddKeyChange(score, 1, 10, 8);
    AddKeyChange(score, 2, 10, 8);
    AddKeyChange(score, 4, 10, 8);
    model::RebuildStaffMeasureData(score);
    return score;
}

} // namespace frametest
