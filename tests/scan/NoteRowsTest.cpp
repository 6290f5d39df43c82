/*
 * Checks the pure helpers that turn a click on the scan into a note row. They cover the staff step
 * from a vertical offset, the snapped x and its five-character text, refusal without a usable
 * scale or beyond the transfer capacity, and the ordered insert and ticked removal of the row
 * list.
 */
#include "scan/NoteRows.h"

#include "model/SymbolCodes.h"
#include "scan/ScanNotes.h"

#include <gtest/gtest.h>

using namespace tavrino::scan;
using namespace tavrino::model;

TEST(NoteRows, StepCountsHalfSpacingsDownFromTheTopLine)
{
    const struct
    {
        float dy;
        int step;
    } cases[] = {{0, 10}, {10, 9}, {20, 8}, {25, 8}, {35, 6}, {-10, 11}, {80, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(NoteStep(c.dy, 20.0f), c.step) << "dy " << c.dy;
}

TEST(NoteRows, NotesSnapToHalfUnitsOthersToQuarterUnits)
{
    const struct
    {
        int kind;
        float dx;
        float x;
        const char *text;
    } cases[] = {
        {SymNoteQuarter, 22.5f, 1.0f, "00100"},   {SymNoteQuarter, 37.5f, 1.0f, "00100"},
        {SymNoteQuarter, 52.5f, 2.0f, "00200"},   {SymRestEighth, 45.0f, 1.5f, "00150"},
        {SymSharp, 11.25f, 0.5f, "00050"},        {kBlankRow, 7.5f, 0.25f, "00025"},
        {SymNoteQuarter, -15.0f, -0.5f, "00-50"}, {SymNoteQuarter, 30000.0f, 1000.0f, "00000"},
    };
    // With unit 30, notes snap to half units: 22.5 and 37.5 are 0.75 and 1.25 units and both give
    // 1.0, and 52.5 (1.75) gives 2.0. The rest at 1.5 and the blank at 0.25 keep their
    // quarter-unit values. The text is hundredths in five characters, so -0.5 reads "00-50" and
    // 1000 units reads "00000".
    for (const auto &c : cases) {
        EXPECT_EQ(NoteX(c.kind, c.dx, 30.0f), c.x) << "dx " << c.dx;
        EXPECT_EQ(XColumnText(c.x), c.text) << "dx " << c.dx;
    }
}

TEST(NoteRows, ClickIsRefusedWithoutAUsableScale)
{
    NoteClick click;
    click.Kind = SymNoteQuarter;
    click.Dx = 30.0f;
    click.Dy = 20.0f;
    // A spacing or a unit that is zero or negative gives NoScale.
    for (auto [spacing, unit] : {std::pair{0.0f, 30.0f}, {20.0f, 0.0f}, {-5.0f, 30.0f}, {20.0f, -1.0f}})
        EXPECT_EQ(MakeNoteRow({}, click, spacing, unit, "A1").Error, NoteClickError::NoScale);
    // With spacing 20 and unit 30, the click at dy 20 and dx 30 becomes step "8" and x "00100".
    // Kind holds the symbol code as decimal text.
    const NoteRowResult ok = MakeNoteRow({}, click, 20.0f, 30.0f, "A1");
    ASSERT_EQ(ok.Error, NoteClickError::None);
    EXPECT_EQ(ok.Row.Kind, "22");
    EXPECT_EQ(ok.Row.Step, "8");
    EXPECT_EQ(ok.Row.X, "00100");
}

TEST(NoteRows, ClickBeyondTheTransferCapacityIsRefusedButBlankRowsAreFree)
{
    std::vector<NoteRow> rows;
    NoteClick note;
    note.Kind = SymNoteQuarter;
    NoteClick blank;
    blank.Kind = kBlankRow;
    // Each round adds one note and one blank. After the loop, StoredRowCount counts only the
    // notes, so it is exactly at capacity; one more note is then refused while a blank still goes
    // in.
    for (int i = 0; i < kScanNoteUpperBound; ++i) {
        rows.push_back(MakeNoteRow(rows, note, 20.0f, 30.0f, "A").Row);
        rows.push_back(MakeNoteRow(rows, blank, 20.0f, 30.0f, "A").Row);
    }
    EXPECT_EQ(StoredRowCount(rows), kScanNoteUpperBound);
    EXPECT_EQ(MakeNoteRow(rows, note, 20.0f, 30.0f, "A").Error, NoteClickError::ListFull);
    EXPECT_EQ(MakeNoteRow(rows, blank, 20.0f, 30.0f, "A").Error, NoteClickError::None);
}

TEST(NoteRows, ListStaysInXOrderWithChordNotesInClickOrder)
{
    std::vector<NoteRow> rows;
    // Rows are placed by X, and rows with equal X keep the order they came in. b then e share
    // 00100, a then c share 00200, and d at -50 goes first.
    for (auto [key, x] :
         {std::pair{"a", "00200"}, {"b", "00100"}, {"c", "00200"}, {"d", "00-50"}, {"e", "00100"}}) {
        NoteRow r;
        r.Key = key;
        r.X = x;
        InsertSorted(rows, r);
    }
    std::string keys;
    for (const NoteRow &r : rows)
        keys += r.Key;
    EXPECT_EQ(keys, "dbeac");

    // After sorting, index 1 is b and index 3 is a, so removing the ticked rows leaves d, e, c in
    // their order.
    rows[1].Ticked = true;
    rows[3].Ticked = true;
    RemoveTicked(rows);
    keys.clear();
    for (const NoteRow &r : rows)
        keys += r.Key;
    EXPECT_EQ(keys, "dec");
}
