/*
 * Tests the record operations on a score: AddNoteData and AddSymbolRecord append one record and
 * return its index, or 0 when the array is full, and DeleteSelectedElements removes every element
 * whose Mark is 1 and drops the records those elements point at. PurgeDeletedRecords compacts the
 * record arrays and renumbers the element indexes, and can report an old-to-new index map for each
 * array. Each test builds a small score with MakeScore and the Append helpers, so index 0 of every
 * array is the spare entry and real records start at 1.
 */
#include "model/RecordOps.h"

#include "common/ScoreFixtures.h"
#include "model/SymbolCodes.h"

#include <gtest/gtest.h>

using namespace tavrino::model;
using namespace tavrino::test;

namespace {

// What AddWithEditorValues gives back: the new index, a copy of the stored note, and the stem and
// dots the caller passed in, read again after the call so a test can see that the call left them
// unchanged.
struct Added
{
    int32_t index;
    ScoreNote note;
    uint8_t stemDown;
    uint8_t dots;
};

// Adds one record the way the canvas editor does: stem down, double-dotted,
// key 60, velocity 90.
Added AddWithEditorValues(int16_t code, const DialogHandOver &dialogs = DialogHandOver{})
{
    Score score = MakeScore(1, 1);
    ScoreView view;
    uint8_t stem = 1;
    uint8_t dots = 2;
    // The arguments after the code are X 1.5, Y -4, key 60, velocity 90, duration 120, start
    // timing -2, stem, dots, sort priority 0 and program 41. The fresh score holds only the spare
    // note, so the new note lands at index 1.
    const int32_t n = AddNoteData(score, view, code, 1.5f, -4.0f, 60, 90, 120, -2, stem, dots, 0, 41,
                                  DialogController(dialogs));
    return {n, score.NoteData.at(std::size_t(n)), stem, dots};
}

} // namespace

TEST(RecordOps, NewNoteRecordDefaultsByCodeClass)
{
    // Dialog values 64 and 127 show up as key and velocity only for SymController, which tells
    // them apart from the editor's own 60 and 90.
    DialogHandOver controllerDialog;
    controllerDialog.DialogParam1 = 64;
    controllerDialog.DialogParam2 = 127;
    const struct
    {
        int16_t code;
        uint8_t key, velocity, stemDown, dots;
    } cases[] = {
        {SymNoteQuarter, 60, 90, 1, 2},       // a note keeps everything
        {SymRestHalf, 60, 127, 1, 2},         // a rest keeps dots, velocity 127
        {SymClefBass, 60, 127, 1, 0},         // clef changes lose dots
        {SymTranspose, 60, 127, 1, 0},        // so do key changes
        {SymSharp, 60, 127, 1, 0},            // and accidentals
        {SymGraceEighth, 60, 90, 0, 2},       // grace notes: stem up, velocity and dots kept
        {SymGraceRestQuarter, 60, 127, 0, 2}, // grace rests: velocity 127
        {SymGraceSharp, 60, 127, 0, 0},       // small accidentals: grace range, no dots
        {SymController, 64, 127, 0, 0},       // the controller event takes the dialog's values
        {151, 60, 127, 0, 0},                 // other controller codes keep the key
        {SymControllerLast, 60, 127, 0, 0},
    };
    // Each row is a separate add on a fresh score, so a row's result never depends on an earlier
    // row.
    for (const auto &c : cases) {
        const Added a = AddWithEditorValues(c.code, controllerDialog);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(a.index, 1);
        EXPECT_EQ(a.note.Code, c.code);
        EXPECT_EQ(a.note.Key, c.key);
        EXPECT_EQ(a.note.Velocity, c.velocity);
        EXPECT_EQ(a.note.StemDown, c.stemDown);
        EXPECT_EQ(a.note.Dots, c.dots);
        // The caller's tool state stays as it was.
        EXPECT_EQ(a.stemDown, 1);
        EXPECT_EQ(a.dots, 2);
        EXPECT_FLOAT_EQ(a.note.X, 1.5f);
        EXPECT_FLOAT_EQ(a.note.Y, -4.0f);
        EXPECT_EQ(a.note.Duration, 120);
        EXPECT_EQ(a.note.StartTiming, -2);
        EXPECT_EQ(a.note.Program, 41);
    }
}

// 300 and -5 fall outside a byte; they are stored as 255 and 0, and do not wrap to 44 and 251.
TEST(RecordOps, ControllerDialogValuesSaturateIntoBytes)
{
    DialogHandOver dialogs;
    dialogs.DialogParam1 = 300;
    dialogs.DialogParam2 = -5;
    const Added a = AddWithEditorValues(SymController, dialogs);
    EXPECT_EQ(a.note.Key, 255);
    EXPECT_EQ(a.note.Velocity, 0);
}

