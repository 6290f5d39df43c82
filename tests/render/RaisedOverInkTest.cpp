// What stands over a staff's content (chord symbols, endings and the marks
// on their row) rises by whole steps clear of the ink under it, on the screen
// and on paper, and nothing raised over a page's first line falls off the
// page.

#include "common/GlyphInk.h"
#include "common/ScoreFixtures.h"
#include "layout/PageFlow.h"
#include "layout/RiseRoom.h"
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
#include "render/RiseFlow.h"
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
        render::FlowPages(score, view);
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

namespace {

// Two measures six columns wide to a line, staves close together (six steps
// over each, four under): a bar of a chord symbol over beamed C6-E6-G6-E6
// eighths, and a bar of another over a stem-up triplet up to C6 under a first
// ending, over and over.
void FillRepeatedBars(InkPage &p, int measures)
{
    p.score.StaffData[1].SpaceAbove = 6;
    p.score.StaffData[1].SpaceBelow = 4;
    for (int16_t m = 1; m <= measures; ++m) {
        p.score.MeasureData[std::size_t(m)].Width = 6;
        // Filed left to right after the measure's marker, as the editor
        // keeps a measure's elements.
        ScoreElement marker;
        marker.Staff = 1;
        marker.Measure = m;
        marker.Kind = kKindMeasureMarker;
        p.score.ScoreData.push_back(marker);
        if (m % 2 == 1) {
            p.ChordSymbol(1, m, -9, 8, 0.5f);
            const float steps[] = {-10, -12, -14, -12}; // C6 E6 G6 E6
            for (int i = 0; i < 4; ++i) {
                ScoreNote &n = p.Note(1, m, SymNoteEighth, steps[i], 0, 0.5f + 0.7f * i);
                n.TupletId = m;
                n.TupletFlag = 1;
                n.TupletBracket = i == 3;
            }
            p.Note(1, m, SymNoteHalf, -6, 0, 3.6f); // D5
        } else {
            p.ChordSymbol(1, m, -9, 20, 0.5f);
            for (int i = 0; i < 3; ++i) {
                ScoreNote &n = p.Note(1, m, SymNoteEighth, float(-6 - 2 * i), 0, 0.5f + i);
                n.TupletId = m;
                n.TupletFlag = 2;
                n.TupletBracket = i == 2;
            }
            p.Note(1, m, SymNoteHalf, -6, 0, 3.6f); // D5
            p.Bars(m, layout::kMarkFirstEnding, 0, 1);
        }
    }
}

// Where the drawn chord symbols and ending pieces stand, per line of the
// page: their y less the line's staff top (one value when they stand alike).
struct LineRows
{
    std::set<double> Chords, Endings, Ledgers;
};

std::vector<LineRows> RowsByLine(const InkPage &p, const InkPage::Drawn &d, int lines)
{
    std::vector<LineRows> rows(std::size_t(lines) + 1);
    auto lineOf = [&](double y) {
        int line = 1; // the first whose staff stands under it
        while (line < lines && y > p.StaffTop(line, 1))
            ++line;
        return line;
    };
    const auto &calls = d.target.Calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const render::DrawCall &c = calls[i];
        const bool chord = i >= d.frameCalls && IsChordGlyph(c);
        const bool ending = i < d.frameCalls && c.op == render::DrawCall::Op::Print && c.text == "1.";
        const bool ledger = i >= d.frameCalls && Prints(c, SymLedgerLine);
        if (!chord && !ending && !ledger)
            continue;
        const std::optional<QRectF> ink = test::InkOfCall(d.target, c);
        if (!ink)
            continue;
        const int line = lineOf(ink->bottom());
        LineRows &row = rows[std::size_t(line)];
        (chord    ? row.Chords
         : ending ? row.Endings
                  : row.Ledgers)
            .insert(std::round(c.state.CurrentY - p.StaffTop(line, 1)));
    }
    return rows;
}

} // namespace

