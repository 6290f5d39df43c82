#include "playback/MidiFile.h"

#include "playback/MidiExportOrder.h"

#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

using namespace tavrino;
using namespace tavrino::playback;
using ::testing::ElementsAre;

namespace {

std::string Hex(const std::vector<uint8_t> &bytes, std::size_t from = 0, std::size_t to = std::string::npos)
{
    std::string s;
    char buf[3];
    for (std::size_t i = from; i < std::min(to, bytes.size()); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        s += buf;
    }
    return s;
}

// Spaces and line breaks only help reading.
std::string Packed(std::string s)
{
    std::erase_if(s, [](char c) { return c == ' '; });
    return s;
}

std::vector<model::ScoreStaff> Staves(int count)
{
    std::vector<model::ScoreStaff> staves(std::size_t(count) + 1);
    for (int s = 1; s <= count; ++s) {
        staves[std::size_t(s)].Channel = uint8_t(s - 1);
        staves[std::size_t(s)].Pan = 64;
        staves[std::size_t(s)].Volume = 100;
    }
    return staves;
}

PerformEvent TrackNote(int32_t start, int32_t key, double length = 120.0, uint8_t channel = 0)
{
    PerformEvent e;
    e.StartTime = start;
    e.Key = key;
    e.Length = length;
    e.Velocity = 100;
    e.Code = model::SymNoteQuarter;
    e.Channel = channel;
    e.Staff = uint8_t(channel + 1);
    return e;
}

PerformEvent Controller(int32_t start, int32_t number, uint8_t value)
{
    PerformEvent e = TrackNote(start, number);
    e.Code = model::SymController;
    e.Velocity = value;
    return e;
}

PerformList TrackList(std::initializer_list<PerformEvent> events)
{
    PerformList list(1);
    list.insert(list.end(), events);
    return list;
}

// The track events after the fixed opening and the set-up of `staves`
// staves, without the end of track.
std::string Body(const std::vector<uint8_t> &file, int staves)
{
    return Hex(file, 22 + 22 + 11 * std::size_t(staves), file.size() - 4);
}

std::string Encoded(PerformList events, int staves = 1)
{
    return Body(EncodeMidiFile(Staves(staves), events), staves);
}

} // namespace

TEST(MidiFile, TwoQuartersGiveTheSeventyFiveBytesOfTheFile)
{
    PerformList events = TrackList({TrackNote(0, 60), TrackNote(500, 62)});
    const std::vector<uint8_t> file = EncodeMidiFile(Staves(1), events);
    EXPECT_EQ(Hex(file), Packed("4D546864 00000006 0001 0001 003C 4D54726B 00000035 "
                                "8170FF5804020218 08 00FF59020100 00FF510307A120 "
                                "00C000 00B00A40 00B00764 "
                                "00903C64 3C903E64 00903C00 3C903E00 00FF2F00"));
    EXPECT_EQ(file.size(), 75u);
}

TEST(MidiFile, VariableLengthQuantities)
{
    const std::pair<uint32_t, const char *> cases[] = {
        {0, "00"},
        {127, "7F"},
        {128, "8100"},
        {240, "8170"},
        {16383, "FF7F"},
        {16384, "818000"},
        {0x0FFFFFFF, "FFFFFF7F"},
        {0xFFFFFFFF, "FFFFFF7F"},
    };
    for (const auto &[v, hex] : cases) {
        std::vector<uint8_t> out;
        Value2Bytes(v, out);
        EXPECT_EQ(Hex(out), hex) << v;
    }
}

TEST(MidiFile, StaffSetupGoesStaffByStaff)
{
    std::vector<model::ScoreStaff> staves = Staves(2);
    staves[2].Program = 40;
    staves[2].Pan = 20;
    staves[2].Volume = 90;
    PerformList none = TrackList({});
    const std::vector<uint8_t> file = EncodeMidiFile(staves, none);
    EXPECT_EQ(Hex(file, 44), Packed("00C000 00B00A40 00B00764 00C128 00B10A14 00B1075A 00FF2F00"));
}

TEST(MidiFile, EventsFallOnTheTicksOfTheirTimesAndRestsLeaveTheTimeBase)
{
    PerformEvent rest = TrackNote(300, 60);
    rest.Code = model::SymRestQuarter;
    PerformEvent graceRest = rest;
    graceRest.Code = model::SymGraceRestEighth;
    // 4 ms is 0.48 ticks, 5 ms 0.6; the note at 1000 counts from 500.
    EXPECT_EQ(Encoded(TrackList({Controller(0, 7, 90), Controller(4, 7, 91), Controller(9, 7, 92),
                                 TrackNote(500, 60, 0.0), rest, graceRest, TrackNote(1000, 62, 0.0)})),
              Packed("00B0075A 00B0075B 01B0075C 3B903C64 00903C00 3C903E64 00903E00"));
}

// Each event's tick is rounded from its own time and its delta counts from
// the tick of the event written before it: a chain of 4 ms steps (0.48
// ticks each) reaches ticks 0, 0, 1, 1, 2 instead of standing still.
TEST(MidiFile, ARunOfShortStepsAdvancesByTheTicksOfItsTimes)
{
    EXPECT_EQ(Encoded(TrackList({Controller(0, 7, 90), Controller(4, 7, 91), Controller(8, 7, 92),
                                 Controller(12, 7, 93), Controller(16, 7, 94)})),
              Packed("00B0075A 00B0075B 01B0075C 00B0075D 01B0075E"));
    // 25 ms is tick 3, 1,354 ms 162.48 and 1,355 ms 162.6: the last step of
    // 1 ms reaches the next tick.
    EXPECT_EQ(Encoded(TrackList({Controller(25, 7, 90), Controller(1354, 7, 91), Controller(1355, 7, 92)})),
              Packed("03B0075A 811FB0075B 01B0075C"));
}

