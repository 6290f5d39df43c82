// The page frame: preparation of the target, the system's start lines and
// braces, the line-start header, measure numbers, staff names, the staff-line
// runs, key changes inside a line, the end-of-line mark and the grid, checked
// on the recording target; a few pixels of a real page image.

#include "render/PageFrame.h"

#include "common/GlyphInk.h"
#include "layout/MeasureStart.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/ScoreFile.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/BarLines.h"
#include "render/FrameFixtures.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"
#include "render/RecordingTarget.h"
#include "render/RenderOptions.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace tavrino;
using namespace tavrino::model;
using render::DrawCall;

namespace {

std::string Glyph(int code, int repeat = 1)
{
    return render::GlyphString(SymbolTable(code).GlyphChar, repeat);
}

std::vector<DrawCall> Prints(const render::RecordingTarget &t)
{
    std::vector<DrawCall> out;
    for (const DrawCall &c : t.Calls())
        if (c.op == DrawCall::Op::Print)
            out.push_back(c);
    return out;
}

// Prints of exactly this text, in order.
std::vector<DrawCall> PrintsOf(const render::RecordingTarget &t, const std::string &text)
{
    std::vector<DrawCall> out;
    for (const DrawCall &c : Prints(t))
        if (c.text == text)
            out.push_back(c);
    return out;
}

bool PrintedAt(const render::RecordingTarget &t, const std::string &text, double x, double y)
{
    for (const DrawCall &c : PrintsOf(t, text))
        if (std::abs(c.state.CurrentX - x) < 1e-3 && std::abs(c.state.CurrentY - y) < 1e-3)
            return true;
    return false;
}

struct Frame
{
    Score score;
    ScoreView view;
    render::RecordingTarget target;
    render::RenderOptions options;

    explicit Frame(Score s, int canvasWidth = 916, int canvasHeight = 1311)
        : score(std::move(s)), view(frametest::MakeView(canvasWidth, canvasHeight)),
          target(float(canvasWidth), float(canvasHeight))
    {
        model::RebuildStaffMeasureData(score);
        layout::LayoutPages(score, view);
    }

    void Draw(int16_t page = 1, int16_t mode = render::kRenderScreen,
              int16_t redraw = render::kRedrawPersistent)
    {
        render::DrawPageFrame(score, view, mode, target, page, 0, redraw, true, options);
    }
};

// Staff 1 of page 1 at zoom 1: block top 16, top line at y 56; glyphs of the
// staff row print at 56 - 58.
constexpr double kTop = 56;
constexpr double kRow = kTop - 58;
// Header glyphs of line 1 print within 56 of this y, those of line k 112
// further down for each line before it.
constexpr double kLineBandMid = kTop - 40;

} // namespace

TEST(PageFrame, OneStaffGetsStartLineHeaderNumberAndNameWithoutConnectors)
{
    Frame f(test::MakeScore(1, 2));
    f.Draw();

    const auto prints = Prints(f.target);
    ASSERT_GE(prints.size(), 7u);
    // Start line, the two header columns, clef, time signature, number, name.
    EXPECT_EQ(prints[0].text, Glyph(SymStaffStartLine));
    EXPECT_FLOAT_EQ(prints[0].state.CurrentX, 64);
    EXPECT_FLOAT_EQ(prints[0].state.CurrentY, kRow);
    EXPECT_EQ(prints[1].text, Glyph(SymStaffLines));
    EXPECT_EQ(prints[2].text, Glyph(SymStaffLines));
    EXPECT_FLOAT_EQ(prints[2].state.CurrentX, 96);
    EXPECT_EQ(prints[3].text, Glyph(SymClefTreble));
    EXPECT_FLOAT_EQ(prints[3].state.CurrentX, 64 + 4);
    EXPECT_FLOAT_EQ(prints[3].state.CurrentY, kTop - 66);
    EXPECT_EQ(prints[4].text, Glyph(SymDigit4));
    EXPECT_FLOAT_EQ(prints[4].state.CurrentX, 96 + 8);
    EXPECT_FLOAT_EQ(prints[4].state.CurrentY, kTop - 16 - 66);
    EXPECT_EQ(prints[5].text, Glyph(SymDigit4));
    EXPECT_FLOAT_EQ(prints[5].state.CurrentY, kTop - 66);
    EXPECT_EQ(prints[6].text, " 1");
    EXPECT_FLOAT_EQ(prints[6].state.CurrentX, 64 - 25.6f);
    EXPECT_FLOAT_EQ(prints[6].state.CurrentY, kRow - 36);
    EXPECT_EQ(prints[7].text, f.score.StaffData[1].InstrumentName.str());
    EXPECT_EQ(prints[7].text.size(), 50u); // the fixed field, trailing blanks included
    EXPECT_EQ(prints[7].state.FontName, "바탕");
    EXPECT_FLOAT_EQ(prints[7].state.FontSize, 8);
    EXPECT_NEAR(prints[7].state.CurrentX, 64 - 54.4, 1e-3);
    EXPECT_FLOAT_EQ(prints[7].state.CurrentY, kRow + 40);
    // The start line, the bar after measure 1 and the thin bar at the line
    // end: no connector pieces.
    EXPECT_EQ(PrintsOf(f.target, Glyph(SymStaffStartLine)).size(), 3u);
    // The music font comes back after the name.
    EXPECT_EQ(prints[8].state.FontName, "Tavrino");
    EXPECT_FLOAT_EQ(prints[8].state.FontSize, 24);
}

TEST(PageFrame, StaffLinesRunUnderTheHeaderThenInTwoRunsToTheRightEdge)
{
    Score s = test::MakeScore(1, 3);
    s.MeasureData[2].Width = 4.6f;
    s.MeasureData[3].Width = 5.0f;
    Frame f(std::move(s));
    f.Draw();

    // Header columns at 64 and 96, then round(4 + 4.6) = 9 columns from 128,
    // then trunc((916 - 416) / 32) = 15 columns from 416.
    EXPECT_EQ(PrintsOf(f.target, Glyph(SymStaffLines)).size(), 2u);
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymStaffLines), 64, kRow));
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymStaffLines), 96, kRow));
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymStaffLines, 9), 128, kRow));
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymStaffLines, 15), 416, kRow));
}

TEST(PageFrame, ALineOfOneMeasureRunsItsStaffFromTheHeaderToTheEdge)
{
    Score s = test::MakeScore(1, 2);
    s.MeasureData[1].Width = 23.0f; // alone on line 1, as is measure 2 on line 2
    s.MeasureData[2].Width = 23.0f;
    Frame f(std::move(s));
    ASSERT_EQ(f.view.PageData[1].LineCount, 2);
    f.Draw();
    // No run of the measures before the last; 24 columns from 128 on each line.
    const auto runs = PrintsOf(f.target, Glyph(SymStaffLines, 24));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FLOAT_EQ(runs[0].state.CurrentX, 128);
    EXPECT_FLOAT_EQ(runs[1].state.CurrentX, 128);
    EXPECT_FLOAT_EQ(runs[1].state.CurrentY, kRow + 112); // the next line's staff
    // The second line's number.
    EXPECT_TRUE(PrintedAt(f.target, " 2", 64 - 25.6, kRow + 112 - 36));
}

TEST(PageFrame, HeaderWidthFollowsTheNumberOfAccidentals)
{
    for (int key = 0; key <= 14; ++key) {
        Score s = test::MakeScore(1, 2);
        s.StaffData[1].KeySignature = uint8_t(key);
        Frame f(std::move(s));
        f.Draw();
        const int accidentals = key <= 7 ? key : key - 7;
        const int hw = accidentals <= 1 ? 2 : accidentals <= 5 ? 3 : 4;
        EXPECT_EQ(PrintsOf(f.target, Glyph(SymStaffLines)).size(), std::size_t(hw)) << "key " << key;
        // Measure 1 (width 4) runs from the end of the header.
        EXPECT_TRUE(PrintedAt(f.target, Glyph(SymStaffLines, 4), 64 + 32 * hw, kRow)) << "key " << key;
        EXPECT_EQ(PrintsOf(f.target, Glyph(key <= 7 ? SymSharp : SymFlat)).size(), std::size_t(accidentals))
            << "key " << key;
    }
}

// The line-start header is as wide as what it draws: in every key the line's
// first note stays clear of its clef, accidentals and time signature, and so
// does a start repeat at the line start where three or seven accidentals
// once made the header too narrow, on the screen and on the printer.
TEST(PageFrame, LineStartHeaderLeavesRoomForWhatItDraws)
{
    const std::set<int> header{SymClefTreble, SymSharp, SymFlat, SymDigit4};
    const std::set<int> heads{SymNoteHalf, SymNoteHalf + 10};
    const std::set<int> repeat{SymRepeatBarB, SymRepeatSignB};
    for (int key = 0; key <= 14; ++key) {
        for (const int16_t mode : {render::kRenderScreen, render::kRenderPrinter}) {
            Score s = test::MakeScore(1, 8);
            s.StaffData[1].KeySignature = uint8_t(key);
            Frame f(std::move(s));
            const int16_t second = f.view.PageData[1].LineFirstMeasure[2];
            ASSERT_GT(second, 1) << "key " << key;
            f.score.MeasureData[std::size_t(second)].BarType = layout::kMarkStartRepeat;
            // Half notes on the fourth line at the first place of both lines.
            for (const int16_t m : {int16_t(1), second})
                test::NoteAt(f.score, test::AppendNote(f.score, 1, m, 0.25f, SymNoteHalf, 74)).Y = -6.0f;
            // As a print job sets it: the printer's music font covers the screen's.
            if (mode == render::kRenderPrinter)
                f.target.SetUnitsPerPoint(96.0 / 72.0 * 1.2);
            render::PageSymbolsWindow window;
            render::DrawScorePage(f.score, f.view, mode, f.target, 1, window);

            const std::vector<test::GlyphInk> headerInk = test::InkOf(f.target, header);
            ASSERT_EQ(test::InkOf(f.target, heads).size(), 2u);
            EXPECT_EQ(test::Overlaps(headerInk, test::InkOf(f.target, heads)), std::vector<std::string>{})
                << "key " << key << " mode " << mode;
            const int accidentals = key <= 7 ? key : key - 7;
            if (accidentals == 3 || accidentals == 7) {
                ASSERT_FALSE(test::InkOf(f.target, repeat).empty());
                EXPECT_EQ(test::Overlaps(headerInk, test::InkOf(f.target, repeat)),
                          std::vector<std::string>{})
                    << "key " << key << " mode " << mode;
            }
        }
    }
}

