// Opening a long score in a score window: read the file into a fresh score,
// the steps of the window's open (staff offsets, measure info, marks cleared,
// page flow) and the first page drawn on the canvas image.
#include "BenchFixtures.h"
#include "edit/MeasureCommands.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/ScoreFile.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// 2,000 measures on 8 staves: a marker and one note per staff in every
// measure (18,000 elements, 16,000 notes), written to a score file.
std::string WriteLongScore(const QString &folder)
{
    constexpr int staves = 8, measures = 2000;
    Score score;
    score.FileInfo.Tempo = 120;
    score.FileInfo.TimeNumerator = 4;
    score.FileInfo.TimeDenominator = 4;
    score.StaffData.resize(staves + 1);
    for (int s = 1; s <= staves; ++s) {
        ScoreStaff &st = score.StaffData[std::size_t(s)];
        st.SpaceAbove = 10;
        st.SpaceBelow = 10;
        st.Clef = -1;
        st.StaffKind = 1;
        st.Part = 1;
        st.TimeNumerator = 4;
        st.TimeDenominator = 4;
        // Each staff plays on its own channel, 0 to 7 for staves 1 to 8; the notes' elements carry
        // the same channel.
        st.Channel = uint8_t(s - 1);
    }
    score.StaffDataCount = staves;
    score.MeasureData.resize(measures + 1);
    for (int m = 1; m <= measures; ++m) {
        ScoreMeasure &measure = score.MeasureData[std::size_t(m)];
        // The widths cycle 4, 5, 3 for measures 1, 2, 3 and so on, so the lines do not all hold
        // the same number of measures.
        measure.Width = float(3 + m % 3);
        measure.Beats = 4;
        measure.Tempo = 120;
    }
    score.MeasureData[0].Width = 1.5f;
    score.MeasureCount = measures;
    score.StaffMeasureData.Reset(measures);
    // Each measure gets its marker on staff 1 first, then one note for each staff, so the elements
    // are pushed in measure order.
    for (int m = 1; m <= measures; ++m) {
        ScoreElement marker;
        marker.Staff = 1;
        marker.Measure = int16_t(m);
        marker.Kind = kKindMeasureMarker;
        score.ScoreData.push_back(marker);
        for (int s = 1; s <= staves; ++s) {
            ScoreNote n;
            // Quarter notes where m + s is odd, half notes where it is even: measure 1 has a half
            // on staff 1 and a quarter on staff 2.
            n.Code = (m + s) % 2 ? SymNoteQuarter : SymNoteHalf;
            // The note's place is 0.5, 1.2 or 1.9 by (m * s) % 3; for example, m = 2 and s = 2
            // give 4 % 3 = 1 and X = 1.2.
            n.X = 0.5f + float((m * s) % 3) * 0.7f;
            n.Y = float(-10 + (m + s) % 8);
            n.Key = uint8_t(60 + (m + s) % 12);
            n.Velocity = 90;
            n.Duration = 120;
            for (auto &y : n.ChordY)
                y = 127;
            score.NoteData.push_back(n);
            ScoreElement e;
            e.Staff = int16_t(s);
            e.Channel = uint8_t(s - 1);
            e.Measure = int16_t(m);
            e.X = n.X;
            e.Kind = kKindNote;
            // The note is pushed first, so the bound of NoteData at this point is the index of
            // that note.
            e.NoteIndex = UpperBound(score.NoteData);
            score.ScoreData.push_back(e);
        }
    }
    const std::string path = QDir(folder).filePath(QStringLiteral("long.tavr")).toStdString();
    // WriteScoreFile failing yields an empty path, which the benchmark checks for before it times
    // anything.
    if (!WriteScoreFile(score, path).Ok())
        return {};
    return path;
}

void BM_OpenLayOutAndDrawFirstPage(benchmark::State &state)
{
    bench::EnsureBenchAppAndSymbols();
    // The temporary folder and the file in it last until the benchmark returns, across all
    // iterations.
    QTemporaryDir dir;
    const std::string path = WriteLongScore(dir.path());
    if (path.empty()) {
        state.SkipWithError("the long score could not be written");
        return;
    }
    ScoreView fresh;
    fresh.CanvasReady = -1;
    QImage canvas(fresh.CanvasWidth, fresh.CanvasHeight, QImage::Format_RGB32);
    int pages = 0;
    // Each iteration reads into a new Score and copies the unchanged view, so no iteration sees
    // the last one's layout.
    for (auto _ : state) {
        Score score;
        if (!ReadScoreFile(path, score).Ok()) {
            state.SkipWithError("the long score could not be read");
            return;
        }
        ScoreView view = fresh;
        view.CurrentStaff = 1;
        view.CurrentMeasure = 1;
        // Page 1 is given one line from measure 1 before the staff offsets and lines per page are
        // computed, and only then is the whole score flowed into pages.
        view.PageData.assign(2, ScorePage{});
        view.PageData[1].LineCount = 1;
        view.PageData[1].LineFirstMeasure[1] = 1;
        layout::CalcStaffY(score, view);
        view.LinesPerPage = uint8_t(layout::CalcLinesPerPage(score, view, 1));
        view.CurrentLine = 1;
        edit::ResetMeasureInfo(score, view);
        ClearMarks(score);
        layout::LayoutPages(score, view);
        render::PainterTarget target(canvas);
        render::PageSymbolsWindow window;
        render::RedrawScore(score, view, target, window);
        pages = view.PageCount;
        benchmark::DoNotOptimize(pages);
    }
    // The count reported is the one from the last iteration.
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OpenLayOutAndDrawFirstPage)->Unit(benchmark::kMillisecond);

} // namespace
