// Chord names that would crowd each other: the bar's content spreads under
// them so that each stands over the head of its beat, with white between
// every two of them on the screen, on paper and in pictures; a bar never
// grows past its line for them, and no name leaves the page. Names that
// touch nothing stand where they are stored.

#include "SymbolPageFixture.h"
#include "common/GlyphInk.h"
#include "layout/PageFlow.h"
#include "model/SymbolTable.h"
#include "render/ChordSymbolPlace.h"
#include "render/MusicGlyphs.h"
#include "render/PageFrame.h"
#include "render/PainterTarget.h"
#include "render/RiseFlow.h"

#include <QImage>
#include <QRectF>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace tavrino;
using namespace tavrino::model;
using symtest::SymbolPage;

// Chord indexes of the palette.
constexpr int kC = 0, kC7 = 2, kCsm7 = 7, kD = 8, kDm7 = 11, kE = 15, kEm = 17, kF = 22, kFsm = 27,
              kFsm7 = 28, kG = 29, kG7 = 30, kGm7 = 32, kGsm7 = 35, kA = 36, kAm = 38, kAbm7 = 42, kB = 43,
              kBbm = 48;

// The printer's point spans 1.2 of the screen's.
constexpr double kPaperUnitsPerPoint = 96.0 / 72.0 * 1.2;

struct Name
{
    int Staff, Measure;
    float X;
    int Chord;
};

// A name or a head as the walk drew it: its element, staff and measure,
// where its pen stood and, for a name, its ink.
struct Drawn
{
    int32_t Element = 0;
    int Staff = 0, Measure = 0, Line = 0;
    float X = 0; // stored
    double Pen = 0;
    QRectF Ink;
};

bool IsChordName(const Score &score, const ScoreElement &e)
{
    return e.Kind == kKindSymbol && score.SymbolData[std::size_t(e.SymbolIndex)].Code == SymChord;
}

// Tells which element the calls that follow draw.
class CallOwner : public render::ElementWatch
{
public:
    CallOwner(const Score &score, const render::RecordingTarget &target) : score_(score), target_(target) {}
    void Drawing(const ScoreElement &e) override
    {
        starts.push_back({int32_t(&e - score_.ScoreData.data()), target_.Calls().size(), Line});
    }
    struct Start
    {
        int32_t Element;
        std::size_t Call;
        int Line;
    };
    std::vector<Start> starts;

private:
    const Score &score_;
    const render::RecordingTarget &target_;
};

// A page of `measures` bars of `width` columns on `staves` staves, a quarter
// note at each of `heads` in every bar of every staff, and the names placed
// above the staves; flowed as the editor flows it.
struct NamePage
{
    SymbolPage p;

    NamePage(int staves, int measures, float width, const std::vector<float> &heads,
             const std::vector<Name> &names, int canvasWidth = 916)
        : p(staves, measures, width)
    {
        p.view().CanvasWidth = canvasWidth;
        for (int s = 1; s <= staves; ++s)
            for (int m = 1; m <= measures; ++m)
                for (const float x : heads)
                    p.AddNote(int16_t(s), int16_t(m), x, -5.0f);
        for (const Name &n : names)
            p.AddSymbol(int16_t(n.Staff), int16_t(n.Measure), n.X, -13.0f, SymChord, n.Chord);
        render::FlowPages(p.score(), p.view());
    }

    std::vector<Drawn> Draw(int page, render::RenderMode mode);
    QImage Picture(int page, render::RenderMode mode);

    // The names of a drawing, by line and staff in the order they stand.
    static std::vector<std::vector<Drawn>> Rows(const Score &score, const std::vector<Drawn> &drawn)
    {
        std::map<std::pair<int, int>, std::vector<Drawn>> rows;
        for (const Drawn &d : drawn)
            if (IsChordName(score, score.ScoreData[std::size_t(d.Element)]))
                rows[{d.Line, d.Staff}].push_back(d);
        std::vector<std::vector<Drawn>> out;
        for (auto &[key, row] : rows) {
            std::sort(row.begin(), row.end(), [](const Drawn &a, const Drawn &b) { return a.Pen < b.Pen; });
            out.push_back(row);
        }
        return out;
    }
};

