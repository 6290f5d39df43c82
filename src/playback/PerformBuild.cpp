/*
 * Runs the whole build in a fixed order: it checks the score's time signatures and tempos, walks
 * the repeats into a measure play order, gives its entries start times from the measure durations,
 * builds the events, applies the overlap rule and, unless exporting, sorts them by time. Every
 * failure returns before the score or `out` is touched, with a Korean message for the window to
 * show.
 */
#include "playback/PerformBuild.h"

#include "model/SymbolCodes.h"
#include "playback/PerformEvents.h"
#include "playback/PerformOrder.h"
#include "playback/PlayOrder.h"
#include "playback/Tempo.h"

#include <string>

namespace tavrino::playback {

namespace {

PerformBuildResult BuildFailure(PerformBuildError e, std::string message)
{
    return {e, std::move(message)};
}

// The score's own values that the build cannot play with.
PerformBuildResult CheckScore(const model::Score &score)
{
    for (int s = 1; s <= model::UpperBound(score.StaffData); ++s)
        if (score.StaffData[std::size_t(s)].TimeDenominator == 0)
            return BuildFailure(PerformBuildError::BadTimeSignature,
                                std::to_string(s) + " 번 보표의 박자표가 잘못되어 연주할 수 없습니다");
    // Every measure, not just the played ones, must have a tempo above 0; the first bad one is
    // reported.
    for (int m = 1; m <= model::UpperBound(score.MeasureData); ++m)
        if (EffectiveTempo(score, m) <= 0)
            return BuildFailure(PerformBuildError::BadTempo,
                                std::to_string(m) + " 번 마디의 빠르기가 0 이하여서 연주할 수 없습니다");
    return {};
}

} // namespace

PlayMode PlayModeOf(int16_t gubun)
{
    if (gubun > 0)
        return PlayMode::Export;
    // Any value above 0 exports, -2 plays to the page end, and 0, -1 and other negatives play to
    // the end.
    return gubun == kPlayToPageEnd ? PlayMode::PagePlay : PlayMode::Play;
}

PerformBuildResult BuildPerformance(model::Score &score, const model::ScoreView &view, PlayMode mode,
                                    int16_t startMeasure, PerformBuild &out)
{
    if (PerformBuildResult r = CheckScore(score); !r)
        return r;

    MeasurePlayOrder order;
    // One element limit bounds both the measure durations and the built events, so their times
    // agree.
    order.ElementLimit = CalcElementLimit(score, view, mode == PlayMode::PagePlay);
    const std::vector<double> durations = CalcMeasureDurations(score, order.ElementLimit);
    const PlayOrderResult walked = WalkMeasurePlayOrder(score, startMeasure, order);
    if (walked.Error == PlayOrderError::TooLong)
        return BuildFailure(PerformBuildError::PlayOrderTooLong, "반복을 펼친 연주 순서가 " +
                                                                     std::to_string(kMaxPlayOrderEntries) +
                                                                     " 마디를 넘어 연주할 수 없습니다");
    if (walked.Error == PlayOrderError::CounterOverflow)
        return BuildFailure(PerformBuildError::RepeatCountOverflow,
                            std::to_string(walked.Measure) + " 번 마디의 반복 표시를 따라갈 수 없습니다");
    // A StartEntry of 0 means the start measure has no entry in the walked order.
    if (order.StartEntry == 0)
        return BuildFailure(PerformBuildError::StartMeasureNotPlayed,
                            std::to_string(startMeasure) +
                                " 번 마디는 연주 순서에 없어 그곳부터 연주할 수 없습니다");
    SetPlayOrderStartTimes(durations, order);

    PerformList events = BuildPerformEvents(score, view, order, mode == PlayMode::Export);
    ApplyNoteOverlapRule(events, model::UpperBound(score.StaffData));
    // The export keeps build order; SortPerformData orders it for the file.
    if (mode != PlayMode::Export)
        OrderPerformDataByTime(events);

    // Reached only once every check has passed: rest records that yielded events get velocity 0,
    // and a missing note record is skipped.
    for (std::size_t i = 1; i < events.size(); ++i)
        if (model::IsRestCode(events[i].Code)) {
            const model::ScoreElement &e = score.ScoreData[std::size_t(events[i].ElementIndex)];
            if (model::ScoreNote *n = model::ItemAt(score.NoteData, e.NoteIndex))
                n->Velocity = 0;
        }
    out.PerformData = std::move(events);
    out.TotalPlayTime = order.TotalPlayTime;
    return {};
}

} // namespace tavrino::playback