TEST(MidiFile, ProgramChangeTakesTheDeltaBeforeTheNoteOnThatNeedsIt)
{
    PerformEvent a = TrackNote(500, 60);
    a.Program = 40;
    PerformEvent b = TrackNote(1000, 62);
    b.Program = 40;
    EXPECT_EQ(Encoded(TrackList({a, b})), Packed("3CC028 00903C64 3C903E64 00903C00 3C903E00"));
}

TEST(MidiFile, WhatNoMidiByteCanCarryIsLeftOutOrKeptInRange)
{
    PerformEvent high = TrackNote(100, 120);
    high.Alter = 8; // sounding key 128
    PerformEvent low = TrackNote(200, 0);
    low.Alter = -1;
    PerformEvent loud = TrackNote(500, 60, 0.0);
    loud.Velocity = 200;
    PerformEvent channel17 = TrackNote(500, 61, 0.0);
    channel17.Channel = 17;
    PerformEvent noSound = TrackNote(600, 60);
    noSound.Code = 30;
    const PerformEvent badNumber = Controller(600, 128, 1);
    const PerformEvent bigValue = Controller(1000, 7, 255);
    // The first written event still counts from 0 and every note-on has its
    // note-off.
    EXPECT_EQ(Encoded(TrackList({high, low, loud, channel17, noSound, badNumber, bigValue})),
              Packed("3C903C7F 00913D64 00903C00 00913D00 3CB0077F"));

    // The notes left out are counted, once each (not their note-offs, not
    // a controller's number).
    PerformList events = TrackList({high, low, loud, channel17, noSound, badNumber, bigValue});
    int leftOut = -1;
    EncodeMidiFile(Staves(1), events, &leftOut);
    EXPECT_EQ(leftOut, 2);
    PerformList fine = TrackList({loud});
    EncodeMidiFile(Staves(1), fine, &leftOut);
    EXPECT_EQ(leftOut, 0);
}

TEST(MidiFile, ControllerCodesAreControlChangesWithTheSoundingNumber)
{
    PerformEvent pedal = Controller(0, 64, 127);
    pedal.Alter = 3; // a note's own controller ignores the alteration
    PerformEvent mark = Controller(0, 10, 20);
    mark.Code = 160;
    mark.Alter = 1;
    EXPECT_EQ(Encoded(TrackList({pedal, mark})), Packed("00B0407F 00B00B14"));
}

TEST(MidiExportOrder, NoteOffsFollowByTimeWithEqualTimesInIndexTextOrder)
{
    // Eleven events at 0: index 10 and 11 sort before 2, and 1 after 10..19.
    PerformList events(1);
    for (int i = 1; i <= 11; ++i)
        events.push_back(Controller(0, i, 0));
    events.push_back(TrackNote(0, 60)); // 12, its note-off is 13
    const std::vector<int32_t> order = SortPerformData(events);
    EXPECT_THAT(order, ElementsAre(0, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13));
    ASSERT_EQ(events.size(), 14u);
    EXPECT_EQ(events[13].StartTime, 500);
    EXPECT_EQ(events[13].Velocity, 0);
    EXPECT_EQ(events[13].Key, 60);
    // A note of no length: its note-off (10) would sort before it (2).
    PerformList zero(1);
    for (int i = 1; i <= 9; ++i)
        zero.push_back(i == 2 ? TrackNote(0, 60, 0.0) : Controller(0, i, 0));
    EXPECT_THAT(SortPerformData(zero), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));

    // The length's fraction is cut off: 119.9 units are 499.58 ms.
    EXPECT_EQ(NoteOffTime(TrackNote(10, 60, 119.9)), 509);
}

TEST(MidiExportOrder, AKeyStruckAgainIsNotCutByTheEarlierNoteOff)
{
    // Key 60 for 500 ms, struck again at 250 for 500 ms: the note-off at 500
    // is passed over, the one at 750 ends the key.
    PerformList same = TrackList({TrackNote(0, 60), TrackNote(250, 60)});
    EXPECT_THAT(SortPerformData(same), ElementsAre(0, 1, 2, -1, 4));
    EXPECT_EQ(Encoded(TrackList({TrackNote(0, 60), TrackNote(250, 60)})),
              Packed("00903C64 1E903C64 3C903C00"));

    // On another channel both note-offs stay.
    PerformList channels = TrackList({TrackNote(0, 60), TrackNote(250, 60, 120.0, 1)});
    EXPECT_THAT(SortPerformData(channels), ElementsAre(0, 1, 2, 3, 4));

    // A sounding key is the key with its alteration: C# struck while C sounds
    // is another key, and a controller of the same number no strike.
    PerformEvent cSharp = TrackNote(250, 60);
    cSharp.Alter = 1;
    PerformList other = TrackList({TrackNote(0, 60), cSharp, Controller(300, 60, 127)});
    EXPECT_THAT(SortPerformData(other), ElementsAre(0, 1, 2, 3, 4, 5));
}

TEST(MidiExportOrder, ThePassedOverSearchEndsAtAnEntryAlreadyPassedOver)
{
    // Key 60 struck again at 100 (its first note-off at 500 goes). Key 62
    // struck again at 300: the search for its first note-off (at 600) meets
    // the passed-over entry at 500 first and leaves it.
    PerformList events =
        TrackList({TrackNote(0, 60), TrackNote(100, 60), TrackNote(100, 62), TrackNote(300, 62)});
    // Note-offs: 5 (key 60 at 500), 6 (key 60 at 600), 7 (key 62 at 600),
    // 8 (key 62 at 800).
    EXPECT_THAT(SortPerformData(events), ElementsAre(0, 1, 2, 3, 4, -1, 6, 7, 8));
}