// The same two bars, line after line over three pages: every line measures
// the ink of its own measures, so that its chord symbols and its ending
// stand where they stand over a page's first line, clear of the beam, the
// triplet's number and bracket under them, and the lines move apart for
// them.
TEST(ChordSymbols, TheSameBarsRiseAlikeOnEveryLineOfEveryPage)
{
    for (const int16_t mode : kModes) {
        InkPage p(1, 40);
        FillRepeatedBars(p, 40);
        p.Lay();
        ASSERT_GE(p.view.PageCount, 3) << ModeName(mode);
        std::set<double> chordRows, endingRows;
        std::set<std::set<double>> ledgerRows;
        for (int16_t page = 1; page <= 3; ++page) {
            const std::string label = ModeName(mode) + " page " + std::to_string(page);
            const InkPage::Drawn d = p.Draw(mode, page);
            const std::vector<Ink> chords = Symbols(d, IsChordGlyph, "chord");
            const std::vector<Ink> endings = Frame(d, IsEndingPiece, "ending");
            EXPECT_EQ(Overlaps(chords, Content(d)), std::vector<std::string>{}) << label;
            EXPECT_EQ(Overlaps(endings, Content(d)), std::vector<std::string>{}) << label;
            const int lines = p.view.PageData[std::size_t(page)].LineCount;
            ASSERT_GE(lines, 2) << label;
            const std::vector<LineRows> rows = RowsByLine(p, d, lines);
            for (int line = 1; line <= lines; ++line) {
                EXPECT_EQ(rows[std::size_t(line)].Chords.size(), 1u) << label << " line " << line;
                EXPECT_EQ(rows[std::size_t(line)].Endings.size(), 1u) << label << " line " << line;
                chordRows.insert(rows[std::size_t(line)].Chords.begin(),
                                 rows[std::size_t(line)].Chords.end());
                endingRows.insert(rows[std::size_t(line)].Endings.begin(),
                                  rows[std::size_t(line)].Endings.end());
                ledgerRows.insert(rows[std::size_t(line)].Ledgers);
            }
            // Nothing of a line runs into the line above.
            for (int line = 2; line <= lines; ++line)
                EXPECT_GE(p.StaffTop(line, 1) - p.StaffTop(line - 1, 1), 18 * 4.0) << label;
        }
        EXPECT_EQ(chordRows.size(), 1u) << ModeName(mode);
        EXPECT_EQ(endingRows.size(), 1u) << ModeName(mode);
        // The ledger lines stand where their staff does, however far down.
        EXPECT_EQ(ledgerRows.size(), 1u) << ModeName(mode);
        EXPECT_GE(ledgerRows.begin()->size(), 2u) << ModeName(mode);
    }
}

// A dynamic far under the first line, closer to the second line's staff
// than to its own, belongs to the first line: the second line's chord
// symbols, which nothing of their own line reaches, stand where they were
// clicked with it as without it, clear of it.
TEST(ChordSymbols, ADynamicUnderALineLeavesTheNextLinesNamesWhereTheyStand)
{
    for (const int16_t mode : kModes) {
        std::set<double> rows;
        for (const bool dynamic : {false, true}) {
            InkPage p(1, 6);
            p.score.StaffData[1].SpaceAbove = 14;
            p.score.StaffData[1].SpaceBelow = 2;
            for (int16_t m = 1; m <= 6; ++m)
                p.Note(1, m, SymNoteQuarter, -4, 0, 0.5f); // D5
            for (int16_t m = 4; m <= 6; ++m)
                p.ChordSymbol(1, m, -9, 7, 0.5f);
            if (dynamic)
                p.Symbol(1, 1, SymDynamics, 12, 0.3f, int16_t(0xACB3)); // nearer line 2's staff
            p.Lay();
            const InkPage::Drawn d = p.Draw(mode);
            const std::string label = ModeName(mode) + (dynamic ? " with the dynamic" : " without");
            ASSERT_EQ(p.view.PageData[1].LineFirstMeasure[2], 4) << label;
            const std::vector<Ink> chords = Symbols(d, IsChordGlyph, "chord");
            ASSERT_EQ(chords.size(), 3u) << label;
            EXPECT_EQ(Overlaps(chords, Content(d)), std::vector<std::string>{}) << label;
            for (const render::DrawCall &c : d.target.Calls())
                if (IsChordGlyph(c))
                    rows.insert(std::round(c.state.CurrentY - p.StaffTop(2, 1)));
        }
        EXPECT_EQ(rows.size(), 1u) << ModeName(mode);
    }
}

