#include "common/ScoreFixtures.h"
#include "edit/PasteCommands.h"
#include "layout/PageFlow.h"
#include "model/CursorTag.h"
#include "model/UndoSnapshot.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;
using test::AppendElement;
using test::AppendNote;
using test::AppendSymbol;
using test::AppendText;
using test::ExpectSameRecords;

namespace {

// A clock that advances 2 s at every reading.
struct TestClock
{
    int64_t now = 100000;
    int64_t step = 2000;

    edit::PasteClock Clock()
    {
        return {[this] { return now += step; }};
    }
};

// A score window: score, view and undo snapshot, every measure with a
// marker on each staff, laid out, the cursor at `tag`.
struct PasteWindow
{
    Score score;
    ScoreView view;
    UndoSnapshot snapshot;
    TestClock clock;

    PasteWindow(int staves, int measures)
    {
        score = test::MakeScore(staves, measures);
        for (int m = 1; m <= measures; ++m)
            for (int s = 1; s <= staves; ++s)
                AppendElement(score, int16_t(s), int16_t(m), 0.0f, kKindMeasureMarker);
        view.CanvasReady = -1;
        layout::LayoutPages(score, view);
    }

    void Reorder()
    {
        std::stable_sort(score.ScoreData.begin() + 1, score.ScoreData.end(),
                         [](const ScoreElement &a, const ScoreElement &b) { return a.Measure < b.Measure; });
    }

    void MarkCopy(std::initializer_list<int32_t> elements)
    {
        for (int32_t i : elements)
            score.ScoreData[i].Mark = kMarkCopy;
    }

    // The paste command: snapshot, then paste from it.
    edit::PasteResult Paste()
    {
        BackUPArray(score, view, snapshot);
        return edit::PasteData(score, view, RecordsOf(snapshot), clock.Clock());
    }

    std::vector<float> NoteXs(int16_t staff, int16_t measure, bool fromElements = false) const
    {
        std::vector<float> xs;
        for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
            const ScoreElement &e = score.ScoreData[i];
            if (e.Kind == kKindNote && e.Staff == staff && e.Measure == measure)
                xs.push_back(fromElements ? e.X : score.NoteData[e.NoteIndex].X);
        }
        std::sort(xs.begin(), xs.end());
        return xs;
    }

    bool MeasuresAscend() const
    {
        for (std::size_t i = 2; i < score.ScoreData.size(); ++i)
            if (score.ScoreData[i].Measure < score.ScoreData[i - 1].Measure)
                return false;
        return true;
    }
};

// The record index of an element of `kind`.
int32_t &RecordIndex(ScoreElement &e, uint8_t kind)
{
    return kind == kKindSymbol ? e.SymbolIndex
           : kind == kKindNote ? e.NoteIndex
           : kind == kKindText ? e.TextIndex
                               : e.GraphicIndex;
}

// Calls f with the record array elements of `kind` point into.
template <typename F> void WithArrayOf(Score &score, uint8_t kind, F f)
{
    if (kind == kKindSymbol)
        f(score.SymbolData);
    else if (kind == kKindNote)
        f(score.NoteData);
    else if (kind == kKindText)
        f(score.StringData);
    else
        f(score.GraphicData);
}

} // namespace

