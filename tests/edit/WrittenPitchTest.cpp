// Notes keep what they sound when a clef or a key change around them comes,
// goes or moves, and the page reads them as they sound: each stands where
// the clef in force writes its pitch, with the sharp or flat the key reads.
#include "ToolClickFixture.h"
#include "common/PageReading.h"
#include "edit/EditScope.h"
#include "edit/MeasureCommands.h"
#include "edit/MoveSelection.h"
#include "edit/NoteEntry.h"
#include "edit/PasteCommands.h"
#include "edit/PointerLocation.h"
#include "edit/StaffMarks.h"
#include "edit/Tuplets.h"
#include "layout/TieAnchors.h"
#include "model/Clefs.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/PitchTables.h"
#include "model/StaffMeasureGrid.h"
#include "model/UndoSnapshot.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;
using test::MisreadNotes;
using test::ToolWindow;

namespace {

constexpr int16_t kUpper = 1; // a piano pair: treble over bass
constexpr int16_t kLower = 2;
constexpr int16_t kSingle = 3; // a treble staff of its own

// A score window over the pair and a single staff, every staff in `key`,
// whose edits run in the edit scope as the window runs them.
struct PianoWindow
{
    Score score = test::MakeScore(3, 8);
    ScoreView view;
    UndoSnapshot snapshot;
    int64_t clock = 100000;

    explicit PianoWindow(uint8_t key)
    {
        InitNaturalNoteTables(); // as the start-up builds it, for the clicks' pitches
        for (int16_t s : {kUpper, kLower}) {
            score.StaffData[std::size_t(s)].StaffKind = 2;
            score.StaffData[std::size_t(s)].Part = uint8_t(s);
        }
        score.StaffData[kLower].Clef = -2;
        for (int s = 1; s <= 3; ++s)
            score.StaffData[std::size_t(s)].KeySignature = key;
        RebuildStaffMeasureData(score);
        view.CanvasReady = -1;
        view.CursorTag = MakeCursorTag(1, 1, 0.5f, 1);
        layout::LayoutPages(score, view);
    }

    template <typename Op> edit::EditOutcome Edit(Op op)
    {
        return edit::RunEdit(score, view, snapshot, nullptr, op);
    }

    // The tool clicked at the step: with the pitch a click there gives.
    void Enter(int16_t code, int16_t staff, int16_t measure, float x, int step)
    {
        edit::StaffClefTable table{};
        const int key = edit::ClickKey(score, staff, measure, x, step, table);
        edit::NoteToolState tool;
        const edit::ToolClick click = ToolWindow::At(code, x, measure, staff, step, key);
        ASSERT_TRUE(Edit([&] { return edit::InsertDefaultElement(score, view, click, tool); }).Changed);
    }

    void Clef(int16_t code, int16_t staff, int16_t measure, float x)
    {
        bool added = false;
        ASSERT_TRUE(Edit([&] {
                        return edit::InsertClef(score, view, ToolWindow::At(code, x, measure, staff), added);
                    }).Changed);
    }

    // The element of the staff and measure with the code (the first).
    int32_t Find(int16_t staff, int16_t measure, int code) const
    {
        for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
            const ScoreElement &e = score.ScoreData[i];
            const ScoreNote *n = e.Kind == kKindNote ? NoteOf(score, e) : nullptr;
            if (n && e.Staff == staff && e.Measure == measure && n->Code == code)
                return int32_t(i);
        }
        return 0;
    }

    void Select(int32_t element)
    {
        UnselectAll(score, view);
        ASSERT_GT(element, 0);
        score.ScoreData[std::size_t(element)].Mark = kMarkSelected;
    }

    void Delete(int32_t element)
    {
        Select(element);
        ASSERT_TRUE(Edit([&] { return edit::DeleteSelection(score, view.XUnit); }).Changed);
    }

    void Move(int16_t key, int times)
    {
        for (int i = 0; i < times; ++i)
            Edit([&] { return edit::MoveSelection(score, view.XUnit, key); });
    }

