// What a paste, a clef or a note entry puts in beside the notes of a bar, as
// the user puts it in with the mouse and the keys: nothing comes to stand on
// a note's head, and a tie the page draws still binds the notes it joins.
// The page, the saved file and the MIDI file read alike.
#include "common/CanvasDriving.h"
#include "common/GlyphInk.h"
#include "common/MidiFileNotes.h"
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

// An E5 whole note tied with the tie tool to the next bar's E5 quarter, and
// notes put between them: C5 and D5 pasted after the whole note, a quarter
// entered there. The tie would run over them while the performance strikes
// the E5 again: it goes, and the page, the saved file and the MIDI file
// agree. A paste onto the whole note's head or after the pair leaves the
// pair bound, held as one note; the undo brings a removed tie back.
TEST_F(NotesAgainstNotesTest, NotesPutBetweenTwoTiedNotesUntieThem)
{
    constexpr int kE5 = 76;
    enum class Edit { PasteBetween, EnterBetween, PasteOnTheFirst, PasteAfter };
    const struct
    {
        const char *what;
        Edit edit;
        bool tied;
    } cases[] = {{"pasted after the whole note", Edit::PasteBetween, false},
                 {"a quarter entered after the whole note", Edit::EnterBetween, false},
                 {"pasted onto the whole note's head", Edit::PasteOnTheFirst, true},
                 {"pasted after the tied quarter", Edit::PasteAfter, true}};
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
        }
        ASSERT_GT(BarNotes(form->Score(), 1, c.edit == Edit::PasteAfter ? 2 : 1).size(), 1u);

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
