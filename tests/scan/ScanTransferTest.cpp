/*
 * Checks FillScanNotes, which turns the form's text rows into the numbered ScanNote hand-over
 * list. The tests cover how x is derived with and without automatic spacing, how blank rows,
 * accidentals and chord notes move it, and how automatic stems are picked. They also check that
 * each record copies its row's fields, that the list stops at capacity and clears on empty input,
 * and that CorrectedAutoStep keeps its range.
 */
#include "scan/ScanTransfer.h"

#include "model/SymbolCodes.h"

#include <gtest/gtest.h>
#include <vector>

using namespace tavrino::scan;
using namespace tavrino::model;

namespace {

// A row as a click makes it: kind, step, x in units, stem.
NoteRow Row(int kind, int step, float x, int stem = 0)
{
    // Every text field is filled as a click fills it; dot, articulation and added note start as
    // "0" so a test only sets what it varies.
    NoteRow r;
    r.Kind = std::to_string(kind);
    r.Step = std::to_string(step);
    r.X = XColumnText(x);
    r.Dot = "0";
    r.Stem = std::to_string(stem);
    r.Articulation = "0";
    r.AddedNote = "0";
    return r;
}

// List entries are read from index 1 to the returned count, since the list is numbered from 1.
std::vector<float> StoredX(const std::vector<NoteRow> &rows, TransferOptions options, float unit = 30.0f)
{
    ScanNoteList list;
    const int n = FillScanNotes(rows, options, unit, list);
    std::vector<float> xs;
    for (int i = 1; i <= n; ++i)
        xs.push_back(list.ScanNotes[std::size_t(i)].XPos);
    return xs;
}

// As the tests use them, the first flag turns automatic x on, the second turns automatic stems on,
// and the float is the automatic step.
constexpr TransferOptions kAutoX{true, false, 2.0f};
constexpr TransferOptions kClicked{false, false, 2.0f};

} // namespace

TEST(ScanTransfer, AutomaticXAdvancesByGapsAndStacksChords)
{
    const int q = SymNoteQuarter;
    const std::vector<NoteRow> rows = {Row(q, 8, 0.5f), Row(q, 8, 1.5f), Row(q, 6, 1.5f), Row(q, 8, 3.5f)};
    // Clicks at 0.5, 1.5, 1.5 and 3.5 units become 0, 100, 100 and 300. The third row shares the
    // second's x and stacks on it as a chord instead of advancing.
    EXPECT_EQ(StoredX(rows, kAutoX), (std::vector<float>{0, 100, 100, 300}));
    // Without automatic x the clicks stand, but the first goes to 0.
    EXPECT_EQ(StoredX(rows, kClicked), (std::vector<float>{0, 150, 150, 350}));
}

TEST(ScanTransfer, BlankRowsAdvanceOnlyBetweenAutomaticNotes)
{
    const int q = SymNoteQuarter;
    const NoteRow blank = Row(kBlankRow, 0, 0.0f);
    const std::vector<NoteRow> between = {Row(q, 8, 0.0f), blank, Row(q, 8, 1.0f)};
    // With step 2 the blank raises the second note from 100 to 200. With step 1, or with clicked
    // x, the note stays at 100.
    EXPECT_EQ(StoredX(between, kAutoX), (std::vector<float>{0, 200}));
    EXPECT_EQ(StoredX(between, {true, false, 1.0f}), (std::vector<float>{0, 100}));
    EXPECT_EQ(StoredX(between, kClicked), (std::vector<float>{0, 100}));
    // A blank before the first note moves nothing: the notes still stand at 0 and 100.
    const std::vector<NoteRow> atHead = {blank, Row(q, 8, 0.0f), Row(q, 8, 1.0f)};
    EXPECT_EQ(StoredX(atHead, kAutoX), (std::vector<float>{0, 100}));
}

