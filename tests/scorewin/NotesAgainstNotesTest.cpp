// What a paste, a clef or a note entry puts in beside the notes of a bar, as
// the user puts it in with the mouse and the keys: nothing comes to stand on
// a note's head, and a tie the page draws still binds the notes it joins.
// The page, the saved file and the MIDI file read alike.
#include "common/CanvasDriving.h"
#include "common/GlyphInk.h"
#include "common/MidiFileNotes.h"
#include "edit/DrawnPlace.h"
#include "layout/ChordHeads.h"
#include "model/ScoreFile.h"
#include "model/SymbolCodes.h"
#include "playback/MidiExport.h"
#include "playback/PlaybackState.h"
#include "render/PageRedraw.h"
#include "render/RecordingTarget.h"
#include "scorewin/ScoreWindowFixture.h"
#include "uibase/PaletteState.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <map>
#include <optional>

using namespace scorewintest;
using namespace tavrino;
using shell::ScoreForm;

namespace {

class NotesAgainstNotesTest : public test::CanvasTest<ScoreWindowTest>
{
protected:
    ScoreForm *Focused()
    {
        ScoreForm *form = NewScore();
        QApplication::setActiveWindow(form->window());
        form->bgPic()->setFocus();
        return form;
    }

    static void Use(int tool) { shell::ThePaletteState().CurrentInputSymbol = int16_t(tool); }

    // A note put into the score as a file holds it, at its step.
    static int32_t Put(ScoreForm &form, int staff, int measure, float x, int code, uint8_t key, int step,
                       uint16_t duration)
    {
        const int32_t e = test::AppendNote(form.Score(), int16_t(staff), int16_t(measure), x, code, key);
        model::ScoreNote &n = form.Score().NoteData.back();
        n.Y = float(step);
        n.Duration = duration;
        return e;
    }

    // The canvas point at column `cols` of the content of the measure (on
    // line 1) plus `px` canvas units, at the step of the staff.
    static QPoint Near(const ScoreForm &form, int staff, int measure, double cols, int px, int step)
    {
        const QPoint p = At(form, staff, measure, 0.0, step);
        const double x =
            layout::CalcMeasurePos(form.Score(), form.View(), measure) + cols * form.View().XUnit;
        return QPoint(int(std::floor(x)) + px, p.y());
    }

    // The arrow's box over the bar of the staff, then Ctrl+C.
    void CopyBar(ScoreForm &form, int staff, int measure)
    {
        Use(-1);
        Drag(form, At(form, staff, measure, 0.1, -16), At(form, staff, measure, 3.9, 2));
        QTest::keyClick(form.bgPic(), Qt::Key_C, Qt::ControlModifier);
    }

    // A click with the arrow at the point, then Ctrl+V.
    static void PasteAt(ScoreForm &form, QPoint at)
    {
        Use(-1);
        form.View().LastPasteTime = 0; // each paste is the user's first in a while
        Click(form, at);
        QTest::keyClick(form.bgPic(), Qt::Key_V, Qt::ControlModifier);
    }

    // The notes of the score's MIDI file, by start and key.
    std::vector<test::MidiNote> Midi(ScoreForm &form)
    {
        const std::string path = dir.filePath(QStringLiteral("score.mid")).toStdString();
        playback::ThePlaybackState().PlayingFlag = 0;
        EXPECT_TRUE(
            playback::SaveMidiFile(form.Score(), form.View(), path, playback::ThePlaybackState()).Ok());
        std::vector<test::MidiNote> notes = test::ReadMidiNotes(path);
        std::sort(notes.begin(), notes.end(), [](const test::MidiNote &a, const test::MidiNote &b) {
            return std::tie(a.Tick, a.Key) < std::tie(b.Tick, b.Key);
        });
        return notes;
    }

    // The score saved and read back.
    model::Score Saved(const model::Score &score)
    {
        const std::string path = dir.filePath(QStringLiteral("score.tavr")).toStdString();
        EXPECT_TRUE(model::WriteScoreFile(score, path).Ok());
        model::Score back;
        EXPECT_TRUE(model::ReadScoreFile(path, back).Ok());
        return back;
    }

    // The page as the window draws it, symbols only.
    static render::RecordingTarget DrawnPage(ScoreForm &form)
    {
        render::RecordingTarget page(float(form.View().CanvasWidth), float(form.View().CanvasHeight));
        render::PageSymbolsWindow window;
        model::Score score = form.Score();
        model::ScoreView view = form.View();
        render::DrawScorePage(score, view, render::kRenderScreen, page, 1, window);
        return page;
    }

