#include "playback/PlayLoop.h"

#include "PlaybackFixtures.h"
#include "common/VirtualClock.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "platform/ShortMessage.h"
#include "playback/NoteOffTimer.h"
#include "playback/PlayView.h"
#include "playback/PlaybackState.h"
#include "playback/SoundingNotes.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace tavrino;
using namespace tavrino::playback;
using platform::kNoteOff;
using platform::kNoteOn;
using platform::PackShortMessage;
using platform::ShortMessageData1;
using platform::ShortMessageStatus;

namespace {

PerformEvent LoopNote(int32_t start, int key = 60, int16_t measure = 1, int16_t page = 1, double length = 60)
{
    PerformEvent e;
    e.StartTime = start;
    e.Key = key;
    e.Velocity = 100;
    e.Length = length;
    e.Code = model::SymNoteQuarter;
    e.Measure = measure;
    e.Page = page;
    return e;
}

// A clock whose every system sleep oversleeps, and whose event passes take
// longer than a millisecond, as a busy desktop does.
class SluggishClock : public test::VirtualClock
{
public:
    using VirtualClock::VirtualClock;
    void Sleep(std::int32_t ms) override { VirtualClock::Sleep(ms > 0 ? ms + 3 : ms); }
};

// The window side as the loop sees it: every call noted with the virtual
// time since the start.
struct DisplayLog : PlayDisplay
{
    explicit DisplayLog(platform::MsClock &c, std::uint32_t origin) : clock(c), origin(origin) {}
    void ShowPlayPage(int16_t page, int16_t row, int16_t) override
    {
        calls.push_back(At() + " page " + std::to_string(page) + " row " + std::to_string(row));
    }
    void ShowPlayMeasure(int16_t page, int16_t row, int16_t measure) override
    {
        calls.push_back(At() + " measure " + std::to_string(measure) + " page " + std::to_string(page) +
                        " row " + std::to_string(row));
    }
    void SetNoteOffTimer(bool on) override
    {
        timerOn = on;
        calls.push_back(At() + (on ? " timer on" : " timer off"));
    }
    std::string At() { return std::to_string(clock.Now() - origin); }

    platform::MsClock &clock;
    std::uint32_t origin;
    std::vector<std::string> calls;
    bool timerOn = false;
};

// One score window playing through a recording device on a virtual clock;
// the note-off timer ticks while the loop handles window events.
template <typename Clock = test::VirtualClock> class PlayingWindow
{
public:
    explicit PlayingWindow(PerformList list, model::ScoreView v = test::OnePageView(8))
        : clock(kOrigin), events(std::move(list)), view(std::move(v)), device(clock, kOrigin),
          display(clock, kOrigin)
    {
        clock.StartTimer(NoteOffTimer::kIntervalMs, [this] {
            if (display.timerOn)
                notes.Tick(clock.Now());
        });
        tavrino::playback::ThePlaybackState().StopRequest = 0;
    }

    void Play() { PlayLoop(events, view, clock, notes, display, playActive).Run(); }
    // Asks the stop once the clock has reached `at` (ms since the start).
    void StopAt(std::uint32_t at)
    {
        clock.StartTimer(1, [this, at] {
            if (clock.Now() - kOrigin >= at)
                playActive = 0;
        });
    }
    std::vector<std::uint32_t> NoteOnTimes() const
    {
        std::vector<std::uint32_t> t;
        for (const test::TimedMessage &m : device.messages)
            if ((ShortMessageStatus(m.message) & 0xF0) == kNoteOn)
                t.push_back(m.at);
        return t;
    }
    // Every Note On followed by the Note Off of its key, and nothing left.
    void ExpectEveryNoteEnded() const
    {
        std::map<int, int> sounding;
        for (const test::TimedMessage &m : device.messages) {
            const int key = ShortMessageData1(m.message) | (ShortMessageStatus(m.message) & 0x0F) << 8;
            if ((ShortMessageStatus(m.message) & 0xF0) == kNoteOn)
                sounding[key] = 1;
            else if ((ShortMessageStatus(m.message) & 0xF0) == kNoteOff)
                sounding.erase(key);
        }
        EXPECT_TRUE(sounding.empty()) << sounding.size() << " notes left sounding";
    }

    static constexpr std::uint32_t kOrigin = 7000;
    Clock clock;
    PerformList events;
    model::ScoreView view;
    test::TimedRecordingDevice device;
    DisplayLog display;
    SoundingNotes notes{[this](std::uint32_t m) { device.ShortMessage(m); }};
    int16_t playActive = -1;
};

PerformList Events(std::initializer_list<PerformEvent> list)
{
    PerformList l(1);
    l.insert(l.end(), list);
    return l;
}

} // namespace

