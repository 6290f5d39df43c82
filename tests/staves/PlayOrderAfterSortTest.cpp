// A melody at places that are no whole thousandths of a column (triplet
// and quintuplet members, a dotted rhythm's short note, a grace note before
// its note), sorted by each edit that sorts a measure: playback walks the
// element list, so its notes must sound in the order the page shows them.
#include "common/MidiFileNotes.h"
#include "common/ScoreFixtures.h"
#include "edit/MeasureCommands.h"
#include "edit/MoveSelection.h"
#include "edit/NoteEntry.h"
#include "edit/PasteCommands.h"
#include "edit/SymbolPlacement.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/NoteValues.h"
#include "model/PitchTables.h"
#include "model/ScoreFile.h"
#include "model/UndoSnapshot.h"
#include "playback/MidiExport.h"
#include "playback/PlaybackState.h"
#include "staves/AutoAccomp.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// A note's TupletFlag as the tuplet commands leave it.
constexpr uint8_t kTripletGroup = 2;
constexpr uint8_t kTupletGroup = 1;

struct MelodyNote
{
    float x;
    int code;
    uint8_t key;
    uint8_t dots = 0;
    uint8_t tuplet = 0;
};

// Bar 1 of the upper staff, in the order of the page: a dotted eighth and
// its sixteenth, a triplet of eighths, a grace note before an eighth, and a
// quintuplet of sixteenths.
const MelodyNote kMelody[] = {
    {0.5f, SymNoteEighth, 60, 1},
    {1.1875f, SymNote16th, 62},
    {1.5f, SymNoteEighth, 64, 0, kTripletGroup},
    {2.1666667f, SymNoteEighth, 65, 0, kTripletGroup},
    {2.8333333f, SymNoteEighth, 67, 0, kTripletGroup},
    {3.3333333f, SymGraceEighth, 69},
    {3.5f, SymNoteEighth, 71},
    {4.0f, SymNote16th, 72, 0, kTupletGroup},
    {4.4166667f, SymNote16th, 74, 0, kTupletGroup},
    {4.8333333f, SymNote16th, 76, 0, kTupletGroup},
    {5.25f, SymNote16th, 77, 0, kTupletGroup},
    {5.6666667f, SymNote16th, 79, 0, kTupletGroup},
};

struct MelodyWindow
{
    Score score = test::MakeScore(2, 3);
    ScoreView view;
    UndoSnapshot snapshot;
    int64_t now = 100000;

    // The melody appended back to front, as the editor leaves notes entered
    // out of order before their measure is sorted.
    MelodyWindow()
    {
        InitNaturalNoteTables();
        score.StaffData[2].AccompFlag = 1;
        score.StaffData[2].Program = 24;
        for (int m = 1; m <= 3; ++m)
            for (int s = 1; s <= 2; ++s)
                test::AppendElement(score, int16_t(s), int16_t(m), 0.0f, kKindMeasureMarker);
        score.MeasureData[1].Width = 7.0f;
        for (auto it = std::rbegin(kMelody); it != std::rend(kMelody); ++it) {
            const int32_t e = test::AppendNote(score, 1, 1, it->x, it->code, it->key);
            ScoreNote &n = test::NoteAt(score, e);
            n.Dots = it->dots;
            n.TupletFlag = it->tuplet;
            n.Duration = 60;
            PlaceElementInOrder(score, e);
        }
        view.CanvasReady = -1;
        layout::LayoutPages(score, view);
    }