// The names and heads of a page as the walk draws them on the screen or
// on paper: each with the pen of its first print.
std::vector<Drawn> DrawNames(SymbolPage &p, int page, render::RenderMode mode)
{
    render::RecordingTarget target(float(p.view().CanvasWidth), float(p.view().CanvasHeight));
    target.SetUnitsPerPoint(mode == render::RenderMode::Printer ? kPaperUnitsPerPoint : 96.0 / 72.0);
    Score &score = p.score();
    ScoreView &view = p.view();
    // The frame first, as the page is drawn: it plans the names' rise.
    render::RecordingTarget frame(float(view.CanvasWidth), float(view.CanvasHeight));
    frame.SetUnitsPerPoint(target.UnitsPerPoint());
    render::DrawPageFrame(
        score, view, mode == render::RenderMode::Printer ? render::kRenderPrinter : render::kRenderScreen,
        frame, int16_t(page));
    CallOwner owner(score, target);
    render::WalkPageSymbols(mode, target, page, score, view, render::RenderOptions{}, owner);
    std::vector<Drawn> out;
    const auto &calls = target.Calls();
    for (std::size_t k = 0; k < owner.starts.size(); ++k) {
        const auto &s = owner.starts[k];
        const std::size_t end = k + 1 < owner.starts.size() ? owner.starts[k + 1].Call : calls.size();
        const ScoreElement &e = score.ScoreData[std::size_t(s.Element)];
        for (std::size_t c = s.Call; c < end; ++c) {
            if (calls[c].op != render::DrawCall::Op::Print)
                continue;
            Drawn d{s.Element, e.Staff, e.Measure, s.Line, 0.0f, calls[c].state.CurrentX, QRectF()};
            if (IsChordName(score, e)) {
                d.X = score.SymbolData[std::size_t(e.SymbolIndex)].X;
                d.Ink = *test::InkOfCall(target, calls[c]);
            } else if (e.Kind == kKindNote) {
                d.X = score.NoteData[std::size_t(e.NoteIndex)].X;
            } else {
                break;
            }
            out.push_back(d);
            break;
        }
    }
    return out;
}