// Marks on the endings' row stand over their own bar and staff: a coda sign
// opening the second bar of the second line, raised over a chord symbol over
// a high note, and the segno, To Coda and D.S. of a piano pair's lower
// staff, raised over its high notes, stay clear of everything of the line
// or staff above them (its lines, its header, its notes), which moves away
// as far as they need.
TEST(MeasureMarks, RowMarksStayInTheirOwnStaffsBand)
{
    struct Case
    {
        const char *name;
        int staves;
        std::function<void(InkPage &)> fill;
        int markStaff;
    };
    const std::vector<Case> cases = {
        {"coda on line 2", 1,
         [](InkPage &p) {
             for (int16_t m = 1; m <= 6; ++m)
                 p.Note(1, m, SymNoteQuarter, 2, 1, 1.5f); // low D4s, stems down
             p.Bars(5, layout::kMarkCoda);
             p.ChordSymbol(1, 5, -9, 3, 0.25f);
             p.Note(1, 5, SymNoteQuarter, -13, 0, 0.5f); // F6
         },
         1},
        {"piano pair's lower staff", 2,
         [](InkPage &p) {
             frametest::SetStaff(p.score.StaffData[1], "Piano", -1, 0, 2, 1);
             frametest::SetStaff(p.score.StaffData[2], "Piano", -2, 0, 2, 2);
             p.score.StaffData[1].SpaceBelow = 4;
             p.score.StaffData[2].SpaceAbove = 4;
             p.Bars(1, layout::kMarkSegno);
             p.Bars(2, layout::kMarkToCoda);
             p.Bars(3, layout::kMarkDalSegno);
             for (int16_t m = 1; m <= 6; ++m) {
                 p.Note(1, m, SymNoteQuarter, 2, 1, 1.0f);                   // D4 under the treble staff
                 p.Note(2, m, SymNoteQuarter, -11, 0, m == 1 ? 0.0f : 3.4f); // D4 over the bass
             }
         },
         2},
    };
    for (const Case &c : cases)
        for (const int16_t mode : kModes) {
            const std::string label = std::string(c.name) + " " + ModeName(mode);
            InkPage p(c.staves, 6);
            c.fill(p);
            p.Lay();
            const InkPage::Drawn d = p.Draw(mode);
            const double step = 4.0;
            // The marks' staff and the one above it: the staff over it in its
            // line, or the last of the line before.
            const int markLine = c.markStaff == 1 ? 2 : 1;
            const int aboveLine = c.markStaff == 1 ? 1 : 1;
            const int aboveStaff = c.markStaff == 1 ? c.staves : c.markStaff - 1;
            const double ownTop = p.StaffTop(markLine, c.markStaff);
            const double aboveTop = p.StaffTop(aboveLine, aboveStaff);
            // The frame draws staff by staff: a call belongs to the staff
            // whose lines it printed last.
            std::vector<Ink> marks, above;
            std::pair<int, int> staffOf{0, 0};
            const auto &calls = d.target.Calls();
            for (std::size_t i = 0; i < calls.size(); ++i) {
                const std::optional<QRectF> box = test::InkOfCall(d.target, calls[i]);
                if (i < d.frameCalls && Prints(calls[i], SymStaffLines))
                    for (int l = 1; l <= 2; ++l)
                        for (int st = 1; st <= c.staves; ++st)
                            if (std::abs(calls[i].state.CurrentY - SymbolTable(SymStaffLines).OffsetY -
                                         p.StaffTop(l, st)) < 0.5)
                                staffOf = {l, st};
                if (!box)
                    continue;
                const Ink ink{"#" + std::to_string(i), *box};
                if (i < d.frameCalls) {
                    // The bar lines that join a pair's staves cross the
                    // room between them, as they always have.
                    if (IsRowMark(calls[i]) && staffOf == std::pair{markLine, c.markStaff})
                        marks.push_back(ink);
                    else if (staffOf == std::pair{aboveLine, aboveStaff} &&
                             !Prints(calls[i], SymStaffStartLine))
                        above.push_back(ink);
                } else if (box->center().y() > aboveTop - 2 * step &&
                           box->center().y() < aboveTop + 20 * step) {
                    above.push_back(ink); // the notes of the staff above
                }
            }
            ASSERT_EQ(marks.size(), c.markStaff == 1 ? 1u : 3u) << label;
            ASSERT_GE(above.size(), 4u) << label;
            EXPECT_EQ(Overlaps(marks, above), std::vector<std::string>{}) << label;
            for (const Ink &m : marks) {
                EXPECT_LT(m.Box.bottom(), ownTop) << label << " " << m.What;
                EXPECT_GT(m.Box.top(), aboveTop + 8 * step) << label << " " << m.What;
            }
        }
}

