#include "playback/SoundingNotes.h"

#include "common/VirtualClock.h"
#include "platform/Clock.h"
#include "platform/MidiOut.h"
#include "platform/ShortMessage.h"
#include "playback/NoteOffTimer.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace tavrino;
using namespace tavrino::playback;
using platform::kControlChange;
using platform::kNoteOff;
using platform::kNoteOn;
using platform::kProgramChange;
using platform::PackShortMessage;
using test::TimedMessage;

namespace {

std::uint32_t On(int key, int velocity = 100, int channel = 0)
{
    return PackShortMessage(kNoteOn, channel, key, velocity);
}
std::uint32_t Off(int key, int channel = 0)
{
    return PackShortMessage(kNoteOff, channel, key);
}

SoundingEvent Sounding(int key, double length, int channel = 0, int velocity = 100)
{
    SoundingEvent e;
    e.channel = channel;
    e.key = key;
    e.velocity = velocity;
    e.length = length;
    e.code = 22; // a quarter note
    return e;
}

// A score window playing: its sounding notes send through the MIDI Mapper,
// a recording device stamps each message with the virtual time since the
// start, and the 50 ms note-off timer ticks whenever a wait handles events.
class Playing : public ::testing::Test
{
protected:
    explicit Playing(std::uint32_t origin = 5000) : clock(origin), origin_(origin)
    {
        device = std::make_shared<test::TimedRecordingDevice>(clock, origin);
        platform::SetMidiMapperDevice(device);
        platform::MidiOutOpen(handle_, platform::MidiMapperId);
        clock.StartTimer(NoteOffTimer::kIntervalMs, [this] { notes.Tick(clock.Now()); });
    }
    ~Playing() override { platform::MidiOutClose(handle_); }

    void Play(const SoundingEvent &e) { notes.PlayPerformEvent(e, clock.Now(), programs); }

    // Each note ends on the first 50 ms tick at which more than its length
    // has passed: 492 ms ends at 500, 500 ms only at 550, 0 ms at the first
    // tick.
    void ExpectLengthsEndOnTheirTicks()
    {
        Play(Sounding(60, 118.5));
        Play(Sounding(62, 119.5));
        Play(Sounding(64, 0.4));
        platform::Delay(2000, clock);
        const std::vector<TimedMessage> want = {
            {0, On(60)}, {0, On(62)}, {0, On(64)}, {50, Off(64)}, {500, Off(60)}, {550, Off(62)},
        };
        EXPECT_EQ(device->messages, want);
    }
    void WaitUntil(std::uint32_t t) { platform::Delay(std::int32_t(t - (clock.Now() - origin_)), clock); }

    test::VirtualClock clock;
    std::shared_ptr<test::TimedRecordingDevice> device;
    std::array<std::uint8_t, 257> programs{};
    SoundingNotes notes{[this](std::uint32_t m) { platform::MidiOutShortMsg(handle_, m); }};

private:
    std::uint32_t origin_;
    platform::MidiHandle handle_ = 0;
};

class PlayingAcrossTheClockWrap : public Playing
{
protected:
    PlayingAcrossTheClockWrap() : Playing(0xFFFFFFFFu - 300) {}
};

// Messages a plain table sent, without times.
struct Sent
{
    std::vector<std::uint32_t> messages;
    SoundingNotes notes{[this](std::uint32_t m) { messages.push_back(m); }};
};

} // namespace

TEST(SoundingNotes, LengthInMillisecondsRoundsHalvesToEvenTwice)
{
    const std::pair<double, std::int32_t> cases[] = {{120, 500}, {118.5, 492}, {119.5, 500}, {0.4, 0},
                                                     {0.5, 0},   {1.5, 8},     {240, 1000},  {60, 250}};
    for (const auto &[length, ms] : cases)
        EXPECT_EQ(NoteLengthMs(length), ms) << length;
}

TEST_F(Playing, NotesEndOnTheFirstTickAfterTheirLength)
{
    ExpectLengthsEndOnTheirTicks();
    // Slot 1 ended before slot 2, so the top stops above it.
    EXPECT_EQ(notes.ActiveNoteTop(), 1);
}

TEST_F(PlayingAcrossTheClockWrap, NotesEndOnTheirTicksWhenTheClockWraps)
{
    ExpectLengthsEndOnTheirTicks();
}

TEST_F(Playing, AKeyStruckAgainRestartsWithoutANoteOff)
{
    Play(Sounding(60, 120));
    WaitUntil(300);
    Play(Sounding(60, 120, 0, 90));
    WaitUntil(2000);
    // One slot; its one Note Off comes 500 ms after the second strike, on the
    // tick after 800.
    const std::vector<TimedMessage> want = {{0, On(60)}, {300, On(60, 90)}, {850, Off(60)}};
    EXPECT_EQ(device->messages, want);
}