    // The paste command with the cursor at (staff, measure, x).
    void Paste(int16_t staff, int16_t measure, float x)
    {
        view.CursorTag = MakeCursorTag(staff, measure, x, 1);
        BackUPArray(score, view, snapshot);
        const edit::PasteClock at{[this] { return clock += 2000; }};
        ASSERT_TRUE(Edit([&] {
                        edit::EditResult r;
                        r.Changed = edit::PasteData(score, view, RecordsOf(snapshot), at).Changed;
                        return r;
                    }).Changed);
    }

    // A tie or slur from the head at `step` of the staff's note at x1 in m1
    // to the one at x2 in m2, its ends a step above the heads as a drag
    // leaves them.
    void Curve(int code, int16_t staff, int16_t m1, float x1, int step1, int16_t m2, float x2, int step2)
    {
        ScoreGraphic g;
        g.Code = code;
        g.Staff1 = g.Staff2 = staff;
        g.Measure1 = m1;
        g.Measure2 = m2;
        g.X1 = x1 * view.XUnit;
        g.X2 = x2 * view.XUnit;
        g.Y1 = float(step1 - 1);
        g.Y2 = float(step2 - 1);
        score.GraphicData.push_back(g);
    }

    // The note record and head each end of every tie and slur lies on.
    std::vector<std::pair<int32_t, int>> CurveEnds() const
    {
        std::vector<std::pair<int32_t, int>> out;
        for (std::size_t g = 1; g < score.GraphicData.size(); ++g) {
            const ScoreGraphic &c = score.GraphicData[g];
            for (const layout::GraphicAnchor &a : {layout::GraphicAnchor{c.Staff1, c.Measure1, c.X1, c.Y1},
                                                   layout::GraphicAnchor{c.Staff2, c.Measure2, c.X2, c.Y2}}) {
                const std::optional<layout::AnchoredNote> on = layout::NoteAtAnchor(score, a, view.XUnit);
                out.emplace_back(on ? score.ScoreData[std::size_t(on->Element)].NoteIndex : 0,
                                 on ? on->Head : -1);
            }
        }
        return out;
    }

    // The steps of the staff's notes, accidentals and chord notes in the
    // measure, in list order.
    std::vector<float> Steps(int16_t staff, int16_t measure) const
    {
        std::vector<float> out;
        for (const ScoreElement &e : score.ScoreData) {
            const ScoreNote *n = e.Kind == kKindNote ? NoteOf(score, e) : nullptr;
            if (!n || e.Staff != staff || e.Measure != measure || ClefOfSymbolCode(n->Code))
                continue;
            out.push_back(n->Y);
            for (int16_t y : n->ChordY)
                if (y != kChordSlotEmpty)
                    out.push_back(float(y));
        }
        return out;
    }
};

} // namespace