// A click just after the header puts a note at a quarter column: in every
// key, with a time signature of one digit and of two, that note's head
// stands a quarter column or more clear of the time signature's ink, on the
// screen and on the printer.
TEST(PageFrame, FirstNoteStandsClearOfTheTimeSignatureInEveryKey)
{
    struct Time
    {
        int16_t Numerator, Denominator;
    };
    const std::set<int> heads{SymNoteQuarter, SymNoteQuarter + 10};
    for (const Time time : {Time{4, 4}, Time{12, 8}}) {
        const std::set<int> digits{TimeSignatureNumberCode(time.Numerator),
                                   TimeSignatureNumberCode(time.Denominator)};
        for (int key = 0; key <= 14; ++key) {
            for (const int16_t mode : {render::kRenderScreen, render::kRenderPrinter}) {
                Score s = test::MakeScore(1, 2);
                s.StaffData[1].KeySignature = uint8_t(key);
                s.StaffData[1].TimeNumerator = time.Numerator;
                s.StaffData[1].TimeDenominator = time.Denominator;
                Frame f(std::move(s));
                test::NoteAt(f.score, test::AppendNote(f.score, 1, 1, 0.25f, SymNoteQuarter, 72)).Y = -4.0f;
                if (mode == render::kRenderPrinter)
                    f.target.SetUnitsPerPoint(96.0 / 72.0 * 1.2);
                render::PageSymbolsWindow window;
                render::DrawScorePage(f.score, f.view, mode, f.target, 1, window);

                const auto timeInk = test::InkOf(f.target, digits);
                const auto headInk = test::InkOf(f.target, heads);
                ASSERT_EQ(timeInk.size(), 2u);
                ASSERT_EQ(headInk.size(), 1u);
                double right = 0;
                for (const test::GlyphInk &g : timeInk)
                    right = std::max(right, g.Ink.right());
                EXPECT_GE(headInk[0].Ink.left() - right, 0.25 * f.view.XUnit)
                    << "key " << key << " time " << time.Numerator << "/" << time.Denominator << " mode "
                    << mode;
            }
        }
    }
}

TEST(PageFrame, ThreeSharpsStandOnTheirLinesAndPushTheTimeSignatureRight)
{
    Score s = test::MakeScore(2, 2);
    s.StaffData[1].KeySignature = 3;
    s.StaffData[2].KeySignature = 3;
    s.StaffData[2].Clef = -2; // bass: the same accidentals two steps lower
    Frame f(std::move(s));
    f.Draw();

    // Staff 1: columns 1.0, 1.25, 1.5 from the margin; F, C, G (positions 70,
    // 67, 71) at (60 - Y) steps of 4 from the top line, less 50.
    const auto sharps = PrintsOf(f.target, Glyph(SymSharp));
    ASSERT_EQ(sharps.size(), 6u);
    const double xs[3] = {96, 104, 112};
    const double ys[3] = {kTop - 40 - 50, kTop - 28 - 50, kTop - 44 - 50};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(sharps[i].state.CurrentX, xs[i]);
        EXPECT_FLOAT_EQ(sharps[i].state.CurrentY, ys[i]);
        EXPECT_FLOAT_EQ(sharps[3 + i].state.CurrentX, xs[i]);
        EXPECT_FLOAT_EQ(sharps[3 + i].state.CurrentY, ys[i] + 112 + 8); // staff 2, two steps down
    }
    // Time signature at column 1.75.
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymDigit4), (2 + 1.75) * 32 + 8, kTop - 16 - 66));
    // Staff 1's header, in order: clef, sharps, numerator, denominator.
    std::vector<std::string> order;
    for (const DrawCall &c : Prints(f.target))
        if (c.state.CurrentY < 40 && c.state.CurrentX > 64 && c.state.CurrentX <= 128 &&
            c.text.rfind(Glyph(SymStaffLines), 0) != 0)
            order.push_back(c.text);
    const std::vector<std::string> want = {Glyph(SymClefTreble), Glyph(SymSharp),  Glyph(SymSharp),
                                           Glyph(SymSharp),      Glyph(SymDigit4), Glyph(SymDigit4)};
    EXPECT_EQ(order, want);
}

// Where each clef's key signature stands, in steps below the top line (0 the
// top line, 8 the bottom line), in the order the accidentals are placed.
TEST(PageFrame, KeySignaturesStandOnTheirClefsLinesAndSpaces)
{
    const struct
    {
        const char *name;
        int clef;
        int key;
        std::vector<int> steps;
    } cases[] = {
        {"treble sharps", -1, 7, {0, 3, -1, 2, 5, 1, 4}},
        {"bass sharps", -2, 7, {2, 5, 1, 4, 7, 3, 6}},
        {"alto sharps", 1, 7, {1, 4, 0, 3, 6, 2, 5}},
        // F on the second line, C on the fourth, G in the second space, D in
        // the fourth, A on the middle line, E on the top line, B in the third.
        {"tenor sharps", 0, 7, {6, 2, 5, 1, 4, 0, 3}},
        {"tenor flats", 0, 14, {3, 0, 4, 1, 5, 2, 6}},
    };
    for (const auto &c : cases) {
        Score s = test::MakeScore(1, 1);
        s.StaffData[1].Clef = int16_t(c.clef);
        s.StaffData[1].KeySignature = uint8_t(c.key);
        Frame f(std::move(s));
        f.Draw();
        const auto marks = PrintsOf(f.target, Glyph(c.key <= 7 ? SymSharp : SymFlat));
        ASSERT_EQ(marks.size(), c.steps.size()) << c.name;
        // An accidental's centre lies 90 below its print position.
        for (std::size_t i = 0; i < marks.size(); ++i)
            EXPECT_FLOAT_EQ(marks[i].state.CurrentY + 90, kTop + 4 * c.steps[i]) << c.name << " #" << i;
    }
}

TEST(PageFrame, TenorAndSopranoClefsUseTheAltoGlyphMoved)
{
    Score s = test::MakeScore(2, 1);
    s.StaffData[1].Clef = 0; // tenor
    s.StaffData[2].Clef = 2; // soprano
    Frame f(std::move(s));
    f.Draw();
    const auto clefs = PrintsOf(f.target, Glyph(SymClefAlto));
    ASSERT_EQ(clefs.size(), 2u);
    EXPECT_FLOAT_EQ(clefs[0].state.CurrentY, kTop - 8 - 74);
    EXPECT_FLOAT_EQ(clefs[1].state.CurrentY, kTop + 112 + 16 - 74);
}

TEST(PageFrame, TwoStaffPartGetsBraceConnectorsAndOneName)
{
    Score s = test::MakeScore(3, 2);
    frametest::SetStaff(s.StaffData[1], "Piano", -1, 0, 2, 1);
    frametest::SetStaff(s.StaffData[2], "Piano", -2, 0, 2, 2);
    frametest::SetStaff(s.StaffData[3], "Cello", -2, 0);
    Frame f(std::move(s));
    f.Draw();

    // Brace halves half a column left of the start line, 16 steps apart.
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymLineStartA), 48, kTop - 50));
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymLineStartB), 48, kTop - 50 + 64));
    EXPECT_EQ(PrintsOf(f.target, Glyph(SymLineStartA)).size(), 1u);
    // The start line of staff 1 (twice: the system and the staff), its three
    // pieces, staff 2's three pieces and the three staves' own start lines.
    const auto starts = PrintsOf(f.target, Glyph(SymStaffStartLine));
    int atStart = 0;
    for (const DrawCall &c : starts)
        atStart += c.state.CurrentX == 64 ? 1 : 0;
    EXPECT_EQ(atStart, 1 + 3 + 3 + 3);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(PrintedAt(f.target, Glyph(SymStaffStartLine), 64, kRow + 32 * k));
        EXPECT_TRUE(PrintedAt(f.target, Glyph(SymStaffStartLine), 64, kRow + 112 + 32 * k));
    }
    // Names: the upper piano staff and the cello, not the lower piano staff.
    int pianos = 0, cellos = 0;
    for (const DrawCall &c : Prints(f.target)) {
        pianos += c.text.rfind("Piano", 0) == 0 ? 1 : 0;
        cellos += c.text.rfind("Cello", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(pianos, 1);
    EXPECT_EQ(cellos, 1);
    // Bar line after measure 1 on staves 1 and 2 carries three pieces, on the
    // last staff none: 3 + 3 + 3 bar lines and pieces at x 128 + 128.
    int atBar = 0;
    for (const DrawCall &c : starts)
        atBar += c.state.CurrentX == 256 ? 1 : 0;
    EXPECT_EQ(atBar, (1 + 3) + (1 + 3) + 1);
}

TEST(PageFrame, KeyChangeInsideALineRedrawsTheHeaderAtThatMeasure)
{
    Score s = test::MakeScore(1, 4);
    frametest::AddKeyChange(s, 1, 3, 2); // two sharps from measure 3
    Frame f(std::move(s));
    f.Draw();

    // Measure 3 starts at (2 + 2 + 8) columns; the clef a further 0.15 column.
    const double start = (2 + 2 + 8) * 32;
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymClefTreble), start + 4 + 4.8, kTop - 66));
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymSharp), start + 32, kTop - 40 - 50));
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymSharp), start + 40, kTop - 28 - 50));
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymDigit4), start + 1.5 * 32 + 8, kTop - 16 - 66));
    EXPECT_EQ(PrintsOf(f.target, Glyph(SymClefTreble)).size(), 2u);
    // The line-start header keeps its width: the staff columns are unchanged.
    EXPECT_EQ(PrintsOf(f.target, Glyph(SymStaffLines)).size(), 2u);
}

