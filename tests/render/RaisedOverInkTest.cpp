// What stands over a staff's content (chord symbols, endings and the marks
// on their row) rises by whole steps clear of the ink under it, on the screen
// and on paper, and nothing raised over a page's first line falls off the
// page.

#include "common/GlyphInk.h"
#include "common/ScoreFixtures.h"
#include "layout/PageFlow.h"
#include "model/ElementOrder.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/FrameFixtures.h"
#include "render/MusicGlyphs.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/PageSymbols.h"
#include "render/PainterTarget.h"
#include "render/RecordingTarget.h"
#include "render/TupletPageFixture.h"

#include <QImage>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;

namespace {

// A score of treble staves with measures four columns wide on a canvas 600
// wide (three measures to a line), drawn on the recording target with the
// frame's calls told apart from the symbols'.
struct InkPage
{
    Score score;
    ScoreView view;

    explicit InkPage(int staves = 1, int measures = 6)
        : score(test::MakeScore(staves, measures)), view(frametest::MakeView(600, 1311))
    {
    }

    ScoreNote &Note(int16_t staff, int16_t m, int code, float y, uint8_t stemDown = 0, float x = 0.5f)
    {
        ScoreNote &n = test::NoteAt(score, test::AppendNote(score, staff, m, x, code, 72));
        n.Y = y;
        n.StemDown = stemDown;
        return n;
    }
    ScoreSymbol &Symbol(int16_t staff, int16_t m, int code, float y, float x = 0.5f, int32_t argB = 0)
    {
        test::AppendSymbol(score, staff, m, x, code, y);
        score.SymbolData.back().ArgB = argB;
        return score.SymbolData.back();
    }
    void ChordSymbol(int16_t staff, int16_t m, float y, int32_t chord, float x = 0.5f)
    {
        Symbol(staff, m, SymChord, y, x, chord);
    }
    void Bars(int m, int first, int second = 0, int16_t endingPosition = 1)
    {
        score.MeasureData[std::size_t(m)].BarType = uint8_t(first);
        score.MeasureData[std::size_t(m)].SecondBarType = uint8_t(second);
        score.MeasureData[std::size_t(m)].EndingPosition = endingPosition;
    }
    // Files the elements measure by measure, as the editor keeps them.
    void Lay()
    {
        std::stable_sort(score.ScoreData.begin() + 1, score.ScoreData.end(),
                         [](const ScoreElement &a, const ScoreElement &b) { return a.Measure < b.Measure; });
        tuptest::SetTupletExtents(score);
        SetMeasureFirstElements(score);
        RebuildStaffMeasureData(score);
        layout::LayoutPages(score, view);
    }

    struct Drawn
    {
        render::RecordingTarget target{600, 1311};
        std::size_t frameCalls = 0;
    };
    Drawn Draw(int16_t mode, int16_t page = 1)
    {
        Drawn d;
        if (mode == render::kRenderPrinter)
            d.target.SetUnitsPerPoint(96.0 / 72.0 * 24 / 20);
        render::PageSymbolsWindow window;
        render::DrawPageFrame(score, view, mode, d.target, page);
        d.frameCalls = d.target.Calls().size();
        render::DrawPageSymbols(mode == render::kRenderPrinter ? render::RenderMode::Printer
                                                               : render::RenderMode::Canvas,
                                d.target, page, score, view, window);
        return d;
    }