// A clef put into a staff before its notes, taken out again and undone: the
// notes it reads (up to the staff's next clef) keep their sound and stand
// where it writes them, accidentals, chords, ledger-line and grace notes
// too, the ties and slurs on them going with them; the notes before it and
// after the next clef stay where they are.
TEST(WrittenPitch, AClefPutBeforeNotesKeepsWhatTheySound)
{
    struct Case
    {
        int16_t staff;
        int16_t clef;
        uint8_t key;
    };
    // A treble clef on the lower staff in G major (its G3 read as E5 once),
    // a bass clef on the upper staff in B flat, alto in D, tenor on the lower
    // staff in D flat, soprano on a staff of its own in A.
    for (const Case c :
         {Case{kLower, SymClefTreble, 1}, Case{kUpper, SymClefBass, 9}, Case{kUpper, SymClefAlto, 2},
          Case{kLower, SymClefTenor, 12}, Case{kSingle, SymClefSoprano, 3}}) {
        SCOPED_TRACE(testing::Message()
                     << "staff " << c.staff << " clef " << c.clef << " key " << int(c.key));
        PianoWindow w(c.key);
        const int16_t s = c.staff;
        w.Enter(SymNoteQuarter, s, 1, 1.0f, -4);
        w.Enter(SymNoteQuarter, s, 1, 2.0f, -6);
        w.Enter(SymNoteQuarter, s, 1, 3.0f, -3);
        w.Enter(SymNoteQuarter, s, 1, 3.0f, -7); // a chord
        w.Enter(SymSharp, s, 2, 0.5f, -5);
        w.Enter(SymNoteQuarter, s, 2, 1.0f, -5);
        w.Enter(SymNoteQuarter, s, 2, 2.0f, -14); // on ledger lines above
        w.Enter(SymGraceQuarter, s, 2, 3.0f, 1);  // below the staff
        // The staff's own clef again in measure 3, notes after it.
        w.Clef(s == kLower ? SymClefBass : SymClefTreble, s, 3, 0.5f);
        w.Enter(SymNoteQuarter, s, 3, 2.0f, -4);
        w.Enter(SymNoteQuarter, s, 4, 1.0f, -8);
        // A slur over the first two notes after the clef's place, a tie from
        // the chord's upper note over the bar line.
        w.Curve(SymSlur, s, 1, 2.0f, -6, 1, 3.0f, -3);
        w.Curve(SymTie, s, 1, 3.0f, -7, 2, 1.0f, -5);
        const auto ends = w.CurveEnds();
        ASSERT_EQ(std::count(ends.begin(), ends.end(), std::pair<int32_t, int>{0, -1}), 0);
        ASSERT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
        const std::vector<int> sounds = test::Sounds(w.score);
        const std::vector<float> first = w.Steps(s, 1), second = w.Steps(s, 2), third = w.Steps(s, 3),
                                 fourth = w.Steps(s, 4);

        w.Clef(c.clef, s, 1, 2.0f);
        EXPECT_EQ(test::Sounds(w.score), sounds);
        EXPECT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
        EXPECT_EQ(w.Steps(s, 1).front(), first.front()) << "the note before the clef";
        EXPECT_NE(w.Steps(s, 2), second);
        EXPECT_EQ(w.Steps(s, 3), third);
        EXPECT_EQ(w.Steps(s, 4), fourth);
        EXPECT_EQ(w.CurveEnds(), ends) << "the curves stay on their notes";

        ASSERT_TRUE(model::Undo(w.score, w.view, w.snapshot));
        EXPECT_EQ(test::Sounds(w.score), sounds);
        EXPECT_EQ(w.Steps(s, 1), first);
        EXPECT_EQ(w.Steps(s, 2), second);

        w.Clef(c.clef, s, 1, 2.0f);
        w.Delete(w.Find(s, 1, c.clef));
        EXPECT_EQ(test::Sounds(w.score), sounds);
        EXPECT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
        EXPECT_EQ(w.Steps(s, 1), first);
        EXPECT_EQ(w.Steps(s, 2), second);
        EXPECT_EQ(w.CurveEnds(), ends);
    }
}