// Lines move apart by what rises between them: the chord symbols and the
// ending raised over the second line's high notes stand clear of the first
// line's low notes (A3s with their ledger lines and stems down), on the
// screen and on paper.
TEST(PageFlow, RaisedNamesStandClearOfTheLineAbove)
{
    for (const int16_t mode : kModes) {
        InkPage p(1, 6);
        for (int16_t m = 1; m <= 3; ++m)
            for (int i = 0; i < 3; ++i)
                p.Note(1, m, SymNoteQuarter, 2, 1, 0.3f + 1.2f * i); // A3
        for (int16_t m = 4; m <= 6; ++m) {
            p.ChordSymbol(1, m, -9, 9, 0.3f);
            for (int i = 0; i < 3; ++i)
                p.Note(1, m, SymNoteEighth, float(-12 - i), 0, 0.3f + 1.2f * i); // E6 to G6
        }
        p.Bars(5, layout::kMarkFirstEnding, 0, 1);
        p.Lay();
        const InkPage::Drawn d = p.Draw(mode);
        const std::string label = ModeName(mode);
        ASSERT_EQ(p.view.PageData[1].LineFirstMeasure[2], 4) << label;
        const double lineTwo = p.StaffTop(2, 1);
        std::vector<Ink> lineOne;
        for (const Ink &ink : Content(d))
            if (ink.Box.center().y() < lineTwo - 80)
                lineOne.push_back(ink);
        ASSERT_GE(lineOne.size(), 9u) << label;
        const std::vector<Ink> raised = Symbols(d, IsChordGlyph, "chord") + Frame(d, IsEndingPiece, "ending");
        ASSERT_EQ(raised.size(), 6u) << label;
        EXPECT_EQ(Overlaps(raised, lineOne), std::vector<std::string>{}) << label;
        EXPECT_EQ(Overlaps(raised, Content(d)), std::vector<std::string>{}) << label;
    }
}

// Where the first line of a later page moves down for an ending raised over
// it, the page holds the lines that still fit: every line, to the dynamic
// under the last, lies whole inside the page.
TEST(PageFlow, APageWithARaisedFirstLineHoldsItsLinesWhole)
{
    for (const int16_t mode : kModes) {
        InkPage p(1, 80);
        for (int16_t m = 1; m <= 80; ++m) {
            p.Note(1, m, SymNoteQuarter, 3, 1, 0.5f);                              // G3, stem down
            p.Symbol(1, m, SymDynamics, 18, 2.0f, int16_t(0xACB3));                // far under it
            p.Note(1, m, m % 3 == 1 ? SymNote32nd : SymNoteQuarter, -15, 0, 3.0f); // A6
            p.Bars(m, layout::kMarkFirstEnding, 0, 1);
        }
        p.Lay();
        ASSERT_GE(p.view.PageCount, 2) << ModeName(mode);
        for (int16_t page = 1; page <= 2; ++page) {
            const std::string label = ModeName(mode) + " page " + std::to_string(page);
            const InkPage::Drawn d = p.Draw(mode, page);
            double top = 1e9, bottom = -1e9;
            for (const render::DrawCall &c : d.target.Calls())
                if (const std::optional<QRectF> box = test::InkOfCall(d.target, c)) {
                    top = std::min(top, box->top());
                    bottom = std::max(bottom, box->bottom());
                }
            EXPECT_GE(top, 0.0) << label;
            EXPECT_LE(bottom, double(p.view.CanvasHeight)) << label;
        }
    }
}

