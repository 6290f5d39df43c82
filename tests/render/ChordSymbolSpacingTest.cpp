// Chord names a beat apart: each stands clear of the one before it, a bar
// too narrow for its names is drawn wider, and names that touch nothing
// stand where they are stored.

#include "SymbolPageFixture.h"
#include "common/GlyphInk.h"
#include "layout/PageFlow.h"
#include "model/SymbolTable.h"
#include "render/ChordSymbolPlace.h"
#include "render/MusicGlyphs.h"

#include <QRectF>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace tavrino;
using namespace tavrino::model;
using symtest::SymbolPage;

// Chord indexes of the palette.
constexpr int kC7 = 2, kCsm7 = 7, kFsm7 = 28, kGm7 = 32, kGsm7 = 35, kAbm7 = 42, kBbm = 48;

struct Name
{
    int Staff, Measure;
    float X;
    int Chord;
};

struct DrawnName
{
    float PenX;
    QRectF Ink;
};

bool IsChordNamePrint(const render::DrawCall &c)
{
    if (c.op != render::DrawCall::Op::Print || !render::IsMusicFontName(c.state.FontName))
        return false;
    const QString text = QString::fromStdString(c.text);
    const char16_t base = char16_t(SymbolGlyph(SymChord, 0));
    return text.size() == 1 && text[0].unicode() >= base &&
           text[0].unicode() < base + render::MusicGlyphs::ChordNames().size();
}

// A page of `measures` bars of `width` columns on `staves` staves, a quarter
// note on every column, and the names placed above the staves; flowed as
// the editor flows it (the names' room planned first) and drawn.
struct NamePage
{
    SymbolPage p;
    std::vector<int32_t> elements; // of the names, in the order given

    NamePage(int staves, int measures, float width, const std::vector<Name> &names)
        : p(staves, measures, width)
    {
        for (int s = 1; s <= staves; ++s)
            for (int m = 1; m <= measures; ++m)
                for (float x = 0.5f; x < width; x += 1.0f)
                    p.AddNote(int16_t(s), int16_t(m), x, -5.0f);
        for (const Name &n : names)
            p.AddSymbol(int16_t(n.Staff), int16_t(n.Measure), n.X, -13.0f, SymChord, n.Chord);
        // Later placements move earlier elements: find each name again.
        for (const Name &n : names)
            for (int32_t i = 1; i < int32_t(p.score().ScoreData.size()); ++i) {
                const ScoreElement &e = p.score().ScoreData[std::size_t(i)];
                const ScoreSymbol *s =
                    e.Kind == kKindSymbol ? &p.score().SymbolData[std::size_t(e.SymbolIndex)] : nullptr;
                if (s && e.Staff == n.Staff && e.Measure == n.Measure && s->X == n.X && s->ArgB == n.Chord)
                    elements.push_back(i);
            }
        render::PlanChordNameRoom(p.score(), p.view());
        p.Layout();
    }

    std::vector<DrawnName> Draw(render::RenderMode mode = render::RenderMode::Canvas)
    {
        p.Render(1, mode);
        std::vector<DrawnName> out;
        for (const render::DrawCall &c : p.target.Calls())
            if (IsChordNamePrint(c))
                out.push_back({c.state.CurrentX, *test::InkOfCall(p.target, c)});
        return out;
    }

    // Canvas x where a name's pen stands as stored.
    double StoredX(const Name &n)
    {
        return layout::MeasureContentX(p.score(), p.view(), 1, StartOfLine(n.Measure), n.Measure) +
               double(n.X) * p.view().XUnit;
    }
    int StartOfLine(int measure) const
    {
        const ScorePage &pg = p.fs.view.PageData[1];
        int first = pg.LineFirstMeasure[1];
        for (int l = 1; l <= pg.LineCount; ++l)
            if (pg.LineFirstMeasure[std::size_t(l)] <= measure)
                first = pg.LineFirstMeasure[std::size_t(l)];
        return first;
    }
    // Canvas x where a measure's bar line after it stands.
    double BarAfter(int measure)
    {
        const ScorePage &pg = p.fs.view.PageData[1];
        int line = 1;
        for (int l = 1; l <= pg.LineCount; ++l)
            if (pg.LineFirstMeasure[std::size_t(l)] <= measure)
                line = l;
        const int first = pg.LineFirstMeasure[std::size_t(line)];
        return layout::MeasureRightX(p.score(), p.view(), 1, first,
                                     first + pg.LineMeasureCount[std::size_t(line)] - 1, measure);
    }
};

struct SpacingCase
{
    const char *what;
    int staves, measures;
    float width;
    std::vector<Name> names;
};

