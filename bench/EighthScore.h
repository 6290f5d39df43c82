#pragma once

// The large score of the playback benchmarks: 16 staves x 200 measures of
// eight eighth notes, 25,600 notes in list order (measure, staff, position),
// on pages of ten measures.

#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"

namespace tavrino::bench {

inline constexpr int kEighthStaves = 16;
inline constexpr int kEighthMeasures = 200;
inline constexpr int kEighthMeasuresPerPage = 10;

// Other sizes of the same score for the benchmarks that need them; fewer
// eighths a measure (from its start) keep a long score within the record
// limit of a score file.
inline model::Score EighthScore(int staves = kEighthStaves, int measures = kEighthMeasures, int eighths = 8)
{
    model::Score score;
    score.StaffData.resize(std::size_t(staves) + 1);
    for (int s = 1; s <= staves; ++s) {
        model::ScoreStaff &st = score.StaffData[std::size_t(s)];
        st.TimeNumerator = 4;
        st.TimeDenominator = 4;
        st.Channel = uint8_t(s - 1);
    }
    score.StaffDataCount = int16_t(staves);
    score.MeasureData.resize(std::size_t(measures) + 1);
    score.MeasureCount = int16_t(measures);
    score.FileInfo.Tempo = 120;
    score.ScoreData.reserve(std::size_t(staves * measures * eighths + 1));
    score.NoteData.reserve(std::size_t(staves * measures * eighths + 1));
    for (int m = 1; m <= measures; ++m) {
        score.MeasureData[std::size_t(m)].FirstElement = model::UpperBound(score.ScoreData) + 1;
        for (int s = 1; s <= staves; ++s)
            for (int k = 0; k < eighths; ++k) {
                model::ScoreNote n;
                n.Code = model::SymNoteEighth;
                n.Key = uint8_t(48 + (s * 5 + k * 3 + m) % 36);
                n.Velocity = 96;
                n.Duration = 60;
                n.X = float(k) * 0.5f;
                score.NoteData.push_back(n);
                model::ScoreElement e;
                e.Staff = int16_t(s);
                e.Measure = int16_t(m);
                e.X = n.X;
                e.Kind = model::kKindNote;
                e.Channel = uint8_t(s - 1);
                e.NoteIndex = model::UpperBound(score.NoteData);
                score.ScoreData.push_back(e);
            }
    }
    // The staff-by-measure grid spans every measure in a sound score; the
    // score writer refuses one without it.
    model::RebuildStaffMeasureData(score);
    return score;
}

// The same score set out for printing: measures of the width eight eighths
// take, and staves spaced so that a line of all 16 fits on a page (title
// area of page 1 included): one line of five measures, 640 notes, a page
// (40 pages; 1,000 measures make 200, within the file's 32,767 notes with
// two eighths a measure).
// With the staff records' default spacing the line is taller than the page,
// and the symbol renderer draws nothing on a page without a whole line.
inline model::Score EighthScoreForPrint(int measures = kEighthMeasures, int eighths = 8)
{
    model::Score score = EighthScore(kEighthStaves, measures, eighths);
    for (int s = 1; s <= score.StaffDataCount; ++s) {
        score.StaffData[std::size_t(s)].SpaceAbove = 4;
        score.StaffData[std::size_t(s)].SpaceBelow = 4;
    }
    for (int m = 1; m <= score.MeasureCount; ++m)
        score.MeasureData[std::size_t(m)].Width = 4.5f;
    return score;
}

inline model::ScoreView PagedView()
{
    model::ScoreView view;
    const int pages = kEighthMeasures / kEighthMeasuresPerPage;
    view.PageData.resize(std::size_t(pages) + 1);
    for (int p = 1; p <= pages; ++p) {
        model::ScorePage &page = view.PageData[std::size_t(p)];
        page.LineCount = 1;
        page.MeasureCount = kEighthMeasuresPerPage;
        page.LineFirstMeasure[1] = int16_t((p - 1) * kEighthMeasuresPerPage + 1);
        page.LineMeasureCount[1] = kEighthMeasuresPerPage;
    }
    view.PageCount = int16_t(pages);
    return view;
}

} // namespace tavrino::bench