// Staves in keys of different widths (a melody in four sharps or seven
// flats over an accompaniment in C) keep one system: every staff's bar
// lines, start repeats and key-change headers stand where the notes place
// their measures, on the lines of either key and past a key change.
TEST(PageFrame, StavesInKeysOfDifferentWidthsShareTheirBarLines)
{
    const struct
    {
        int keys[2];
    } cases[] = {{{4, 0}}, {{0, 14}}, {{10, 7}}};
    for (const auto &c : cases) {
        Score s = test::MakeScore(2, 12);
        const std::string bar = Glyph(SymStaffStartLine);
        s.StaffData[1].KeySignature = uint8_t(c.keys[0]);
        s.StaffData[2].KeySignature = uint8_t(c.keys[1]);
        s.StaffData[2].Clef = -2;
        s.MeasureData[3].BarType = layout::kMarkStartRepeat;
        frametest::AddKeyChange(s, 2, 4, 2); // the lower staff turns to two sharps
        Frame f(std::move(s));
        const std::string label = std::to_string(c.keys[0]) + "/" + std::to_string(c.keys[1]);
        ASSERT_GT(f.view.PageData[1].LineCount, 1) << label;
        f.Draw();

        // Where each measure begins (and its bar line stands): its notes
        // begin there, after a key change's room.
        std::set<double> starts;
        for (int m = 2; m <= 12; ++m)
            starts.insert(layout::CalcMeasurePos(f.score, f.view, int16_t(m)) -
                          layout::MeasureContentShift(f.view, m) * f.view.XUnit);
        std::set<double> barX[3];
        std::set<double> repeatX[3];
        const double rows[3] = {0, kRow, kRow + 112};
        for (const DrawCall &c : Prints(f.target))
            for (int staff = 1; staff <= 2; ++staff)
                if (std::abs(c.state.CurrentY - rows[staff]) < 1e-3 && c.state.CurrentX > 128 &&
                    c.state.CurrentX < 800) {
                    if (c.text == bar)
                        barX[staff].insert(c.state.CurrentX);
                    if (c.text == Glyph(SymRepeatBarB))
                        repeatX[staff].insert(c.state.CurrentX);
                }
        ASSERT_FALSE(barX[1].empty()) << label;
        EXPECT_EQ(barX[1], barX[2]) << label;
        for (const double x : barX[2])
            EXPECT_EQ(starts.count(x), 1u) << label << " bar at " << x;
        ASSERT_EQ(repeatX[1].size(), 1u) << label;
        EXPECT_EQ(repeatX[1], repeatX[2]) << label;
        // The first line's header sets its time signatures in one column:
        // both digits of 4/4 on both staves at one x.
        std::map<double, int> fours;
        const double firstStart = layout::CalcMeasurePos(f.score, f.view, 1);
        for (const DrawCall &c : PrintsOf(f.target, Glyph(SymDigit4)))
            if (c.state.CurrentY < rows[2] + 56 && c.state.CurrentX < firstStart)
                ++fours[c.state.CurrentX];
        EXPECT_EQ(fours.size(), 1u) << label;
        EXPECT_EQ(fours.empty() ? 0 : fours.begin()->second, 4) << label;
        // The key change's clef stands its shift right of measure 4's left
        // edge, where the header takes its room.
        std::vector<DrawCall> clefs;
        for (const DrawCall &c : PrintsOf(f.target, Glyph(SymClefBass)))
            if (c.state.CurrentX > 128)
                clefs.push_back(c);
        ASSERT_EQ(clefs.size(), 1u) << label;
        EXPECT_NEAR(clefs[0].state.CurrentX,
                    layout::CalcMeasurePos(f.score, f.view, 4) -
                        layout::MeasureContentShift(f.view, 4) * f.view.XUnit + 0.15 * 32 +
                        SymbolTable(SymClefBass).OffsetX,
                    1e-3)
            << label;
    }
}

TEST(PageFrame, KeyChangeAtALineStartDrawsOnlyTheLineHeader)
{
    Score s = test::MakeScore(1, 8);
    frametest::AddKeyChange(s, 1, 7, 9); // two flats from measure 7, the first of line 2
    Frame f(std::move(s));
    ASSERT_EQ(f.view.PageData[1].LineFirstMeasure[2], 7);
    f.Draw();
    // Line 2's header is drawn twice at the same place (once for the line,
    // once more as its first measure begins), and nowhere else.
    const auto flats = PrintsOf(f.target, Glyph(SymFlat));
    ASSERT_EQ(flats.size(), 4u);
    for (const DrawCall &c : flats)
        EXPECT_LT(c.state.CurrentX, 128);
    EXPECT_EQ(PrintsOf(f.target, Glyph(SymClefTreble)).size(), 3u);
}

namespace {

// What the frame prints on line 2 of page 1 (staff 1 of a one-staff score),
// each print once (a line's header is drawn twice at one place), left of
// canvas x `split` or from it on.
std::set<std::tuple<std::string, float, float>> Line2Prints(const render::RecordingTarget &t, bool left,
                                                            double split)
{
    std::set<std::tuple<std::string, float, float>> out;
    for (const DrawCall &c : Prints(t))
        if (std::abs(c.state.CurrentY - kLineBandMid - 112) < 56 && (c.state.CurrentX < split) == left)
            out.insert({c.text, c.state.CurrentX, c.state.CurrentY});
    return out;
}

} // namespace

// A clef element changes the clef of the headers after it: line 2 starts
// with the clef in force at its first measure, counting a clef that opens
// that measure before any note, which the header then draws in its place
// (the symbols leave it out); the key change inside the line shows the clef
// in force at its measure. Key signatures and naturals follow the clef
// drawn. Each header must print what a staff in that clef prints.
TEST(PageFrame, HeadersDrawTheClefInForceAtTheirMeasure)
{
    struct Case
    {
        const char *name;
        int16_t staffClef;
        int clefCode;     // the clef element
        int16_t measure;  // where it stands; 0 the last of line 1, -1 the first of line 2
        bool afterANote;  // a note of the staff before it in its measure
        int16_t lineClef; // what line 2's header shows
        int16_t midClef;  // what the header at measure 8 shows
    };
    const Case cases[] = {
        {"treble at the end of a bass line", -2, SymClefTreble, 0, true, -1, -1},
        {"alto in measure 2", -1, SymClefAlto, 2, true, 1, 1},
        {"soprano at the end of a bass line", -2, SymClefSoprano, 0, true, 2, 2},
        {"tenor opening line 2", -1, SymClefTenor, -1, false, 0, 0},
        {"bass opening line 2 of an alto staff", 1, SymClefBass, -1, false, -2, -2},
        {"bass after line 2's first note", -1, SymClefBass, -1, true, -1, -2},
    };
    auto score = [](int16_t clef) {
        Score s = test::MakeScore(1, 10);
        s.StaffData[1].Clef = clef;
        s.StaffData[1].KeySignature = 3;
        return s;
    };
    // Three sharps to one: the line in three sharps holds measures 1 to 5.
    const int16_t second = 6;
    auto keyChange = [&](Score &s) { frametest::AddKeyChange(s, 1, second + 1, 1); };
    auto frame = [&](Score s) {
        Frame f(std::move(s));
        EXPECT_EQ(f.view.PageData[1].LineFirstMeasure[2], second);
        EXPECT_GE(f.view.PageData[1].LineMeasureCount[2], 2);
        f.Draw();
        return f;
    };
    auto reference = [&](int16_t clef) {
        Score s = score(clef);
        keyChange(s);
        return frame(std::move(s));
    };
    // Line 2's header ends at 64 + 3 columns.
    const double split = 64 + 3 * 32;
    for (const Case &c : cases) {
        Score s = score(c.staffClef);
        const int16_t m = c.measure == 0 ? second - 1 : c.measure == -1 ? second : c.measure;
        if (c.afterANote)
            test::AppendNote(s, 1, m, 0.25f);
        test::AppendNote(s, 1, m, c.afterANote ? 2.25f : 0.25f, c.clefCode);
        if (!c.afterANote)
            test::AppendNote(s, 1, m, 1.25f);
        keyChange(s);
        Frame f = frame(std::move(s));
        EXPECT_EQ(Line2Prints(f.target, true, split), Line2Prints(reference(c.lineClef).target, true, split))
            << c.name;
        EXPECT_EQ(Line2Prints(f.target, false, split), Line2Prints(reference(c.midClef).target, false, split))
            << c.name;

        // The clef element drawn by the symbols (three quarters of the
        // header's size) only where the header does not draw it.
        render::RecordingTarget page(916, 1311);
        render::PageSymbolsWindow window;
        render::DrawScorePage(f.score, f.view, render::kRenderScreen, page, 1, window);
        int small = 0;
        for (const DrawCall &d : Prints(page))
            small += d.state.FontSize < 24 && (d.text == Glyph(c.clefCode) || d.text == Glyph(SymClefAlto));
        EXPECT_EQ(small, c.afterANote ? 1 : 0) << c.name;
    }
}