TEST(RecordOps, NewNoteCarriesWindowFlagsAndEmptyChordSlots)
{
    Score score = MakeScore(1, 1);
    ScoreView view;
    uint8_t stem = 0;
    uint8_t dots = 0;
    const int32_t plain = AddNoteData(score, view, SymNoteQuarter, 1, 0, 60, 90, 120, 0, stem, dots, 1, 0);
    EXPECT_EQ(view.LastAddedNote, plain);
    const ScoreNote &p = score.NoteData[std::size_t(plain)];
    EXPECT_EQ(p.Staccato + p.Tenuto + p.Accent + p.Origin, 0);
    EXPECT_EQ(p.SortPriority, 1);
    for (int16_t y : p.ChordY)
        EXPECT_EQ(y, kChordSlotEmpty);

    // The view's new-note flags are copied into the record: Tenuto 3 is stored as 1, while Origin
    // 7 is kept as it is.
    view.NewNoteStaccato = 1;
    view.NewNoteTenuto = 3;
    view.NewNoteAccent = 1;
    view.NewNoteOrigin = 7;
    const int32_t flagged = AddNoteData(score, view, SymNoteQuarter, 2, 0, 60, 90, 120, 0, stem, dots, 0, 0);
    EXPECT_EQ(flagged, plain + 1);
    EXPECT_EQ(view.LastAddedNote, flagged);
    const ScoreNote &f = score.NoteData[std::size_t(flagged)];
    EXPECT_EQ(f.Staccato, 1);
    EXPECT_EQ(f.Tenuto, 1);
    EXPECT_EQ(f.Accent, 1);
    EXPECT_EQ(f.Origin, 7);
}

TEST(RecordOps, AddsAreRefusedWhenAnArrayIsFull)
{
    Score score = MakeScore(1, 1);
    ScoreView view;
    view.LastAddedNote = 5;
    // With kMaxUpperBound + 1 entries, UpperBound already equals kMaxUpperBound, so no index is
    // left and both adds must return 0 and leave everything as it was.
    score.NoteData.resize(kMaxUpperBound + 1);
    score.SymbolData.resize(kMaxUpperBound + 1);
    uint8_t stem = 1;
    uint8_t dots = 2;
    EXPECT_EQ(AddNoteData(score, view, SymController, 1, 0, 60, 90, 120, 0, stem, dots, 0, 0), 0);
    EXPECT_EQ(UpperBound(score.NoteData), kMaxUpperBound);
    EXPECT_EQ(view.LastAddedNote, 5);
    EXPECT_EQ(stem, 1);
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(AddSymbolRecord(score, SymDynamics, 1, 0, 24.0f, 0), 0);
    EXPECT_EQ(UpperBound(score.SymbolData), kMaxUpperBound);

    // One below the limit still fits, and gives the last 16-bit index.
    score.NoteData.pop_back();
    // After pop_back the upper bound is kMaxUpperBound - 1, so the one note that still fits takes
    // index kMaxUpperBound and becomes LastAddedNote.
    EXPECT_EQ(AddNoteData(score, view, SymNoteQuarter, 1, 0, 60, 90, 120, 0, stem, dots, 0, 0),
              kMaxUpperBound);
    EXPECT_EQ(view.LastAddedNote, kMaxUpperBound);
}

TEST(RecordOps, SymbolCarriesChordFieldsOnlyAfterTheChordDialog)
{
    Score score = MakeScore(1, 1);
    DialogHandOver dialogs;
    dialogs.CurrentSymbolVariant = 31;
    dialogs.NewChordPattern = 12;
    dialogs.NewChordStart = 2.0f;
    dialogs.NewChordBeats = 3.0f;

    // The same symbol is added twice. Only the add whose DialogResult is 7 fills the chord fields:
    // Source takes 7, ChordType takes the variant 31, and pattern, start and beats come from the
    // dialog. With result 1 all of them stay zero.
    dialogs.DialogResult = 1;
    const int16_t plain = AddSymbolRecord(score, SymChord, 2.0f, -12.0f, 24.0f, 31, dialogs);
    dialogs.DialogResult = 7;
    const int16_t chord = AddSymbolRecord(score, SymChord, 3.0f, -12.0f, 24.0f, 31, dialogs);
    ASSERT_EQ(plain, 1);
    ASSERT_EQ(chord, 2);

    const ScoreSymbol &p = score.SymbolData[1];
    EXPECT_EQ(p.Code, SymChord);
    EXPECT_FLOAT_EQ(p.X, 2.0f);
    EXPECT_FLOAT_EQ(p.Y, -12.0f);
    EXPECT_FLOAT_EQ(p.ArgA, 24.0f);
    EXPECT_EQ(p.ArgB, 31);
    EXPECT_EQ(p.Source + p.ChordType + p.ChordPattern, 0);
    EXPECT_FLOAT_EQ(p.ChordStart, 0.0f);
    EXPECT_FLOAT_EQ(p.ChordBeats, 0.0f);

    const ScoreSymbol &c = score.SymbolData[2];
    EXPECT_EQ(c.Source, 7);
    EXPECT_EQ(c.ChordType, 31);
    EXPECT_EQ(c.ChordPattern, 12);
    EXPECT_FLOAT_EQ(c.ChordStart, 2.0f);
    EXPECT_FLOAT_EQ(c.ChordBeats, 3.0f);
}

