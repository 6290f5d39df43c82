/*
 * Tests the copy marks, the unselecting calls, the inter-score copy buffers and the note gaps used
 * when pasting. CopyReady turns marks into copy marks on one staff. CopyFromNote fills the buffers
 * from a score, CalcCopyNum counts them, and FetchCopyBuffers moves their contents into a
 * PasteStaging.
 */
#include "model/CopyPaste.h"

#include "common/ScoreFixtures.h"

#include <gtest/gtest.h>

using namespace tavrino::model;
using tavrino::test::AppendElement;
using tavrino::test::AppendGraphic;
using tavrino::test::AppendNote;
using tavrino::test::AppendSymbol;
using tavrino::test::AppendText;
using tavrino::test::MakeScore;

TEST(CopyReady, CopyMarksOnlyTheStaffOfTheFirstSelectedElement)
{
    Score score = MakeScore(3, 2);
    const int32_t a = AppendNote(score, 3, 1, 1.0f);
    const int32_t b = AppendNote(score, 2, 1, 1.0f);
    const int32_t c = AppendSymbol(score, 3, 1, 2.0f);
    const int32_t g = AppendGraphic(score, 3, 2);
    const int32_t d = AppendNote(score, 3, 2, 1.0f);
    const int32_t untouched = AppendNote(score, 2, 2, 1.0f);
    // a is the first marked element, so its staff 3 is the one kept: b on staff 2 loses its mark,
    // while c and d on staff 3 become copy-marked.
    for (int32_t i : {a, b, g})
        score.ScoreData[i].Mark = kMarkSelected;
    score.ScoreData[c].Mark = kMarkCopy; // an old copy mark counts as selected
    score.ScoreData[d].Mark = kMarkSelected;

    CopyReady(score);
    EXPECT_EQ(score.ScoreData[a].Mark, kMarkCopy);
    EXPECT_EQ(score.ScoreData[b].Mark, kMarkNone);
    EXPECT_EQ(score.ScoreData[c].Mark, kMarkCopy);
    EXPECT_EQ(score.ScoreData[g].Mark, kMarkNone); // graphics are never copied
    EXPECT_EQ(score.ScoreData[d].Mark, kMarkCopy);
    EXPECT_EQ(score.ScoreData[untouched].Mark, kMarkNone);
}

TEST(CopyReady, UnselectAllKeepsCopyMarks)
{
    Score score = MakeScore(1, 1);
    ScoreView view;
    const int32_t a = AppendNote(score, 1, 1, 1.0f);
    const int32_t b = AppendNote(score, 1, 1, 2.0f);
    const int32_t c = AppendNote(score, 1, 1, 3.0f);
    score.ScoreData[a].Mark = kMarkSelected;
    score.ScoreData[b].Mark = kMarkCopy;
    score.ScoreData[c].Mark = kMarkSelected;
    // The two selected entries, a and c, are cleared and counted, and SelectionCount takes the
    // same count; b keeps its copy mark.
    EXPECT_EQ(UnselectAll(score, view), 2);
    EXPECT_EQ(view.SelectionCount, 2);
    EXPECT_EQ(score.ScoreData[b].Mark, kMarkCopy);
    EXPECT_EQ(score.ScoreData[a].Mark, kMarkNone);

    // Clearing the copy marks counts them and leaves a new selection alone.
    score.ScoreData[c].Mark = kMarkSelected;
    // Only b carried a copy mark, so the count is 1, and the newly selected c is left alone.
    EXPECT_EQ(ClearCopyMarks(score, view), 1);
    EXPECT_EQ(view.SelectionCount, 1);
    EXPECT_EQ(score.ScoreData[b].Mark, kMarkNone);
    EXPECT_EQ(score.ScoreData[c].Mark, kMarkSelected);
    // Nothing selected: the count goes to 0 and no copy mark changes.
    score.ScoreData[c].Mark = kMarkCopy;
    // c now carries only a copy mark, so nothing counts as selected and the call returns 0.
    EXPECT_EQ(UnselectAll(score, view), 0);
    EXPECT_EQ(view.SelectionCount, 0);
    EXPECT_EQ(score.ScoreData[c].Mark, kMarkCopy);
}