// A change to C major, or to fewer accidentals of the same kind, first
// cancels with a natural each accidental the key drops, where it stood, in
// every clef; then the new key. A change between sharps and flats prints no
// naturals. A line-start header prints them where its first measure carries
// the change, and a later line start shows only the key in force. The same
// on the printer.
// A key change inside a line saved when its header took less room (no
// naturals yet, the narrower headers of two, five and six accidentals): the
// key tool moved the measure's notes by the old room only. The measure is
// drawn wider by what is missing and its content after the header: the page
// (frame, notes, a dynamic, a slur from that measure into the next, the
// brackets of a first ending over it and a second after it) draws
// exactly as for the room the key tool makes today, no note head stands
// under the header's ink, on the screen and the printer, and the score
// saves with the bytes it had.
TEST(PageFrame, KeyChangeStoredWithTooLittleRoomWidensItsMeasure)
{
    struct Case
    {
        uint8_t before, after;
        int16_t stored; // the room the key tool made then
        int16_t staves; // the key changes on the last staff, the notes stand on staff 1
    };
    const Case cases[] = {{7, 0, 2, 1}, {2, 0, 2, 1}, {13, 10, 3, 1}, {0, 6, 3, 1},
                          {0, 9, 2, 1}, {7, 0, 0, 1}, {7, 0, 2, 2}};
    const int16_t change = 3;
    auto build = [&](const Case &c, int16_t room) {
        Score s = test::MakeScore(c.staves, 16);
        s.StaffData[std::size_t(c.staves)].KeySignature = c.before;
        test::AppendNote(s, 1, change - 1, 0.25f);
        frametest::AddKeyChange(s, c.staves, change, c.after);
        test::AppendNote(s, 1, change, float(room) + 0.25f, SymNoteQuarter, 72);
        test::AppendNote(s, 1, change, float(room) + 1.25f, SymNoteQuarter, 65);
        test::AppendSymbol(s, 1, change, float(room) + 0.5f, SymDynamics, -6.0f);
        const int32_t slur = test::AppendGraphic(s, 1, change);
        ScoreGraphic &g = s.GraphicData[std::size_t(s.ScoreData[std::size_t(slur)].GraphicIndex)];
        g.Measure2 = change + 1;
        g.X1 = (float(room) + 0.5f) * 32.0f;
        g.X2 = 16.0f;
        g.Y1 = g.Y2 = -2.0f;
        test::AppendNote(s, 1, change + 1, 0.25f);
        s.MeasureData[change].Width = 4.0f + float(room);
        // A first ending over the measure, a second over the next.
        s.MeasureData[change].BarType = layout::kMarkFirstEnding;
        s.MeasureData[change].EndingPosition = 1;
        s.MeasureData[change + 1].BarType = layout::kMarkSecondEnding;
        return s;
    };
    // Every call's kind, text and places (the pen's for a print).
    using Call = std::tuple<int, std::string, float, float, float, float, std::vector<float>>;
    auto calls = [](const render::RecordingTarget &t) {
        std::vector<Call> out;
        for (const DrawCall &c : t.Calls()) {
            std::vector<float> points;
            for (const render::DevicePoint &p : c.points) {
                points.push_back(float(p.x));
                points.push_back(float(p.y));
            }
            const bool print = c.op == DrawCall::Op::Print;
            out.push_back({int(c.op), c.text, print ? c.state.CurrentX : c.x1,
                           print ? c.state.CurrentY : c.y1, c.x2, c.y2, points});
        }
        return out;
    };
    for (const Case &c : cases) {
        Score probe = build(c, 0);
        RebuildStaffMeasureData(probe);
        const int16_t room = layout::HeaderWidthAtMeasure(probe, c.staves, change, c.after);
        // The file as it was saved, and its records.
        const Score original = build(c, c.stored);
        std::vector<uint8_t> file;
        ASSERT_TRUE(EncodeScoreFile(original, file).Ok());
        auto opened = [](const std::vector<uint8_t> &bytes) {
            Score s;
            EXPECT_TRUE(DecodeScoreFile(bytes, s).Ok());
            return s;
        };
        for (const int16_t mode : {render::kRenderScreen, render::kRenderPrinter}) {
            const std::string trace = "key " + std::to_string(c.before) + " to " + std::to_string(c.after) +
                                      " stored room " + std::to_string(c.stored) + " staves " +
                                      std::to_string(c.staves) + " mode " + std::to_string(mode);
            Frame stored(opened(file));
            Frame today(build(c, room));
            ASSERT_GE(stored.view.PageData[1].LineFirstMeasure[2], change + 2) << trace;
            EXPECT_EQ(layout::MeasureContentShift(stored.view, change), room - c.stored) << trace;
            EXPECT_EQ(layout::MeasureContentShift(today.view, change), 0) << trace;
            for (Frame *f : {&stored, &today}) {
                if (mode == render::kRenderPrinter)
                    f->target.SetUnitsPerPoint(96.0 / 72.0 * 1.2);
                render::PageSymbolsWindow window;
                render::DrawScorePage(f->score, f->view, mode, f->target, 1, window);
            }
            EXPECT_EQ(calls(stored.target), calls(today.target)) << trace;

            const std::set<int> header{SymClefTreble, SymNatural, SymSharp, SymFlat,
                                       TimeSignatureNumberCode(4)};
            const std::set<int> heads{SymNoteQuarter, SymNoteQuarter + 10};
            EXPECT_TRUE(
                test::Overlaps(test::InkOf(stored.target, header), test::InkOf(stored.target, heads)).empty())
                << trace;

            // Stored positions stay: saved after drawing, opened, drawn and
            // saved again, the file keeps its bytes.
            EXPECT_EQ(stored.score.NoteData, original.NoteData) << trace;
            EXPECT_EQ(stored.score.SymbolData, original.SymbolData) << trace;
            EXPECT_EQ(stored.score.GraphicData, original.GraphicData) << trace;
            EXPECT_EQ(stored.score.MeasureData[change].Width, original.MeasureData[change].Width) << trace;
            std::vector<uint8_t> saved, again;
            ASSERT_TRUE(EncodeScoreFile(stored.score, saved).Ok());
            Frame reopened(opened(saved));
            render::PageSymbolsWindow window;
            render::DrawScorePage(reopened.score, reopened.view, mode, reopened.target, 1, window);
            ASSERT_TRUE(EncodeScoreFile(reopened.score, again).Ok());
            EXPECT_EQ(again, saved) << trace;
        }
    }
}

namespace {

// The frame's glyphs that stand at a measure's start: clefs, key signatures
// and their naturals, time signatures, repeat signs.
const std::set<int> &StartGlyphs()
{
    static const std::set<int> codes = [] {
        std::set<int> c{SymClefTreble, SymClefBass,   SymClefAlto,   SymSharp,    SymFlat,
                        SymNatural,    SymRepeatBarA, SymRepeatBarB, SymNumber12, SymNumber16};
        for (int d = SymDigit0; d <= SymDigit9; ++d)
            c.insert(d);
        return c;
    }();
    return codes;
}

// The glyphs of notes and chords: heads with their stems, heads alone,
// accidentals.
const std::set<int> &NoteGlyphs()
{
    static const std::set<int> codes = [] {
        std::set<int> c{SymHeadFilled, SymHeadOpen};
        for (int code = SymSharp; code <= SymNote64th; ++code)
            c.insert(code);
        for (int code = SymNoteHalf; code <= SymNote64th; ++code)
            c.insert(code + StemDownGlyphOffset);
        return c;
    }();
    return codes;
}

// Page 1 as the screen or the printer draws it, the frame and the symbols
// each on a target of its own.
struct DrawnApart
{
    render::RecordingTarget frame{916, 1311};
    render::RecordingTarget symbols{916, 1311};

    DrawnApart(Frame &f, int16_t mode)
    {
        if (mode == render::kRenderPrinter) {
            frame.SetUnitsPerPoint(96.0 / 72.0 * 1.2);
            symbols.SetUnitsPerPoint(96.0 / 72.0 * 1.2);
        }
        render::DrawPageFrame(f.score, f.view, mode, frame, 1, 0, render::kRedrawPersistent, true, f.options);
        render::PageSymbolsWindow window;
        render::DrawPageSymbols(mode == render::kRenderPrinter ? render::RenderMode::Printer
                                                               : render::RenderMode::Canvas,
                                symbols, 1, f.score, f.view, window);
    }

    // Notes that stand closer than a quarter column to the frame's ink
    // before them.
    std::vector<std::string> Crowded(double xUnit) const
    {
        return test::CloserThan(test::InkOf(frame, StartGlyphs()), test::InkOf(symbols, NoteGlyphs()),
                                0.25 * xUnit - 1e-3);
    }
};

} // namespace

// A start-repeat sign at a measure's start (in either slot; inside a line,
// opening a line or on its last measure; after the header of a key change
// inside a line), or the end repeat that closes the measure before it: the
// measure's first chord, with its accidental and the heads beside its
// stem, stands a quarter column clear of their ink, the measure drawn wider
// where its stored notes stand closer. After a key change the header comes
// first (after the bar line), then the sign clear of it, then the notes. In
// the treble and the bass clef, on the screen and the printer; the stored
// records stay as they were.
TEST(PageFrame, RepeatSignsStandClearOfTheMeasuresFirstChord)
{
    enum class Chord { Triad, SecondOnADownStem, WholeWithASecond, SharpThenNote };
    struct Case
    {
        const char *name;
        int16_t measure; // the chord's; measure 5 closes line 1, measure 6 opens line 2
        uint8_t bar, second;
        uint8_t barBefore; // the mark of the measure before
        uint8_t key;       // a key change at the measure, to this key (0: none)
        Chord chord;
    };
    const Case cases[] = {
        {"start repeat", 3, 11, 0, 0, 0, Chord::Triad},
        {"start repeat in the second slot", 3, 0, 11, 0, 0, Chord::Triad},
        {"start repeat opening a line", 6, 11, 0, 0, 0, Chord::Triad},
        {"start repeat on a line's last measure", 5, 11, 0, 0, 0, Chord::Triad},
        {"start repeat in the second slot of a line's last measure", 5, 0, 11, 0, 0, Chord::Triad},
        {"start repeat and a key change inside a line", 3, 11, 0, 0, 3, Chord::Triad},
        {"start repeat in the second slot and a key change", 3, 0, 11, 0, 10, Chord::Triad},
        {"start repeat, then a sharp", 3, 11, 0, 0, 0, Chord::SharpThenNote},
        {"end repeat, then a chord with a head beside its down stem", 3, 0, 0, 10, 0,
         Chord::SecondOnADownStem},
        {"first ending, then a second ending's whole-note chord", 3, 13, 0, 12, 0, Chord::WholeWithASecond},
    };
    for (const Case &c : cases) {
        for (const int16_t clef : {-1, -2}) {
            Score s = test::MakeScore(1, 8);
            s.StaffData[1].Clef = clef;
            s.MeasureData[6].Width = 12.0f; // line 1 ends with measure 5
            s.MeasureData[c.measure].BarType = c.bar;
            s.MeasureData[c.measure].SecondBarType = c.second;
            s.MeasureData[c.measure - 1].BarType = c.barBefore;
            s.MeasureData[c.measure - 1].EndingPosition = c.barBefore == layout::kMarkFirstEnding ? 1 : 0;
            // A key change with the room the key tool gives it.
            float room = 0.0f;
            if (c.key != 0) {
                frametest::AddKeyChange(s, 1, c.measure, c.key);
                room = float(layout::HeaderWidthForKey(c.key));
                s.MeasureData[c.measure].Width += room;
            }
            auto note = [&](float x, int code, float y, int16_t chordY, bool down) {
                ScoreNote &n = test::NoteAt(s, test::AppendNote(s, 1, c.measure, room + x, code));
                n.Y = y;
                n.ChordY[0] = chordY;
                n.StemDown = down ? 1 : 0;
                return &n;
            };
            switch (c.chord) {
            case Chord::Triad:
                note(0.25f, SymNoteQuarter, -2.0f, -4, false)->ChordY[1] = -6;
                break;
            case Chord::SecondOnADownStem:
                note(0.25f, SymNoteQuarter, -6.0f, -7, true);
                break;
            case Chord::WholeWithASecond:
                note(0.25f, SymNoteWhole, -4.0f, -5, false);
                break;
            case Chord::SharpThenNote:
                note(0.25f, SymSharp, -4.0f, kChordSlotEmpty, false);
                note(0.5f, SymNoteQuarter, -4.0f, kChordSlotEmpty, false);
                break;
            }
            const Score stored = s;
            Frame f(std::move(s));
            f.view.CurrentPage = 1;
            const ScorePage &page = f.view.PageData[1];
            ASSERT_EQ(page.LineFirstMeasure[2], 6) << c.name;
            for (const int16_t mode : {render::kRenderScreen, render::kRenderPrinter}) {
                const std::string trace =
                    std::string(c.name) + " clef " + std::to_string(clef) + " mode " + std::to_string(mode);
                const DrawnApart d(f, mode);
                EXPECT_EQ(d.Crowded(f.view.XUnit), std::vector<std::string>{}) << trace;
                if (c.key == 0)
                    continue;
                // The sign after the header, none of it under the header's
                // ink, and the bar line before the header.
                const auto sign = test::InkOf(d.frame, {SymRepeatBarB});
                std::set<int> header = StartGlyphs();
                header.erase(SymRepeatBarB);
                ASSERT_EQ(sign.size(), 1u) << trace;
                EXPECT_EQ(test::Overlaps(test::InkOf(d.frame, header), sign), std::vector<std::string>{})
                    << trace;
                EXPECT_EQ(test::CloserThan(test::InkOf(d.frame, header), sign, 0.25 * f.view.XUnit - 1e-3),
                          std::vector<std::string>{})
                    << trace;
                const double left = layout::CalcMeasurePos(f.score, f.view, c.measure) -
                                    layout::MeasureContentShift(f.view, c.measure) * f.view.XUnit;
                EXPECT_TRUE(PrintedAt(d.frame, Glyph(SymStaffStartLine), left, kRow)) << trace;
            }
            EXPECT_EQ(f.score.NoteData, stored.NoteData) << c.name;
            EXPECT_EQ(f.score.MeasureData[c.measure].Width, stored.MeasureData[c.measure].Width) << c.name;
        }
    }
}