// Slurs and ties drawn at every height over the notes a clef then reads
// (well above and below them, one run on past the last note, one across the
// bar line into the notes of the next measure) keep their place over them:
// each end stays as many steps off its note as it was, as the clef comes and
// as it goes; the end over a note before the clef stays where it is.
TEST(WrittenPitch, CurvesOverNotesAClefMovesKeepTheirPlaceOverThem)
{
    struct Case
    {
        int16_t staff, clef;
    };
    for (const Case c :
         {Case{kUpper, SymClefBass}, Case{kLower, SymClefTreble}, Case{kSingle, SymClefAlto}}) {
        SCOPED_TRACE(testing::Message() << "staff " << c.staff << " clef " << c.clef);
        PianoWindow w(0);
        const int16_t s = c.staff;
        w.Enter(SymNoteQuarter, s, 1, 0.5f, -5);
        w.Enter(SymNoteQuarter, s, 1, 1.5f, -4);
        w.Enter(SymNoteQuarter, s, 1, 2.5f, -6);
        w.Enter(SymNoteQuarter, s, 1, 3.5f, -3);
        w.Enter(SymNoteHalf, s, 2, 1.0f, -3);
        // The note records in order of entry: 1..5.
        struct End
        {
            int note; // the note record the end stands over
            float x, y;
        };
        auto curve = [&](int code, End a, int16_t m2, End b) {
            ScoreGraphic g;
            g.Code = code;
            g.Staff1 = g.Staff2 = s;
            g.Measure1 = 1;
            g.Measure2 = m2;
            g.X1 = a.x * w.view.XUnit;
            g.X2 = b.x * w.view.XUnit;
            g.Y1 = a.y;
            g.Y2 = b.y;
            w.score.GraphicData.push_back(g);
            return std::pair{a.note, b.note};
        };
        const std::vector<std::pair<int, int>> over = {
            curve(SymSlur, {1, 0.4f, -10.0f}, 1, {2, 1.6f, -9.0f}),  // from a note before the clef's place
            curve(SymSlur, {2, 1.6f, -9.0f}, 1, {4, 3.5f, -8.0f}),   // five steps above
            curve(SymSlur, {2, 1.5f, 1.0f}, 1, {4, 3.9f, 3.0f}),     // below, run on past the last note
            curve(SymSlur, {3, 2.5f, -12.0f}, 2, {5, 0.9f, -10.0f}), // over the bar line
            curve(SymTie, {4, 3.5f, 1.0f}, 2, {5, 1.0f, 1.0f}),      // four steps below
        };
        // How far each end stands off its note.
        auto offsets = [&] {
            std::vector<float> out;
            for (std::size_t g = 0; g < over.size(); ++g) {
                const ScoreGraphic &k = w.score.GraphicData[g + 1];
                out.push_back(k.Y1 - w.score.NoteData[std::size_t(over[g].first)].Y);
                out.push_back(k.Y2 - w.score.NoteData[std::size_t(over[g].second)].Y);
            }
            return out;
        };
        const std::vector<float> before = offsets();
        const float first = w.score.GraphicData[1].Y1;

        w.Clef(c.clef, s, 1, 1.0f);
        ASSERT_NE(w.score.NoteData[4].Y, -3.0f) << "the clef moved the notes";
        EXPECT_EQ(offsets(), before);
        EXPECT_EQ(w.score.GraphicData[1].Y1, first);

        w.Delete(w.Find(s, 1, c.clef));
        EXPECT_EQ(w.score.NoteData[4].Y, -3.0f);
        EXPECT_EQ(offsets(), before);
    }
}

// A triplet after the place of a bass clef put on a treble staff: its
// bracket spans its members where they now stand.
TEST(WrittenPitch, ATripletsExtentFollowsItsMembersIntoTheNewClef)
{
    PianoWindow w(0);
    for (auto [x, step] : {std::pair{1.0f, -4}, std::pair{1.5f, -9}, std::pair{2.0f, -6}})
        w.Enter(SymNoteEighth, kUpper, 1, x, step);
    for (ScoreElement &e : w.score.ScoreData)
        if (e.Kind == kKindNote && e.Staff == kUpper)
            e.Mark = kMarkSelected;
    ASSERT_TRUE(
        w.Edit([&] { return edit::GroupTuplets(w.score, w.view, edit::TupletKind::Triplet); }).Changed);

    w.Clef(SymClefBass, kUpper, 1, 0.5f);
    EXPECT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
    for (const ScoreElement &e : w.score.ScoreData) {
        const ScoreNote *n = e.Kind == kKindNote ? NoteOf(w.score, e) : nullptr;
        if (n && n->TupletFlag != 0) {
            EXPECT_EQ(n->TupletMin, -21) << "the highest member, E5, on the bass staff";
            EXPECT_EQ(n->TupletMax, -16) << "the lowest, G4";
        }
    }
}