    // The keys of the upper staff's sounding notes by bar, then place.
    std::vector<int> PageOrder() const
    {
        std::vector<std::tuple<int16_t, float, int>> placed;
        for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
            const ScoreElement &e = score.ScoreData[i];
            const ScoreNote *n = NoteOf(score, e);
            if (n && e.Staff == 1 && (IsNoteCode(n->Code) || IsGraceNoteCode(n->Code)))
                placed.emplace_back(e.Measure, n->X, n->Key);
        }
        std::sort(placed.begin(), placed.end());
        std::vector<int> keys;
        for (const auto &p : placed)
            keys.push_back(std::get<2>(p));
        return keys;
    }

    // The keys the upper staff's channel plays in the score's MIDI file.
    std::vector<int> PlayedOrder()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("order.mid")).toStdString();
        playback::ThePlaybackState().PlayingFlag = 0;
        const playback::MidiExportResult saved =
            playback::SaveMidiFile(score, view, path, playback::ThePlaybackState());
        EXPECT_TRUE(saved.Ok()) << saved.Message;
        std::vector<int> keys;
        for (const test::MidiNoteMessage &m : test::ReadMidiNoteMessages(path))
            if (m.On && m.Channel == 0)
                keys.push_back(m.Key);
        return keys;
    }
};

} // namespace

TEST(PlayOrderAfterSort, EveryEditThatSortsABarKeepsItsMelodyInPageOrder)
{
    const std::vector<int> melody{60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79};
    const struct
    {
        const char *edit;
        std::function<void(MelodyWindow &)> run;
        std::vector<int> page; // what the page shows afterwards
    } cases[] = {
        {"sort", [](MelodyWindow &w) { SortMeasureElements(w.score, 1); }, melody},
        {"accompaniment",
         [](MelodyWindow &w) {
             const int32_t e = test::AppendSymbol(w.score, 1, 1, 0.25f);
             ScoreSymbol &chord =
                 w.score.SymbolData[std::size_t(w.score.ScoreData[std::size_t(e)].SymbolIndex)];
             chord.Source = staves::kChordSource;
             chord.ChordBeats = 4.0f;
             chord.ChordStart = 1.0f;
             PlaceElementInOrder(w.score, e);
             const staves::AccompResult r = staves::GenerateAccompaniment(
                 w.score, w.view, 1, staves::FindAccompStaff(w.score), {}, staves::AccompHooks{});
             EXPECT_GT(r.NotesPlaced, 0);
         },
         melody},
        {"paste into bar 2",
         [](MelodyWindow &w) {
             SortMeasureElements(w.score, 1);
             for (ScoreElement &e : w.score.ScoreData)
                 if (e.Kind == kKindNote && e.Measure == 1)
                     e.Mark = kMarkCopy;
             w.view.CursorTag = MakeCursorTag(1, 2, 0.5f, 1);
             BackUPArray(w.score, w.view, w.snapshot);
             const edit::PasteResult r =
                 edit::PasteData(w.score, w.view, RecordsOf(w.snapshot), {[&w] { return w.now += 2000; }});
             EXPECT_EQ(r.Inserted, int(std::size(kMelody)));
         },
         [&] {
             std::vector<int> twice = melody;
             twice.insert(twice.end(), melody.begin(), melody.end());
             return twice;
         }()},
        {"measure added from bar 1",
         [](MelodyWindow &w) {
             w.view.CurrentMeasure = 1;
             w.view.CurrentStaff = 1;
             EXPECT_TRUE(edit::AddMeasure(w.score, w.view).Changed);
         },
         melody},
        {"note entered at the bar's end",
         [](MelodyWindow &w) {
             edit::ToolClick c;
             c.Tool = SymNote16th;
             c.Staff = 1;
             c.Measure = 1;
             c.InsertX = c.FineX = 6.0833333f;
             c.Key = 81;
             c.Velocity = 80;
             c.Duration = 30;
             edit::NoteToolState state;
             EXPECT_TRUE(edit::InsertDefaultElement(w.score, w.view, c, state).Changed);
         },
         [&] {
             std::vector<int> more = melody;
             more.push_back(81);
             return more;
         }()},
        {"dynamics placed",
         [](MelodyWindow &w) {
             edit::ToolClick c;
             c.Staff = 1;
             c.Measure = 1;
             c.InsertX = c.FineX = 2.1666667f;
             c.Step = 4;
             EXPECT_TRUE(edit::PlaceDynamics(w.score, c, 'f').Changed);
         },
         melody},
        {"last note moved right",
         [](MelodyWindow &w) {
             for (ScoreElement &e : w.score.ScoreData)
                 if (const ScoreNote *n = NoteOf(w.score, e); n && n->Key == 79)
                     e.Mark = kMarkSelected;
             EXPECT_TRUE(edit::MoveSelection(w.score, w.view.XUnit, int16_t(edit::MoveKey::Right)).Changed);
         },
         melody},
    };
    for (const auto &c : cases) {
        MelodyWindow w;
        c.run(w);
        EXPECT_EQ(w.PageOrder(), c.page) << c.edit;
        EXPECT_EQ(w.PlayedOrder(), c.page) << c.edit;
    }
}