// Every key change from one key to another saved with too little room
// before its first note (at the measure's first position, on its first
// whole column, on the last whole column of the header's room), in the
// treble and the bass clef: the measure is drawn wider until its first note
// stands a quarter column clear of the header's time signature.
TEST(PageFrame, KeyChangesStoredWithTooLittleRoomLeaveTheirFirstNoteClearOfTheHeader)
{
    for (uint8_t before = 0; before <= 14; ++before)
        for (uint8_t after = 0; after <= 14; ++after) {
            if (before == after)
                continue;
            const int16_t room = layout::HeaderWidthForKey(after, layout::HeaderNaturalCount(before, after));
            for (const float x : {0.25f, 1.0f, float(room)})
                for (const int16_t clef : {-1, -2}) {
                    Score s = test::MakeScore(1, 3);
                    s.StaffData[1].Clef = clef;
                    s.StaffData[1].KeySignature = before;
                    frametest::AddKeyChange(s, 1, 2, after);
                    test::NoteAt(s, test::AppendNote(s, 1, 2, x)).Y = -4.0f;
                    s.MeasureData[2].Width = 4.0f + std::floor(x);
                    Frame f(std::move(s));
                    ASSERT_EQ(f.view.PageData[1].LineMeasureCount[1], 3);
                    EXPECT_EQ(DrawnApart(f, render::kRenderScreen).Crowded(f.view.XUnit),
                              std::vector<std::string>{})
                        << "key " << int(before) << " to " << int(after) << " first note at " << x << " clef "
                        << clef;
                }
        }
}

namespace {

// The glyphs a measure's content may open with: notes, heads, accidentals
// and their small forms, grace notes, rests and clefs.
const std::set<int> &ContentGlyphs()
{
    static const std::set<int> codes = [] {
        std::set<int> c = NoteGlyphs();
        c.insert({SymClefTreble, SymClefBass, SymClefAlto});
        for (int code = SymRestWhole; code <= SymRest64th; ++code)
            c.insert(code);
        for (int code = SymGraceSharp; code <= SymGrace32nd; ++code)
            c.insert(code);
        return c;
    }();
    return codes;
}

// A note of measure `measure` at x on staff position y; a chord note at
// chordY (a second above it when one step higher).
ScoreNote &PutNote(Score &s, int16_t measure, float x, int code, float y, bool down = false,
                   int16_t chordY = kChordSlotEmpty)
{
    ScoreNote &n = test::NoteAt(s, test::AppendNote(s, 1, measure, x, code));
    n.Y = y;
    n.StemDown = down ? 1 : 0;
    n.ChordY[0] = chordY;
    return n;
}

} // namespace

// What a measure opens with after the thin bar line that closes the measure
// before it (inside a line, in the treble and the bass clef, on the screen
// and the printer): no ink touches or crosses the bar line. A head beside a
// down stem at the first position and anything stored at the measure's very
// start would; their measure is drawn a column wider. What stands clear of
// the bar line already (heads, accidentals, grace notes and rests at the
// first position, a clef a tenth of a column in) draws as before, as does a
// measure with no bar line before it. The stored records stay as they were.
TEST(PageFrame, NoFirstInkTouchesTheThinBarLineBeforeIt)
{
    struct Case
    {
        std::string name;
        int16_t shift; // columns the measure is drawn wider
        std::function<void(Score &, int16_t measure)> content;
        int16_t measure = 3; // inside line 1; measure 6 opens line 2
        uint8_t secondBefore = 0;
    };
    std::vector<Case> cases;
    for (const int code : {SymNoteHalf, SymNoteQuarter, SymNoteEighth})
        cases.push_back({"a chord of code " + std::to_string(code) + " with a second on a down stem", 1,
                         [code](Score &s, int16_t m) { PutNote(s, m, 0.25f, code, -6.0f, true, -7); }});
    cases.push_back({"a chord with a second on an up stem", 0,
                     [](Score &s, int16_t m) { PutNote(s, m, 0.25f, SymNoteQuarter, -6.0f, false, -7); }});
    cases.push_back({"a whole-note chord with a second", 0,
                     [](Score &s, int16_t m) { PutNote(s, m, 0.25f, SymNoteWhole, -6.0f, true, -7); }});
    cases.push_back({"a chord with a second at the second position", 0,
                     [](Score &s, int16_t m) { PutNote(s, m, 0.5f, SymNoteQuarter, -6.0f, true, -7); }});
    cases.push_back({"a triplet opening with a chord with a second, stems down", 1, [](Score &s, int16_t m) {
                         for (int k = 0; k < 3; ++k) {
                             ScoreNote &n = PutNote(s, m, 0.25f + 0.5f * float(k), SymNoteEighth, -6.0f, true,
                                                    k == 0 ? int16_t(-7) : kChordSlotEmpty);
                             n.TupletFlag = 2;
                             n.TupletId = 1;
                             n.TupletMin = -7;
                             n.TupletMax = -6;
                         }
                     }});
    for (int accidental = SymSharp; accidental <= SymDoubleFlat; ++accidental) {
        for (const int form : {accidental, accidental + (SymGraceSharp - SymSharp)})
            cases.push_back(
                {"accidental " + std::to_string(form) + " before a note", 0, [form](Score &s, int16_t m) {
                     PutNote(s, m, 0.25f, form, -6.0f);
                     PutNote(s, m, 0.75f, SymNoteQuarter, -6.0f);
                 }});
        cases.push_back({"accidental " + std::to_string(accidental) + " before a chord on a down stem", 0,
                         [accidental](Score &s, int16_t m) {
                             PutNote(s, m, 0.25f, accidental, -7.0f);
                             PutNote(s, m, 0.75f, SymNoteQuarter, -6.0f, true, -7);
                         }});
    }
    for (int grace = SymGraceWhole; grace <= SymGrace32nd; ++grace)
        cases.push_back({"grace note " + std::to_string(grace) + " before the first note", 0,
                         [grace](Score &s, int16_t m) {
                             PutNote(s, m, 0.25f, grace, -5.0f);
                             PutNote(s, m, 0.75f, SymNoteQuarter, -6.0f);
                         }});
    cases.push_back({"a rest at the first position", 0,
                     [](Score &s, int16_t m) { PutNote(s, m, 0.25f, SymRestQuarter, -4.0f); }});
    cases.push_back({"a clef a tenth of a column in", 0,
                     [](Score &s, int16_t m) { PutNote(s, m, 0.1f, SymClefBass, 0.0f); }});
    cases.push_back({"a note at the measure's start", 1,
                     [](Score &s, int16_t m) { PutNote(s, m, 0.0f, SymNoteQuarter, -6.0f); }});
    cases.push_back({"a rest at the measure's start", 1,
                     [](Score &s, int16_t m) { PutNote(s, m, 0.0f, SymRestQuarter, -4.0f); }});
    cases.push_back({"a sharp at the measure's start", 1, [](Score &s, int16_t m) {
                         PutNote(s, m, 0.0f, SymSharp, -6.0f);
                         PutNote(s, m, 0.5f, SymNoteQuarter, -6.0f);
                     }});
    cases.push_back({"a grace note at the measure's start", 1, [](Score &s, int16_t m) {
                         PutNote(s, m, 0.0f, SymGraceEighth, -5.0f);
                         PutNote(s, m, 0.5f, SymNoteQuarter, -6.0f);
                     }});
    cases.push_back({"a chord with a second on a down stem opening a line", 0,
                     [](Score &s, int16_t m) { PutNote(s, m, 0.25f, SymNoteQuarter, -6.0f, true, -7); }, 6});
    cases.push_back({"a note at the start of a measure after one whose second mark draws no bar line", 0,
                     [](Score &s, int16_t m) { PutNote(s, m, 0.0f, SymNoteQuarter, -6.0f); }, 3, 14});

    for (const Case &c : cases)
        for (const int16_t clef : {-1, -2}) {
            Score s = test::MakeScore(1, 8);
            s.StaffData[1].Clef = clef;
            s.MeasureData[6].Width = 12.0f; // line 1 ends with measure 5
            s.MeasureData[c.measure - 1].SecondBarType = c.secondBefore;
            c.content(s, c.measure);
            const Score stored = s;
            Frame f(std::move(s));
            f.view.CurrentPage = 1;
            ASSERT_EQ(f.view.PageData[1].LineFirstMeasure[2], 6) << c.name;
            EXPECT_EQ(layout::MeasureContentShift(f.view, c.measure), c.shift) << c.name << " clef " << clef;
            const double left = layout::CalcMeasurePos(f.score, f.view, c.measure) -
                                layout::MeasureContentShift(f.view, c.measure) * f.view.XUnit;
            for (const int16_t mode : {render::kRenderScreen, render::kRenderPrinter}) {
                const std::string trace =
                    c.name + " clef " + std::to_string(clef) + " mode " + std::to_string(mode);
                const DrawnApart d(f, mode);
                double first = std::numeric_limits<double>::infinity();
                for (const test::GlyphInk &g : test::InkOf(d.symbols, ContentGlyphs()))
                    first = std::min(first, g.Ink.left());
                ASSERT_TRUE(std::isfinite(first)) << trace;
                std::vector<test::GlyphInk> bars;
                for (const test::GlyphInk &g : test::InkOf(d.frame, {SymStaffStartLine}))
                    if (std::abs(g.Ink.left() - left) < 2.0 && std::abs(g.Ink.top() - kTop) < 40.0)
                        bars.push_back(g);
                if (c.measure == 6 || c.secondBefore != 0) {
                    EXPECT_EQ(bars.size(), 0u) << trace;
                    continue;
                }
                ASSERT_EQ(bars.size(), 1u) << trace;
                EXPECT_GE(first - bars[0].Ink.right(), layout::kBarLineClearance * f.view.XUnit - 1e-3)
                    << trace;
            }
            EXPECT_EQ(f.score.NoteData, stored.NoteData) << c.name;
            EXPECT_EQ(f.score.MeasureData[c.measure].Width, stored.MeasureData[c.measure].Width) << c.name;
        }
}