// Pages where nothing needs room flow as they always have: a score with no
// chord symbol, ending or mark, and one whose chord symbols and endings
// stand clear of everything where they were clicked.
TEST(PageFlow, PagesWithoutRisesFlowAsBefore)
{
    for (const bool rises : {false, true}) {
        InkPage p(2, 80);
        for (int16_t m = 1; m <= 80; ++m) {
            p.Note(1, m, SymNoteQuarter, -4, 0, 0.5f);
            p.Note(2, m, SymNoteQuarter, -4, 1, 0.5f);
            if (rises) {
                p.ChordSymbol(1, m, -9, 4, 0.5f);
                if (m % 8 == 7)
                    p.Bars(m, layout::kMarkFirstEnding, 0, 1);
            }
        }
        p.Lay();
        ScoreView fixed = p.view;
        layout::LayoutPages(p.score, fixed);
        EXPECT_GE(p.view.PageCount, 3) << rises;
        EXPECT_EQ(p.view.PageCount, fixed.PageCount) << rises;
        EXPECT_EQ(p.view.PageData, fixed.PageData) << rises;
        for (const PageRoom &room : p.view.PageRooms)
            EXPECT_TRUE(room.Drop.empty()) << rises;
    }
}

// A note stored far off its staff (a step the reader accepts) under a chord
// symbol of a page's first line: what the rises measure stops at the page
// and its margin, as the drawing does, so that the names stand on the page
// and the page's lines move down no more than that margin.
TEST(ChordSymbols, ANoteFarOffTheStaffRaisesNothingOffThePage)
{
    for (const int16_t mode : kModes) {
        InkPage p(1, 9);
        p.ChordSymbol(1, 1, -9, 5, 0.5f);
        p.Note(1, 1, SymNoteQuarter, -32767, 0, 0.5f);
        p.Lay();
        const std::string label = ModeName(mode);
        ScoreView fixed = p.view;
        layout::LayoutPages(p.score, fixed);
        EXPECT_EQ(p.view.PageData, fixed.PageData) << label;
        const InkPage::Drawn d = p.Draw(mode);
        const std::vector<Ink> chords = Symbols(d, IsChordGlyph, "chord");
        ASSERT_EQ(chords.size(), 1u) << label;
        EXPECT_GE(chords[0].Box.top(), 0.0) << label;
        layout::CalcLineStaffY(p.score, fixed, 1);
        const int lines = p.view.PageData[1].LineCount;
        EXPECT_LE(*p.view.LineStaffY.Cell(lines, 1) - *fixed.LineStaffY.Cell(lines, 1), 256.0) << label;
    }
}

// A first ending and the second beside it stand in one row, as high as the
// one over the higher notes needs, whichever that is.
TEST(MeasureMarks, EndingsSideBySideStandInOneRow)
{
    for (const bool highFirst : {false, true})
        for (const int16_t mode : kModes) {
            const std::string label = ModeName(mode) + (highFirst ? " high first" : " high second");
            InkPage p(1, 3);
            p.Bars(1, layout::kMarkFirstEnding, 0, 1);
            p.Bars(2, layout::kMarkSecondEnding, 0, 0);
            p.Note(1, 1, SymNoteQuarter, highFirst ? -14 : -4, 0, 1.0f);
            p.Note(1, 2, SymNoteQuarter, highFirst ? -4 : -14, 0, 1.0f);
            p.Lay();
            const InkPage::Drawn d = p.Draw(mode);
            std::set<double> numbers;
            for (const render::DrawCall &c : d.target.Calls())
                if (c.text == "1." || c.text == "2.")
                    numbers.insert(c.state.CurrentY);
            EXPECT_EQ(numbers.size(), 1u) << label;
            EXPECT_EQ(Overlaps(Frame(d, IsEndingPiece, "ending"), Content(d)), std::vector<std::string>{})
                << label;
        }
}