    static void Restore(ScoreForm &form, const model::Score &score)
    {
        form.Score() = score;
        Reflow(form);
    }
};

struct StoredNote
{
    float X;
    int Key;
};

// The note records of a staff's bar that sound (notes and rests), by key.
std::vector<StoredNote> BarNotes(const model::Score &score, int staff, int measure)
{
    std::vector<StoredNote> out;
    for (const model::ScoreElement &e : score.ScoreData)
        if (const model::ScoreNote *n = e.Kind == model::kKindNote ? model::NoteOf(score, e) : nullptr;
            n && e.Staff == staff && e.Measure == measure && model::IsNoteCode(n->Code))
            out.push_back({n->X, n->Key});
    return out;
}

const model::ScoreNote *FirstNoteIn(const model::Score &score, int staff, int measure)
{
    for (const model::ScoreElement &e : score.ScoreData)
        if (e.Kind == model::kKindNote && e.Staff == staff && e.Measure == measure)
            return model::NoteOf(score, e);
    return nullptr;
}

float XOfKey(const std::vector<StoredNote> &notes, int key)
{
    for (const StoredNote &n : notes)
        if (n.Key == key)
            return n.X;
    return -1.0f;
}

int32_t StartOf(const std::vector<test::MidiNote> &notes, int key)
{
    for (const test::MidiNote &n : notes)
        if (n.Key == key)
            return n.Tick;
    return -1;
}

int NoteCountOf(const model::Score &score, int code)
{
    int count = 0;
    for (const model::ScoreElement &e : score.ScoreData)
        if (const model::ScoreNote *n = e.Kind == model::kKindNote ? model::NoteOf(score, e) : nullptr)
            count += n->Code == code;
    return count;
}

int TieCount(const model::Score &score)
{
    int ties = 0;
    for (const model::ScoreElement &e : score.ScoreData)
        if (e.Kind == model::kKindGraphic)
            ties += model::ItemAt(score.GraphicData, e.GraphicIndex)->Code == model::SymTie;
    return ties;
}

} // namespace

// E5 and F5 quarters copied from the lower staff and pasted with the cursor
// clicked at every point across a note's head in the upper staff, and just
// past it: a whole note's wide head, a chord whose second stands beside the
// stem, a quarter off the quarter-column grid. Where the click falls on the
// head the paste goes to the note's own place (left of its middle, where the
// cursor stands before it, there) and the note moves on past the pasted
// ones; wherever it falls, no pasted note stands within the
// head's width after a note the paste left where it was. The MIDI file
// plays the pasted notes first, as the page shows them.
TEST_F(NotesAgainstNotesTest, APasteWithTheCursorOnANotesHeadGoesToThatNotesPlace)
{
    constexpr int kE5 = 76, kF5 = 77, kB4 = 71, kD5 = 74;
    const struct
    {
        const char *what;
        int code;
        float x;
        bool second; // a C5 under a D5: the D5 beside the stem
    } targets[] = {{"a whole note", model::SymNoteWhole, 0.5f, false},
                   {"a chord with its second beside the stem", model::SymNoteQuarter, 0.5f, true},
                   {"a quarter off the quarter columns", model::SymNoteQuarter, 0.375f, false}};
    for (const auto &t : targets) {
        SCOPED_TRACE(t.what);
        ScoreForm *form = Focused();
        Put(*form, 2, 1, 0.25f, model::SymNoteQuarter, kE5, -9, 120);
        Put(*form, 2, 1, 1.25f, model::SymNoteQuarter, kF5, -10, 120);
        const int key = t.second ? kD5 - 2 : kB4;
        const int32_t target = Put(*form, 1, 2, t.x, t.code, uint8_t(key), t.second ? -7 : -6, 480);
        if (t.second) {
            test::NoteAt(form->Score(), target).ChordY[0] = -8;
            test::NoteAt(form->Score(), target).ChordNote[0] = {uint8_t(kD5), 100, 480, 0, 0};
        }
        Reflow(*form);
        CopyBar(*form, 2, 1);
        const model::Score copied = form->Score();
        // The head as the page draws it: from the note's column a head wide,
        // two with the second beside the stem.
        const double head = layout::HeadWidth(t.code, form->View().StepHeight) * (t.second ? 2 : 1);
        const double unit = form->View().XUnit;
        for (int px = 0; px <= int(head) + 10; ++px) {
            SCOPED_TRACE(px);
            Restore(*form, copied);
            PasteAt(*form, Near(*form, 1, 2, t.x, px, -6));
            const std::vector<StoredNote> bar = BarNotes(form->Score(), 1, 2);
            ASSERT_EQ(bar.size(), 3u);
            const float targetX = XOfKey(bar, key), e5 = XOfKey(bar, kE5), f5 = XOfKey(bar, kF5);
            if (px < int(head)) {
                EXPECT_LE(e5, t.x) << "the paste goes where the clicked note stood";
                EXPECT_GT(targetX, f5) << "the clicked note moves on past the pasted ones";
            }
            if (targetX == t.x) {
                for (const float pasted : {e5, f5})
                    EXPECT_FALSE(pasted >= t.x && (pasted - t.x) * unit < head)
                        << "a pasted note at " << pasted << " on the head of the note at " << t.x;
            }
            if (px == int(head) - 2) {
                const std::vector<test::MidiNote> played = Midi(*form);
                EXPECT_LT(StartOf(played, kE5), StartOf(played, kF5));
                EXPECT_LT(StartOf(played, kF5), StartOf(played, key));
                const std::vector<StoredNote> saved = BarNotes(Saved(form->Score()), 1, 2);
                EXPECT_EQ(XOfKey(saved, kE5), e5);
                EXPECT_EQ(XOfKey(saved, key), targetX);
            }
        }
        delete form->parentWidget();
    }
}