// The heads of a tuplet member stand on the side of the stem its group
// draws (the group's first member decides), and so does the room its
// measure keeps: a member whose own stem points the other way is drawn, and
// given its room, with its group's. After an end repeat and after a start
// repeat, in the treble and the bass clef, on the screen and the printer.
TEST(PageFrame, TupletMembersTakeTheirRoomOnTheSideTheirGroupDrawsTheirHeads)
{
    struct Case
    {
        const char *name;
        bool endRepeatBefore; // else the measure opens with a start repeat
        float leadX;          // the group's first note; its chord member follows a quarter column on
        bool groupDown;       // the lead's stem; the member's own points the other way
        int16_t shift;
    };
    const Case cases[] = {
        {"after an end repeat, stems down", true, 0.5f, true, 1},
        {"after an end repeat, stems up", true, 0.5f, false, 0},
        {"after a start repeat, stems down", false, 0.75f, true, 1},
        {"after a start repeat, stems up", false, 0.75f, false, 0},
    };
    for (const Case &c : cases)
        for (const int16_t clef : {-1, -2}) {
            Score s = test::MakeScore(1, 8);
            s.StaffData[1].Clef = clef;
            if (c.endRepeatBefore)
                s.MeasureData[2].BarType = layout::kMarkEndRepeat;
            else
                s.MeasureData[3].BarType = layout::kMarkStartRepeat;
            for (int k = 0; k < 3; ++k) {
                const bool chord = k == 1;
                ScoreNote &n =
                    PutNote(s, 3, c.leadX + 0.25f * float(k), SymNoteEighth, -6.0f,
                            chord ? !c.groupDown : c.groupDown, chord ? int16_t(-7) : kChordSlotEmpty);
                n.TupletFlag = 2;
                n.TupletId = 1;
                n.TupletMin = -7;
                n.TupletMax = -6;
            }
            Frame f(std::move(s));
            f.view.CurrentPage = 1;
            const std::string name = std::string(c.name) + " clef " + std::to_string(clef);
            EXPECT_EQ(layout::MeasureContentShift(f.view, 3), c.shift) << name;
            for (const int16_t mode : {render::kRenderScreen, render::kRenderPrinter}) {
                const DrawnApart d(f, mode);
                EXPECT_EQ(d.Crowded(f.view.XUnit), std::vector<std::string>{}) << name << " mode " << mode;
                // The member's second stands left of its stem, and so left
                // of the group's first head a quarter column before it,
                // where the group's stems point down.
                const double member =
                    layout::CalcMeasurePos(f.score, f.view, 3) + (c.leadX + 0.25) * f.view.XUnit;
                const auto heads = test::InkOf(d.symbols, {SymHeadFilled});
                const bool left = std::any_of(heads.begin(), heads.end(), [&](const test::GlyphInk &h) {
                    return h.Ink.left() < member - 0.25 * f.view.XUnit - 0.5;
                });
                EXPECT_EQ(left, c.groupDown) << name << " mode " << mode;
            }
        }
}

TEST(PageFrame, KeyChangeCancelsTheDroppedAccidentalsWithNaturals)
{
    struct Case
    {
        uint8_t before, after;
        int naturals;
    };
    const Case cases[] = {{7, 0, 7},  {9, 0, 2}, {7, 3, 4},  {12, 9, 3},
                          {14, 8, 6}, {3, 5, 0}, {3, 10, 0}, {10, 2, 0}};
    struct Mark
    {
        float x, place; // print x; y less the glyph's offset
        bool operator<(const Mark &o) const { return std::tie(x, place) < std::tie(o.x, o.place); }
    };
    // The marks of one glyph on line `line` (1-based) left of or from `split`, each once, by x.
    auto marks = [](const render::RecordingTarget &t, int code, int line, bool left, double split) {
        std::set<Mark> out;
        const double mid = kLineBandMid + 112.0 * (line - 1);
        for (const DrawCall &c : PrintsOf(t, Glyph(code)))
            if (std::abs(c.state.CurrentY - mid) < 56 && (c.state.CurrentX < split) == left)
                out.insert({c.state.CurrentX,
                            float(c.state.CurrentY - SymbolTable(code).OffsetY - 112.0 * (line - 1))});
        return std::vector<Mark>(out.begin(), out.end());
    };
    for (const Case &c : cases) {
        for (const int16_t clef : {-1, -2, 1, 0, 2}) {
            for (const int16_t mode : {render::kRenderScreen, render::kRenderPrinter}) {
                for (const bool midLine : {false, true}) {
                    const std::string trace = "key " + std::to_string(c.before) + " to " +
                                              std::to_string(c.after) + " clef " + std::to_string(clef) +
                                              " mode " + std::to_string(mode) +
                                              (midLine ? " inside" : " line start");
                    Score s = test::MakeScore(1, 16);
                    s.StaffData[1].Clef = clef;
                    s.StaffData[1].KeySignature = c.before;
                    int16_t second = 0;
                    {
                        Frame plain{Score(s)};
                        second = plain.view.PageData[1].LineFirstMeasure[2];
                    }
                    frametest::AddKeyChange(s, 1, int16_t(second + (midLine ? 1 : 0)), c.after);
                    Frame f(std::move(s));
                    ASSERT_EQ(f.view.PageData[1].LineFirstMeasure[2], second) << trace;
                    ASSERT_GE(f.view.PageData[1].LineCount, 3) << trace;
                    f.Draw(1, mode);

                    const int oldCode = c.before <= 7 ? SymSharp : SymFlat;
                    const int newCode = c.after <= 7 ? SymSharp : SymFlat;
                    const std::vector<Mark> old = marks(f.target, oldCode, 1, true, 1e9);
                    ASSERT_EQ(old.size(), std::size_t(c.before <= 7 ? c.before : c.before - 7)) << trace;
                    // Line 2's own header ends before its first measure, a change inside starts after it.
                    const double split =
                        (f.view.LeftMargin + 4 + layout::CalcLineHeaderWidth(f.score, f.view, 1, 1, second)) *
                        32;
                    const std::vector<Mark> naturals = marks(f.target, SymNatural, 2, !midLine, split);
                    ASSERT_EQ(naturals.size(), std::size_t(c.naturals)) << trace;
                    const double start = naturals.empty() ? 0 : naturals[0].x;
                    for (int j = 0; j < c.naturals; ++j) {
                        const Mark &cancelled = old[old.size() - std::size_t(c.naturals) + std::size_t(j)];
                        EXPECT_FLOAT_EQ(naturals[std::size_t(j)].place, cancelled.place)
                            << trace << " #" << j;
                        EXPECT_FLOAT_EQ(naturals[std::size_t(j)].x - start, 8.0f * float(j))
                            << trace << " #" << j;
                    }
                    // The new key follows the naturals.
                    const std::vector<Mark> keys = marks(f.target, newCode, 2, !midLine, split);
                    const int count = c.after == 0 ? 0 : c.after <= 7 ? c.after : c.after - 7;
                    ASSERT_EQ(keys.size(), std::size_t(count)) << trace;
                    if (count > 0 && c.naturals > 0) {
                        EXPECT_FLOAT_EQ(keys[0].x - start, 8.0f * float(c.naturals)) << trace;
                    }
                    // Line 3 shows only the key in force.
                    EXPECT_TRUE(marks(f.target, SymNatural, 3, true, 1e9).empty()) << trace;
                }
            }
        }
    }
}

TEST(PageFrame, MeasureNumberOverTheFirstStaffOnlyAndLaterPagesStartAt40)
{
    Score s = test::MakeScore(2, 30);
    Frame f(std::move(s), 916, 300); // one line per page
    ASSERT_GE(f.view.PageCount, 3);
    f.Draw(2);
    const int first = f.view.PageData[2].LineFirstMeasure[1];
    const auto number = PrintsOf(f.target, " " + std::to_string(first));
    ASSERT_EQ(number.size(), 1u);
    EXPECT_FLOAT_EQ(number[0].state.CurrentY, 40 + 40 - 58 - 36);
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymStaffStartLine), 64, 40 + 40 - 58));
}