// On a titled page the raised first ending of the first line stands clear
// of every text of the title: no text stands inside its bracket, the
// composer's name at the right, whose top lies lower than the bracket
// line's, included.
TEST(PagePictures, ARaisedEndingStandsClearOfTheComposersName)
{
    for (const int16_t mode : kModes) {
        InkPage p(1, 3);
        p.Bars(2, layout::kMarkFirstEnding, 0, 1);
        p.Note(1, 2, SymNote32nd, -14, 0, 1.0f); // G6
        auto title = [&](const char *text, float x, float y, float size, uint8_t role) {
            test::AppendText(p.score, 1, 1, text);
            ScoreText &t = p.score.StringData.back();
            t.Kind = -1;
            t.FontName = "바탕";
            t.FontSize = size;
            t.X = x;
            t.Y = y;
            p.score.ScoreData.back().TitleRole = role;
        };
        title("Title", 250, 2, 16, 1);
        title("Composer Name", 300, 40, 10, 2);
        p.view.TitleAreaSteps = 12;
        p.Lay();
        const InkPage::Drawn d = p.Draw(mode);
        const std::vector<Ink> endings = Frame(d, IsEndingPiece, "ending");
        ASSERT_EQ(endings.size(), 3u) << ModeName(mode);
        const std::vector<Ink> texts = Symbols(
            d,
            [](const render::DrawCall &c) {
                return c.op == render::DrawCall::Op::Print &&
                       (c.text == "Title" || c.text == "Composer Name");
            },
            "title");
        ASSERT_EQ(texts.size(), 2u) << ModeName(mode);
        QRectF bracket;
        for (const Ink &e : endings)
            bracket = bracket.isNull() ? e.Box : bracket.united(e.Box);
        EXPECT_EQ(Overlaps({{"bracket", bracket}}, texts), std::vector<std::string>{}) << ModeName(mode);
    }
}

// An ending's number hangs among the notes' heights: it keeps a whole step
// of white over the heads under it (first and second endings over whole
// notes from the staff's top line to over its ledger lines).
TEST(MeasureMarks, AnEndingsNumberStandsAWholeStepOverTheNotes)
{
    for (const int16_t mode : kModes)
        for (const float step : {-10.f, -11.f, -12.f, -13.f}) {
            const std::string label = ModeName(mode) + " step " + std::to_string(int(step));
            InkPage p(1, 3);
            p.Bars(1, layout::kMarkFirstEnding, 0, 1);
            p.Bars(2, layout::kMarkSecondEnding, 0, 0);
            p.Note(1, 1, SymNoteWhole, step, 0, 0.5f);
            p.Note(1, 2, SymNoteWhole, step, 0, 0.5f);
            p.Lay();
            const InkPage::Drawn d = p.Draw(mode);
            const std::vector<Ink> numbers = Frame(
                d, [](const render::DrawCall &c) { return c.text == "1." || c.text == "2."; }, "number");
            ASSERT_EQ(numbers.size(), 2u) << label;
            for (const Ink &number : numbers)
                for (const Ink &ink : Content(d)) {
                    if (ink.Box.right() >= number.Box.left() && ink.Box.left() <= number.Box.right()) {
                        EXPECT_GE(ink.Box.top() - number.Box.bottom(), 4.0 - 1e-3)
                            << label << " " << ink.What;
                    }
                }
        }
}

// The top of a line as the play view scrolls to it (its first band and
// what rises over it, layout::LineReachAbove) holds the chord symbols and
// the ending raised over a page's first line and over the lines after it.
TEST(PagePictures, ALinesTopHoldsWhatRisesOverIt)
{
    InkPage p(1, 6);
    for (int16_t m = 1; m <= 6; ++m) {
        p.ChordSymbol(1, m, -9, 6, 0.5f);
        p.Note(1, m, SymNote32nd, -14, 0, 0.5f); // G6
    }
    p.Bars(2, layout::kMarkFirstEnding, 0, 1);
    p.Lay();
    const InkPage::Drawn d = p.Draw(render::kRenderScreen);
    const std::vector<Ink> raised = Symbols(d, IsChordGlyph, "chord") + Frame(d, IsEndingPiece, "ending");
    ASSERT_EQ(raised.size(), 9u);
    for (const Ink &ink : raised) {
        const int line = ink.Box.bottom() < p.StaffTop(1, 1) ? 1 : 2;
        EXPECT_GE(ink.Box.top(),
                  *p.view.LineStaffY.Cell(line, 1) - layout::LineReachAbove(p.view, 1, line) - 1e-3)
            << ink.What;
    }
}