TEST(Paste, NotesLandAtTheSourceGapsFromTheCursorAndUndoRestores)
{
    PasteWindow w(1, 5);
    AppendNote(w.score, 1, 4, 1.0f);
    AppendNote(w.score, 1, 4, 1.5f);
    AppendNote(w.score, 1, 4, 2.5f);
    AppendNote(w.score, 1, 3, 3.2f, SymNoteEighth); // already in the target measure
    AppendNote(w.score, 1, 3, 5.0f, SymNoteEighth);
    w.Reorder();
    for (std::size_t i = 1; i < w.score.ScoreData.size(); ++i) {
        const ScoreElement &e = w.score.ScoreData[i];
        if (e.Kind == kKindNote && e.Measure == 4)
            w.score.ScoreData[i].Mark = kMarkCopy;
    }
    const Score before = w.score;
    w.view.CursorTag = MakeCursorTag(1, 3, 3.0f, 1);

    const auto r = w.Paste();
    ASSERT_TRUE(r.Ran);
    EXPECT_EQ(r.Inserted, 3);
    // What stood right of the cursor moves by the room the three take: to
    // the last one's place and the gap before it again after it.
    EXPECT_EQ(w.NoteXs(1, 3), (std::vector<float>{3.0f, 3.5f, 4.5f, 5.7f, 7.5f}));
    EXPECT_EQ(w.NoteXs(1, 3, true), w.NoteXs(1, 3));
    EXPECT_EQ(w.NoteXs(1, 4), (std::vector<float>{1.0f, 1.5f, 2.5f})); // the source stays
    EXPECT_TRUE(w.MeasuresAscend());
    EXPECT_TRUE(r.Changed);
    for (std::size_t i = 1; i < w.score.ScoreData.size(); ++i)
        if (w.score.ScoreData[i].Measure == 3) {
            EXPECT_NE(w.score.ScoreData[i].Mark, kMarkCopy);
        }

    ASSERT_TRUE(Undo(w.score, w.view, w.snapshot));
    ExpectSameRecords(w.score, before);
}

// Two bars of the lower staff pasted onto two bars of the upper staff that
// hold notes, the cursor on the first bar's first note (behind its sharp),
// the second bar's run landing where that bar's first note (behind a grace
// note) stands: each pasted run goes where it was put, and what stood there
// moves right past it whole, the notes with their accidentals and grace
// notes, their dynamics and the ends of the tie between them. No pasted
// note lands on a note already there, and the sharp still stands before
// its own F, not before the pasted one.
TEST(Paste, WhatStandsAtThePastePlaceMovesRightPastThePastedNotes)
{
    PasteWindow w(2, 4);
    // The source: bar 1 F4, A4, C5 on the lower staff; bar 2 D5, E5.
    std::vector<int32_t> copied;
    for (const auto &[m, x, key] :
         {std::tuple{1, 0.25f, 65}, {1, 1.25f, 69}, {1, 2.25f, 72}, {2, 0.5f, 74}, {2, 1.5f, 76}})
        copied.push_back(AppendNote(w.score, 2, int16_t(m), x, SymNoteQuarter, uint8_t(key)));
    // The target: bar 3 a sharp on F, its F (a chord with A), G and a
    // dynamics mark under the F; bar 4 a grace note, C5, D5; a tie from G
    // over the bar line onto the C5's column.
    AppendNote(w.score, 1, 3, 0.25f, SymSharp, 65);
    const int32_t f = AppendNote(w.score, 1, 3, 0.5f, SymNoteQuarter, 65);
    test::NoteAt(w.score, f).ChordY[0] = -5;
    test::NoteAt(w.score, f).ChordNote[0].Key = 69;
    AppendNote(w.score, 1, 3, 1.5f, SymNoteQuarter, 67);
    AppendSymbol(w.score, 1, 3, 0.5f);
    AppendNote(w.score, 1, 4, 0.25f, SymGraceEighth, 71);
    AppendNote(w.score, 1, 4, 0.5f, SymNoteQuarter, 72);
    AppendNote(w.score, 1, 4, 1.5f, SymNoteQuarter, 74);
    test::AppendGraphic(w.score, 1, 3, SymTie);
    ScoreGraphic &tie = w.score.GraphicData.back();
    tie.Measure2 = 4;
    tie.Staff2 = 1;
    tie.X1 = 1.7f * w.view.XUnit;
    tie.X2 = 0.35f * w.view.XUnit;
    w.Reorder();
    for (ScoreElement &e : w.score.ScoreData)
        if (e.Kind == kKindNote && e.Staff == 2)
            e.Mark = kMarkCopy;
    w.view.CursorTag = MakeCursorTag(1, 3, 0.5f, 1);
    ASSERT_EQ(w.Paste().Inserted, 5);

    // (x, code, key) of the upper staff's note records in each bar.
    auto bar = [&](int16_t m) {
        std::vector<std::tuple<float, int, int>> out;
        for (const ScoreElement &e : w.score.ScoreData)
            if (e.Kind == kKindNote && e.Staff == 1 && e.Measure == m) {
                const ScoreNote &n = w.score.NoteData[std::size_t(e.NoteIndex)];
                EXPECT_EQ(e.X, n.X);
                out.emplace_back(n.X, n.Code, n.Key);
            }
        std::sort(out.begin(), out.end());
        return out;
    };
    // Bar 3: three pasted notes from 0.5, a column apart; the run takes
    // three columns, so the sharp, the F and the G stand three further on.
    EXPECT_EQ(bar(3), (std::vector<std::tuple<float, int, int>>{{0.5f, SymNoteQuarter, 65},
                                                                {1.5f, SymNoteQuarter, 69},
                                                                {2.5f, SymNoteQuarter, 72},
                                                                {3.25f, SymSharp, 65},
                                                                {3.5f, SymNoteQuarter, 65},
                                                                {4.5f, SymNoteQuarter, 67}}));
    // Bar 4: the pasted D5 and E5 where bar 2's stood, the grace note and
    // the notes two columns on.
    EXPECT_EQ(bar(4), (std::vector<std::tuple<float, int, int>>{{0.5f, SymNoteQuarter, 74},
                                                                {1.5f, SymNoteQuarter, 76},
                                                                {2.25f, SymGraceEighth, 71},
                                                                {2.5f, SymNoteQuarter, 72},
                                                                {3.5f, SymNoteQuarter, 74}}));
    for (const ScoreElement &e : w.score.ScoreData)
        if (e.Kind == kKindSymbol && e.Measure == 3) {
            EXPECT_FLOAT_EQ(e.X, 3.5f) << "the dynamics mark stays under its F";
        }
    EXPECT_FLOAT_EQ(w.score.GraphicData.back().X1, 4.7f * w.view.XUnit);
    EXPECT_FLOAT_EQ(w.score.GraphicData.back().X2, 2.35f * w.view.XUnit);
    // The sharp raises its own F only.
    for (const ScoreElement &e : w.score.ScoreData)
        if (e.Kind == kKindNote && e.Staff == 1 && e.Measure == 3) {
            const ScoreNote &n = w.score.NoteData[std::size_t(e.NoteIndex)];
            if (n.Code == SymNoteQuarter && n.Key == 65) {
                EXPECT_EQ(n.Alter, n.X > 3.0f ? 1 : 0) << n.X;
            }
        }
}

