/*
 * Checks the two passes that act on a built event list: ApplyNoteOverlapRule, which marks with
 * Skip -1 a later note of the same staff and sounding key that starts while an earlier one sounds,
 * and OrderPerformDataByTime, which sorts by start time. Events are made directly with Event and
 * Altered, and TaggedList stores each one's list position in ElementIndex so that Tags reads back
 * where sorting moved it. Entry 0 of every list stays a default event and is never checked.
 */
#include "playback/PerformOrder.h"

#include "playback/PlaybackFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::playback;
using ::testing::ElementsAre;

namespace {

// The defaults give a quarter of key 60 on staff 1 in measure 1, with Length 120 units, 500 ms.
PerformEvent Event(int32_t start, uint8_t staff = 1, int32_t key = 60, int code = model::SymNoteQuarter,
                   double length = 120.0, int16_t measure = 1)
{
    PerformEvent e;
    e.StartTime = start;
    e.Staff = staff;
    e.Key = key;
    e.Code = code;
    e.Length = length;
    e.Measure = measure;
    return e;
}

// Returns a copy with the alteration; the overlap rule compares sounding keys, Key plus Alter.
PerformEvent Altered(PerformEvent e, int16_t alter)
{
    e.Alter = alter;
    return e;
}

// Entry 0 stays default; each event after it gets its list position as a tag, so Tags can show
// where sorting moved it.
PerformList TaggedList(std::initializer_list<PerformEvent> events)
{
    PerformList list(1);
    list.insert(list.end(), events);
    for (std::size_t i = 1; i < list.size(); ++i)
        list[i].ElementIndex = int32_t(i); // a tag to follow the events
    return list;
}

std::vector<int32_t> Tags(const PerformList &list)
{
    std::vector<int32_t> t;
    for (std::size_t i = 1; i < list.size(); ++i)
        t.push_back(list[i].ElementIndex);
    return t;
}

struct OverlapCase
{
    const char *Name;
    PerformEvent First;
    PerformEvent Second;
    // Whether the rule must mark Second with Skip -1.
    bool Dropped;
};

} // namespace

TEST(NoteOverlapRule, DropsALaterNoteOfTheSameStaffAndKeyStartingWhileTheFirstSounds)
{
    // The first note sounds from 0 to 1000 ms.
    const PerformEvent sounding = Event(0, 1, 60, model::SymNoteQuarter, 240);
    // First sounds 240 units, 0 to 1000 ms. Keys compare as sounding keys: 62 with Alter -2 sounds
    // as 60 and drops the note, 60 with Alter 1 sounds as 61 and is kept. A grace note is kept as
    // the second, yet as the first it drops a note at 10 ms.
    const OverlapCase cases[] = {
        {"same key at 500", sounding, Event(500), true},
        {"same key at 1000", sounding, Event(1000), false},
        {"at 960, long", sounding, Event(960, 1, 60, model::SymNoteQuarter, 120), false},
        {"at 960, short", sounding, Event(960, 1, 60, model::SymNoteQuarter, 60), true},
        {"other staff", sounding, Event(500, 2), false},
        {"other key", sounding, Event(500, 1, 61), false},
        {"sharp on the same position", sounding, Altered(Event(500), 1), false},
        {"same pitch from another position", Altered(Event(0, 1, 62, model::SymNoteQuarter, 240), -2),
         Event(500), true},
        {"grace notes stay", sounding, Event(500, 1, 60, model::SymGraceEighth), false},
        {"a grace note drops", Event(0, 1, 60, model::SymGraceEighth), Event(10), true},
        {"rests stay", sounding, Event(500, 1, 60, model::SymRestQuarter), false},
        {"controllers drop nothing", Event(0, 1, 60, model::SymController), Event(500), false},
    };
    for (const OverlapCase &c : cases) {
        PerformList list = TaggedList({c.First, c.Second});
        // Only the later note is changed: the first keeps Skip 0 and its Length is not shortened.
        ApplyNoteOverlapRule(list, 2);
        EXPECT_EQ(list[2].Skip, c.Dropped ? -1 : 0) << c.Name;
        EXPECT_EQ(list[1].Skip, 0) << c.Name;
        EXPECT_DOUBLE_EQ(list[1].Length, c.First.Length) << c.Name;
    }
}

TEST(NoteOverlapRule, LooksOnly200EventsAheadAndIgnoresMarkedEvents)
{
    PerformList far = TaggedList({Event(0, 1, 60, model::SymNoteQuarter, 2400)});
    // The fillers are on staff 2, so they never match the staff 1 note and only use up the window.
    for (int k = 0; k < 199; ++k)
        far.push_back(Event(0, 2, 40));
    far.push_back(Event(900)); // event 201: the 200th after the first
    far.push_back(Event(950)); // event 202: beyond the window
    ApplyNoteOverlapRule(far, 2);
    EXPECT_EQ(far[201].Skip, -1);
    EXPECT_EQ(far[202].Skip, 0);

    // Event 1 is already marked, so it drops nothing; event 2 sounds from 200 to 700 ms, still
    // sounds at 400 and drops event 3.
    PerformList marked = TaggedList({Event(0), Event(200), Event(400)});
    marked[1].Skip = -1;
    ApplyNoteOverlapRule(marked, 1);
    EXPECT_EQ(marked[2].Skip, 0);
    EXPECT_EQ(marked[3].Skip, -1); // dropped by event 2, which still sounds
}

TEST(PerformTimeOrder, EqualStartTimesFollowTheirIndexesAsText)
{
    PerformList list(1);
    for (int i = 1; i <= 11; ++i)
        list.push_back(Event(i <= 8 ? i * 10 : 500));
    for (std::size_t i = 1; i < list.size(); ++i)
        list[i].ElementIndex = int32_t(i);
    list[9].StartTime = list[10].StartTime = list[11].StartTime = 500;
    // Events 9, 10 and 11 start together at 500; their indexes compare as text, "10" before "11"
    // before "9".
    OrderPerformDataByTime(list);
    EXPECT_THAT(Tags(list), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 9));
}

TEST(PerformTimeOrder, SortsRunsThatEndWhereTheMeasureRisesPastTheRunsFirst)
{
    // Play order 1 2 1 2 3: measure 2 is ordered together with the second
    // pass of 1 and 2; nothing crosses into or out of the run.
    PerformList list =
        TaggedList({Event(0, 1, 60, 22, 120, 1), Event(500, 1, 60, 22, 120, 2), Event(100, 1, 60, 22, 120, 1),
                    Event(300, 1, 60, 22, 120, 2), Event(50, 1, 60, 22, 120, 3)});
    // Tags 1 to 4 (measures 1, 2, 1, 2) sort by time as 0, 100, 300, 500 ms; tag 5 in measure 3 at
    // 50 ms stays after them instead of moving to second place.
    OrderPerformDataByTime(list);
    EXPECT_THAT(Tags(list), ElementsAre(1, 3, 4, 2, 5));
}