TEST(PlayLoop, QuartersAtTempo120GoOutEveryHalfSecondAndEndOnTheTimer)
{
    model::Score score = test::QuarterScore(1, 1);
    const model::ScoreView view = test::OnePageView(1);
    PlayingWindow w(test::Build(score, view).PerformData, view);
    w.Play();
    const auto on = [](int key) { return PackShortMessage(kNoteOn, 0, key, 100); };
    const auto off = [](int key) { return PackShortMessage(kNoteOff, 0, key); };
    // The same key is struck again each time; the last strike's 500 ms end
    // on the first note-off tick after them.
    const std::vector<test::TimedMessage> want = {
        {0, on(60)}, {500, on(60)}, {1000, on(60)}, {1500, on(60)}, {2050, off(60)},
    };
    EXPECT_EQ(w.device.messages, want);
    for (std::size_t i = 1; i < w.events.size(); ++i)
        EXPECT_EQ(w.events[i].Done, -1);
}

TEST(PlayLoop, OversleepingAndSlowEventPassesDoNotAddUpOverALongPiece)
{
    PerformList list(1);
    for (int i = 0; i < 400; ++i)
        list.push_back(LoopNote(i * 125, 60 + i % 12)); // sixteenths at 120, 50 s
    PlayingWindow<SluggishClock> w(list);
    w.Play();
    const std::vector<std::uint32_t> times = w.NoteOnTimes();
    ASSERT_EQ(times.size(), 400u);
    // Each note is late by at most one oversleep, never by the sum of them.
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_GE(times[i], i * 125) << i;
        EXPECT_LE(times[i], i * 125 + 3) << i;
    }
}

TEST(PlayLoop, WaitsHandleEventsUntilTheLastFortyTwoMsAndFollowTheDisplayInTheLastQuarterSecond)
{
    PlayingWindow w(
        Events({LoopNote(0, 60, 1), LoopNote(1000, 62, 2), LoopNote(1030, 64, 3), LoopNote(1030, 65, 3)}));
    w.Play();
    EXPECT_EQ(w.NoteOnTimes(), (std::vector<std::uint32_t>{0, 1000, 1030, 1030}));
    // 1000 ms: 750 handling events, the display work, 208 more, a 42 ms
    // sleep; 30 ms: one plain sleep and no display work; a chord: nothing.
    EXPECT_EQ(w.clock.sleeps, (std::vector<std::int32_t>{42, 30}));
    const std::vector<std::string> want = {"0 page 1 row 1", "0 measure 1 page 1 row 1", "0 timer on",
                                           "750 measure 2 page 1 row 1", "3030 timer off"};
    EXPECT_EQ(w.display.calls, want);
}

TEST(PlayLoop, RestsAndDroppedNotesSendNothingButKeepTheSchedule)
{
    PerformEvent rest = LoopNote(500, 0, 2);
    rest.Code = model::SymRestQuarter;
    PerformEvent graceRest = LoopNote(600, 0, 2);
    graceRest.Code = model::SymGraceRestQuarter;
    PerformEvent dropped = LoopNote(700, 67, 2);
    dropped.Skip = -1;
    PlayingWindow w(Events({LoopNote(0, 60, 1), rest, graceRest, dropped, LoopNote(1000, 62, 2)}));
    w.Play();
    EXPECT_EQ(w.NoteOnTimes(), (std::vector<std::uint32_t>{0, 1000}));
    // The rest that begins measure 2 moves the box.
    EXPECT_EQ(w.display.calls[3], "250 measure 2 page 1 row 1");
    for (std::size_t i = 1; i < w.events.size(); ++i)
        EXPECT_EQ(w.events[i].Done, -1) << i;
}