// Every name stands a step or more clear of every name of its staff drawn at
// its height, in its stored order, never left of where it is stored, and a
// name that had to move ends before the bar line after its measure.
TEST(ChordSymbolSpacing, NamesABeatApartStandClearOfEachOtherInsideTheirBars)
{
    const std::vector<SpacingCase> cases = {
        {"two names a beat apart in a wide bar", 1, 2, 8.0f, {{1, 1, 1.0f, kGm7}, {1, 1, 2.0f, kC7}}},
        {"a name on every beat of 4/4",
         1,
         3,
         5.0f,
         {{1, 1, 0.5f, kCsm7},
          {1, 1, 1.5f, kAbm7},
          {1, 1, 2.5f, kFsm7},
          {1, 1, 3.5f, kGsm7},
          {1, 2, 0.5f, kBbm}}},
        {"a name on every beat of 3/4",
         1,
         3,
         4.0f,
         {{1, 2, 0.5f, kGm7}, {1, 2, 1.5f, kC7}, {1, 2, 2.5f, kAbm7}}},
        {"the bar at a line's end",
         1,
         3,
         5.0f,
         {{1, 3, 0.5f, kCsm7}, {1, 3, 1.5f, kAbm7}, {1, 3, 2.5f, kFsm7}, {1, 3, 3.5f, kGsm7}}},
        {"a bar its names send on to the next line",
         1,
         5,
         6.0f,
         {{1, 4, 0.5f, kCsm7},
          {1, 4, 1.5f, kAbm7},
          {1, 4, 2.5f, kFsm7},
          {1, 4, 3.5f, kGsm7},
          {1, 4, 4.5f, kBbm}}},
        {"both staves of a pair",
         2,
         2,
         5.0f,
         {{1, 1, 0.5f, kGm7},
          {1, 1, 1.5f, kC7},
          {2, 1, 0.5f, kAbm7},
          {2, 1, 1.5f, kFsm7},
          {2, 1, 2.5f, kBbm}}},
    };
    for (const SpacingCase &c : cases) {
        SCOPED_TRACE(c.what);
        NamePage page(c.staves, c.measures, c.width, c.names);
        const std::vector<DrawnName> drawn = page.Draw();
        ASSERT_EQ(drawn.size(), c.names.size());
        const std::vector<int32_t> &el = page.elements;
        ASSERT_EQ(el.size(), c.names.size());
        // The draw order is the walk's; match each drawn name by its element.
        std::vector<DrawnName> byName;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            const double shift = render::ChordSymbolShift(page.p.score(), page.p.view(), 1, el[i]);
            const double x = page.StoredX(c.names[i]) + shift;
            auto it = std::find_if(drawn.begin(), drawn.end(),
                                   [&](const DrawnName &d) { return std::abs(d.PenX - x) < 0.01; });
            ASSERT_NE(it, drawn.end()) << "name " << i << " is not drawn where ChordSymbolShift says";
            EXPECT_GE(shift, 0.0);
            byName.push_back(*it);
        }
        const double step = page.p.view().StepHeight;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            for (std::size_t j = 0; j < i; ++j) {
                if (c.names[i].Staff != c.names[j].Staff)
                    continue;
                const QRectF &a = byName[j].Ink, &b = byName[i].Ink;
                EXPECT_GE(b.left() - a.right(), step) << "name " << i << " touches name " << j;
            }
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            if (byName[i].PenX > page.StoredX(c.names[i]) + 0.01) {
                EXPECT_LT(byName[i].Ink.right(), page.BarAfter(c.names[i].Measure))
                    << "moved name " << i << " runs past its bar line";
            }
        }
    }
}

// A name that touches no other stands where it is stored, and its bar keeps
// its width: a score whose names are clear of each other draws as before.
TEST(ChordSymbolSpacing, NamesClearOfEachOtherStandWhereStored)
{
    const std::vector<Name> names = {{1, 1, 0.5f, kCsm7},
                                     {1, 1, 2.5f, kAbm7},
                                     {1, 1, 4.5f, kFsm7},
                                     {1, 1, 6.5f, kGsm7},
                                     {1, 2, 0.5f, kBbm}};
    NamePage page(1, 3, 8.0f, names);
    const std::vector<DrawnName> drawn = page.Draw();
    ASSERT_EQ(drawn.size(), names.size());
    for (const Name &n : names) {
        const double x = page.StoredX(n);
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                                [&](const DrawnName &d) { return std::abs(d.PenX - x) < 0.01; }))
            << "name at " << n.X << " of bar " << n.Measure;
    }
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ(layout::DrawnMeasureWidth(page.p.score(), page.p.view(), m), 8.0f);
}

// The screen and the printer (whose music font of 20 points covers the
// screen's 24) put every name at one place.
TEST(ChordSymbolSpacing, ScreenAndPrintPlaceNamesAlike)
{
    NamePage page(1, 2, 5.0f,
                  {{1, 1, 0.5f, kCsm7}, {1, 1, 1.5f, kAbm7}, {1, 1, 2.5f, kFsm7}, {1, 1, 3.5f, kGsm7}});
    const std::vector<DrawnName> screen = page.Draw();
    page.p.target.SetUnitsPerPoint(96.0 / 72.0 * 1.2);
    const std::vector<DrawnName> print = page.Draw(render::RenderMode::Printer);
    ASSERT_EQ(screen.size(), print.size());
    for (std::size_t i = 0; i < screen.size(); ++i) {
        EXPECT_FLOAT_EQ(screen[i].PenX, print[i].PenX);
        EXPECT_NEAR(screen[i].Ink.right(), print[i].Ink.right(), 0.01);
    }
}

} // namespace
