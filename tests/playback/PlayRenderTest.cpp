#include "playback/PlayRender.h"

#include "common/ScoreFixtures.h"
#include "model/ElementOrder.h"
#include "platform/ShortMessage.h"

#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::playback;
using platform::kNoteOff;
using platform::kNoteOn;
using platform::PackShortMessage;

namespace {

struct Stamped
{
    std::uint32_t at;
    std::uint32_t message;
    bool operator==(const Stamped &) const = default;
};

// Quarters 60 and 62 at the start of measure 1 (tempo 120), on channel 2.
model::Score TwoQuarters()
{
    model::Score score = test::MakeScore(1, 1);
    score.StaffData[1].Channel = 2;
    score.StaffData[1].Program = 40;
    for (int q = 0; q < 2; ++q) {
        const int32_t e = test::AppendNote(score, 1, 1, float(q), model::SymNoteQuarter, uint8_t(60 + 2 * q));
        score.ScoreData[std::size_t(e)].Channel = 2;
        score.NoteData.back().Program = 40;
        model::PlaceElementInOrder(score, e);
    }
    model::SetMeasureFirstElements(score);
    return score;
}

} // namespace

// Every message is stamped with the time the renderer was told of before it:
// the live loop's schedule (setup and first note at 0, the second at 500 ms,
// each Note Off on the first tick of the 50 ms timer past its length: the
// tick due at 500 falls in the sleep before the second note, so it comes at
// 501), then the 2 s tail.
TEST(PlayRender, RendersTheLiveScheduleAndItsTailOnTheRendererTime)
{
    model::Score score = TwoQuarters();
    std::uint32_t rendered = 0;
    std::vector<Stamped> got;
    const PerformBuildResult r = RenderPlayback(
        score, model::ScoreView(), 1,
        [&](std::uint32_t m) {
            got.push_back({rendered, m});
        },
        [&](std::uint32_t ms) { rendered += ms; });
    ASSERT_TRUE(r) << r.Message;
    const std::vector<Stamped> want = {
        {0, 0x28C2},
        {0, 0x400AB2},
        {0, 0x6407B2},
        {0, PackShortMessage(kNoteOn, 2, 60, 100)},
        {500, PackShortMessage(kNoteOn, 2, 62, 100)},
        {501, PackShortMessage(kNoteOff, 2, 60)},
        {1050, PackShortMessage(kNoteOff, 2, 62)},
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(rendered, 500u + 2000u);
}

// The rendered sound lasts until the last note has ended, as it ends in the
// MIDI file, and then a second for the synthesizer's release: a final whole
// note at 60 a minute sounds its four seconds, a final chord in a slower
// last measure its six.
TEST(PlayRender, TheLastNoteEndsAtItsLengthAndItsReleaseFollows)
{
    struct Case
    {
        const char *what;
        int tempo; // of the score; the last measure's own, if any, below
        int lastTempo;
        std::uint32_t off; // the last Note Off
    };
    const Case cases[] = {
        {"a whole note at 60 a minute", 60, 0, 4000},
        {"a whole chord after a change from 120 to 40", 120, 40, 2000 + 6000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool lead = c.lastTempo != 0;
        model::Score score = test::MakeScore(1, lead ? 2 : 1);
        score.FileInfo.Tempo = int16_t(c.tempo);
        score.StaffData[1].Program = 19; // church organ: it sounds while held
        if (lead) {
            for (int q = 0; q < 4; ++q)
                test::AppendNote(score, 1, 1, float(q), model::SymNoteQuarter, uint8_t(62 + q));
            score.MeasureData[2].Tempo = int16_t(c.lastTempo);
        }
        test::AppendNote(score, 1, lead ? 2 : 1, 0.0f, model::SymNoteWhole, 60);
        model::ScoreNote &whole = score.NoteData.back();
        whole.Duration = 480;
        if (lead)
            for (int k = 0; k < 2; ++k) {
                whole.ChordY[std::size_t(k)] = int16_t(8 - 2 * k);
                whole.ChordNote[std::size_t(k)] = {uint8_t(64 + 3 * k), 100, 480, 0, 0};
            }
        for (model::ScoreNote &n : score.NoteData)
            if (n.Code == model::SymNoteQuarter)
                n.Duration = 120;
        model::SetMeasureFirstElements(score);

        std::uint32_t rendered = 0;
        std::uint32_t lastOff = 0;
        int offs = 0;
        const PerformBuildResult r = RenderPlayback(
            score, model::ScoreView(), 1,
            [&](std::uint32_t m) {
                if ((platform::ShortMessageStatus(m) & 0xF0) == kNoteOff) {
                    lastOff = rendered;
                    ++offs;
                }
            },
            [&](std::uint32_t ms) { rendered += ms; });
        ASSERT_TRUE(r) << r.Message;
        EXPECT_EQ(offs, lead ? 7 : 1);
        EXPECT_EQ(lastOff, c.off);
        EXPECT_EQ(rendered, c.off + kRenderReleaseMs);
    }
}

TEST(PlayRender, AStartMeasureThePieceNeverPlaysRendersNothing)
{
    model::Score score = TwoQuarters();
    int messages = 0;
    std::uint32_t rendered = 0;
    const PerformBuildResult r = RenderPlayback(
        score, model::ScoreView(), 5, [&](std::uint32_t) { ++messages; },
        [&](std::uint32_t ms) { rendered += ms; });
    EXPECT_EQ(r.Error, PerformBuildError::StartMeasureNotPlayed);
    EXPECT_FALSE(r.Message.empty());
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(rendered, 0u);
}