TEST(PlayLoop, AnEventDueBeforeTheOneBeforeItGoesOutAtOnceWithoutDisplayWork)
{
    // A run of the time order starts before the last notes of the run before.
    PlayingWindow w(
        Events({LoopNote(0, 60, 1), LoopNote(2000, 62, 2), LoopNote(1500, 64, 3), LoopNote(2500, 65, 3)}));
    w.Play();
    EXPECT_EQ(w.NoteOnTimes(), (std::vector<std::uint32_t>{0, 2000, 2000, 2500}));
    const std::vector<std::string> want = {"0 page 1 row 1",
                                           "0 measure 1 page 1 row 1",
                                           "0 timer on",
                                           "1750 measure 2 page 1 row 1",
                                           "2250 measure 3 page 1 row 1",
                                           "4500 timer off"};
    EXPECT_EQ(w.display.calls, want);
}

TEST(PlayLoop, PagesAndLinesFollowThePlayingMeasure)
{
    model::ScoreView view = test::OnePageView(2);
    view.PageData.resize(3);
    model::ScorePage &p2 = view.PageData[2];
    p2.LineCount = 2;
    p2.LineFirstMeasure[1] = 3;
    p2.LineMeasureCount[1] = 2;
    p2.LineFirstMeasure[2] = 5;
    p2.LineMeasureCount[2] = 2;
    // Page 0: a measure no page holds keeps the page and boxes line 1.
    PlayingWindow w(Events({LoopNote(0, 60, 1, 1), LoopNote(1000, 60, 3, 2), LoopNote(2000, 60, 6, 2),
                            LoopNote(3000, 60, 9, 0)}),
                    view);
    w.Play();
    const std::vector<std::string> want = {"0 page 1 row 1",
                                           "0 measure 1 page 1 row 1",
                                           "0 timer on",
                                           "750 page 2 row 1",
                                           "750 measure 3 page 2 row 1",
                                           "1750 measure 6 page 2 row 2",
                                           "2750 measure 9 page 2 row 1",
                                           "5000 timer off"};
    EXPECT_EQ(w.display.calls, want);
}

TEST(PlayLoop, AStopAtAnyMomentEndsAfterThePendingEventAndLeavesNoNoteSounding)
{
    PerformList list(1);
    for (int i = 0; i < 12; ++i) {
        list.push_back(LoopNote(i * 500, 60 + i, int16_t(1 + i / 4), 1, 960)); // four-second notes
        list.push_back(LoopNote(i * 500, 48 + i, int16_t(1 + i / 4), 1, 120));
    }
    for (std::uint32_t stopAt : {0u, 1u, 260u, 458u, 459u, 2750u, 5999u}) {
        PlayingWindow w(list);
        w.StopAt(stopAt);
        w.Play();
        const std::vector<std::uint32_t> times = w.NoteOnTimes();
        ASSERT_FALSE(times.empty());
        // A stop is seen while the loop handles window events, which it does
        // until 42 ms before each note; the note waited for still goes out.
        std::uint32_t pending = 500;
        while (pending - 42 < stopAt && pending < 5500)
            pending += 500;
        EXPECT_EQ(times.back(), pending) << stopAt;
        w.ExpectEveryNoteEnded();
        EXPECT_FALSE(w.display.timerOn);
        // The tail runs before the last notes are ended.
        EXPECT_GE(w.device.messages.back().at, pending + kPlayTailMs) << stopAt;
    }
}

// The loop ends once the last notes have sounded their whole length, which
// may be longer than the 2 s tail: a final chord struck at 500 ms as a whole
// note at 60 a minute ends at 4500, not at 2500. A stop during that wait
// ends it.
TEST(PlayLoop, TheLastNoteSoundsItsWholeLengthBeforeTheLoopEnds)
{
    struct Case
    {
        const char *what;
        double length; // of the last note, 1/240 s
        std::uint32_t stopAt;
        std::uint32_t end; // the last note's Note Off and the timer off
    };
    const Case cases[] = {
        // Ended by the note-off timer on its first tick past 1500.
        {"notes shorter than the tail", 240, 0, 1550},
        {"a whole note at 60 a minute", 960, 0, 4500},
        {"a chord of six seconds", 1440, 0, 6500},
        // Seen at the end of the quarter second the wait was in.
        {"stopped while the last notes sound on", 1440, 3100, 3250},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlayingWindow w(Events(
            {LoopNote(0, 60, 1), LoopNote(500, 64, 1, 1, c.length), LoopNote(500, 67, 1, 1, c.length)}));
        if (c.stopAt != 0)
            w.StopAt(c.stopAt);
        w.Play();
        ASSERT_FALSE(w.device.messages.empty());
        EXPECT_EQ(w.device.messages.back().at, c.end);
        EXPECT_EQ(w.display.calls.back(), std::to_string(std::max(c.end, 2500u)) + " timer off");
        w.ExpectEveryNoteEnded();
    }
}