TEST(CopyBuffers, SendingReplacesEveryBufferAndKeepsSourceIndices)
{
    Score first = MakeScore(2, 2);
    ScoreView view;
    AppendGraphic(first, 1, 1);
    AppendGraphic(first, 1, 2);
    AppendText(first, 1, 1, "x");
    InterScoreCopyBuffers buffers;
    CopyFromNote(first, view, buffers);
    buffers.CalcCopyNum();
    // Two graphics, one text and a staff entry for each of the two staves of the first score.
    EXPECT_EQ(buffers.그래픽자료_백업_갯수, 2);
    EXPECT_EQ(buffers.문자열자료_백업_갯수, 1);
    EXPECT_EQ(buffers.스태프자료_백업_갯수, 2);

    Score second = MakeScore(1, 2);
    for (int i = 0; i < 12; ++i)
        AppendNote(second, 1, 1, 0.5f * i);
    second.ScoreData[3].Mark = kMarkCopy;
    // A second copy replaces every buffer: the graphic, text and measure counts fall to 0 because
    // the second score has none.
    CopyFromNote(second, view, buffers);
    buffers.CalcCopyNum();
    EXPECT_EQ(buffers.악보자료_백업_갯수, 12);
    EXPECT_EQ(buffers.노트자료_백업_갯수, 12);
    EXPECT_EQ(buffers.그래픽자료_백업_갯수, 0);
    EXPECT_EQ(buffers.문자열자료_백업_갯수, 0);
    EXPECT_EQ(buffers.마디자료_백업_갯수, 0);
    EXPECT_EQ(buffers.스태프자료_백업_갯수, 1);
    // Entry 3 matches the source at the same index, mark included, so indices and marks carry over
    // as they were.
    EXPECT_EQ(buffers.Copy.ScoreData[3], second.ScoreData[3]);
    EXPECT_EQ(buffers.Copy.ScoreData[3].Mark, kMarkCopy);

    PasteStaging staging;
    FetchCopyBuffers(buffers, staging);
    // Fetching gives back the second score's records unchanged.
    EXPECT_EQ(staging.ScoreData, second.ScoreData);
    EXPECT_EQ(staging.NoteData, second.NoteData);
}

TEST(CopyBuffers, EmptyBuffersStageOnlySpareEntries)
{
    InterScoreCopyBuffers buffers;
    PasteStaging staging;
    // The staging is presized to 5, yet fetching empty buffers leaves it with upper bound 0, a
    // single spare entry.
    staging.ScoreData.resize(5);
    FetchCopyBuffers(buffers, staging);
    EXPECT_EQ(UpperBound(staging.ScoreData), 0);
    EXPECT_EQ(buffers.악보자료_백업_갯수, 0);
}

TEST(CopyPaste, NoteGapReachesTheNextCopiedNoteOfTheSameMeasure)
{
    Score score = MakeScore(1, 3);
    const int32_t n1 = AppendNote(score, 1, 1, 1.0f);
    AppendNote(score, 1, 1, 1.2f); // not copied
    const int32_t s = AppendSymbol(score, 1, 1, 1.3f);
    const int32_t n2 = AppendNote(score, 1, 1, 1.5f);
    const int32_t n3 = AppendNote(score, 1, 2, 2.5f);
    for (int32_t i : {n1, s, n2, n3})
        score.ScoreData[i].Mark = kMarkCopy;
    const PasteRecords &src = score;
    // n1 at 1.0 reaches n2 at 1.5, a gap of 0.5; the uncopied note at 1.2 and the symbol at 1.3
    // are passed over.
    EXPECT_FLOAT_EQ(NoteGapAfter(src, n1), 0.5f);
    EXPECT_FLOAT_EQ(NoteGapAfter(src, n2), 0.0f); // the next measure is another group
    // A copied symbol has no gap of its own.
    EXPECT_FLOAT_EQ(NoteGapAfter(src, s), 0.0f);
}