TEST_F(Playing, TheSameKeyOnTwoChannelsSoundsTwice)
{
    Play(Sounding(60, 120, 0));
    WaitUntil(100);
    Play(Sounding(60, 120, 1));
    WaitUntil(1000);
    const std::vector<TimedMessage> want = {
        {0, On(60, 100, 0)}, {100, On(60, 100, 1)}, {550, Off(60, 0)}, {650, Off(60, 1)}};
    EXPECT_EQ(device->messages, want);
}

TEST(SoundingNotes, ProgramChangeGoesFirstOnlyWhenTheStaffsProgramDiffers)
{
    Sent s;
    std::array<std::uint8_t, 257> programs{};
    programs[2] = 0;
    SoundingEvent a = Sounding(60, 120, 3);
    a.staff = 2;
    a.program = 40;
    s.notes.PlayPerformEvent(a, 0, programs);
    SoundingEvent b = a;
    b.key = 62;
    s.notes.PlayPerformEvent(b, 10, programs);
    // Striking a sounding key again sends no Program Change, even for another
    // program.
    SoundingEvent again = a;
    again.program = 41;
    s.notes.PlayPerformEvent(again, 20, programs);
    // Without the table (a preview) no program is checked.
    SoundingEvent preview = Sounding(64, 120, 3);
    preview.program = 7;
    s.notes.PlayPerformEvent(preview, 30);

    const std::vector<std::uint32_t> want = {PackShortMessage(kProgramChange, 3, 40), On(60, 100, 3),
                                             On(62, 100, 3), On(60, 100, 3), On(64, 100, 3)};
    EXPECT_EQ(s.messages, want);
    EXPECT_EQ(programs[2], 40);
}

TEST(SoundingNotes, ControllersAreSentAtOnceAndTakeNoSlot)
{
    Sent s;
    s.notes.PlayPerformEvent(Sounding(64, 120, 2), 0);
    SoundingEvent pedal;
    pedal.code = 150;
    pedal.channel = 2;
    pedal.key = 64;  // the same number as the sounding key
    pedal.alter = 5; // not added to a controller number
    pedal.velocity = 127;
    s.notes.PlayPerformEvent(pedal, 10);
    SoundingEvent volume = pedal;
    volume.code = 160;
    volume.key = 7;
    volume.alter = 0;
    volume.velocity = 90;
    s.notes.PlayPerformEvent(volume, 20);

    const std::vector<std::uint32_t> want = {On(64, 100, 2), PackShortMessage(kControlChange, 2, 64, 127),
                                             PackShortMessage(kControlChange, 2, 7, 90)};
    EXPECT_EQ(s.messages, want);
    EXPECT_EQ(s.notes.ActiveNoteTop(), 1);
    EXPECT_EQ(s.notes.SoundingCount(), 1);
    EXPECT_EQ(s.notes.Slot(1).lengthMs, 500); // untouched by the controller
}

TEST(SoundingNotes, ActiveNoteTopDropsOnlyWhenItsOwnSlotEnds)
{
    {
        Sent s;
        s.notes.PlayPerformEvent(Sounding(60, 240), 0); // slot 1, 1000 ms
        s.notes.PlayPerformEvent(Sounding(62, 120), 0); // slot 2, 500 ms
        EXPECT_EQ(s.notes.ActiveNoteTop(), 2);
        s.notes.Tick(550);
        EXPECT_EQ(s.notes.ActiveNoteTop(), 1);
    }
    {
        Sent s;
        s.notes.PlayPerformEvent(Sounding(60, 120), 0); // slot 1 ends first
        s.notes.PlayPerformEvent(Sounding(62, 240), 0);
        s.notes.Tick(550);
        EXPECT_EQ(s.notes.ActiveNoteTop(), 2);
        EXPECT_FALSE(s.notes.Slot(1).sounding);
        // A new note takes the free slot below the top.
        s.notes.PlayPerformEvent(Sounding(67, 240), 560);
        EXPECT_EQ(s.notes.Slot(1).key, 67);
        EXPECT_EQ(s.notes.ActiveNoteTop(), 2);
        s.notes.Tick(1050);
        EXPECT_EQ(s.notes.ActiveNoteTop(), 1);
        s.notes.Tick(1600);
        EXPECT_EQ(s.notes.ActiveNoteTop(), 0);
        EXPECT_EQ(s.messages.back(), Off(67));
    }
}

TEST(SoundingNotes, ANoteBeyondAThousandSoundingIsDropped)
{
    Sent s;
    for (int i = 0; i < SoundingNotes::kSlots; ++i)
        s.notes.PlayPerformEvent(Sounding(i % 128, 240, i / 128), 0);
    ASSERT_EQ(s.notes.ActiveNoteTop(), SoundingNotes::kSlots);
    s.messages.clear();
    s.notes.PlayPerformEvent(Sounding(100, 240, 15), 10);
    EXPECT_TRUE(s.messages.empty());
    // A restrike needs no free slot.
    s.notes.PlayPerformEvent(Sounding(5, 240, 0), 10);
    EXPECT_EQ(s.messages, std::vector<std::uint32_t>{On(5)});
}