// A clef moved left past a note, then the note moved left past the clef:
// each time the note keeps its sound and stands where the clef now in force
// writes it.
TEST(WrittenPitch, AClefMovedPastANoteAndTheNoteMovedBackKeepItsSound)
{
    PianoWindow w(2);
    w.Enter(SymNoteQuarter, kUpper, 1, 1.0f, -4);
    w.Clef(SymClefBass, kUpper, 1, 2.0f); // at 2.25
    w.Enter(SymNoteQuarter, kUpper, 1, 3.0f, -9);
    const std::vector<int> sounds = test::Sounds(w.score);
    const float before = w.Steps(kUpper, 1).front();

    w.Select(w.Find(kUpper, 1, SymClefBass));
    w.Move(int16_t(edit::MoveKey::Left), 6); // to 0.75
    EXPECT_EQ(test::Sounds(w.score), sounds);
    EXPECT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
    EXPECT_EQ(w.Steps(kUpper, 1).front(), before - 12.0f) << "an octave and a sixth higher on the bass staff";

    w.Select(w.Find(kUpper, 1, SymNoteQuarter));
    w.Move(int16_t(edit::MoveKey::Left), 2); // to 0.5, before the clef again
    EXPECT_EQ(test::Sounds(w.score), sounds);
    EXPECT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
    EXPECT_EQ(w.Steps(kUpper, 1).front(), before);
}

// A measure deleted with the clef in it: the notes that clef read keep their
// sound in the clef before it.
TEST(WrittenPitch, AMeasureDeletedWithItsClefLeavesTheNotesAfterItSounding)
{
    PianoWindow w(1);
    w.Clef(SymClefTreble, kLower, 2, 0.5f);
    w.Enter(SymNoteQuarter, kLower, 2, 2.0f, -9);
    w.Enter(SymNoteQuarter, kLower, 3, 1.0f, -9);
    w.Enter(SymNoteQuarter, kLower, 3, 2.0f, -3);
    const std::vector<int> sounds = test::Sounds(w.score);
    ASSERT_TRUE(
        w.Edit([&] { return edit::DeleteMeasure(w.score, w.view, 1, 2, RebuildStaffMeasureData); }).Changed);
    EXPECT_EQ(test::Sounds(w.score), std::vector<int>(sounds.begin() + 1, sounds.end()));
    EXPECT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
}

// A D major change in measure 3 of a piano in G major, taken away, its
// measure deleted, moved on to measure 5 (pasted there, the first deleted),
// and its deletion undone: every note sounds as the key the page then draws
// reads it, on both staves of the pair, the notes keeping their steps.
TEST(WrittenPitch, NotesSoundAsTheKeyReadsThemWhenAKeyChangeGoesOrMoves)
{
    enum class Change { Deleted, MeasureDeleted, Moved, DeletionUndone };
    struct Case
    {
        Change change;
        std::vector<int> sounds; // C5 in 2, C5 F5 C3 in 4, C5 in 6
    };
    for (const Case &c :
         {Case{Change::Deleted, {72, 72, 78, 48, 72}}, Case{Change::MeasureDeleted, {72, 72, 78, 48, 72}},
          Case{Change::Moved, {72, 72, 78, 48, 73}}, Case{Change::DeletionUndone, {72, 73, 78, 49, 73}}}) {
        SCOPED_TRACE(int(c.change));
        PianoWindow w(1);
        ASSERT_TRUE(w.Edit([&] {
                         return edit::InsertKeyChange(
                             w.score, w.view, ToolWindow::At(SymTranspose, 0.0f, 3, kUpper), 2, false);
                     }).Changed);
        w.Enter(SymNoteQuarter, kUpper, 2, 1.0f, -7);
        w.Enter(SymNoteQuarter, kUpper, 4, 1.0f, -7);
        w.Enter(SymNoteQuarter, kUpper, 4, 2.0f, -10);
        w.Enter(SymNoteQuarter, kLower, 4, 1.0f, -5);
        w.Enter(SymNoteQuarter, kUpper, 6, 1.0f, -7);
        ASSERT_EQ(test::Sounds(w.score), (std::vector<int>{72, 73, 78, 49, 73}));
        const int32_t change = w.Find(kUpper, 3, SymTranspose);

        switch (c.change) {
        case Change::Deleted:
            w.Delete(change);
            break;
        case Change::MeasureDeleted:
            ASSERT_TRUE(w.Edit([&] {
                             return edit::DeleteMeasure(w.score, w.view, 1, 3, RebuildStaffMeasureData);
                         }).Changed);
            break;
        case Change::Moved:
            w.score.ScoreData[std::size_t(change)].Mark = kMarkCopy;
            w.Paste(kUpper, 5, 0.0f);
            ClearCopyMarks(w.score, w.view);
            w.Delete(w.Find(kUpper, 3, SymTranspose));
            break;
        case Change::DeletionUndone:
            w.Delete(change);
            ASSERT_TRUE(model::Undo(w.score, w.view, w.snapshot));
            break;
        }
        EXPECT_EQ(test::Sounds(w.score), c.sounds);
        EXPECT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
    }
}