// The number of a line's first measure never prints over the staff's name:
// left of the staff's start where the name ends before it, else higher,
// above the start line and clear of the name.
TEST(PageFrame, MeasureNumberStaysClearOfTheStaffName)
{
    for (const char *name : {"Flute", "G_Piano", "Acoustic Grand Piano"}) {
        Score s = test::MakeScore(2, 2);
        frametest::SetStaff(s.StaffData[1], name, -1, 0, 2, 1);
        frametest::SetStaff(s.StaffData[2], name, -2, 0, 2, 2);
        Frame f(std::move(s));
        f.Draw();
        const auto number = PrintsOf(f.target, " 1");
        ASSERT_EQ(number.size(), 1u) << name;
        const auto prints = Prints(f.target);
        const DrawCall *label = nullptr;
        for (const DrawCall &c : prints)
            if (c.text.rfind(name, 0) == 0)
                label = &c;
        ASSERT_TRUE(label) << name;
        f.target.FontName = label->state.FontName;
        f.target.FontSize = label->state.FontSize;
        const double nameRight = label->state.CurrentX + f.target.TextWidth(name);
        const double numberX = number[0].state.CurrentX;
        // The digits follow a blank and stand on the baseline 90 below the
        // number's print position.
        f.target.FontName = number[0].state.FontName;
        f.target.FontSize = number[0].state.FontSize;
        const double blank = f.target.TextWidth(" ");
        const double numberBase = number[0].state.CurrentY + 90;
        EXPECT_TRUE(nameRight <= numberX + blank || numberBase < label->state.CurrentY) << name;
        EXPECT_LE(numberX, 64) << name;
        if (nameRight > 64 - 25.6 + blank) {
            EXPECT_FLOAT_EQ(numberX, 64) << name; // over the start line
        } else {
            EXPECT_FLOAT_EQ(numberX, 64 - 25.6f) << name;
            EXPECT_FLOAT_EQ(number[0].state.CurrentY, kRow - 36) << name;
        }
    }
}

// The thin bar line between two measures stands where the second one
// begins, the left edge its notes are placed from, at every zoom: also where
// the staff glyph's advance at the canvas font is not a column's width.
TEST(PageFrame, BarLinesStandWhereTheirMeasuresBeginAtEveryZoom)
{
    for (const double zoom : {0.75, 0.9, 1.0, 1.1, 1.25}) {
        Frame f(test::MakeScore(1, 6));
        layout::SetScaleUnits(f.view, zoom);
        layout::LayoutPages(f.score, f.view);
        f.target.FontName = "Tavrino";
        f.target.FontSize = float(f.view.CanvasFontSize);
        f.Draw();
        const ScorePage &page = f.view.PageData[1];
        const int last = page.LineFirstMeasure[1] + page.LineMeasureCount[1] - 1;
        ASSERT_GE(last, 3) << zoom;
        const auto bars = PrintsOf(f.target, Glyph(SymStaffStartLine));
        for (int m = 2; m <= last; ++m) {
            const double x = layout::MeasureLeftX(f.score, f.view, 1, 1, m);
            const bool found = std::any_of(bars.begin(), bars.end(), [&](const DrawCall &c) {
                return std::abs(c.state.CurrentX - x) < 1e-3;
            });
            EXPECT_TRUE(found) << "zoom " << zoom << ", bar line before measure " << m << " at " << x;
        }
    }
}

// A first ending over many measures of fractional widths is one line on
// each line of the page it crosses: from its first measure (or the line's)
// to the bar line of its last (or the line's end, where the line's last
// measure ends), its pieces and the rest of
// a piece meeting end to end, never one over another, wherever in a line it
// begins and ends.
TEST(PageFrame, AFirstEndingIsOneUnbrokenLineAtEveryWidth)
{
    for (const float width : {4.0f, 4.25f, 4.5f, 5.3f, 6.0f, 6.95f}) {
        for (const int first : {1, 2, 3}) {
            const std::string label = "width " + std::to_string(width) + " from " + std::to_string(first);
            Score score = test::MakeScore(1, 16);
            for (int m = 1; m <= 16; ++m)
                score.MeasureData[std::size_t(m)].Width = width;
            const int last = first + 7;
            for (int m = first; m <= last; ++m) {
                ScoreMeasure &measure = score.MeasureData[std::size_t(m)];
                measure.BarType = uint8_t(layout::kMarkFirstEnding);
                measure.EndingPosition = layout::EndingPositionAt(m - first + 1, last - first + 1);
            }
            Frame f(std::move(score));
            f.Draw();
            const std::string piece = Glyph(VoltaGlyphs[1]);
            // The spans of the bracket line, row by row (a piece's ink starts
            // 89.36 below where it is printed, at the screen's em of 32).
            std::map<long, std::vector<std::pair<double, double>>> rows;
            for (const DrawCall &c : f.target.Calls()) {
                if (c.op == DrawCall::Op::Print && c.text.rfind(piece, 0) == 0)
                    rows[std::lround(c.state.CurrentY)].push_back(
                        {c.state.CurrentX, c.state.CurrentX + c.advance});
                else if (c.op == DrawCall::Op::Line && c.shape == render::LineShape::GlyphBox)
                    rows[std::lround(c.y1 - 89.36)].push_back({c.x1, c.x2});
            }
            // The ending's part on each line of the page.
            std::vector<std::pair<double, double>> want;
            const ScorePage &page = f.view.PageData[1];
            for (int line = 1; line <= page.LineCount; ++line) {
                const int lineFirst = page.LineFirstMeasure[std::size_t(line)];
                const int lineLast = lineFirst + page.LineMeasureCount[std::size_t(line)] - 1;
                if (lineLast < first || lineFirst > last)
                    continue;
                const layout::LineOfMeasures measures(f.score, f.view, 1, lineFirst);
                want.push_back({measures.LeftX(std::max(first, lineFirst)),
                                measures.RightX(std::min(last, lineLast), lineLast)});
            }
            ASSERT_GE(want.size(), 2u) << label; // it crosses a line's end
            ASSERT_EQ(rows.size(), want.size()) << label;
            std::size_t k = 0;
            for (auto &[y, spans] : rows) {
                std::sort(spans.begin(), spans.end());
                EXPECT_NEAR(spans.front().first, want[k].first, 1e-3) << label << " line " << k + 1;
                EXPECT_NEAR(spans.back().second, want[k].second, 1e-3) << label << " line " << k + 1;
                for (std::size_t i = 1; i < spans.size(); ++i)
                    EXPECT_NEAR(spans[i].first, spans[i - 1].second, 1e-3)
                        << label << " line " << k + 1 << ": a gap or an overlap at " << spans[i].first;
                ++k;
            }
        }
    }
}

TEST(PageFrame, EndOfLineMarkIsXorGreyOnTheScreenOnly)
{
    Frame f(test::MakeScore(1, 3));
    f.Draw();
    const auto marks = PrintsOf(f.target, Glyph(SymGridMark));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].state.DrawMode, render::DrawModeXorPen);
    EXPECT_EQ(marks[0].state.ForeColor, render::GridGlyphColor);
    // Where the line ends: where the pen stops after the bar line that closes
    // it at x 896.
    const auto bars = PrintsOf(f.target, Glyph(SymStaffStartLine));
    const auto closing =
        std::find_if(bars.begin(), bars.end(), [](const DrawCall &c) { return c.state.CurrentX == 896; });
    ASSERT_NE(closing, bars.end());
    EXPECT_FLOAT_EQ(marks[0].state.CurrentX, float(std::nearbyint(896 + closing->advance)));
    // The copy pen and the frame colour come back.
    const auto after = Prints(f.target).back();
    EXPECT_EQ(after.state.DrawMode, render::DrawModeCopyPen);
    EXPECT_EQ(after.state.ForeColor, render::kFrameBlack);

    Frame p(test::MakeScore(1, 3));
    p.Draw(1, render::kRenderPrinter);
    EXPECT_TRUE(PrintsOf(p.target, Glyph(SymGridMark)).empty());
}

// The end-of-line mark stands after the bar that closes each line, however
// the line's last measure opens (a start repeat, a first or second ending, a
// D.S. and the rest over it) and however many measures the line holds.
TEST(PageFrame, EndOfLineMarkStandsWhereTheLineEnds)
{
    const struct
    {
        const char *name;
        int bar, second, endingPosition;
    } cases[] = {
        {"plain", 0, 0, 0},
        {"start repeat", layout::kMarkStartRepeat, 0, 0},
        {"first ending", layout::kMarkFirstEnding, 0, 1},
        {"open first ending", layout::kMarkFirstEnding, 0, 0},
        {"second ending", layout::kMarkSecondEnding, 0, 0},
        {"repeat and ending", layout::kMarkStartRepeat, layout::kMarkFirstEnding, 1},
        {"end repeat", layout::kMarkEndRepeat, 0, 0},
    };
    for (const auto &c : cases) {
        for (const int measures : {1, 3, 8}) {
            const std::string label = std::string(c.name) + ", " + std::to_string(measures) + " measures";
            Score score = test::MakeScore(1, measures);
            for (int m = 1; m <= measures; ++m) {
                ScoreMeasure &measure = score.MeasureData[std::size_t(m)];
                measure.BarType = uint8_t(c.bar);
                measure.SecondBarType = uint8_t(c.second);
                measure.EndingPosition = int16_t(c.endingPosition);
            }
            Frame f(std::move(score));
            f.Draw();
            const ScorePage &page = f.view.PageData[1];
            const auto marks = PrintsOf(f.target, Glyph(SymGridMark));
            ASSERT_EQ(marks.size(), std::size_t(page.LineCount)) << label;
            const double barAdvance = f.target.TextWidth(Glyph(SymStaffStartLine));
            for (int line = 1; line <= page.LineCount; ++line) {
                const int first = page.LineFirstMeasure[std::size_t(line)];
                const int last = first + page.LineMeasureCount[std::size_t(line)] - 1;
                const double end = layout::LineRightX(f.score, f.view, first, last) + barAdvance;
                EXPECT_FLOAT_EQ(marks[std::size_t(line - 1)].state.CurrentX, float(std::nearbyint(end)))
                    << label << ", line " << line;
            }
        }
    }
}

TEST(PageFrame, PagePicturesForOutputCarryNoScreenAids)
{
    for (const int16_t output : {int16_t(0), int16_t(1)}) {
        Frame f(test::MakeScore(1, 3));
        render::PageSymbolsWindow window;
        window.Options.GridChecked = true;
        window.RenderingForOutput = output;
        render::DrawScorePage(f.score, f.view, render::kRenderScreen, f.target, 1, window);
        std::size_t gridLines = 0;
        for (const DrawCall &c : f.target.Calls())
            gridLines += c.op == DrawCall::Op::Line && c.colour == render::GridLineColor;
        const std::size_t marks = PrintsOf(f.target, Glyph(SymGridMark)).size();
        EXPECT_EQ(marks, output ? 0u : 1u) << output;
        EXPECT_EQ(gridLines > 0, output == 0) << output;
    }
}