// C5 and D5 eighths with the chord name Am over the C5, an accent a little
// right of the D5's place (as a mark is put) and a text under the C5, boxed
// and copied, then pasted into a bar holding a dotted G5 under F, an F5
// eighth and an E5 half note under Bb7: with the click on the right half of
// the G5's head, in the white between G5 and F5, and on the E5's head
// where a name already stands. Everything pasted keeps its place relative
// to the pasted notes, in the file and on the page (the name over its C5,
// the accent and the text where they stood by their notes), and what stood
// there moves on with its notes: each name stands over the note it stood
// over, never two at one place.
TEST_F(NotesAgainstNotesTest, EverythingPastedStandsOverTheNoteItWasCopiedWith)
{
    constexpr int kC5 = 72, kD5 = 74, kE5 = 76, kF5 = 77, kG5 = 79;
    constexpr int kF = 22, kAm = 38, kBb7 = 49;
    const struct
    {
        const char *what;
        double cols; // where the click falls in bar 2, columns
        int px;      // and canvas units past it
    } targets[] = {{"the right half of the G5's head", 1.0, 7},
                   {"the white between the G5 and the F5", 2.25, 0},
                   {"the head of the E5 under Bb7", 3.5, 6}};
    for (const auto &t : targets) {
        SCOPED_TRACE(t.what);
        ScoreForm *form = Focused();
        model::Score &score = form->Score();
        score.MeasureData[1].Width = score.MeasureData[2].Width = 6;
        const auto name = [&](int measure, float x, int chord) {
            test::AppendSymbol(score, 1, int16_t(measure), x, model::SymChord, -13.0f);
            score.SymbolData.back().ChordType = uint8_t(chord);
        };
        Put(*form, 1, 1, 1.0f, model::SymNoteEighth, kE5, -9, 60);
        Put(*form, 1, 1, 2.25f, model::SymNoteEighth, kC5, -7, 60);
        Put(*form, 1, 1, 2.875f, model::SymNoteEighth, kD5, -8, 60);
        name(1, 2.25f, kAm);
        test::AppendSymbol(score, 1, 1, 2.95f, model::SymAccent, -11.0f);
        const int32_t typed = test::AppendText(score, 1, 1, "la");
        score.StringData.back().X = score.ScoreData[std::size_t(typed)].X = 2.25f;
        score.StringData.back().Y = 3.0f;
        test::NoteAt(score, Put(*form, 1, 2, 1.0f, model::SymNoteQuarter, kG5, -11, 180)).Dots = 1;
        name(2, 1.0f, kF);
        Put(*form, 1, 2, 2.875f, model::SymNoteEighth, kF5, -10, 60);
        Put(*form, 1, 2, 3.5f, model::SymNoteHalf, kE5, -9, 240);
        name(2, 3.5f, kBb7);
        Reflow(*form);
        // The element of bar 1 that a test says (the list is sorted now).
        const auto inBar1 = [&](auto is) {
            for (int32_t i = 1; i <= model::UpperBound(score.ScoreData); ++i)
                if (score.ScoreData[std::size_t(i)].Measure == 1 && is(score.ScoreData[std::size_t(i)]))
                    return i;
            return 0;
        };
        const auto symbol = [&](const model::ScoreElement &e) -> const model::ScoreSymbol * {
            return e.Kind == model::kKindSymbol ? &score.SymbolData[std::size_t(e.SymbolIndex)] : nullptr;
        };
        const auto noteOf = [&](int key) {
            return inBar1([&](const model::ScoreElement &e) {
                return e.Kind == model::kKindNote && score.NoteData[std::size_t(e.NoteIndex)].Key == key;
            });
        };
        const int32_t c5 = noteOf(kC5), d5 = noteOf(kD5);
        const int32_t am = inBar1(
            [&](const model::ScoreElement &e) { return symbol(e) && symbol(e)->Code == model::SymChord; });
        const int32_t accent = inBar1(
            [&](const model::ScoreElement &e) { return symbol(e) && symbol(e)->Code == model::SymAccent; });
        const int32_t text = inBar1([](const model::ScoreElement &e) { return e.Kind == model::kKindText; });

        // Where the page draws each of the staff's elements of a bar: the
        // name's and the text's ink, the accent's anchor, the note's head.
        const auto drawnXs = [&](int measure) {
            std::map<int32_t, double> xs;
            edit::DrawnPlaces drawn(form->Score(), form->View(), form->View().CurrentPage);
            const model::Score &now = form->Score();
            for (int32_t i = 1; i <= model::UpperBound(now.ScoreData); ++i)
                if (const model::ScoreElement &e = now.ScoreData[std::size_t(i)];
                    e.Measure == measure && e.Staff == 1 && e.Kind != model::kKindMeasureMarker)
                    if (const auto at = drawn.Of(i, 1))
                        xs[i] = at->X;
            return xs;
        };
        std::map<int32_t, double> source = drawnXs(1);
        // What each copied element stood over, and how far from its head
        // the page drew it.
        const struct
        {
            int32_t element;
            int32_t note;
            int key;
        } copied[] = {{am, c5, kC5}, {accent, d5, kD5}, {text, c5, kC5}};

        Use(-1);
        Drag(*form, At(*form, 1, 1, 2.0, -30), At(*form, 1, 1, 3.3, 6));
        QTest::keyClick(form->bgPic(), Qt::Key_C, Qt::ControlModifier);
        for (const auto &c : copied)
            ASSERT_EQ(form->Score().ScoreData[std::size_t(c.element)].Mark, model::kMarkCopy);
        PasteAt(*form, Near(*form, 1, 2, t.cols, t.px, -6));

        const model::Score saved = Saved(form->Score());
        // The bar's notes by key, its other elements by their source twin.
        std::map<int, int32_t> noteOfKey;
        std::map<int32_t, int32_t> pastedOf;
        std::vector<std::pair<float, int>> names; // (X, chord)
        for (int32_t i = 1; i <= model::UpperBound(saved.ScoreData); ++i) {
            const model::ScoreElement &e = saved.ScoreData[std::size_t(i)];
            if (e.Measure != 2 || e.Staff != 1)
                continue;
            if (e.Kind == model::kKindNote)
                noteOfKey[saved.NoteData[std::size_t(e.NoteIndex)].Key] = i;
            if (e.Kind == model::kKindSymbol) {
                const model::ScoreSymbol &sym = saved.SymbolData[std::size_t(e.SymbolIndex)];
                if (sym.Code == model::SymChord)
                    names.emplace_back(sym.X, sym.ChordType);
                pastedOf[sym.Code == model::SymAccent ? accent : sym.ChordType == kAm ? am : 0] = i;
            }
            if (e.Kind == model::kKindText)
                pastedOf[text] = i;
        }
        ASSERT_EQ(noteOfKey.size(), 5u);
        const auto xOf = [&](int32_t i) {
            const model::ScoreElement &e = saved.ScoreData[std::size_t(i)];
            return e.Kind == model::kKindNote     ? saved.NoteData[std::size_t(e.NoteIndex)].X
                   : e.Kind == model::kKindSymbol ? saved.SymbolData[std::size_t(e.SymbolIndex)].X
                                                  : saved.StringData[std::size_t(e.TextIndex)].X;
        };
        const std::map<int32_t, double> target = drawnXs(2);
        for (const auto &c : copied) {
            SCOPED_TRACE(c.element);
            ASSERT_EQ(pastedOf.count(c.element), 1u);
            const int32_t pasted = pastedOf[c.element], note = noteOfKey[c.key];
            EXPECT_NEAR(xOf(pasted) - xOf(note), xOf(c.element) - xOf(c.note), 1e-4)
                << "stored off the note it was copied with";
            EXPECT_NEAR(target.at(pasted) - target.at(note), source.at(c.element) - source.at(c.note), 0.5)
                << "drawn off the note it was copied with";
        }
        // Every name stands over its own note, which the paste may have
        // moved on: Am over C5, F over G5, Bb7 over E5, one name a place.
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names.size(), 3u);
        for (const auto &[x, chord] : names) {
            const int key = chord == kAm ? kC5 : chord == kF ? kG5 : kE5;
            EXPECT_EQ(x, xOf(noteOfKey[key])) << "chord " << chord;
        }
        EXPECT_LT(names[0].first, names[1].first);
        EXPECT_LT(names[1].first, names[2].first);
        delete form->parentWidget();
    }
}

