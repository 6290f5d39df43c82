#pragma once

// Small scores for the playback tests, written element by element in list
// order (measure, then staff, then position), as the editor keeps them.

#include "common/ScoreFixtures.h"
#include "model/ScoreView.h"
#include "playback/PerformBuild.h"

#include <initializer_list>
#include <vector>

namespace tavrino::test {

// Ticks of a plain note value by its code (whole 480 .. 32nd 15).
inline uint16_t PlainTicks(int code)
{
    for (int base :
         {model::SymNoteWhole, model::SymRestWhole, model::SymGraceWhole, model::SymGraceRestWhole})
        if (code >= base && code <= base + 5)
            return uint16_t(480 >> (code - base));
    return 0;
}

// Appends a note-like element with its record (duration from the code) and
// returns the record for further settings.
inline model::ScoreNote &Add(model::Score &score, int16_t staff, int16_t measure, int code, uint8_t key = 60,
                             float x = 0.0f)
{
    AppendNote(score, staff, measure, x, code, key);
    model::ScoreNote &n = score.NoteData.back();
    n.Duration = PlainTicks(code);
    return n;
}

// Every measure of every staff filled with four quarter notes of key 60.
inline model::Score QuarterScore(int staves, int measures)
{
    model::Score score = MakeScore(staves, measures);
    for (int m = 1; m <= measures; ++m)
        for (int s = 1; s <= staves; ++s)
            for (int q = 0; q < 4; ++q)
                Add(score, int16_t(s), int16_t(m), model::SymNoteQuarter, 60, float(q));
    return score;
}

// One page of one line holding measures 1..measures.
inline model::ScoreView OnePageView(int measures)
{
    model::ScoreView view;
    view.PageData.resize(2);
    model::ScorePage &p = view.PageData[1];
    p.LineCount = 1;
    p.MeasureCount = int16_t(measures);
    p.LineFirstMeasure[1] = 1;
    p.LineMeasureCount[1] = uint8_t(measures);
    view.PageCount = 1;
    view.CurrentPage = 1;
    return view;
}

// Builds for playback (or the given mode) and expects success.
inline playback::PerformBuild Build(model::Score &score, const model::ScoreView &view, int16_t start = 1,
                                    playback::PlayMode mode = playback::PlayMode::Play)
{
    playback::PerformBuild out;
    const playback::PerformBuildResult r = playback::BuildPerformance(score, view, mode, start, out);
    EXPECT_TRUE(r.Ok()) << r.Message;
    return out;
}

inline std::vector<int32_t> StartTimes(const playback::PerformBuild &b)
{
    std::vector<int32_t> t;
    for (std::size_t i = 1; i < b.PerformData.size(); ++i)
        t.push_back(b.PerformData[i].StartTime);
    return t;
}

} // namespace tavrino::test