namespace {

// Copy-marks the notes (and accidentals and clefs) of the staff in the measure.
void MarkForCopy(PianoWindow &w, int16_t staff, int16_t measure)
{
    ClearCopyMarks(w.score, w.view);
    for (ScoreElement &e : w.score.ScoreData)
        if (e.Kind == kKindNote && e.Staff == staff && e.Measure == measure)
            e.Mark = kMarkCopy;
}

std::vector<int> SoundsIn(const Score &score, int16_t staff, int16_t measure)
{
    std::vector<int> out;
    for (const test::ReadNote &n : test::ReadThePage(score))
        if (n.Staff == staff && n.Measure == measure)
            out.push_back(n.Sounds);
    return out;
}

} // namespace

// A piano in G major: B4 tied over the bar line into bar 4 on the upper
// staff, F#3 into bar 4 on the lower, each bar 4 holding another of its
// position after the tied note. A key change of every number of sharps and
// flats put at bar 4: the tied notes keep the pitch they hold, the page
// saying so with an accidental where the new key reads them otherwise; the
// later notes sound as the new key reads them; the page reads every note as
// it sounds.
TEST(WrittenPitch, ANoteTiedIntoAKeyChangeKeepsThePitchItHolds)
{
    constexpr int kB4 = -6, kF3 = -8; // on the treble and the bass staff
    for (int16_t key = 0; key <= kMaxKeySignature; ++key) {
        if (key == 1)
            continue;
        SCOPED_TRACE(testing::Message() << "key " << key);
        PianoWindow w(1);
        for (const auto &[staff, step] : {std::pair{kUpper, kB4}, {kLower, kF3}}) {
            w.Enter(SymNoteHalf, staff, 3, 2.0f, step);
            w.Enter(SymNoteQuarter, staff, 4, 0.5f, step);
            w.Enter(SymNoteQuarter, staff, 4, 2.0f, step);
            w.Curve(SymTie, staff, 3, 2.0f, step, 4, 0.5f, step);
        }
        ASSERT_TRUE(w.Edit([&] {
                         return edit::InsertKeyChange(
                             w.score, w.view, ToolWindow::At(SymTranspose, 0.0f, 4, kUpper), key, false);
                     }).Changed);
        EXPECT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
        // Bar 3's note, bar 4's tied note and its later one, per staff.
        const int b = 71 + KeySignatureAlteration(key, 11), f = 53 + KeySignatureAlteration(key, 5);
        EXPECT_EQ(SoundsIn(w.score, kUpper, 3), std::vector<int>{71});
        EXPECT_EQ(SoundsIn(w.score, kUpper, 4), (std::vector<int>{71, b}));
        EXPECT_EQ(SoundsIn(w.score, kLower, 3), std::vector<int>{54});
        EXPECT_EQ(SoundsIn(w.score, kLower, 4), (std::vector<int>{54, f}));
    }
}