// An E5 whole note tied with the tie tool to the next bar's E5 quarter, and
// notes put between them: C5 and D5 pasted after the whole note, a quarter
// entered there. The tie would run over them while the performance strikes
// the E5 again: it goes, and the page, the saved file and the MIDI file
// agree. A paste onto the whole note's head or after the pair leaves the
// pair bound, held as one note, and so does a note entered at the whole
// note's own place (an added quarter, a chord note): it stands with the
// tied note, not between the two. The undo brings a removed tie back.
TEST_F(NotesAgainstNotesTest, NotesPutBetweenTwoTiedNotesUntieThem)
{
    constexpr int kE5 = 76;
    enum class Edit {
        PasteBetween,
        EnterBetween,
        PasteOnTheFirst,
        PasteAfter,
        EnterOnTheFirst,
        ChordOnTheFirst
    };
    const struct
    {
        const char *what;
        Edit edit;
        bool tied;
    } cases[] = {{"pasted after the whole note", Edit::PasteBetween, false},
                 {"a quarter entered after the whole note", Edit::EnterBetween, false},
                 {"pasted onto the whole note's head", Edit::PasteOnTheFirst, true},
                 {"pasted after the tied quarter", Edit::PasteAfter, true},
                 {"a quarter entered at the whole note's place", Edit::EnterOnTheFirst, true},
                 {"a whole note entered at the whole note's place", Edit::ChordOnTheFirst, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScoreForm *form = Focused();
        Put(*form, 1, 1, 0.25f, model::SymNoteWhole, kE5, -9, 480);
        Put(*form, 1, 2, 0.5f, model::SymNoteQuarter, kE5, -9, 120);
        Put(*form, 2, 3, 0.25f, model::SymNoteQuarter, 72, -7, 120);
        Put(*form, 2, 3, 1.25f, model::SymNoteQuarter, 74, -8, 120);
        Reflow(*form);
        Use(model::SymTie);
        Drag(*form, At(*form, 1, 1, 0.5, -11), At(*form, 1, 2, 0.7, -11));
        ASSERT_EQ(TieCount(form->Score()), 1);
        ASSERT_EQ(Midi(*form).front().Length, 300) << "the tie holds the E5";

        CopyBar(*form, 2, 3);
        switch (c.edit) {
        case Edit::PasteBetween:
            PasteAt(*form, At(*form, 1, 1, 2.5, -6));
            break;
        case Edit::EnterBetween:
            Use(model::SymNoteQuarter);
            main.duration = 120;
            Click(*form, At(*form, 1, 1, 2.5, -6));
            break;
        case Edit::PasteOnTheFirst:
            PasteAt(*form, Near(*form, 1, 1, 0.25, 10, -9));
            break;
        case Edit::PasteAfter:
            PasteAt(*form, At(*form, 1, 2, 2.5, -6));
            break;
        case Edit::EnterOnTheFirst:
        case Edit::ChordOnTheFirst:
            Use(c.edit == Edit::EnterOnTheFirst ? model::SymNoteQuarter : model::SymNoteWhole);
            main.duration = c.edit == Edit::EnterOnTheFirst ? 120 : 480;
            Click(*form, Near(*form, 1, 1, 0.25, 8, -11));
            break;
        }
        const std::vector<StoredNote> changed =
            BarNotes(form->Score(), 1, c.edit == Edit::PasteAfter ? 2 : 1);
        if (c.edit == Edit::ChordOnTheFirst) {
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_NE(FirstNoteIn(form->Score(), 1, 1)->ChordY[0], model::kChordSlotEmpty);
        } else {
            ASSERT_GT(changed.size(), 1u);
        }
        if (c.edit == Edit::EnterOnTheFirst) {
            EXPECT_EQ(changed[0].X, changed[1].X) << "the quarter stands at the whole note's place";
        }

        const std::vector<test::MidiNote> played = Midi(*form);
        const auto e5s =
            std::count_if(played.begin(), played.end(), [](const test::MidiNote &n) { return n.Key == kE5; });
        EXPECT_EQ(e5s, c.tied ? 1 : 2) << "the E5 held as one note, or struck again";
        EXPECT_EQ(TieCount(Saved(form->Score())), c.tied ? 1 : 0);
        const render::RecordingTarget page = DrawnPage(*form);
        const bool curve =
            std::any_of(page.Calls().begin(), page.Calls().end(),
                        [](const render::DrawCall &d) { return d.op == render::DrawCall::Op::PolyBezier; });
        EXPECT_EQ(curve, c.tied);
        if (!c.tied) {
            form->Undo();
            EXPECT_EQ(TieCount(form->Score()), 1);
        }
        delete form->parentWidget();
    }
}

// A treble clef put with its tool at every point from a note's head to a
// column past it on the upper staff: a quarter D4, a dotted quarter D5, a
// whole note, an eighth with its flag, each with a quarter after it. The
// clef is drawn clear of every note's ink: on a head it goes before the
// note, which moves on with the notes after it, as they do for a paste.
TEST_F(NotesAgainstNotesTest, AClefNeverStandsOnANotesInk)
{
    const struct
    {
        const char *what;
        int code;
        int step;
        uint8_t dots;
    } notes[] = {{"a quarter D4", model::SymNoteQuarter, -1, 0},
                 {"a dotted quarter D5", model::SymNoteQuarter, -8, 1},
                 {"a whole note", model::SymNoteWhole, -6, 0},
                 {"an eighth", model::SymNoteEighth, -4, 0}};
    for (const auto &n : notes) {
        SCOPED_TRACE(n.what);
        ScoreForm *form = Focused();
        const int32_t first = Put(*form, 1, 2, 0.5f, n.code, 62, n.step, 120);
        test::NoteAt(form->Score(), first).Dots = n.dots;
        Put(*form, 1, 2, 2.0f, model::SymNoteQuarter, 64, -2, 120);
        Reflow(*form);
        const model::Score before = form->Score();
        const double unit = form->View().XUnit;
        for (int px = 0; px <= int(unit) + 8; px += 2) {
            SCOPED_TRACE(px);
            Restore(*form, before);
            Use(model::SymClefTreble);
            Click(*form, Near(*form, 1, 2, 0.5, px, -6));
            ASSERT_EQ(NoteCountOf(form->Score(), model::SymClefTreble), 1);

            const render::RecordingTarget page = DrawnPage(*form);
            const QPoint top = At(*form, 1, 2, 0.0, -14), bottom = At(*form, 1, 2, 0.0, 2);
            const double left = layout::CalcMeasurePos(form->Score(), form->View(), 2) - unit;
            const double right = left + (form->Score().MeasureData[2].Width + 2) * unit;
            std::optional<QRectF> clef;
            std::vector<QRectF> others;
            const QChar clefChar(char16_t(model::SymbolTable(model::SymClefTreble).GlyphChar));
            for (const render::DrawCall &d : page.Calls()) {
                if (d.op != render::DrawCall::Op::Print || !render::IsMusicFontName(d.state.FontName))
                    continue;
                const std::optional<QRectF> ink = test::InkOfCall(page, d);
                if (!ink || ink->center().x() < left || ink->center().x() > right ||
                    ink->center().y() < top.y() || ink->center().y() > bottom.y())
                    continue;
                if (QString::fromStdString(d.text).contains(clefChar))
                    clef = ink;
                else
                    others.push_back(*ink);
            }
            ASSERT_TRUE(clef.has_value());
            for (const QRectF &ink : others)
                EXPECT_FALSE(clef->adjusted(0.5, 0.5, -0.5, -0.5).intersects(ink))
                    << "the clef " << clef->left() << ".." << clef->right() << " on ink " << ink.left()
                    << ".." << ink.right();
        }
        delete form->parentWidget();
    }
}