TEST(RecordOps, DeletingNothingChangesNothing)
{
    Score score = MakeScore(1, 1);
    AppendNote(score, 1, 1, 1.0f);
    AppendSymbol(score, 1, 1, 1.0f);
    score.ScoreData[2].Mark = 2; // copy marks are not deletions
    const Score before = score;
    RecordIndexMaps maps;
    maps.NoteIndexMap = {9, 9};
    // Only Mark 1 selects an element for deletion, so the count is 0 and the maps passed in keep
    // their old contents.
    EXPECT_EQ(DeleteSelectedElements(score, &maps), 0);
    EXPECT_EQ(score.ScoreData, before.ScoreData);
    EXPECT_EQ(score.NoteData, before.NoteData);
    EXPECT_EQ(score.SymbolData, before.SymbolData);
    EXPECT_EQ(maps.NoteIndexMap, (std::vector<int32_t>{9, 9})); // maps of the last purge stay
}

TEST(RecordOps, DeletingTheOnlyElementLeavesTheSpareEntry)
{
    Score score = MakeScore(1, 1);
    AppendNote(score, 1, 1, 1.0f);
    score.ScoreData[1].Mark = 1;
    // With the one element and its note gone, each array is left with only its spare entry 0.
    EXPECT_EQ(DeleteSelectedElements(score), 1);
    EXPECT_EQ(score.ScoreData.size(), 1u);
    EXPECT_EQ(score.NoteData.size(), 1u);
}

TEST(RecordOps, DeletingTheFirstNoteRenumbersTheOthersOnly)
{
    Score score = MakeScore(1, 1);
    AppendSymbol(score, 1, 1, 0.5f);
    AppendNote(score, 1, 1, 1.0f);
    AppendNote(score, 1, 1, 2.0f);
    AppendText(score, 1, 1, "a");
    AppendNote(score, 1, 1, 3.0f);
    AppendGraphic(score, 1, 1);
    // Element 2 is the first note and points at note record 1. Deleting it maps record 1 to 0 and
    // records 2 and 3 to 1 and 2. The symbol, text and graphic indexes are left as they were.
    score.ScoreData[2].Mark = 1;

    RecordIndexMaps maps;
    EXPECT_EQ(DeleteSelectedElements(score, &maps), 1);
    ASSERT_EQ(UpperBound(score.ScoreData), 5);
    EXPECT_EQ(UpperBound(score.NoteData), 2);
    EXPECT_EQ(score.ScoreData[2].NoteIndex, 1);
    EXPECT_EQ(score.ScoreData[4].NoteIndex, 2);
    EXPECT_FLOAT_EQ(score.NoteData[1].X, 2.0f);
    EXPECT_FLOAT_EQ(score.NoteData[2].X, 3.0f);
    EXPECT_EQ(score.ScoreData[1].SymbolIndex, 1);
    EXPECT_EQ(score.ScoreData[3].TextIndex, 1);
    EXPECT_EQ(score.ScoreData[5].GraphicIndex, 1);
    EXPECT_EQ(maps.NoteIndexMap, (std::vector<int32_t>{0, 0, 1, 2}));
    EXPECT_EQ(maps.SymbolIndexMap, (std::vector<int32_t>{0, 1}));
}

TEST(RecordOps, DeletesOneOfEachKindAndTheirRecords)
{
    Score score = MakeScore(1, 2);
    AppendSymbol(score, 1, 1, 0.5f);
    AppendSymbol(score, 1, 1, 1.5f);
    AppendText(score, 1, 1, "a");
    AppendText(score, 1, 1, "b");
    AppendGraphic(score, 1, 1, SymSlur);
    AppendGraphic(score, 1, 1, SymTie);
    AppendElement(score, 1, 2, 0.0f, kKindMeasureMarker);
    AppendNote(score, 1, 2, 1.0f);
    // Elements 1, 3, 5 and 7 are the first symbol, the first text, the slur and the measure
    // marker. Four elements go, and each remaining element must point at the second record of its
    // kind, now at index 1.
    for (int i : {1, 3, 5, 7})
        score.ScoreData[std::size_t(i)].Mark = 1;

    EXPECT_EQ(DeleteSelectedElements(score), 4);
    ASSERT_EQ(UpperBound(score.ScoreData), 4);
    EXPECT_EQ(UpperBound(score.SymbolData), 1);
    EXPECT_EQ(UpperBound(score.StringData), 1);
    EXPECT_EQ(UpperBound(score.GraphicData), 1);
    EXPECT_EQ(UpperBound(score.NoteData), 1);
    EXPECT_FLOAT_EQ(score.SymbolData[score.ScoreData[1].SymbolIndex].X, 1.5f);
    EXPECT_EQ(score.StringData[std::size_t(score.ScoreData[2].TextIndex)].Text, "b");
    EXPECT_EQ(score.GraphicData[std::size_t(score.ScoreData[3].GraphicIndex)].Code, SymTie);
    EXPECT_EQ(score.ScoreData[4].NoteIndex, 1);
    EXPECT_EQ(score.SymbolData[1].DeleteMark, 0);
}