// A chord F#4 A4 D5 and a G5 of the right hand in A major pasted into the
// left hand, back into the right hand, into a treble staff in F major and
// from there into the left hand: across clefs each note keeps the note it
// is written as and stands where the bass clef writes it; within one clef
// it keeps its step and the target's key reads it. The page reads what
// every pasted note sounds.
TEST(WrittenPitch, NotesPastedIntoAStaffOfAnotherClefKeepTheNotesTheyAreWrittenAs)
{
    PianoWindow w(3);
    w.score.StaffData[kSingle].KeySignature = 8;
    RebuildStaffMeasureData(w.score);
    for (int step : {-3, -5, -8})
        w.Enter(SymNoteQuarter, kUpper, 1, 1.0f, step);
    w.Enter(SymNoteQuarter, kUpper, 1, 2.0f, -11);
    ASSERT_EQ(SoundsIn(w.score, kUpper, 1), (std::vector<int>{66, 69, 74, 80}));

    struct Case
    {
        int16_t fromStaff, fromMeasure, toStaff, toMeasure;
        std::vector<int> sounds;
        int16_t sameStepsStaff, sameStepsMeasure; // where the pasted notes' steps stand already
    };
    for (const Case &c : {Case{kUpper, 1, kLower, 2, {66, 69, 74, 80}, 0, 0},
                          Case{kLower, 2, kUpper, 3, {66, 69, 74, 80}, kUpper, 1},
                          Case{kUpper, 1, kSingle, 2, {65, 69, 74, 79}, kUpper, 1},
                          Case{kSingle, 2, kLower, 4, {66, 69, 74, 80}, kLower, 2}}) {
        SCOPED_TRACE(testing::Message() << "staff " << c.fromStaff << " to " << c.toStaff);
        MarkForCopy(w, c.fromStaff, c.fromMeasure);
        w.Paste(c.toStaff, c.toMeasure, 1.0f);
        EXPECT_EQ(SoundsIn(w.score, c.toStaff, c.toMeasure), c.sounds);
        EXPECT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
        if (c.sameStepsStaff != 0) {
            EXPECT_EQ(w.Steps(c.toStaff, c.toMeasure), w.Steps(c.sameStepsStaff, c.sameStepsMeasure));
        }
    }
}

// A note pasted onto a staff written an octave off its sound keeps the note
// it is written as: it sounds that octave off.
TEST(WrittenPitch, ANotePastedOntoAnOctaveStaffKeepsTheNoteItIsWrittenAs)
{
    PianoWindow w(0);
    w.score.StaffData[kSingle].OctaveShift = -1;
    w.Enter(SymNoteQuarter, kUpper, 1, 1.0f, -4); // G4
    MarkForCopy(w, kUpper, 1);
    w.Paste(kSingle, 2, 1.0f);
    EXPECT_EQ(w.Steps(kSingle, 2), w.Steps(kUpper, 1));
    EXPECT_EQ(SoundsIn(w.score, kSingle, 2), std::vector<int>{55});
    EXPECT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
}

// A bass clef and its note pasted before notes of a treble staff: the notes
// the pasted clef reads, up to the staff's next clef, keep their sound and
// stand where it writes them; those after the next clef stay.
TEST(WrittenPitch, APastedClefPlacesTheNotesItReads)
{
    PianoWindow w(2);
    w.Clef(SymClefBass, kSingle, 1, 0.5f);
    w.Enter(SymNoteQuarter, kSingle, 1, 2.0f, -9);
    w.Clef(SymClefTreble, kSingle, 2, 0.5f);
    w.Enter(SymNoteQuarter, kUpper, 3, 1.0f, -4);
    w.Enter(SymNoteQuarter, kUpper, 3, 2.0f, -10);
    w.Enter(SymNoteQuarter, kUpper, 4, 1.0f, 1);
    w.Clef(SymClefAlto, kUpper, 5, 0.5f);
    w.Enter(SymNoteQuarter, kUpper, 5, 2.0f, -6);
    const std::vector<int> third = SoundsIn(w.score, kUpper, 3), fourth = SoundsIn(w.score, kUpper, 4);
    const std::vector<float> fifth = w.Steps(kUpper, 5);

    MarkForCopy(w, kSingle, 1);
    w.Paste(kUpper, 3, 0.25f);
    EXPECT_EQ(MisreadNotes(w.score), std::vector<test::ReadNote>{});
    std::vector<int> pasted = SoundsIn(w.score, kSingle, 1);
    pasted.insert(pasted.end(), third.begin(), third.end());
    EXPECT_EQ(SoundsIn(w.score, kUpper, 3), pasted);
    EXPECT_EQ(SoundsIn(w.score, kUpper, 4), fourth);
    EXPECT_EQ(w.Steps(kUpper, 5), fifth);
}