// A message box, a dialog or a busy moment on the window thread holds the
// loop in one of its event passes. The music stands still meanwhile and goes
// on from where it was: no burst of the notes held back, no bar passed over,
// and nothing struck before the hold sounds on after it.
TEST(PlayLoop, AHoldMidMeasureIsPlayedOnFromWhereItWasHeld)
{
    struct Case
    {
        const char *what;
        std::uint32_t holdAt; // ms since the start
        bool modal;           // window events (the note-off timer) run during the hold
    };
    // Quarters every 500 ms, four a measure: measure 2 from 2000, 3 from 4000.
    const Case cases[] = {
        {"a message box in the middle of a measure", 2600, true},
        {"a message box in the last quarter second before a note", 2800, true},
        {"a message box after the box has moved to the next measure", 3800, true},
        {"a busy moment in the middle of a measure", 2600, false},
    };
    constexpr std::uint32_t kHeld = 3000;
    constexpr std::size_t kNotes = 12;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PerformList list(1);
        for (std::size_t i = 0; i < kNotes; ++i) // four-second notes
            list.push_back(LoopNote(int32_t(i * 500), 60 + int(i), int16_t(1 + i / 4), 1, 960));
        PlayingWindow w(list);
        std::uint32_t holdEnd = 0;
        w.clock.StartTimer(1, [&w, &c, &holdEnd] {
            const std::uint32_t now = w.clock.Now() - w.kOrigin;
            if (holdEnd != 0 || now < c.holdAt)
                return;
            holdEnd = now + kHeld; // the hold has begun
            if (c.modal)
                while (w.clock.Now() - w.kOrigin < holdEnd)
                    w.clock.ProcessEvents();
            else
                w.clock.Sleep(std::int32_t(kHeld));
        });
        w.Play();
        ASSERT_NE(holdEnd, 0u);

        // Every note once, in order; the first after the hold keeps its
        // spacing from the last before it, the time held added, and so do
        // all after it.
        const std::size_t next = c.holdAt / 500 + 1;
        const std::vector<std::uint32_t> times = w.NoteOnTimes();
        ASSERT_EQ(times.size(), kNotes);
        for (std::size_t i = 0; i < next; ++i)
            EXPECT_EQ(times[i], i * 500) << i;
        EXPECT_GE(times[next], next * 500 + kHeld);
        EXPECT_LE(times[next], next * 500 + kHeld + 2);
        for (std::size_t i = next + 1; i < kNotes; ++i)
            EXPECT_EQ(times[i] - times[i - 1], 500u) << i;
        // Nothing struck during the hold; what sounded when it began has
        // ended by the next note, and in a message box on the first tick of
        // the note-off timer once the hold has lasted kPlayHoldMs.
        std::map<int, std::uint32_t> ended;
        for (const test::TimedMessage &m : w.device.messages) {
            if ((ShortMessageStatus(m.message) & 0xF0) == kNoteOn)
                EXPECT_FALSE(m.at > c.holdAt && m.at < holdEnd) << m.at;
            else if (!ended.count(ShortMessageData1(m.message)))
                ended[ShortMessageData1(m.message)] = m.at;
        }
        for (std::size_t i = 0; i < next; ++i) {
            const int key = 60 + int(i);
            ASSERT_TRUE(ended.count(key)) << key;
            EXPECT_LE(ended[key], c.modal ? c.holdAt + kPlayHoldMs + NoteOffTimer::kIntervalMs : times[next])
                << key;
        }
        // Each measure boxed once, a quarter second before the first note
        // that waits long enough for the display work (measure 1: before the
        // first note), unless the box had moved before the hold.
        std::vector<std::string> measures, want = {"0 measure 1 page 1 row 1"};
        for (const std::string &call : w.display.calls)
            if (call.find(" measure ") != std::string::npos)
                measures.push_back(call);
        for (std::size_t first : {std::size_t(4), std::size_t(8)}) {
            const std::uint32_t shown = first * 500 - kPlayDisplayLeadMs <= c.holdAt
                                            ? std::uint32_t(first * 500 - kPlayDisplayLeadMs)
                                            : times[first] - kPlayDisplayLeadMs;
            want.push_back(std::to_string(shown) + " measure " + std::to_string(1 + first / 4) +
                           " page 1 row 1");
        }
        EXPECT_EQ(measures, want);
        w.ExpectEveryNoteEnded();
    }
}