// A picture of the page's symbols as the screen or the paper draws them.
QImage NamesPicture(SymbolPage &p, int page, render::RenderMode mode)
{
    ScoreView &view = p.view();
    QImage image(view.CanvasWidth, view.CanvasHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    render::PainterTarget target(image);
    target.SetUnitsPerPoint(mode == render::RenderMode::Printer ? kPaperUnitsPerPoint : 96.0 / 72.0);
    render::RecordingTarget frame(float(view.CanvasWidth), float(view.CanvasHeight));
    frame.SetUnitsPerPoint(target.UnitsPerPoint());
    render::DrawPageFrame(
        p.score(), view, mode == render::RenderMode::Printer ? render::kRenderPrinter : render::kRenderScreen,
        frame, int16_t(page));
    layout::CalcLineStaffY(p.score(), view, page);
    render::PageSymbolsWindow window;
    window.RenderingForOutput = 1;
    render::DrawPageSymbols(mode, target, page, p.score(), view, window);
    return image;
}

std::vector<Drawn> NamePage::Draw(int page, render::RenderMode mode)
{
    return DrawNames(p, page, mode);
}

QImage NamePage::Picture(int page, render::RenderMode mode)
{
    return NamesPicture(p, page, mode);
}

const render::RenderMode kModes[] = {render::RenderMode::Canvas, render::RenderMode::Printer};

const char *ModeName(render::RenderMode mode)
{
    return mode == render::RenderMode::Printer ? "paper" : "screen";
}

// The widest run of pixel columns between two inks with no ink in the rows
// they share: the white a reader sees between them.
int WhiteColumnsBetween(const QImage &image, const QRectF &a, const QRectF &b)
{
    const int top = int(std::floor(std::min(a.top(), b.top()))) - 1;
    const int bottom = int(std::ceil(std::max(a.bottom(), b.bottom()))) + 1;
    const int from = std::max(0, int(std::floor(a.left())));
    const int to = std::min(image.width() - 1, int(std::ceil(b.right())));
    int best = 0, run = 0;
    for (int x = from; x <= to; ++x) {
        bool ink = false;
        for (int y = std::max(0, top); y <= std::min(image.height() - 1, bottom) && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 250; // the faintest edge of a glyph counts
        run = ink ? 0 : run + 1;
        // Only white that lies between the two inks' middles counts.
        if (x > a.center().x() && x < b.center().x())
            best = std::max(best, run);
    }
    return best;
}

struct BeatCase
{
    const char *what;
    int staves, measures;
    float width;
    std::vector<float> heads;
    std::vector<Name> names;
};

// Names on every beat over quarters and eighths, in 4/4 and 3/4: the bar's
// notes spread under them, so that each name stands over the head of its
// beat as a name that touches nothing does, on the screen and on paper
// alike; every two names keep half a staff space of white between their
// inks; stored places and widths never change.
TEST(ChordSymbolSpacing, CrowdedNamesStandOverTheHeadsOfTheirBeats)
{
    const std::vector<float> quarters4 = {0.5f, 1.5f, 2.5f, 3.5f};
    const std::vector<float> quarters3 = {0.5f, 1.5f, 2.5f};
    const std::vector<float> eighths4 = {0.25f, 0.75f, 1.25f, 1.75f, 2.25f, 2.75f, 3.25f, 3.75f};
    const std::vector<float> eighths3 = {0.25f, 0.75f, 1.25f, 1.75f, 2.25f, 2.75f};
    const std::vector<BeatCase> cases = {
        {"4/4 over quarters",
         1,
         3,
         4.0f,
         quarters4,
         {{1, 2, 0.5f, kCsm7}, {1, 2, 1.5f, kAbm7}, {1, 2, 2.5f, kFsm7}, {1, 2, 3.5f, kGsm7}}},
        {"3/4 over quarters",
         1,
         3,
         3.0f,
         quarters3,
         {{1, 2, 0.5f, kGm7}, {1, 2, 1.5f, kC7}, {1, 2, 2.5f, kAbm7}}},
        {"4/4 over eighths",
         1,
         3,
         4.0f,
         eighths4,
         {{1, 2, 0.25f, kCsm7}, {1, 2, 1.25f, kAbm7}, {1, 2, 2.25f, kFsm7}, {1, 2, 3.25f, kGsm7}}},
        {"3/4 over eighths",
         1,
         3,
         3.0f,
         eighths3,
         {{1, 2, 0.25f, kGm7}, {1, 2, 1.25f, kC7}, {1, 2, 2.25f, kAbm7}}},
        {"names on every eighth",
         1,
         3,
         4.0f,
         eighths4,
         {{1, 2, 0.25f, kC7},
          {1, 2, 0.75f, kAm},
          {1, 2, 1.25f, kDm7},
          {1, 2, 1.75f, kG7},
          {1, 2, 2.25f, kEm},
          {1, 2, 2.75f, kAm},
          {1, 2, 3.25f, kDm7},
          {1, 2, 3.75f, kG7}}},
        {"the bar at a line's end",
         1,
         3,
         4.0f,
         quarters4,
         {{1, 3, 0.5f, kCsm7}, {1, 3, 1.5f, kAbm7}, {1, 3, 2.5f, kFsm7}, {1, 3, 3.5f, kGsm7}}},
        {"names over two bars",
         1,
         3,
         4.0f,
         quarters4,
         {{1, 1, 3.5f, kGsm7}, {1, 2, 0.5f, kCsm7}, {1, 2, 1.5f, kBbm}}},
        {"both staves of a pair",
         2,
         2,
         4.0f,
         quarters4,
         {{1, 1, 0.5f, kGm7},
          {1, 1, 1.5f, kC7},
          {2, 1, 0.5f, kAbm7},
          {2, 1, 1.5f, kFsm7},
          {2, 1, 2.5f, kBbm}}},
    };
    for (const BeatCase &c : cases) {
        SCOPED_TRACE(c.what);
        NamePage page(c.staves, c.measures, c.width, c.heads, c.names);
        const Score &score = page.p.score();
        std::map<int32_t, double> screenPens;
        for (const render::RenderMode mode : kModes) {
            SCOPED_TRACE(ModeName(mode));
            const std::vector<Drawn> drawn = page.Draw(1, mode);
            auto head = [&](const Drawn &name) -> const Drawn * {
                for (const Drawn &d : drawn)
                    if (!IsChordName(score, score.ScoreData[std::size_t(d.Element)]) &&
                        d.Staff == name.Staff && d.Measure == name.Measure && d.X == name.X)
                        return &d;
                return nullptr;
            };
            // A name and the head of its beat stand as the first name and
            // its head do: that one never moves.
            std::optional<double> over;
            std::size_t names = 0;
            for (const Drawn &d : drawn) {
                if (!IsChordName(score, score.ScoreData[std::size_t(d.Element)]))
                    continue;
                ++names;
                const Drawn *h = head(d);
                ASSERT_NE(h, nullptr);
                if (!over)
                    over = d.Pen - h->Pen;
                EXPECT_NEAR(d.Pen - h->Pen, *over, 0.01)
                    << "the name at " << d.X << " of bar " << d.Measure << " is not over its head";
                if (mode == render::RenderMode::Canvas) {
                    screenPens[d.Element] = d.Pen;
                } else {
                    EXPECT_NEAR(d.Pen, screenPens[d.Element], 0.01) << "paper puts the name elsewhere";
                }
            }
            EXPECT_EQ(names, c.names.size());
            const double halfSpace = page.p.view().StepHeight;
            for (const std::vector<Drawn> &row : NamePage::Rows(score, drawn))
                for (std::size_t k = 1; k < row.size(); ++k)
                    EXPECT_GE(row[k].Ink.left() - row[k - 1].Ink.right(), halfSpace - 0.01)
                        << "the names at " << row[k - 1].X << " and " << row[k].X << " touch";
        }
        for (int m = 1; m <= c.measures; ++m)
            EXPECT_EQ(score.MeasureData[std::size_t(m)].Width, c.width);
        for (const Name &n : c.names)
            EXPECT_TRUE(
                std::any_of(score.SymbolData.begin() + 1, score.SymbolData.end(), [&](const ScoreSymbol &s) {
                    return s.Code == SymChord && s.ArgB == n.Chord && s.X == n.X;
                }));
    }
}

// Two names half a column apart, for every pair of letters (and the chart's
// "G Em" and "A F#m"): at least half a staff space of white between their
// inks, by the drawing's own measure and in the pixels the screen and the
// paper draw, where a glyph's faintest edge counts as ink; names of
// neighbouring bars likewise.
TEST(ChordSymbolSpacing, NamesHalfAColumnApartKeepWhiteBetweenTheirInks)
{
    const int letters[] = {kC, kD, kE, kF, kG, kA, kB};
    std::vector<std::pair<int, int>> pairs;
    for (const int a : letters)
        for (const int b : letters)
            pairs.emplace_back(a, b);
    pairs.emplace_back(kG, kEm);
    pairs.emplace_back(kA, kFsm);
    std::vector<Name> names;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        names.push_back({1, int(k) + 1, 0.25f, pairs[k].first});
        names.push_back({1, int(k) + 1, 0.75f, pairs[k].second});
    }
    NamePage page(1, int(pairs.size()), 2.0f, {0.25f, 0.75f}, names);
    const Score &score = page.p.score();
    const double halfSpace = page.p.view().StepHeight;
    std::size_t seen = 0;
    for (int pg = 1; pg <= page.p.view().PageCount; ++pg)
        for (const render::RenderMode mode : kModes) {
            SCOPED_TRACE(std::string(ModeName(mode)) + " page " + std::to_string(pg));
            const std::vector<Drawn> drawn = page.Draw(pg, mode);
            const QImage picture = page.Picture(pg, mode);
            for (const std::vector<Drawn> &row : NamePage::Rows(score, drawn)) {
                if (mode == render::RenderMode::Canvas)
                    seen += row.size();
                for (std::size_t k = 1; k < row.size(); ++k) {
                    const auto chord = [&](const Drawn &d) {
                        return render::MusicGlyphs::ChordNames()[std::size_t(
                            score.SymbolData[std::size_t(score.ScoreData[std::size_t(d.Element)].SymbolIndex)]
                                .ArgB)];
                    };
                    SCOPED_TRACE(std::string(chord(row[k - 1])) + " " + chord(row[k]) + " in bar " +
                                 std::to_string(row[k].Measure));
                    EXPECT_GE(row[k].Ink.left() - row[k - 1].Ink.right(), halfSpace - 0.01);
                    EXPECT_GE(WhiteColumnsBetween(picture, row[k - 1].Ink, row[k].Ink), int(halfSpace));
                }
            }
        }
    EXPECT_EQ(seen, names.size());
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
    NamePage page(1, 3, 8.0f, {0.5f, 2.5f, 4.5f, 6.5f}, names);
    const std::vector<Drawn> drawn = page.Draw(1, render::RenderMode::Canvas);
    ScoreView &view = page.p.view();
    view.CurrentPage = 1;
    for (const Drawn &d : drawn) {
        if (!IsChordName(page.p.score(), page.p.score().ScoreData[std::size_t(d.Element)]))
            continue;
        EXPECT_NEAR(d.Pen, layout::CalcMeasurePos(page.p.score(), view, d.Measure) + d.X * view.XUnit, 0.01)
            << "name at " << d.X << " of bar " << d.Measure;
    }
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ(layout::DrawnMeasureWidth(page.p.score(), view, m), 8.0f);
}

struct OverWideCase
{
    const char *what;
    int measures;
    std::vector<float> widths;
    std::vector<float> heads; // in the crowded bar
    int crowded;
    std::vector<Name> names;
};

// Names that need more room than a line holds: the bar is never drawn wider
// than its line, every line drawn holds its bars (no empty staff before a
// first bar), the bar lines and every name stand inside the page, the line's
// closing bar line at its staff's end.
TEST(ChordSymbolSpacing, NamesNeverTakeABarPastItsLineNorLeaveThePage)
{
    std::vector<Name> sixteen;
    const int cycle[] = {kCsm7, kGsm7, kFsm7, kAbm7, kDm7, kBbm, kGm7, kC7};
    for (int k = 0; k < 16; ++k)
        sixteen.push_back({1, 2, 0.25f + 0.5f * float(k), cycle[k % 8]});
    std::vector<float> eighths;
    for (int k = 0; k < 16; ++k)
        eighths.push_back(0.25f + 0.5f * float(k));
    const std::vector<OverWideCase> cases = {
        {"a first bar of 24 columns with three names at its end",
         3,
         {24.0f, 4.0f, 4.0f},
         {0.5f, 22.5f, 23.0f, 23.5f},
         1,
         {{1, 1, 22.5f, kDm7}, {1, 1, 23.0f, kG7}, {1, 1, 23.5f, kC7}}},
        {"sixteen names in a middle bar of eighths", 3, {4.0f, 8.0f, 4.0f}, eighths, 2, sixteen},
        {"plain bars after one spread by a fraction of a column",
         9,
         {4.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f},
         {0.5f, 1.5f, 2.5f, 3.5f},
         1,
         {{1, 1, 0.5f, kCsm7}, {1, 1, 1.5f, kEm}, {1, 1, 2.5f, kCsm7}, {1, 1, 3.5f, kEm}}},
    };
    for (const OverWideCase &c : cases) {
        SCOPED_TRACE(c.what);
        SymbolPage p(1, c.measures, 4.0f);
        for (int m = 1; m <= c.measures; ++m)
            p.score().MeasureData[std::size_t(m)].Width = c.widths[std::size_t(m - 1)];
        for (const float x : c.heads)
            p.AddNote(1, int16_t(c.crowded), x, -5.0f);
        for (const Name &n : c.names)
            p.AddSymbol(int16_t(n.Staff), int16_t(n.Measure), n.X, -13.0f, SymChord, n.Chord);
        render::FlowPages(p.score(), p.view());
        const ScoreView &view = p.view();
        for (int pg = 1; pg <= view.PageCount; ++pg) {
            const ScorePage &page = view.PageData[std::size_t(pg)];
            for (int l = 1; l <= page.LineCount; ++l) {
                const int first = page.LineFirstMeasure[std::size_t(l)];
                const int count = page.LineMeasureCount[std::size_t(l)];
                EXPECT_GE(count, 1) << "line " << l << " of page " << pg << " holds no bar";
                const int last = first + count - 1;
                const double end = layout::LineRightX(p.score(), view, first, last);
                EXPECT_LE(end, view.CanvasWidth) << "line " << l << " ends past the page";
                const layout::LineOfMeasures bars(p.score(), view, pg, first);
                for (int m = first; m < last; ++m)
                    EXPECT_LE(bars.RightX(m, last), end) << "bar " << m << " passes its line's end";
                EXPECT_LE(bars.LeftX(last) + layout::DrawnMeasureWidth(p.score(), view, last) * view.XUnit,
                          end + 0.01)
                    << "bar " << last << " is drawn wider than its line";
            }
        }
        ASSERT_GE(view.PageData[1].LineMeasureCount[1], 1) << "an empty staff stands before the first bar";
        for (const render::RenderMode mode : kModes) {
            SCOPED_TRACE(ModeName(mode));
            const std::vector<Drawn> all = DrawNames(p, 1, mode);
            std::size_t names = 0;
            for (const std::vector<Drawn> &row : NamePage::Rows(p.score(), all)) {
                names += row.size();
                for (const Drawn &d : row) {
                    EXPECT_GE(d.Ink.left(), 0.0);
                    EXPECT_LE(d.Ink.right(), view.CanvasWidth) << "the name at " << d.X << " leaves the page";
                }
                for (std::size_t k = 1; k < row.size(); ++k)
                    EXPECT_GE(row[k].Ink.left() - row[k - 1].Ink.right(), view.StepHeight - 0.01)
                        << "the names at " << row[k - 1].X << " and " << row[k].X << " touch";
            }
            EXPECT_EQ(names, c.names.size());
        }
    }
}

// A long name over the last beat of a line's last bar ends inside the page,
// on the screen and on paper (and so in the pictures and the printed
// page, which show the whole canvas): at every width that ends a line there.
TEST(ChordSymbolSpacing, ANameOverALinesLastBarStaysInsideThePage)
{
    for (const float width : {4.0f, 5.0f, 6.0f, 7.0f})
        for (const int chord : {kCsm7, kGsm7, kFsm7, kAbm7}) {
            SCOPED_TRACE("bars of " + std::to_string(width) + " columns, chord " + std::to_string(chord));
            std::vector<float> heads;
            for (float x = 0.5f; x < width; x += 1.0f)
                heads.push_back(x);
            // A name over the last head of every bar.
            std::vector<Name> names;
            for (int m = 1; m <= 12; ++m)
                names.push_back({1, m, heads.back(), chord});
            NamePage page(1, 12, width, heads, names);
            for (const render::RenderMode mode : kModes)
                for (int pg = 1; pg <= page.p.view().PageCount; ++pg)
                    for (const std::vector<Drawn> &row : NamePage::Rows(page.p.score(), page.Draw(pg, mode)))
                        for (const Drawn &d : row)
                            EXPECT_LE(d.Ink.right(), page.p.view().CanvasWidth)
                                << ModeName(mode) << ": the name over bar " << d.Measure
                                << " leaves the page";
        }
}

// A bar whose names need more room than its line holds, as the line's only
// bar: where the line holds them with less white between them, each name
// still stands over its beat, with at least half a staff space of white;
// where not even that fits, each name stands nearer its own head than any
// other, none starts left of its bar's content (over the clef and time
// signature) or leaves the page, and no two touch. On the screen and on
// paper alike.
TEST(ChordSymbolSpacing, NamesABarCannotSpreadEnoughForStayByTheirBeats)
{
    const int cycle[] = {kCsm7, kGsm7, kFsm7, kAbm7, kDm7, kBbm, kGm7, kC7};
    const struct
    {
        const char *what;
        int count;
        float width;
        bool overBeats; // the line holds the names over their beats
    } cases[] = {
        {"fifteen names in a bar of 8 columns, held with less white", 15, 8.0f, true},
        {"sixteen names in a bar of 9 columns, more than the line holds", 16, 9.0f, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> heads;
        std::vector<Name> names;
        for (int k = 0; k < c.count; ++k) {
            heads.push_back(0.25f + (c.width - 0.5f) * float(k) / float(c.count));
            names.push_back({1, 2, heads.back(), cycle[k % 8]});
        }
        NamePage page(1, 4, c.width, heads, names);
        const Score &score = page.p.score();
        ScoreView &view = page.p.view();
        ASSERT_EQ(layout::LineOfMeasureOnPage(view, 1, 2), 2) << "the crowded bar opens a line";
        ASSERT_EQ(view.PageData[1].LineMeasureCount[2], 1) << "the crowded bar is its line's only bar";
        const double contentX = layout::MeasureContentX(score, view, 1, 2, 2);
        for (const render::RenderMode mode : kModes) {
            SCOPED_TRACE(ModeName(mode));
            const std::vector<Drawn> drawn = page.Draw(1, mode);
            std::vector<const Drawn *> headsDrawn, namesDrawn;
            for (const Drawn &d : drawn)
                if (d.Measure == 2)
                    (IsChordName(score, score.ScoreData[std::size_t(d.Element)]) ? namesDrawn : headsDrawn)
                        .push_back(&d);
            ASSERT_EQ(namesDrawn.size(), std::size_t(c.count));
            ASSERT_EQ(headsDrawn.size(), std::size_t(c.count));
            auto headOf = [&](const Drawn &name) {
                return *std::find_if(headsDrawn.begin(), headsDrawn.end(),
                                     [&](const Drawn *h) { return h->X == name.X; });
            };
            for (const Drawn *n : namesDrawn) {
                const Drawn *own = headOf(*n);
                EXPECT_GE(n->Ink.left(), contentX - 0.01)
                    << "the name at " << n->X << " stands over the header";
                EXPECT_LE(n->Ink.right(), view.CanvasWidth) << "the name at " << n->X << " leaves the page";
                if (c.overBeats) {
                    EXPECT_NEAR(n->Pen, own->Pen, 0.01) << "the name at " << n->X << " is not over its head";
                }
                for (const Drawn *h : headsDrawn) {
                    if (h != own) {
                        EXPECT_LT(std::abs(n->Pen - own->Pen), std::abs(n->Pen - h->Pen))
                            << "the name at " << n->X << " stands nearer the head at " << h->X;
                    }
                }
            }
            for (const std::vector<Drawn> &row : NamePage::Rows(score, drawn))
                for (std::size_t k = 1; k < row.size(); ++k)
                    EXPECT_GE(row[k].Ink.left() - row[k - 1].Ink.right(),
                              c.overBeats ? view.StepHeight - 0.01 : 0.0)
                        << "the names at " << row[k - 1].X << " and " << row[k].X << " touch";
        }
    }
}

// A bar stored wider than its line (30 columns) draws its notes at their
// places, the last ones past the page's edge: the names over them stay
// with them, not pulled into the page over nothing, and a name over a note
// the page shows stands over it; on the screen and on paper.
TEST(ChordSymbolSpacing, ANameStaysWithItsNoteInABarWiderThanItsLine)
{
    const std::vector<float> heads = {1.0f, 27.0f, 27.5f, 28.0f, 28.5f};
    SymbolPage p(1, 3, 4.0f);
    p.view().CanvasWidth = 916;
    p.score().MeasureData[2].Width = 30.0f;
    for (const float x : heads)
        p.AddNote(1, 2, x, -5.0f);
    const int chords[] = {kC, kCsm7, kGsm7, kFsm7, kBbm};
    for (std::size_t k = 0; k < heads.size(); ++k)
        p.AddSymbol(1, 2, heads[k], -13.0f, SymChord, chords[k]);
    render::FlowPages(p.score(), p.view());
    for (const render::RenderMode mode : kModes) {
        SCOPED_TRACE(ModeName(mode));
        const std::vector<Drawn> drawn = DrawNames(p, 1, mode);
        std::size_t names = 0;
        for (const Drawn &n : drawn) {
            if (!IsChordName(p.score(), p.score().ScoreData[std::size_t(n.Element)]))
                continue;
            ++names;
            const auto head = std::find_if(drawn.begin(), drawn.end(), [&](const Drawn &h) {
                return !IsChordName(p.score(), p.score().ScoreData[std::size_t(h.Element)]) &&
                       h.Measure == n.Measure && h.X == n.X;
            });
            ASSERT_NE(head, drawn.end());
            EXPECT_NEAR(n.Pen, head->Pen, 0.01) << "the name at " << n.X << " leaves its note";
        }
        EXPECT_EQ(names, heads.size());
    }
}

// An ending's number and the names beside it keep a staff space of white
// between their inks where they share a row, as two names do (the ending
// rises over them otherwise), each name still over its beat: names risen
// over high notes to the endings' row, after a second ending's number moved
// clear of the end repeat before it (in either slot) and after a first
// ending's; on the screen and on paper.
TEST(ChordSymbolSpacing, AnEndingsNumberAndTheNamesAfterItKeepWhite)
{
    const struct
    {
        const char *what;
        int barType, secondBarType; // of bar 3
        float nameX;
    } cases[] = {
        {"a second ending after an end repeat", layout::kMarkSecondEnding, 0, 1.0f},
        {"a second ending in the second slot", 0, layout::kMarkSecondEnding, 1.0f},
        {"a first ending", layout::kMarkFirstEnding, 0, 0.75f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SymbolPage p(1, 4, 4.0f);
        p.view().CanvasWidth = 916;
        // Bar 2 is a first ending of one bar, closed by the end repeat.
        p.score().MeasureData[2].BarType = layout::kMarkFirstEnding;
        p.score().MeasureData[2].EndingPosition = 1;
        p.score().MeasureData[3].BarType = int16_t(c.barType);
        p.score().MeasureData[3].EndingPosition = 1;
        p.score().MeasureData[3].SecondBarType = int16_t(c.secondBarType);
        // High notes, as in a chart's melody: the names rise over them to
        // the endings' row.
        for (int m = 1; m <= 4; ++m)
            p.AddNote(1, int16_t(m), m == 3 ? c.nameX : 1.0f, -15.0f);
        p.AddNote(1, 3, 2.5f, -15.0f);
        p.AddSymbol(1, 2, 1.0f, -13.0f, SymChord, kDm7);
        p.AddSymbol(1, 3, c.nameX, -13.0f, SymChord, kDm7);
        p.AddSymbol(1, 3, 2.5f, -13.0f, SymChord, kG7);
        render::FlowPages(p.score(), p.view());
        ASSERT_EQ(layout::LineOfMeasureOnPage(p.view(), 1, 3), 1) << "bar 3 stands inside the first line";
        for (const render::RenderMode mode : kModes) {
            SCOPED_TRACE(ModeName(mode));
            render::RecordingTarget frame(float(p.view().CanvasWidth), float(p.view().CanvasHeight));
            frame.SetUnitsPerPoint(mode == render::RenderMode::Printer ? kPaperUnitsPerPoint : 96.0 / 72.0);
            render::DrawPageFrame(p.score(), p.view(),
                                  mode == render::RenderMode::Printer ? render::kRenderPrinter
                                                                      : render::kRenderScreen,
                                  frame, 1);
            std::vector<QRectF> numbers;
            for (const render::DrawCall &call : frame.Calls())
                if (call.op == render::DrawCall::Op::Print && (call.text == "1." || call.text == "2."))
                    numbers.push_back(*test::InkOfCall(frame, call));
            ASSERT_FALSE(numbers.empty());
            const std::vector<Drawn> drawn = DrawNames(p, 1, mode);
            for (const Drawn &n : drawn) {
                if (!IsChordName(p.score(), p.score().ScoreData[std::size_t(n.Element)]))
                    continue;
                EXPECT_NEAR(n.Pen, layout::LineOfMeasures(p.score(), p.view(), 1, 1).ColumnX(n.Measure, n.X),
                            0.01)
                    << "the name of bar " << n.Measure << " leaves its beat";
                // On one row (their inks share a height) they stand a staff
                // space apart, on either side.
                for (const QRectF &number : numbers)
                    if (number.top() < n.Ink.bottom() && n.Ink.top() < number.bottom()) {
                        EXPECT_GE(std::max(n.Ink.left() - number.right(), number.left() - n.Ink.right()),
                                  2.0 * p.view().StepHeight - 0.01)
                            << "the name of bar " << n.Measure << " at " << n.X << " touches the number at "
                            << number.left();
                    }
            }
        }
    }
}

// The score's last bar, which its line holds as stored but not with all the
// room its names ask, stays on that line rather than stand alone on a line
// of its own drawn on to the staff's end: its names, and those of the bars
// before it, keep at least half a staff space of white, each nearer its own
// head than any other, inside the page; on the screen and on paper.
TEST(ChordSymbolSpacing, TheLastBarStaysOnItsLineRatherThanStandAlone)
{
    constexpr int kBm = 45, kFm7 = 25, kBb7 = 49;
    const std::vector<float> heads = {1.0f, 2.25f, 3.5f, 4.75f};
    // Four bars of six columns fill a line.
    NamePage page(1, 8, 6.0f, heads,
                  {{1, 5, 1.0f, kFm7},
                   {1, 5, 2.25f, kBb7},
                   {1, 8, 1.0f, kBm},
                   {1, 8, 2.25f, kFm7},
                   {1, 8, 3.5f, kC7},
                   {1, 8, 4.75f, kGm7}});
    const ScoreView &view = page.p.view();
    ASSERT_EQ(view.PageData[1].LineMeasureCount[1], 4) << "four bars of six columns fill a line";
    EXPECT_EQ(layout::LineOfMeasureOnPage(view, 1, 8), 2) << "the last bar stands alone on a line of its own";
    for (const render::RenderMode mode : kModes) {
        SCOPED_TRACE(ModeName(mode));
        const std::vector<Drawn> drawn = page.Draw(1, mode);
        const Score &score = page.p.score();
        for (const Drawn &n : drawn) {
            if (!IsChordName(score, score.ScoreData[std::size_t(n.Element)]))
                continue;
            EXPECT_LE(n.Ink.right(), view.CanvasWidth);
            auto headAt = [&](float x) {
                return std::find_if(drawn.begin(), drawn.end(), [&](const Drawn &h) {
                    return !IsChordName(score, score.ScoreData[std::size_t(h.Element)]) &&
                           h.Measure == n.Measure && h.X == x;
                });
            };
            const auto own = headAt(n.X);
            ASSERT_NE(own, drawn.end());
            for (const float x : heads) {
                const auto other = headAt(x);
                if (x != n.X && other != drawn.end()) {
                    EXPECT_LT(std::abs(n.Pen - own->Pen), std::abs(n.Pen - other->Pen))
                        << "the name at " << n.X << " of bar " << n.Measure << " stands nearer the head at "
                        << x;
                }
            }
        }
        for (const std::vector<Drawn> &row : NamePage::Rows(score, drawn))
            for (std::size_t k = 1; k < row.size(); ++k)
                EXPECT_GE(row[k].Ink.left() - row[k - 1].Ink.right(), view.StepHeight - 0.01)
                    << "the names at " << row[k - 1].X << " and " << row[k].X << " of bar " << row[k].Measure
                    << " touch";
    }
}

} // namespace