TEST(RecordOps, DeletingAMeasureMarkerLeavesTheRecords)
{
    Score score = MakeScore(1, 1);
    AppendNote(score, 1, 1, 1.0f);
    const int marker = AppendElement(score, 1, 1, 0.0f, kKindMeasureMarker);
    score.ScoreData[std::size_t(marker)].Mark = 1;
    const Score before = score;
    // A measure marker has no record behind it, so only the element goes and NoteData stays
    // exactly as it was.
    EXPECT_EQ(DeleteSelectedElements(score), 1);
    EXPECT_EQ(UpperBound(score.ScoreData), 1);
    EXPECT_EQ(score.NoteData, before.NoteData);
    EXPECT_EQ(score.ScoreData[1].NoteIndex, 1);
}

TEST(RecordOps, PurgeRemovesConsecutiveAndLastRecords)
{
    Score score = MakeScore(1, 1);
    for (int i = 1; i <= 5; ++i)
        AppendNote(score, 1, 1, float(i));
    score.NoteData[2].DeleteMark = 1;
    score.NoteData[3].DeleteMark = 1;
    score.NoteData[5].DeleteMark = 1;
    // Elements 2, 3 and 5 stay although their records go: they fall to the
    // kept record before theirs.
    const RecordIndexMaps maps = PurgeDeletedRecords(score);
    // Worked map: records 1 and 4 are kept as 1 and 2. Records 2 and 3 map to 1 and record 5 maps
    // to 2, the kept record before each one. Index 0 stays 0.
    EXPECT_EQ(maps.NoteIndexMap, (std::vector<int32_t>{0, 1, 1, 1, 2, 2}));
    ASSERT_EQ(UpperBound(score.NoteData), 2);
    EXPECT_FLOAT_EQ(score.NoteData[1].X, 1.0f);
    EXPECT_FLOAT_EQ(score.NoteData[2].X, 4.0f);
    for (std::size_t j = 1; j < score.NoteData.size(); ++j)
        EXPECT_EQ(score.NoteData[j].DeleteMark, 0);
    std::vector<int32_t> indexes;
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        indexes.push_back(score.ScoreData[i].NoteIndex);
    EXPECT_EQ(indexes, (std::vector<int32_t>{1, 1, 1, 2, 2}));
}

TEST(RecordOps, BadRecordIndexesAreNeitherMarkedNorRenumbered)
{
    Score score = MakeScore(1, 1);
    AppendNote(score, 1, 1, 1.0f);
    const int bad = AppendNote(score, 1, 1, 2.0f);
    AppendNote(score, 1, 1, 3.0f);
    const int spare = AppendNote(score, 1, 1, 4.0f);
    // Element "bad" points at 4000, past the notes, and "spare" points at entry 0. All three
    // marked elements are removed, but only record 1 is marked and dropped. Records 2, 3 and 4
    // stay, so the element left, which held record 3, now holds 2.
    score.ScoreData[std::size_t(bad)].NoteIndex = 4000;
    score.ScoreData[std::size_t(spare)].NoteIndex = 0;
    score.ScoreData[1].Mark = 1;
    score.ScoreData[std::size_t(bad)].Mark = 1;
    score.ScoreData[std::size_t(spare)].Mark = 1;

    EXPECT_EQ(DeleteSelectedElements(score), 3);
    ASSERT_EQ(UpperBound(score.ScoreData), 1);
    EXPECT_EQ(score.NoteData[0].DeleteMark, 0);
    ASSERT_EQ(UpperBound(score.NoteData), 3); // only record 1 went
    EXPECT_EQ(score.ScoreData[1].NoteIndex, 2);

    // An element pointing outside its array keeps its index through a purge.
    score.ScoreData[1].NoteIndex = -7;
    score.NoteData[1].DeleteMark = 1;
    PurgeDeletedRecords(score);
    EXPECT_EQ(score.ScoreData[1].NoteIndex, -7);
}