TEST(PageFrame, ScreenPreparationClearsAndDrawsTheGridOnlyWhenChecked)
{
    Frame plain(test::MakeScore(1, 2));
    plain.target.AutoRedraw = false;
    plain.Draw();
    ASSERT_FALSE(plain.target.Calls().empty());
    EXPECT_EQ(plain.target.Calls()[0].op, DrawCall::Op::Cls);
    EXPECT_TRUE(plain.target.AutoRedraw);
    for (const DrawCall &c : plain.target.Calls())
        EXPECT_NE(c.op, DrawCall::Op::Line);

    Frame grid(test::MakeScore(1, 2));
    grid.options.GridChecked = true;
    grid.Draw();
    std::vector<DrawCall> bands;
    for (const DrawCall &c : grid.target.Calls())
        if (c.op == DrawCall::Op::Line)
            bands.push_back(c);
    // From 64 + 2 (the header width in pixels) to 916 in steps of 32.
    ASSERT_EQ(bands.size(), std::size_t((916 - 66) / 32 + 1));
    EXPECT_FLOAT_EQ(bands[0].x1, 66 + 8);
    EXPECT_FLOAT_EQ(bands[0].x2, 66 + 8 + 16);
    EXPECT_FLOAT_EQ(bands[0].y1, 0);
    EXPECT_FLOAT_EQ(bands[0].y2, 1311);
    EXPECT_EQ(bands[0].shape, render::LineShape::FilledBox);
    EXPECT_EQ(bands[0].colour, render::GridLineColor);
    EXPECT_FLOAT_EQ(bands[1].x1, 66 + 32 + 8);

    // Non-persistent drawing: no grid, AutoRedraw off.
    Frame transient(test::MakeScore(1, 2));
    transient.Draw(1, render::kRenderScreen, render::kRedrawTransient);
    EXPECT_FALSE(transient.target.AutoRedraw);
    for (const DrawCall &c : transient.target.Calls())
        EXPECT_NE(c.op, DrawCall::Op::Line);
}

TEST(PageFrame, GridOfAZeroStepEndsInsteadOfLooping)
{
    Frame f(test::MakeScore(1, 2));
    f.options.GridChecked = true;
    f.view.XUnit = 0.9f; // half a column rounds to 0 pixels
    render::DrawBackgroundGrid(f.score, f.view, f.target);
    EXPECT_TRUE(f.target.Calls().empty());
    f.view.XUnit = 0.0f;
    f.Draw(); // no division by zero or endless loop anywhere in the frame
    SUCCEED();
}

TEST(PageFrame, PrinterGetsNoClearNoGridTransparentTextAndBlackWhenTheFontChanges)
{
    Frame f(test::MakeScore(1, 2));
    f.options.GridChecked = true;
    f.target.FontTransparent = false;
    f.target.FontName = "Arial";
    f.Draw(1, render::kRenderPrinter);
    for (const DrawCall &c : f.target.Calls()) {
        EXPECT_NE(c.op, DrawCall::Op::Cls);
        EXPECT_NE(c.op, DrawCall::Op::Line);
    }
    const auto prints = Prints(f.target);
    ASSERT_FALSE(prints.empty());
    EXPECT_TRUE(prints[0].state.FontTransparent);
    EXPECT_FLOAT_EQ(prints[0].state.FontSize, 20);
    // Last measure of the score: the final bar where it stands on the screen.
    EXPECT_EQ(PrintsOf(f.target, Glyph(SymBarLine)).size(), 1u);
    EXPECT_NEAR(PrintsOf(f.target, Glyph(SymBarLine))[0].state.CurrentX, 32 * 28 - 8, 1e-3);
}

TEST(PageFrame, NoteColourDrawsTheFrameGreyAndTheColourIsGivenBack)
{
    Frame f(test::MakeScore(2, 3));
    f.options.NoteColorChecked = true;
    f.target.ForeColor = render::Rgb(1, 2, 3);
    f.Draw();
    for (const DrawCall &c : Prints(f.target)) {
        if (c.state.DrawMode == render::DrawModeCopyPen) {
            EXPECT_EQ(c.state.ForeColor, render::kFrameGrey);
        }
    }
    EXPECT_EQ(f.target.ForeColor, render::Rgb(1, 2, 3));
}

TEST(PageFrame, APageOutsideThePagesDrawsNothing)
{
    for (const int16_t page : {int16_t(0), int16_t(-3), int16_t(2), int16_t(500)}) {
        Frame f(test::MakeScore(2, 3));
        f.target.ForeColor = render::Rgb(9, 9, 9);
        f.Draw(page);
        EXPECT_TRUE(Prints(f.target).empty()) << page;
        EXPECT_EQ(f.target.ForeColor, render::Rgb(9, 9, 9)) << page;
    }
}

TEST(PageFrame, ClearsKeyChangeFlagsAndLeavesTheRestOfTheScore)
{
    Frame f(test::MakeScore(1, 3));
    for (ScoreMeasure &m : f.score.MeasureData)
        m.KeyChange = 1;
    f.Draw();
    EXPECT_EQ(f.score.MeasureData[0].KeyChange, 1);
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ(f.score.MeasureData[std::size_t(m)].KeyChange, 0);
}

TEST(PageFrame, DamagedFlowAndHeadersAreSkippedNotRead)
{
    Frame f(test::MakeScore(2, 3));
    // A line that names measures the score does not hold, and more staves
    // counted than records exist.
    f.view.PageData[1].LineFirstMeasure[1] = 2;
    f.view.PageData[1].LineMeasureCount[1] = 200;
    f.score.StaffDataCount = 9;
    f.score.MeasureData[2].Width = 1e30f;
    f.Draw();
    EXPECT_FALSE(Prints(f.target).empty());
    for (const DrawCall &c : Prints(f.target))
        EXPECT_LE(QString::fromStdString(c.text).size(), render::frame::kMaxGlyphRun);
}

TEST(PageFrame, EndingBracketCarriesOverALineBreak)
{
    // A canvas one column wider than the default holds six measures after the
    // three columns of A major's header.
    Frame f(frametest::MakeFourStaves(), 948);
    ASSERT_EQ(f.view.PageData[1].LineMeasureCount[1], 6);
    f.Draw();
    // Measure 6 ends line 1: hook, "1." and a bracket over its four columns,
    // and a closing bar at the line end. Measure 7 opens line 2 (starting
    // after a header of three columns at 160): the bracket goes on and the
    // repeat closes at its end, and no new hook or number.
    const auto hooks = PrintsOf(f.target, Glyph(VoltaGlyphs[0]));
    const auto ones = PrintsOf(f.target, "1.");
    const auto lines = PrintsOf(f.target, Glyph(VoltaGlyphs[1], 4));
    // Every staff draws its own bracket: 4 staves x (measures 6, 7); that of
    // measure 8 starts clear of the repeat sign before it and ends at its bar
    // line, in pieces of its own.
    EXPECT_EQ(lines.size(), 8u);
    EXPECT_EQ(ones.size(), 4u);
    EXPECT_EQ(hooks.size(), 8u); // first ending on 6, second ending on 8
    const double line1Top = kTop;
    EXPECT_TRUE(PrintedAt(f.target, Glyph(VoltaGlyphs[0]), 160 + 20 * 32, line1Top - 50 - 44));
    EXPECT_TRUE(PrintedAt(f.target, "1.", 160 + 20 * 32 + 8, line1Top - 50 - 44));
    // Line 2 starts one line (4 staves x 112) lower.
    const double line2Top = kTop + 4 * 112;
    EXPECT_TRUE(PrintedAt(f.target, Glyph(VoltaGlyphs[1], 4), 160, line2Top - 50 - 60));
    EXPECT_TRUE(PrintedAt(f.target, Glyph(SymRepeatBarA), 160 + 4 * 32 - 8, line2Top - 58));
    EXPECT_FALSE(PrintedAt(f.target, Glyph(VoltaGlyphs[0]), 160, line2Top - 50 - 44));
}

TEST(FourStavesFixture, StoredFileMatchesTheBuilder)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeScoreFile(frametest::MakeFourStaves(), bytes).Ok());
    const std::string stored = std::string(TAVRINO_TEST_DATA) + "/four-staves.tavr";
    std::ifstream in(stored, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file != bytes) {
        const std::string fresh = std::string(TAVRINO_TEST_OUTPUT) + "/four-staves.tavr";
        std::ofstream(fresh, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        FAIL() << stored << " differs from the builder; the current file is at " << fresh;
    }
    Score read;
    ASSERT_TRUE(ReadScoreFile(stored, read).Ok());
    EXPECT_EQ(read.StaffDataCount, 4);
    EXPECT_EQ(read.MeasureCount, 16);
}

TEST(PageFramePixels, StaffLinesAndBarLinesInkTheImage)
{
    Score score = test::MakeScore(2, 3);
    ScoreView view = frametest::MakeView();
    model::RebuildStaffMeasureData(score);
    layout::LayoutPages(score, view);
    QImage image(916, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        render::PainterTarget target(image);
        render::DrawPageFrame(score, view, render::kRenderScreen, target, 1);
    }
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // The five lines of staff 1 (y 56..88) in the middle of measure 2, and
    // the space between two of them left white.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(dark(300, 56 + 8 * i)) << "line " << i;
    EXPECT_FALSE(dark(300, 60));
    // The gap between the staves is white except at the start line and the
    // bar lines, which the connector pieces carry down.
    EXPECT_FALSE(dark(300, 120));
    EXPECT_TRUE(dark(64, 120));
    bool barInGap = false;
    for (int x = 252; x <= 260; ++x)
        barInGap = barInGap || dark(x, 120);
    EXPECT_TRUE(barInGap);
}

TEST(PageFramePixels, GridBandsAreLightAndTogglingTheGridRestoresTheImage)
{
    Score score = test::MakeScore(1, 2);
    ScoreView view = frametest::MakeView();
    model::RebuildStaffMeasureData(score);
    layout::LayoutPages(score, view);
    auto draw = [&](bool grid) {
        QImage image(916, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        render::PainterTarget target(image);
        render::RenderOptions options;
        options.GridChecked = grid;
        render::DrawPageFrame(score, view, render::kRenderScreen, target, 1, 0, render::kRedrawPersistent,
                              true, options);
        return image;
    };
    const QImage before = draw(false);
    const QImage withGrid = draw(true);
    const QImage after = draw(false);
    EXPECT_EQ(before, after);
    // A band of the grid, below the staff: x 66 + 8 .. 90.
    EXPECT_EQ(withGrid.pixel(80, 250), qRgb(244, 244, 244));
    EXPECT_EQ(withGrid.pixel(95, 250), qRgb(255, 255, 255));
    EXPECT_EQ(before.pixel(80, 250), qRgb(255, 255, 255));
}