TEST(SoundingNotes, AKeyOutsideTheMidiRangeIsLeftOut)
{
    Sent s;
    SoundingEvent high = Sounding(120, 120);
    high.alter = 8;
    SoundingEvent low = Sounding(1, 120);
    low.alter = -2;
    s.notes.PlayPerformEvent(high, 0);
    s.notes.PlayPerformEvent(low, 0);
    s.notes.PlayPerformEvent(Sounding(127, 120), 0);
    EXPECT_EQ(s.messages, std::vector<std::uint32_t>{On(127)});
    EXPECT_EQ(s.notes.ActiveNoteTop(), 1);
}

// A stop at any moment of a piece, with chords, restrikes and two channels,
// leaves no key sounding: every Note On is followed by its Note Off, and the
// stop's Note Offs go out at the stop.
TEST(SoundingNotes, AStopAtAnyMomentEndsEverySoundingNote)
{
    struct Ev
    {
        std::uint32_t at;
        SoundingEvent e;
    };
    const std::vector<Ev> piece = {
        {0, Sounding(60, 240)},         {0, Sounding(64, 240)},       {0, Sounding(67, 240)},
        {0, Sounding(36, 480, 1)},      {250, Sounding(72, 60)},      {500, Sounding(72, 60)},
        {500, Sounding(60, 120)},       {750, Sounding(62, 0.4)},     {1000, Sounding(60, 118.5)},
        {1000, Sounding(36, 119.5, 1)}, {1400, Sounding(48, 960, 1)}, {1600, Sounding(79, 30)},
    };
    for (std::uint32_t stop = 0; stop <= 2600; stop += 7) {
        test::VirtualClock clock(0xFFFFFF00u);
        const std::uint32_t origin = clock.Now();
        test::TimedRecordingDevice device(clock, origin);
        SoundingNotes notes([&](std::uint32_t m) { device.ShortMessage(m); });
        clock.StartTimer(NoteOffTimer::kIntervalMs, [&] { notes.Tick(clock.Now()); });
        for (const Ev &ev : piece) {
            if (ev.at > stop)
                break;
            platform::Delay(std::int32_t(ev.at - (clock.Now() - origin)), clock);
            notes.PlayPerformEvent(ev.e, clock.Now());
        }
        platform::Delay(std::int32_t(stop - (clock.Now() - origin)), clock);
        const std::size_t before = device.messages.size();
        notes.AllSoundingNotesOff();
        clock.StopTimers();

        std::map<std::pair<int, int>, bool> sounding;
        for (const TimedMessage &m : device.messages) {
            const int kind = m.message & 0xF0;
            sounding[{int(m.message & 0x0F), platform::ShortMessageData1(m.message)}] = kind == kNoteOn;
        }
        for (const auto &[key, on] : sounding)
            EXPECT_FALSE(on) << "stop " << stop << ": channel " << key.first << " key " << key.second;
        for (std::size_t i = before; i < device.messages.size(); ++i) {
            EXPECT_EQ(device.messages[i].at, stop);
            EXPECT_EQ(device.messages[i].message & 0xF0, kNoteOff);
        }
        EXPECT_EQ(notes.ActiveNoteTop(), 0);
        // Nothing is left for a later tick to end a second time.
        const std::size_t after = device.messages.size();
        notes.Tick(clock.Now() + 100000);
        EXPECT_EQ(device.messages.size(), after);
    }
}

TEST(NoteOffTimer, EndsNotesOnTheWindowsTimer)
{
    Sent s;
    NoteOffTimer timer(s.notes);
    s.notes.PlayPerformEvent(Sounding(60, 0), platform::TimeGetTime());
    timer.Start();
    EXPECT_TRUE(timer.IsActive());
    // Waits for the tick, with room for a machine under load.
    const std::uint32_t start = platform::TimeGetTime();
    while (s.messages.size() < 2 && platform::ClockElapsed(start, platform::TimeGetTime()) < 5000)
        platform::Delay(10);
    timer.Stop();
    EXPECT_EQ(s.messages, (std::vector<std::uint32_t>{On(60), Off(60)}));
}

TEST(SoundingNotes, APerformEventSoundsAtItsKeyWithItsAlteration)
{
    Sent s;
    std::array<std::uint8_t, 257> programs{};
    PerformEvent e;
    e.Channel = 3;
    e.Key = 58;
    e.Alter = 2;
    e.Velocity = 80;
    e.Length = 119.5;
    e.Code = 22;
    e.Staff = 1;
    e.Program = 9;
    s.notes.PlayPerformEvent(e, 0, programs);
    const std::vector<std::uint32_t> want = {PackShortMessage(kProgramChange, 3, 9), On(60, 80, 3)};
    EXPECT_EQ(s.messages, want);
    EXPECT_EQ(s.notes.Slot(1).lengthMs, 500);
    EXPECT_EQ(programs[1], 9);
}