TEST(PlayLoop, AStopRequestFromTheRecorderEndsPlaybackAndIsCleared)
{
    PlayingWindow w(Events({LoopNote(0), LoopNote(500), LoopNote(1000)}));
    tavrino::playback::ThePlaybackState().StopRequest = 1;
    w.Play();
    EXPECT_EQ(w.NoteOnTimes(), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(tavrino::playback::ThePlaybackState().StopRequest, 0);
    w.ExpectEveryNoteEnded();
}

TEST(PlayLoop, NoEventsReturnsAtOnce)
{
    PlayingWindow w(PerformList(1));
    w.Play();
    EXPECT_TRUE(w.device.messages.empty());
    EXPECT_TRUE(w.display.calls.empty());
    EXPECT_EQ(w.clock.Now(), PlayingWindow<>::kOrigin);
}

// ---------------------------------------------------------------- the view

namespace {

// Two staves of 8 + 10 + 10 steps at 4 units a step; lines 112 units apart
// from 100.
struct LinedPage
{
    LinedPage() : score(test::MakeScore(2, 40)), view(test::OnePageView(40))
    {
        for (int row = 0; row < model::kLineStaffYLines; ++row) {
            *view.LineStaffY.Cell(row, 1) = 100.0f + 224.0f * float(row - 1);
            *view.LineStaffY.Cell(row, 2) = 212.0f + 224.0f * float(row - 1);
        }
    }
    model::Score score;
    model::ScoreView view;
};

} // namespace

TEST(PlayView, ScrollsOnlyWhenThePlayingLineIsNotFullyInView)
{
    LinedPage p;
    // Line 3 spans 548..772 on the canvas.
    struct Case
    {
        float top, viewHeight, want;
    } cases[] = {
        {0, 700, -548},    // lower edge below the view
        {0, 772, -548},    // lower edge exactly at the view's bottom counts as hidden
        {-100, 800, -100}, // fully visible: stays
        {-548, 400, -548}, // upper edge at the view's top
        {-600, 400, -548}, // upper edge above the view
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlayScrollTop(p.score, p.view, 1, 3, c.top, c.viewHeight), c.want)
            << c.top << " " << c.viewHeight;
}

// What rises over a line above its first band (chord symbols raised over a
// page's first line) is shown with the line: the page scrolls to its top,
// and the play box covers it.
TEST(PlayView, ALinesTopHoldsWhatRisesOverIt)
{
    LinedPage p;
    p.view.PageRooms.resize(2);
    p.view.PageRooms[1].Reach = {30, 0, 12};
    EXPECT_EQ(RowCanvasTop(p.view, 1, 1), -70.0f);
    EXPECT_EQ(RowCanvasTop(p.view, 1, 2), -324.0f);
    EXPECT_EQ(PlayScrollTop(p.score, p.view, 1, 3, -600, 400), -536.0f);
    EXPECT_EQ(PlayBoxOf(p.score, p.view, 1, 1, 1)->Top, 70.0f);
    // Another page keeps its own room.
    EXPECT_EQ(RowCanvasTop(p.view, 2, 1), -100.0f);
}

TEST(PlayView, BoxCoversItsMeasureWhereverItStandsOnItsLine)
{
    LinedPage p;
    const float header = p.view.XUnit * p.view.LeftMargin;
    const std::optional<PlayBoxRect> first = PlayBoxOf(p.score, p.view, 1, 1, 1);
    ASSERT_TRUE(first);
    const float left = first->Left;
    EXPECT_GE(left, header);
    EXPECT_EQ(first->Top, 100.0f);
    EXPECT_EQ(first->Bottom, 212.0f + 28 * 4.0f);
    EXPECT_EQ(first->Right - first->Left, 4 * p.view.XUnit);
    // Measures of width 4 columns: measure 3 starts 8 columns further.
    EXPECT_EQ(PlayBoxOf(p.score, p.view, 1, 1, 3)->Left, left + 8 * p.view.XUnit);
    // Beyond the 31st measure of the line too.
    EXPECT_EQ(PlayBoxOf(p.score, p.view, 1, 1, 33)->Left, left + 32 * 4 * p.view.XUnit);
    EXPECT_EQ(PlayBoxOf(p.score, p.view, 1, 1, 40)->Left, left + 39 * 4 * p.view.XUnit);
}

// A measure drawn two columns wider than stored (a key change saved with
// too little room for its header) is boxed as drawn, and the measures after
// it move with it.
TEST(PlayView, BoxFollowsAMeasureDrawnWiderThanStored)
{
    LinedPage p;
    const float left = PlayBoxOf(p.score, p.view, 1, 1, 1)->Left;
    p.view.ContentShift.assign(41, 0);
    p.view.ContentShift[2] = 2;
    const std::optional<PlayBoxRect> widened = PlayBoxOf(p.score, p.view, 1, 1, 2);
    ASSERT_TRUE(widened);
    EXPECT_EQ(widened->Left, left + 4 * p.view.XUnit);
    EXPECT_EQ(widened->Right - widened->Left, 6 * p.view.XUnit);
    EXPECT_EQ(PlayBoxOf(p.score, p.view, 1, 1, 3)->Left, left + 10 * p.view.XUnit);
}

// The page draws a line's last measure on to the line's end, where its staff
// lines and closing bar end: the box over it reaches there, at any width the
// measures leave, and a measure inside the line ends at the next one's left.
TEST(PlayView, BoxOverALinesLastMeasureReachesTheLinesEnd)
{
    for (const float width : {4.0f, 5.5f, 6.95f}) {
        LinedPage p;
        layout::SetScaleUnits(p.view, 1.0);
        p.view.CanvasWidth = 916;
        p.view.PageData[1].LineMeasureCount[1] = 3;
        for (int m = 1; m <= 3; ++m)
            p.score.MeasureData[std::size_t(m)].Width = width;
        const float unit = p.view.XUnit;
        // Three measures of at most 21 columns end well before x 896.
        const double lineEnd = layout::LineRightX(p.score, p.view, 1, 3);
        EXPECT_EQ(lineEnd, 896.0) << width;
        const std::optional<PlayBoxRect> last = PlayBoxOf(p.score, p.view, 1, 1, 3);
        ASSERT_TRUE(last) << width;
        EXPECT_EQ(last->Left, float(layout::MeasureLeftX(p.score, p.view, 1, 1, 3))) << width;
        EXPECT_EQ(last->Right, float(lineEnd)) << width;
        EXPECT_GT(last->Right - last->Left, width * unit + unit) << width;
        const std::optional<PlayBoxRect> inner = PlayBoxOf(p.score, p.view, 1, 1, 2);
        ASSERT_TRUE(inner) << width;
        EXPECT_FLOAT_EQ(inner->Right, last->Left) << width;
    }
}

TEST(PlayView, ALineBeyondTheStaffOffsetsNeitherScrollsNorBoxes)
{
    LinedPage p;
    EXPECT_FALSE(PlayBoxOf(p.score, p.view, 1, 65, 1));
    EXPECT_FALSE(RowCanvasTop(p.view, 1, 65));
    EXPECT_EQ(PlayScrollTop(p.score, p.view, 1, 65, -30.0f, 400.0f), -30.0f);
    EXPECT_EQ(FindPlayRow(p.view, 7, 1), 1); // a page that does not exist
}

TEST(PlayView, StaffSetupSendsProgramPanAndVolumePerStaff)
{
    model::Score score = test::MakeScore(1, 1);
    model::ScoreStaff &s = score.StaffData[1];
    s.Channel = 2;
    s.Program = 40;
    s.Pan = 64;
    s.Volume = 100;
    std::vector<std::uint32_t> sent;
    std::array<std::uint8_t, 257> programs{};
    SendStaffSetup(
        score, [&](std::uint32_t m) { sent.push_back(m); }, programs);
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{0x28C2, 0x400AB2, 0x6407B2}));
    EXPECT_EQ(programs[1], 40);
}