// A file saved by an earlier build, whose sort key wrote places as text of
// a fixed width, holds bar 1's triplet eighths out of the page's order: the
// list reads E5 G5 A5 D6 C6 where the page reads E5 C6 D6 (the triplet over
// beat 1) G5 A5, with C over beat 1 and Am over beat 3's A5. Opened, it
// plays as the page reads it, and the accompaniment made on it starts Am
// on beat 3; opening and playing leave the file's order, and a resave
// writes the file's bytes.
TEST(PlayOrderAfterSort, AFileHoldingABarOutOfOrderPlaysAndIsAccompaniedAsThePageReads)
{
    InitNaturalNoteTables();
    QFile file(QStringLiteral(TAVRINO_TEST_DATA "/triplets-out-of-order.tavr"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    const std::vector<uint8_t> bytes(stored.begin(), stored.end());
    Score score;
    ASSERT_TRUE(DecodeScoreFile(bytes, score).Ok());
    const std::vector<ScoreElement> asStored = score.ScoreData;
    ScoreView view;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto played = [&] {
        const std::string path = dir.filePath(QStringLiteral("played.mid")).toStdString();
        playback::ThePlaybackState().PlayingFlag = 0;
        const playback::MidiExportResult saved =
            playback::SaveMidiFile(score, view, path, playback::ThePlaybackState());
        EXPECT_TRUE(saved.Ok()) << saved.Message;
        return test::ReadMidiNotes(path);
    };

    std::vector<std::pair<int32_t, int>> melody;
    for (const test::MidiNote &n : played())
        if (n.Channel == 0)
            melody.emplace_back(n.Tick, n.Key);
    const std::vector<std::pair<int32_t, int>> page{{0, 76},  {20, 84},  {40, 86},
                                                    {60, 79}, {120, 81}, {240, 72}};
    EXPECT_EQ(melody, page);
    EXPECT_EQ(score.ScoreData, asStored) << "the list keeps the file's order";
    std::vector<uint8_t> resaved;
    ASSERT_TRUE(EncodeScoreFile(score, resaved).Ok());
    EXPECT_EQ(resaved, bytes);

    staves::GenerateAccompaniment(score, view, 1, staves::FindAccompStaff(score), {}, staves::AccompHooks{});
    // C (C E G) from beat 1, Am (A C E) from beat 3: the bar's first note,
    // the first A and where the last G ends, by pitch class.
    int32_t first = INT32_MAX, firstA = INT32_MAX, lastG = -1;
    for (const test::MidiNote &n : played()) {
        if (n.Channel != 1 || n.Tick >= 240)
            continue;
        first = std::min(first, n.Tick);
        if (n.Key % 12 == 9)
            firstA = std::min(firstA, n.Tick);
        if (n.Key % 12 == 7)
            lastG = std::max(lastG, n.Tick + n.Length);
    }
    EXPECT_EQ(first, 0) << "C from beat 1";
    EXPECT_EQ(firstA, 120) << "Am from beat 3";
    EXPECT_GT(lastG, 0) << "C sounds its G";
    EXPECT_LE(lastG, 120) << "C until Am";
}