TEST(ScanTransfer, AccidentalStandsHalfAUnitBeforeAndTheNoteAfterItAdvancesHalfAStep)
{
    const std::vector<NoteRow> rows = {Row(SymNoteQuarter, 8, 0.0f), Row(SymSharp, 7, 1.0f),
                                       Row(SymNoteQuarter, 7, 1.0f)};
    // The sharp clicked at 100 hundredths is taken at 100 - 30 / 2.
    EXPECT_EQ(StoredX(rows, kClicked), (std::vector<float>{0, 85, 100}));
    // In automatic mode the sharp takes the next place, 100, and the note after it goes only 50
    // further, to 150.
    EXPECT_EQ(StoredX(rows, kAutoX), (std::vector<float>{0, 100, 150}));
}

TEST(ScanTransfer, AutomaticStemsFollowTheStepAndTheChordsFirstNote)
{
    const int q = SymNoteQuarter;
    // Step 5 gives stem 0, and steps 6 and 10 give stem 1. The step-3 row shares the previous
    // row's x, so it takes that row's stem, 1, instead of its own.
    const std::vector<NoteRow> rows = {Row(q, 5, 0.0f, 1), Row(q, 6, 1.0f, 0), Row(q, 3, 1.0f, 0),
                                       Row(q, 10, 2.0f, 0)};
    ScanNoteList list;
    ASSERT_EQ(FillScanNotes(rows, {true, true, 2.0f}, 30.0f, list), 4);
    EXPECT_EQ(list.ScanNotes[1].Stem, 0); // step 5
    EXPECT_EQ(list.ScanNotes[2].Stem, 1); // step 6
    EXPECT_EQ(list.ScanNotes[3].Stem, 1); // chord with the note before: its stem
    EXPECT_EQ(list.ScanNotes[4].Stem, 1);
    // The same list is filled again; with automatic stems off, each row's stem is kept as clicked.
    ASSERT_EQ(FillScanNotes(rows, {false, false, 2.0f}, 30.0f, list), 4);
    EXPECT_EQ(list.ScanNotes[1].Stem, 1); // as clicked
}

TEST(ScanTransfer, RecordCarriesTheRowsValuesAndStopsAtCapacity)
{
    NoteRow r = Row(SymNoteEighth, 9, 0.0f, 1);
    r.Dot = "2";
    r.Articulation = "3";
    r.AddedNote = "1";
    ScanNoteList list;
    ASSERT_EQ(FillScanNotes({r}, kClicked, 30.0f, list), 1);
    // The expected record reads in the order kind, step 9, x 0, dot 2, stem 1, articulation 3,
    // added note 1, all taken from the row's text.
    EXPECT_EQ(list.ScanNotes[1], (ScanNote{SymNoteEighth, 9.0f, 0.0f, 2, 1, 3, 1}));

    // A list longer than the hand-over array stores what fits and no more.
    const std::vector<NoteRow> many(kScanNoteUpperBound + 5, Row(SymNoteQuarter, 8, 1.0f));
    // The five rows past capacity are dropped, and the return value is the capacity, not the input
    // length.
    EXPECT_EQ(FillScanNotes(many, kClicked, 30.0f, list), kScanNoteUpperBound);
    // An empty list stores nothing and clears what was there.
    EXPECT_EQ(FillScanNotes({}, kClicked, 30.0f, list), 0);
    // The stored count is reset too, not only the return value, so earlier entries no longer
    // count.
    EXPECT_EQ(list.ScanNoteCount, 0);
}

TEST(ScanTransfer, AutomaticStepOutsideItsRangeIsTwo)
{
    // Values below 0.5 or above 3 become 2, and the bounds 0.5 and 3 themselves pass unchanged.
    EXPECT_EQ(CorrectedAutoStep(0.4f), 2.0f);
    EXPECT_EQ(CorrectedAutoStep(3.5f), 2.0f);
    EXPECT_EQ(CorrectedAutoStep(0.5f), 0.5f);
    EXPECT_EQ(CorrectedAutoStep(3.0f), 3.0f);
}