// What is copied with notes keeps its place relative to them, wherever the
// paste puts them: from bar 2, a dynamics mark 0.3 before the first note,
// two notes, a curve between them and an accent past the last; from bar 3, a
// chord name over a note. The target bar holds two notes, a name over the
// second, where the cursor stands. The room covers everything pasted, so
// the target's note and its name move on past the accent; bar 3's copy goes
// into the next bar at its own places. A name copied alone goes to the
// cursor, onto the place of the note whose head the cursor falls on, and
// moves nothing.
TEST(Paste, WhatIsCopiedWithNotesKeepsItsPlaceByThem)
{
    struct Case
    {
        const char *what;
        bool notes; // the notes copied with the marks, or a name alone
        float cursor;
        // (measure, X) of the pasted elements, of each kind, and of the
        // target's own elements
        std::vector<std::pair<int, float>> pastedNotes, pastedSymbols, target;
    };
    const Case cases[] = {
        {"marks, a curve and names with notes",
         true,
         1.25f,
         {{5, 1.55f}, {5, 2.05f}, {6, 0.5f}},
         {{5, 1.25f}, {5, 2.85f}, {6, 0.5f}},
         {{5, 0.25f}, {5, 3.85f}, {5, 3.85f}}},
        {"a name alone", false, 0.75f, {}, {{5, 0.75f}}, {{5, 0.25f}, {5, 1.25f}, {5, 1.25f}}},
        {"a name alone, the cursor on a head",
         false,
         0.3f,
         {},
         {{5, 0.25f}},
         {{5, 0.25f}, {5, 1.25f}, {5, 1.25f}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PasteWindow w(1, 6);
        std::vector<int32_t> copied;
        if (c.notes) {
            copied = {AppendSymbol(w.score, 1, 2, 0.7f),
                      AppendNote(w.score, 1, 2, 1.0f, SymNoteQuarter, 62),
                      AppendNote(w.score, 1, 2, 1.5f, SymNoteQuarter, 64),
                      AppendSymbol(w.score, 1, 2, 2.3f, SymAccent),
                      test::AppendGraphic(w.score, 1, 2),
                      AppendSymbol(w.score, 1, 3, 0.5f, SymChord),
                      AppendNote(w.score, 1, 3, 0.5f, SymNoteQuarter, 65)};
            ScoreGraphic &slur = w.score.GraphicData.back();
            slur.X1 = 1.0f * w.view.XUnit;
            slur.X2 = 1.5f * w.view.XUnit;
        } else {
            copied = {AppendSymbol(w.score, 1, 2, 2.0f, SymChord)};
        }
        AppendNote(w.score, 1, 5, 0.25f, SymNoteQuarter, 67);
        AppendNote(w.score, 1, 5, 1.25f, SymNoteQuarter, 69);
        AppendSymbol(w.score, 1, 5, 1.25f, SymChord);
        w.Reorder();
        for (ScoreElement &e : w.score.ScoreData)
            if (e.Measure < 5 && e.Kind != kKindMeasureMarker)
                e.Mark = kMarkCopy;
        w.view.CursorTag = MakeCursorTag(1, 5, c.cursor, 1);
        ASSERT_EQ(w.Paste().Inserted, int32_t(copied.size()));

        std::vector<std::pair<int, float>> notes, symbols, target;
        for (const ScoreElement &e : w.score.ScoreData) {
            if (e.Measure < 5 || e.Kind == kKindMeasureMarker || e.Kind == kKindGraphic)
                continue;
            const float x = e.Kind == kKindNote ? w.score.NoteData[std::size_t(e.NoteIndex)].X
                                                : w.score.SymbolData[std::size_t(e.SymbolIndex)].X;
            EXPECT_FLOAT_EQ(e.X, x);
            const bool pasted = e.Kind == kKindNote
                                    ? w.score.NoteData[std::size_t(e.NoteIndex)].Key < 67
                                    : e.SymbolIndex > UpperBound(w.snapshot.Backup.SymbolData);
            (pasted ? (e.Kind == kKindNote ? notes : symbols) : target).emplace_back(e.Measure, x);
        }
        const auto sorted = [](std::vector<std::pair<int, float>> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        const auto near = [](const std::vector<std::pair<int, float>> &a,
                             const std::vector<std::pair<int, float>> &b) {
            if (a.size() != b.size())
                return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (a[i].first != b[i].first || std::abs(a[i].second - b[i].second) > 1e-4f)
                    return false;
            return true;
        };
        EXPECT_TRUE(near(sorted(notes), c.pastedNotes));
        EXPECT_TRUE(near(sorted(symbols), c.pastedSymbols));
        EXPECT_TRUE(near(sorted(target), c.target));
        if (c.notes) {
            // The curve's ends on the two pasted notes of bar 5.
            const ScoreGraphic &slur = w.score.GraphicData.back();
            EXPECT_EQ(slur.Measure1, 5);
            EXPECT_EQ(slur.Measure2, 5);
            EXPECT_NEAR(slur.X1, 1.55f * w.view.XUnit, 1e-3);
            EXPECT_NEAR(slur.X2, 2.05f * w.view.XUnit, 1e-3);
        }
    }
}

// Pasted at the very start of a bar that opens with a key change: the key
// change stays at the bar's start, the bar's note moves on past the pasted
// one.
TEST(Paste, AKeyChangeStaysAtTheStartOfTheBarPastedInto)
{
    PasteWindow w(1, 3);
    w.MarkCopy({AppendNote(w.score, 1, 1, 0.25f, SymNoteQuarter, 62)});
    AppendNote(w.score, 1, 2, 0.0f, SymTranspose, 2);
    AppendNote(w.score, 1, 2, 0.25f, SymNoteQuarter, 64);
    w.Reorder();
    w.view.CursorTag = MakeCursorTag(1, 2, 0.0f, 1);
    ASSERT_EQ(w.Paste().Inserted, 1);
    std::vector<std::pair<float, int>> bar;
    for (const ScoreElement &e : w.score.ScoreData)
        if (e.Kind == kKindNote && e.Measure == 2)
            bar.emplace_back(e.X, w.score.NoteData[std::size_t(e.NoteIndex)].Code);
    std::sort(bar.begin(), bar.end());
    EXPECT_EQ(bar, (std::vector<std::pair<float, int>>{
                       {0.0f, SymNoteQuarter}, {0.0f, SymTranspose}, {1.25f, SymNoteQuarter}}));
}

TEST(Paste, EachNewSourceMeasureGoesToTheNextTargetMeasure)
{
    struct Case
    {
        int16_t first, second;
    };
    for (const Case c : {Case{4, 5}, Case{4, 9}}) {
        PasteWindow w(2, 9);
        AppendNote(w.score, 2, c.first, 1.0f);
        AppendSymbol(w.score, 2, c.second, 2.0f);
        AppendNote(w.score, 2, c.second, 0.1f);
        w.Reorder();
        for (std::size_t i = 1; i < w.score.ScoreData.size(); ++i)
            if (w.score.ScoreData[i].Kind != kKindMeasureMarker)
                w.score.ScoreData[i].Mark = kMarkCopy;
        // Pasted into the last measure of a score of 7 measures.
        PasteWindow target(1, 7);
        target.view.CursorTag = MakeCursorTag(1, 7, 2.0f, 1);
        const PasteRecords &src = w.score;
        const auto r = edit::PasteData(target.score, target.view, src, target.clock.Clock());
        ASSERT_TRUE(r.Ran);
        EXPECT_EQ(target.score.MeasureCount, 8) << c.second;
        EXPECT_EQ(target.NoteXs(1, 7), std::vector<float>{2.0f});
        // A later group starts at the larger of its leftmost place and 0.25;
        // the symbol keeps its place relative to the note.
        EXPECT_EQ(target.NoteXs(1, 8), std::vector<float>{0.25f}) << c.second;
        int symbols = 0;
        for (const ScoreElement &e : target.score.ScoreData)
            if (e.Kind == kKindSymbol && e.Measure == 8) {
                EXPECT_FLOAT_EQ(e.X, 2.15f);
                EXPECT_EQ(e.Staff, 1);
                EXPECT_EQ(e.Channel, 0);
                ++symbols;
            }
        EXPECT_EQ(symbols, 1);
        EXPECT_TRUE(target.MeasuresAscend());
        EXPECT_TRUE(target.score.CountsMatchArrays());
    }
}

TEST(Paste, PastedGroupsGetIdsNoOtherGroupUsesAndTextsKeepTheirOwnStrings)
{
    PasteWindow w(1, 3);
    std::vector<int32_t> copied;
    for (const auto &[x, id] : {std::pair{1.0f, 5}, {1.5f, 5}, {2.0f, 9}, {2.5f, 0}}) {
        copied.push_back(AppendNote(w.score, 1, 1, x));
        w.score.NoteData[w.score.ScoreData[copied.back()].NoteIndex].TupletId = id;
    }
    const int32_t text = AppendText(w.score, 1, 1, "hello");
    w.MarkCopy({copied[0], copied[1], copied[2], copied[3], text});
    w.view.CursorTag = MakeCursorTag(1, 2, 1.0f, 1);
    ASSERT_EQ(w.Paste().Inserted, 5);
    std::vector<int32_t> ids;
    for (const ScoreElement &e : w.score.ScoreData)
        if (e.Kind == kKindNote && e.Measure == 2)
            ids.push_back(w.score.NoteData[e.NoteIndex].TupletId);
    // In list order: the two notes of group 5 stay one group, group 9 another.
    EXPECT_EQ(ids, (std::vector<int32_t>{10, 10, 11, 0}));
    ASSERT_EQ(UpperBound(w.score.StringData), 2);
    EXPECT_EQ(w.score.StringData[2].Text, "hello");
    w.score.StringData[2].Text = "changed";
    EXPECT_EQ(w.score.StringData[1].Text, "hello");
}

TEST(Paste, RefusedPastesChangeNothing)
{
    PasteWindow w(1, 3);
    const int32_t n = AppendNote(w.score, 1, 1, 1.0f);
    w.MarkCopy({n});
    const Score before = w.score;
    for (const char *tag : {"", "1,2", ",2,1,1", "0,2,1,1", "2,2,1,1", "1,0,1,1", "1,4,1,1"}) {
        w.view.CursorTag = tag;
        EXPECT_FALSE(w.Paste().Ran) << tag;
        ExpectSameRecords(w.score, before);
    }
    EXPECT_EQ(w.view.LastPasteTime, 0);

    // Within a second of the last paste nothing happens.
    w.view.CursorTag = MakeCursorTag(1, 2, 1.0f, 1);
    ASSERT_TRUE(w.Paste().Ran);
    w.clock.step = 999;
    const Score once = w.score;
    EXPECT_FALSE(w.Paste().Ran);
    ExpectSameRecords(w.score, once);
    w.clock.step = 1000;
    EXPECT_TRUE(w.Paste().Ran);
}

TEST(Paste, WithoutCopyMarksNothingIsInsertedButTheTimeIsKept)
{
    PasteWindow w(1, 3);
    AppendNote(w.score, 1, 1, 1.0f);
    w.view.CursorTag = MakeCursorTag(1, 2, 1.0f, 1);
    const auto r = w.Paste();
    EXPECT_TRUE(r.Ran);
    EXPECT_EQ(r.Inserted, 0);
    EXPECT_NE(w.view.LastPasteTime, 0);
    EXPECT_FALSE(r.Changed);
}

TEST(Paste, StopsWhenTheElementListIsFull)
{
    PasteWindow w(1, 3);
    const int32_t n1 = AppendNote(w.score, 1, 1, 1.0f);
    const int32_t n2 = AppendNote(w.score, 1, 1, 2.0f);
    w.MarkCopy({n1, n2});
    BackUPArray(w.score, w.view, w.snapshot);
    // Fill the list up to one free place with markers of the last measure.
    w.score.ScoreData.resize(std::size_t(kMaxUpperBound), w.score.ScoreData.back());
    for (std::size_t i = 3; i < w.score.ScoreData.size(); ++i)
        if (w.score.ScoreData[i].Kind == kKindNote) {
            w.score.ScoreData[i].Kind = kKindMeasureMarker;
            w.score.ScoreData[i].Measure = 3;
            w.score.ScoreData[i].Mark = 0;
        }
    w.Reorder();
    w.view.CursorTag = MakeCursorTag(1, 2, 1.0f, 1);
    const auto r = edit::PasteData(w.score, w.view, RecordsOf(w.snapshot), w.clock.Clock());
    EXPECT_EQ(r.Inserted, 1);
    EXPECT_EQ(UpperBound(w.score.ScoreData), kMaxUpperBound);
}

// Every kind of copied element brings a copy of its record along. One whose
// record the source lacks is left out and the paste goes on; an array of the
// score that is full stops the paste. Copied measure markers are not pasted.
TEST(Paste, EachKindBringsItsRecordAndOneWithoutRoomForItStopsThePaste)
{
    enum class Source { Whole, RecordMissing, ArrayFull };
    for (const uint8_t kind : {kKindSymbol, kKindNote, kKindText, kKindGraphic})
        for (const Source source : {Source::Whole, Source::RecordMissing, Source::ArrayFull}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", case " << int(source));
            PasteWindow w(1, 3);
            const int32_t first = kind == kKindSymbol ? AppendSymbol(w.score, 1, 1, 1.0f)
                                  : kind == kKindNote ? AppendNote(w.score, 1, 1, 1.0f)
                                  : kind == kKindText ? AppendText(w.score, 1, 1, "t")
                                                      : test::AppendGraphic(w.score, 1, 1);
            AppendNote(w.score, 1, 1, 2.0f);
            if (source == Source::RecordMissing)
                RecordIndex(w.score.ScoreData[std::size_t(first)], kind) = 0;
            w.Reorder();
            for (ScoreElement &e : w.score.ScoreData)
                if (e.Measure == 1)
                    e.Mark = kMarkCopy; // the measure's marker too
            BackUPArray(w.score, w.view, w.snapshot);
            if (source == Source::ArrayFull)
                WithArrayOf(w.score, kind,
                            [](auto &array) { array.resize(std::size_t(kMaxUpperBound) + 1); });
            int32_t records = 0;
            WithArrayOf(w.score, kind, [&](const auto &array) { records = UpperBound(array); });
            const std::size_t elements = w.score.ScoreData.size();
            w.view.CursorTag = MakeCursorTag(1, 2, 1.0f, 1);

            const auto r = edit::PasteData(w.score, w.view, RecordsOf(w.snapshot), w.clock.Clock());
            ASSERT_TRUE(r.Ran);
            const int inserted = source == Source::Whole ? 2 : source == Source::RecordMissing ? 1 : 0;
            EXPECT_EQ(r.Inserted, inserted);
            EXPECT_EQ(w.score.ScoreData.size(), elements + std::size_t(inserted));
            const int added = kind == kKindNote ? inserted : source == Source::Whole ? 1 : 0;
            WithArrayOf(w.score, kind,
                        [&](const auto &array) { EXPECT_EQ(UpperBound(array), records + added); });
            for (std::size_t i = 1; i < w.score.ScoreData.size(); ++i) {
                const ScoreElement &e = w.score.ScoreData[i];
                if (e.Measure == 2 && e.Kind == kind) {
                    EXPECT_GT(RecordIndex(w.score.ScoreData[i], kind), records) << i; // a record of its own
                }
            }
        }
}

TEST(Paste, BetweenScoreWindowsGoesThroughTheBuffersAndUndoKeepsTheTarget)
{
    InterScoreCopyBuffers buffers; // the main window's

    PasteWindow a(2, 3);
    AppendNote(a.score, 2, 2, 1.0f);
    AppendNote(a.score, 2, 2, 1.5f);
    AppendNote(a.score, 2, 2, 3.0f);
    AppendNote(a.score, 1, 2, 1.0f);
    a.Reorder();
    for (std::size_t i = 1; i < a.score.ScoreData.size(); ++i)
        if (a.score.ScoreData[i].Kind == kKindNote && a.score.ScoreData[i].Staff == 2)
            a.score.ScoreData[i].Mark = kMarkSelected;
    // CopyData, then CopyFromNote.
    BackUPArray(a.score, a.view, a.snapshot);
    CopyReady(a.score);
    CopyFromNote(a.score, a.view, buffers);
    const Score aAfterCopy = a.score;

    PasteWindow b(1, 6);
    b.score.StaffData[1].Channel = 9;
    AppendText(b.score, 1, 1, "mine");
    b.Reorder();
    b.view.CursorTag = MakeCursorTag(1, 5, 0.5f, 1);
    const Score bBefore = b.score;

    PasteStaging staging; // the target window's
    BackUPArray(b.score, b.view, b.snapshot);
    const auto r = edit::PasteDataFromNote(b.score, b.view, buffers, staging, b.clock.Clock());
    ASSERT_TRUE(r.Ran);
    EXPECT_EQ(r.Inserted, 3);
    EXPECT_EQ(b.NoteXs(1, 5), (std::vector<float>{0.5f, 1.0f, 2.5f}));
    for (const ScoreElement &e : b.score.ScoreData)
        if (e.Kind == kKindNote) {
            EXPECT_EQ(e.Channel, 9);
            EXPECT_EQ(e.Staff, 1);
        }
    ExpectSameRecords(a.score, aAfterCopy);
    // The snapshot still holds this score, not the other one.
    EXPECT_EQ(b.snapshot.Backup.StringData, bBefore.StringData);

    ASSERT_TRUE(Undo(b.score, b.view, b.snapshot));
    ExpectSameRecords(b.score, bBefore);

    // The buffers stay for further pastes, also into the source itself.
    a.view.CursorTag = MakeCursorTag(2, 3, 0.5f, 1);
    BackUPArray(a.score, a.view, a.snapshot);
    EXPECT_EQ(edit::PasteDataFromNote(a.score, a.view, buffers, staging, a.clock.Clock()).Inserted, 3);
    EXPECT_EQ(a.NoteXs(2, 3), (std::vector<float>{0.5f, 1.0f, 2.5f}));
}

TEST(Paste, PastedNotesTakeTheAlterationsOfTheirNewMeasure)
{
    // A sharp on F in measure 2 and a key of one flat in measure 3: an F
    // copied from measure 1 sounds sharp after the sharp, and a B flat.
    PasteWindow w(1, 3);
    w.score.StaffMeasureData.At(1, 3).KeySignature = 8;
    AppendNote(w.score, 1, 1, 1.0f, SymNoteQuarter, 65);
    AppendNote(w.score, 1, 1, 2.0f, SymNoteQuarter, 71);
    AppendNote(w.score, 1, 2, 0.5f, SymSharp, 65);
    w.Reorder();
    w.MarkCopy({2, 3});
    for (int16_t target : {2, 3}) {
        w.view.CursorTag = MakeCursorTag(1, target, 1.0f, 1);
        ASSERT_TRUE(w.Paste().Changed);
    }
    std::vector<int> alters;
    for (std::size_t i = 1; i < w.score.ScoreData.size(); ++i) {
        const ScoreElement &e = w.score.ScoreData[i];
        const ScoreNote &n = w.score.NoteData[std::size_t(e.NoteIndex)];
        if (e.Kind == kKindNote && e.Measure >= 2 && IsNoteCode(n.Code))
            alters.push_back(n.Alter);
    }
    // Measure 2: F sharp, B; measure 3: F, B flat.
    EXPECT_EQ(alters, (std::vector<int>{1, 0, 0, -1}));
}

// Notes copied from the choir staff (program 52) into the piano staff: a note
// that played its staff's instrument plays the piano's, one given an
// instrument of its own keeps it; within a score and between score windows.
TEST(Paste, PastedNotesPlayTheInstrumentOfTheStaffTheyLandOn)
{
    // Choir notes at 1.0 (the staff's program), 2.0 (a violin of its own)
    // and 3.0 (program 0, which the piano staff happens to play).
    auto choirScore = [](PasteWindow &w) {
        w.score.StaffData[2].Program = 52;
        for (auto [x, program] : {std::pair{1.0f, 52}, std::pair{2.0f, 40}, std::pair{3.0f, 0}}) {
            w.MarkCopy({AppendNote(w.score, 2, 1, x)});
            w.score.NoteData.back().Program = uint8_t(program);
        }
        w.Reorder();
    };
    auto programsAt = [](const PasteWindow &w, int16_t staff, int16_t measure) {
        std::vector<std::pair<float, int>> out;
        for (const ScoreElement &e : w.score.ScoreData)
            if (e.Kind == kKindNote && e.Staff == staff && e.Measure == measure)
                out.emplace_back(e.X, w.score.NoteData[std::size_t(e.NoteIndex)].Program);
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::pair<float, int>> onPiano{{1.0f, 24}, {2.0f, 40}, {3.0f, 0}};

    PasteWindow w(2, 3);
    w.score.StaffData[1].Program = 24;
    choirScore(w);
    w.view.CursorTag = MakeCursorTag(1, 2, 1.0f, 1);
    ASSERT_EQ(w.Paste().Inserted, 3);
    EXPECT_EQ(programsAt(w, 1, 2), onPiano);
    // Back into a choir staff they play the choir again.
    w.view.CursorTag = MakeCursorTag(2, 3, 1.0f, 1);
    ASSERT_EQ(w.Paste().Inserted, 3);
    EXPECT_EQ(programsAt(w, 2, 3), (std::vector<std::pair<float, int>>{{1.0f, 52}, {2.0f, 40}, {3.0f, 0}}));

    InterScoreCopyBuffers buffers;
    PasteWindow a(2, 1);
    choirScore(a);
    CopyFromNote(a.score, a.view, buffers);
    PasteWindow b(1, 2);
    b.score.StaffData[1].Program = 24;
    b.view.CursorTag = MakeCursorTag(1, 2, 1.0f, 1);
    PasteStaging staging;
    BackUPArray(b.score, b.view, b.snapshot);
    ASSERT_EQ(edit::PasteDataFromNote(b.score, b.view, buffers, staging, b.clock.Clock()).Inserted, 3);
    EXPECT_EQ(programsAt(b, 1, 2), onPiano);
}