    // Canvas y of a staff's top line on a line of the page drawn last.
    double StaffTop(int line, int staff) const
    {
        return *view.LineStaffY.Cell(line, staff) + score.StaffData[std::size_t(staff)].SpaceAbove * 4.0;
    }
};

bool IsChordGlyph(const render::DrawCall &c)
{
    if (c.op != render::DrawCall::Op::Print || !render::IsMusicFontName(c.state.FontName))
        return false;
    const QString text = QString::fromStdString(c.text);
    const char16_t base = char16_t(SymbolGlyph(SymChord, 0));
    return !text.isEmpty() && text[0].unicode() >= base &&
           text[0].unicode() < base + render::MusicGlyphs::ChordNames().size();
}

bool Prints(const render::DrawCall &c, int code)
{
    return c.op == render::DrawCall::Op::Print && c.text == render::GlyphString(SymbolTable(code).GlyphChar);
}

bool IsEndingPiece(const render::DrawCall &c)
{
    const std::string line = render::GlyphString(SymbolTable(VoltaGlyphs[1]).GlyphChar);
    return c.op == render::DrawCall::Op::Print &&
           (c.text == "1." || c.text == "2." || Prints(c, VoltaGlyphs[0]) || c.text.rfind(line, 0) == 0);
}

const std::set<int> kRowMarks = {SymMark76, SymMark77, SymMark78, SymMark81, MarkGlyphsB[0], MarkGlyphsB[1]};

bool IsRowMark(const render::DrawCall &c)
{
    for (const int code : kRowMarks)
        if (Prints(c, code))
            return true;
    return false;
}

struct Ink
{
    std::string What;
    QRectF Box;
};

// The ink of the calls from..to (frame calls first, then symbols) that `pick` takes.
std::vector<Ink> InkOf(const InkPage::Drawn &d, std::size_t from, std::size_t to,
                       const std::function<bool(const render::DrawCall &)> &pick, const std::string &what)
{
    std::vector<Ink> out;
    const auto &calls = d.target.Calls();
    for (std::size_t i = from; i < std::min(to, calls.size()); ++i)
        if (pick(calls[i]))
            if (const std::optional<QRectF> box = test::InkOfCall(d.target, calls[i]))
                out.push_back({what + " #" + std::to_string(i), *box});
    return out;
}

std::vector<Ink> Symbols(const InkPage::Drawn &d, const std::function<bool(const render::DrawCall &)> &pick,
                         const std::string &what)
{
    return InkOf(d, d.frameCalls, d.target.Calls().size(), pick, what);
}

std::vector<Ink> Frame(const InkPage::Drawn &d, const std::function<bool(const render::DrawCall &)> &pick,
                       const std::string &what)
{
    return InkOf(d, 0, d.frameCalls, pick, what);
}

// Everything the symbols draw but the chord symbols.
std::vector<Ink> Content(const InkPage::Drawn &d)
{
    return Symbols(
        d, [](const render::DrawCall &c) { return !IsChordGlyph(c); }, "content");
}

std::vector<std::string> Overlaps(const std::vector<Ink> &over, const std::vector<Ink> &under)
{
    std::vector<std::string> out;
    for (const Ink &a : over)
        for (const Ink &b : under)
            if (a.Box.intersects(b.Box))
                out.push_back(a.What + " over " + b.What);
    return out;
}

std::vector<Ink> operator+(std::vector<Ink> a, const std::vector<Ink> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const int16_t kModes[] = {render::kRenderScreen, render::kRenderPrinter};

std::string ModeName(int16_t mode)
{
    return mode == render::kRenderPrinter ? "printer" : "screen";
}

} // namespace

// A lead sheet: chord symbols clicked two steps over the staff, over stem-up
// notes from B4 to C6, a chord and a beamed triplet (at the first line's
// end), a line of low notes, and a C6 at the score's last measure. The
// symbols rise clear of the notes' ink, one height for all of a line (the
// names read along one row, at the steps they were clicked at); the line
// whose notes reach nothing keeps them where they were clicked.
TEST(ChordSymbols, RiseClearOfTheNotesUnderThemOneHeightALine)
{
    for (const int16_t mode : kModes) {
        InkPage p(1, 9);
        const float at = -9;                             // the step the symbols were clicked at
        p.Note(1, 1, SymNoteQuarter, -2);                // B4
        p.Note(1, 1, SymNoteQuarter, -5, 0, 2.5f);       // E5
        p.Note(1, 2, SymNoteQuarter, -3).ChordY[0] = -7; // C5 and G5
        for (int i = 0; i < 3; ++i) {                    // a triplet up to C6
            ScoreNote &n = p.Note(1, 3, SymNoteEighth, float(-6 - 2 * i), 0, 0.5f + i);
            n.TupletId = 1;
            n.TupletFlag = 2;
        }
        for (int16_t m = 4; m <= 6; ++m)
            p.Note(1, m, SymNoteQuarter, 4); // C4, far below the names
        p.Note(1, 9, SymNote16th, -10);      // C6 at the last measure
        for (int16_t m = 1; m <= 9; ++m)
            p.ChordSymbol(1, m, at, m + 1);
        p.ChordSymbol(1, 1, at, 5, 2.5f);
        p.Lay();
        const InkPage::Drawn d = p.Draw(mode);
        const std::string label = ModeName(mode);

        const std::vector<Ink> chords = Symbols(d, IsChordGlyph, "chord");
        ASSERT_EQ(chords.size(), 10u) << label;
        EXPECT_EQ(Overlaps(chords, Content(d)), std::vector<std::string>{}) << label;

        // Where each line's names print, against where they were clicked.
        auto clicked = [&](int line) {
            return p.StaffTop(line, 1) + (2 + at) * 4.0 + SymbolTable(SymChord).OffsetY;
        };
        std::vector<std::set<double>> ys(4);
        for (const render::DrawCall &c : d.target.Calls())
            if (IsChordGlyph(c)) {
                int line = 1; // the line whose staff stands nearest under it
                while (line < 3 && c.state.CurrentY > clicked(line) + 40)
                    ++line;
                ys[std::size_t(line)].insert(c.state.CurrentY);
            }
        for (int line = 1; line <= 3; ++line) {
            ASSERT_EQ(ys[std::size_t(line)].size(), 1u) << label << " line " << line;
            const double rise = (clicked(line) - *ys[std::size_t(line)].begin()) / 4.0;
            EXPECT_NEAR(rise, std::round(rise), 1e-3) << label << " line " << line;
            if (line == 2)
                EXPECT_NEAR(rise, 0.0, 1e-3) << label;
            else
                EXPECT_GE(rise, 1.0) << label << " line " << line;
        }
    }
}

// Segno, To Coda, coda, D.S. and the fermata over a bar line stand on the
// endings' row over each staff of a piano pair, raised by whole steps where
// something under them reaches it: high notes of the upper staff, the
// lower staff's C4 and D4 over its bass clef, the time signature a segno
// opening a line stands over, a chord symbol at a measure's start and the
// ending under a fermata. Where nothing reaches them they keep their row.
TEST(MeasureMarks, RowMarksStandClearOfTheInkUnderThem)
{
    for (const int16_t mode : kModes) {
        InkPage p(2, 6);
        frametest::SetStaff(p.score.StaffData[1], "Piano", -1, 0, 2, 1);
        frametest::SetStaff(p.score.StaffData[2], "Piano", -2, 0, 2, 2);
        p.Bars(1, 18);                              // segno
        p.Note(1, 1, SymNoteQuarter, -12, 0, 0.0f); // B5 right at the start
        p.Note(2, 1, SymNoteQuarter, -8, 0, 0.0f);  // C4 in the bass clef
        p.Bars(2, 23);                              // coda sign at the start
        p.ChordSymbol(1, 2, -9, 3, 0.25f);          // "Cm" there
        p.Note(1, 2, SymNoteQuarter, -10, 0, 0.5f); // A5
        p.Note(2, 2, SymNoteQuarter, -9, 0, 0.25f); // D4
        p.Bars(3, 20);                              // D.S. at the line's end
        p.Note(1, 3, SymNote16th, -12, 0, 3.6f);    // a B5 sixteenth by the bar line
        p.Bars(4, 18);                              // a segno opening line 2
        p.Bars(5, layout::kMarkFirstEnding, 19, 1); // a fermata over an ending
        p.Note(1, 5, SymNoteQuarter, -11, 0, 3.0f); // C6
        p.Bars(6, 24);                              // coda at the score's end
        p.Note(1, 6, SymNoteEighth, -12, 0, 3.5f);
        p.Lay();
        const InkPage::Drawn d = p.Draw(mode);
        const std::string label = ModeName(mode);

        const std::vector<Ink> marks = Frame(d, IsRowMark, "mark");
        ASSERT_EQ(marks.size(), 12u) << label; // six marks over each staff
        const std::set<int> header = {SymClefTreble, SymClefBass, SymDigit4};
        const std::vector<Ink> under = Content(d) + Symbols(d, IsChordGlyph, "chord") +
                                       Frame(d, IsEndingPiece, "ending") +
                                       Frame(
                                           d,
                                           [&](const render::DrawCall &c) {
                                               for (const int code : header)
                                                   if (Prints(c, code))
                                                       return true;
                                               return false;
                                           },
                                           "header");
        EXPECT_EQ(Overlaps(marks, under), std::vector<std::string>{}) << label;

        // Each print whole steps above its row; over the lower staff's last
        // measures, where nothing stands, on it.
        int kept = 0, risen = 0;
        for (const render::DrawCall &c : d.target.Calls()) {
            if (!IsRowMark(c))
                continue;
            // Its row: the nearest at or under it.
            double rise = 1e9;
            for (int line = 1; line <= 2; ++line)
                for (int staff = 1; staff <= 2; ++staff) {
                    const double row =
                        p.StaffTop(line, staff) + render::frame::GlyphOffsetY(VoltaGlyphs[0]) - 11 * 4.0;
                    if (row - c.state.CurrentY > -1e-3)
                        rise = std::min(rise, (row - c.state.CurrentY) / 4.0);
                }
            EXPECT_NEAR(rise, std::round(rise), 1e-3) << label;
            (rise > 0.5 ? risen : kept) += 1;
        }
        EXPECT_GE(risen, 5) << label;
        EXPECT_GE(kept, 4) << label;
    }
}

// An ending over a measure clears all the ink of its staff's content under
// it, whatever draws it: one row a kind of content.
TEST(MeasureMarks, EndingsClearEveryKindOfContentUnderThem)
{
    struct Row
    {
        const char *name;
        std::function<void(InkPage &)> fill;
    };
    const std::vector<Row> rows = {
        {"beams",
         [](InkPage &p) {
             for (int i = 0; i < 4; ++i) {
                 ScoreNote &n = p.Note(1, 1, SymNote16th, float(-7 - i), 0, 0.5f + 0.6f * i);
                 n.TupletId = 1;
                 n.TupletFlag = 1;
             }
         }},
        {"tuplet number",
         [](InkPage &p) {
             for (int i = 0; i < 3; ++i) {
                 ScoreNote &n = p.Note(1, 1, SymNoteEighth, -8, 0, 0.5f + i);
                 n.TupletId = 1;
                 n.TupletFlag = 2;
             }
         }},
        {"16th flag", [](InkPage &p) { p.Note(1, 1, SymNote16th, -8, 0, 1.5f); }},
        {"32nd flag", [](InkPage &p) { p.Note(1, 1, SymNote32nd, -7, 0, 1.5f); }},
        {"64th flag", [](InkPage &p) { p.Note(1, 1, SymNote64th, -6, 0, 1.5f); }},
        {"accent and tenuto moved by a staccato",
         [](InkPage &p) {
             ScoreNote &n = p.Note(1, 1, SymNoteQuarter, -9, 1, 0.1f);
             n.Accent = n.Tenuto = n.Staccato = 1;
         }},
        {"grace note", [](InkPage &p) { p.Note(1, 1, SymGraceEighth, -9, 0, 0.1f); }},
        {"chord symbol", [](InkPage &p) { p.ChordSymbol(1, 1, -12, 4, 0.5f); }},
        {"text",
         [](InkPage &p) {
             test::AppendText(p.score, 1, 1, "rit.");
             ScoreText &t = p.score.StringData.back();
             t.FontName = "바탕";
             t.FontSize = 12;
             t.X = 0.5f;
             t.Y = -16;
         }},
        {"dynamics", [](InkPage &p) { p.Symbol(1, 1, SymDynamics, -12, 0.5f, int16_t(0xACB0)); }},
        {"fermata", [](InkPage &p) { p.Symbol(1, 1, 203, -11, 0.5f); }},
        {"slur",
         [](InkPage &p) {
             p.Note(1, 1, SymNoteQuarter, -5, 0, 0.3f);
             p.Note(1, 1, SymNoteQuarter, -5, 0, 3.0f);
             test::AppendGraphic(p.score, 1, 1, SymSlur);
             ScoreGraphic &g = p.score.GraphicData.back();
             g.X1 = 12;
             g.X2 = 100;
             g.Y1 = g.Y2 = -15;
             g.Param2 = 1;
         }},
    };
    for (const Row &row : rows)
        for (const int16_t mode : kModes) {
            InkPage p(1, 2);
            p.Bars(1, layout::kMarkFirstEnding, 0, 1);
            row.fill(p);
            p.Lay();
            const InkPage::Drawn d = p.Draw(mode);
            const std::vector<Ink> endings = Frame(d, IsEndingPiece, "ending");
            ASSERT_EQ(endings.size(), 3u) << row.name;
            EXPECT_EQ(Overlaps(endings, Symbols(
                                            d, [](const render::DrawCall &) { return true; }, "content")),
                      std::vector<std::string>{})
                << row.name << " " << ModeName(mode);
        }
}

// A first ending raised high over the first line of a page, without a
// title and under one: the page's lines move down, so that the page picture
// holds it whole (no ink on its top row) and it stays clear of the title;
// the staff lines and the notes move together.
TEST(PagePictures, HoldARaisedEndingOverThePagesFirstLineWhole)
{
    for (const bool titled : {false, true}) {
        const std::string label = titled ? "titled" : "untitled";
        InkPage p(1, 3);
        p.score.StaffData[1].SpaceAbove = 4;
        p.Bars(1, layout::kMarkFirstEnding, 0, 1);
        ScoreNote &high = p.Note(1, 1, SymNote32nd, -14, 0, 1.0f); // G6
        high.Accent = 1;
        if (titled) {
            test::AppendText(p.score, 1, 1, "Title");
            ScoreText &t = p.score.StringData.back();
            t.Kind = -1;
            t.FontName = "바탕";
            t.FontSize = 16;
            t.X = 60;
            t.Y = 2;
            p.score.ScoreData.back().TitleRole = 1;
            p.view.TitleAreaSteps = 8;
        }
        p.Lay();
        const InkPage::Drawn d = p.Draw(render::kRenderScreen);
        const std::vector<Ink> endings = Frame(d, IsEndingPiece, "ending");
        ASSERT_EQ(endings.size(), 3u) << label;
        for (const Ink &e : endings)
            EXPECT_GE(e.Box.top(), 0.0) << label << " " << e.What;
        const std::vector<Ink> title = Symbols(
            d,
            [](const render::DrawCall &c) {
                return c.op == render::DrawCall::Op::Print && c.text == "Title";
            },
            "title");
        EXPECT_EQ(title.size(), titled ? 1u : 0u) << label;
        EXPECT_EQ(Overlaps(endings, title), std::vector<std::string>{}) << label;
        // The staff lines stand where the notes are placed.
        bool staffLines = false;
        for (std::size_t i = 0; i < d.frameCalls; ++i)
            if (Prints(d.target.Calls()[i], SymStaffLines)) {
                EXPECT_NEAR(d.target.Calls()[i].state.CurrentY,
                            p.StaffTop(1, 1) + SymbolTable(SymStaffLines).OffsetY, 1e-3)
                    << label;
                staffLines = true;
                break;
            }
        EXPECT_TRUE(staffLines) << label;

        // The page picture: nothing on its top row.
        QImage image(600, 1311, QImage::Format_RGB32);
        image.fill(Qt::white);
        render::PainterTarget target(image);
        render::PageSymbolsWindow window;
        window.RenderingForOutput = 1;
        render::DrawScorePage(p.score, p.view, render::kRenderScreen, target, 1, window);
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, 0)) < 160;
        EXPECT_EQ(dark, 0) << label;
        int bracket = 0; // the bracket line's row, somewhere below it
        for (int y = 1; y < 60 && bracket == 0; ++y) {
            int run = 0;
            for (int x = 100; x < 300; ++x)
                run += qGray(image.pixel(x, y)) < 128;
            if (run > 150)
                bracket = y;
        }
        EXPECT_GT(bracket, 0) << label;
    }
}
