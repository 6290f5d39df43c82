// A printed PDF of a two-page score compared with the screen pages: the
// print scales the canvas onto the paper, so after scaling back each
// printed page must carry the ink of its screen page in the same places.

#include "output/OutputFixtures.h"
#include "platform/MessageBox.h"
#include "render/MusicGlyphs.h"
#include "render/PageFrame.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"
#include "render/SymbolPageFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;

namespace {

QString Out(const QString &name)
{
    QDir().mkpath(QStringLiteral(TAVRINO_TEST_OUTPUT));
    return QDir(QStringLiteral(TAVRINO_TEST_OUTPUT)).filePath(name);
}

// Two treble staves far apart, twelve measures of six columns over two
// pages, with notes, a chord, texts and graphics on both pages.
struct TwoPageScore : symtest::SymbolPage
{
    TwoPageScore() : SymbolPage(2, 12, 6.0f)
    {
        for (int s = 1; s <= 2; ++s) {
            score().StaffData[std::size_t(s)].SpaceAbove = 24;
            score().StaffData[std::size_t(s)].SpaceBelow = 24;
        }
        Layout();
        ScoreText title;
        title.Kind = -1;
        title.X = 330;
        title.Y = 4;
        title.Text = "두 쪽 악보";
        title.FontName = "바탕";
        title.FontSize = 18;
        AddText(0, 1, title);
        for (int16_t m = 1; m <= 12; ++m) {
            AddNote(1, m, 0.4f, -4, SymNoteQuarter, 67);
            AddNote(1, m, 1.8f, -6, SymNoteQuarter, 71, 1);
            const int32_t e = AddNote(1, m, 3.2f, -2, SymNoteHalf, 64);
            NoteOf(e).ChordY[0] = -5;
            NoteOf(e).ChordNote[0].Key = 69;
            AddNote(2, m, 0.4f, -8, SymNoteHalf, 74, 1);
            AddNote(2, m, 3.2f, -6, SymRestHalf, 0);
        }
        ScoreText words;
        words.X = 0.3f;
        words.Y = 4;
        words.Text = "가사 la la";
        words.FontName = "바탕";
        words.FontSize = 10;
        AddText(1, 2, words);
        for (int16_t m : {int16_t(2), int16_t(10)}) {
            ScoreGraphic g;
            g.Code = SymSlur;
            g.Staff1 = g.Staff2 = 1;
            g.Measure1 = g.Measure2 = m;
            g.X1 = 0.45f * 32;
            g.X2 = 1.85f * 32;
            g.Y1 = g.Y2 = -12;
            g.Param2 = 1;
            AddGraphic(g);
            g.Code = SymCrescendo;
            g.Staff1 = g.Staff2 = 2;
            g.X1 = 0.3f * 32;
            g.X2 = 4.0f * 32;
            g.Y1 = 3;
            g.Y2 = 4.5f;
            AddGraphic(g);
        }
        Layout();
    }
};

// Ink of an image scaled to the canvas size, in blocks of 4 x 4 canvas
// units: a block is inked when any of its pixels is dark. Blocks keep the
// comparison to where things are, not to how a rasteriser shades edges.
constexpr int kBlock = 4;

struct InkMap
{
    int w = 0, h = 0;
    std::vector<bool> ink;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && ink[std::size_t(y * w + x)]; }
};

InkMap Ink(const QImage &image, QSize canvas, int bottomCut)
{
    const QImage g = image.scaled(canvas, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_Grayscale8);
    InkMap m;
    m.w = canvas.width() / kBlock;
    m.h = (canvas.height() - bottomCut) / kBlock;
    m.ink.assign(std::size_t(m.w * m.h), false);
    for (int y = 0; y < m.h * kBlock; ++y) {
        const uchar *row = g.constScanLine(y);
        for (int x = 0; x < m.w * kBlock; ++x)
            if (row[x] < 128)
                m.ink[std::size_t((y / kBlock) * m.w + x / kBlock)] = true;
    }
    return m;
}

// Share of the inked blocks of `a` that have ink of `b` in a neighbouring block.
double Covered(const InkMap &a, const InkMap &b)
{
    long total = 0, hit = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            if (!a.At(x, y))
                continue;
            ++total;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = b.At(x + dx, y + dy);
            hit += found;
        }
    return total == 0 ? 1.0 : double(hit) / double(total);
}

// How many pixels of an image are dark.
long DarkPixels(const QImage &image)
{
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    long dark = 0;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            dark += g.constScanLine(y)[x] < 128;
    return dark;
}

} // namespace

// On every paper and orientation the print set-up offers the page keeps
// its proportions: scaled evenly to fit the printer's paint rectangle and
// centred on it (on A4 upright it fills the rectangle, as the canvas is
// A4's). The rest of the sheet stays white.
TEST(PrintPdfPages, PrintedPagesShowTheScreenPages)
{
    TwoPageScore p;
    ASSERT_EQ(p.view().PageCount, 2);
    outputtest::PrinterScope printerOn(true, p.view());
    const QSize canvas(p.view().CanvasWidth, p.view().CanvasHeight);

    // The screen pages without the aids the screen alone shows (the
    // end-of-line mark, standing past the line's end, and the grid).
    std::vector<QImage> screen;
    for (int16_t page = 1; page <= 2; ++page) {
        QImage img(canvas, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            render::PainterTarget t(img);
            p.view().CurrentPage = page;
            render::PageSymbolsWindow window = p.window;
            window.RenderingForOutput = 1;
            render::DrawScorePage(p.score(), p.view(), render::kRenderScreen, t, page, window);
        }
        img.save(Out(QStringLiteral("print-compare-screen-%1.png").arg(page)));
        screen.push_back(img);
    }
    p.view().CurrentPage = 1;

    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    struct Paper
    {
        const char *name;
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
    };
    for (const Paper &paper : {Paper{"a4", QPageSize::A4, QPageLayout::Portrait},
                               Paper{"a4-landscape", QPageSize::A4, QPageLayout::Landscape},
                               Paper{"b5-landscape", QPageSize::B5, QPageLayout::Landscape},
                               Paper{"letter", QPageSize::Letter, QPageLayout::Portrait},
                               Paper{"a3", QPageSize::A3, QPageLayout::Portrait},
                               Paper{"legal", QPageSize::Legal, QPageLayout::Portrait}}) {
        SCOPED_TRACE(paper.name);
        const QString name = QStringLiteral("print-compare-%1").arg(QString::fromUtf8(paper.name));
        const QString pdfPath = Out(name + QStringLiteral(".pdf"));
        QFile::remove(pdfPath);
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(pdfPath);
        pdf.setPageSize(QPageSize(paper.size));
        pdf.setPageOrientation(paper.orientation);
        output::QPrinterJob job(pdf);
        outputtest::RecordingProgress progress;
        platform::MsgRecorder boxes;
        ASSERT_EQ(output::PrintMusic(p.score(), p.view(), p.window, job, progress, "www.example.org").Result,
                  output::OutputResult::Done);
        EXPECT_TRUE(boxes.boxes().isEmpty());

        if (pdftoppm.isEmpty())
            GTEST_SKIP() << "pdftoppm is not installed; the PDF is at " << pdfPath.toStdString();
        // Where the page lands: the paint rectangle's largest part of the
        // canvas' shape, in its middle.
        const QRectF sheet = pdf.pageLayout().fullRectPoints();
        const QRectF paint = pdf.pageLayout().paintRectPoints();
        const double scale = std::min(paint.width() / canvas.width(), paint.height() / canvas.height());
        const QSizeF drawn(canvas.width() * scale, canvas.height() * scale);
        const QRectF page(paint.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        // Every page is rendered with as many pixels to a canvas unit as A4's
        // at 150 dots per inch: a smaller page is no blurrier.
        const int dpi = int(std::lround(150.0 * 0.8368 / scale));
        // Both pages on A4 upright, the first on other paper.
        const int pages = paper.size == QPageSize::A4 && paper.orientation == QPageLayout::Portrait ? 2 : 1;
        const QString prefix = Out(name);
        ASSERT_EQ(
            QProcess::execute(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-l"),
                                         QString::number(pages), QStringLiteral("-png"), pdfPath, prefix}),
            0);
        for (int n = 1; n <= pages; ++n) {
            const QImage printed(QStringLiteral("%1-%2.png").arg(prefix).arg(n));
            ASSERT_FALSE(printed.isNull()) << n;
            const double k = printed.width() / sheet.width();
            const QRect area =
                QRectF(page.x() * k, page.y() * k, page.width() * k, page.height() * k).toRect();
            const QImage drawnPage = printed.copy(area);
            drawnPage.save(Out(QStringLiteral("%1-printed-%2.png").arg(name).arg(n)));
            // The footer is the printer's own: the foot of the page is left out.
            const int footCut = 10 * int(p.view().StepHeight);
            const InkMap a = Ink(screen[std::size_t(n - 1)], canvas, footCut);
            const InkMap b = Ink(drawnPage, canvas, footCut);
            EXPECT_GT(Covered(a, b), 0.945) << "screen ink missing from printed page " << n;
            EXPECT_GT(Covered(b, a), 0.945) << "printed ink not on screen page " << n;
            // Nothing is printed beside the page.
            QImage beside = printed.convertToFormat(QImage::Format_RGB32);
            QPainter blank(&beside);
            blank.fillRect(area.adjusted(-2, -2, 2, 2), Qt::white);
            blank.end();
            EXPECT_EQ(DarkPixels(beside), 0) << "ink beside page " << n;
        }
    }
}

namespace {

// Prints every page of p to a PDF with the music glyphs as outlines (the glyph
// layer's cache off, as pages were printed before the font was embedded) or
// as glyph runs of the embedded font; returns the pages rendered by pdftoppm.
std::vector<QImage> PrintAndRender(TwoPageScore &p, bool glyphRuns, const QString &name)
{
    const QString pdfPath = Out(name + QStringLiteral(".pdf"));
    QFile::remove(pdfPath);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(pdfPath);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    render::MusicGlyphs::SetCacheEnabled(glyphRuns);
    output::QPrinterJob job(pdf);
    outputtest::RecordingProgress progress;
    const auto result = output::PrintMusic(p.score(), p.view(), p.window, job, progress, "www.example.org");
    render::MusicGlyphs::SetCacheEnabled(true);
    std::vector<QImage> pages;
    if (result.Result != output::OutputResult::Done)
        return pages;
    const QString prefix = Out(name);
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                     pdfPath, prefix}) != 0)
        return pages;
    for (int page = 1; page <= p.view().PageCount; ++page)
        pages.push_back(QImage(QStringLiteral("%1-%2.pgm").arg(prefix).arg(page))
                            .convertToFormat(QImage::Format_Grayscale8));
    return pages;
}

} // namespace

TEST(PrintPdfPages, EmbeddedMusicFontPrintsTheSamePicturesAsOutlines)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    TwoPageScore p;
    outputtest::PrinterScope printerOn(true, p.view());
    const std::vector<QImage> outlines = PrintAndRender(p, false, QStringLiteral("print-outlines"));
    const std::vector<QImage> runs = PrintAndRender(p, true, QStringLiteral("print-glyph-runs"));
    ASSERT_EQ(outlines.size(), 2u);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_LT(QFileInfo(Out(QStringLiteral("print-glyph-runs.pdf"))).size(),
              QFileInfo(Out(QStringLiteral("print-outlines.pdf"))).size());
    for (std::size_t page = 0; page < 2; ++page) {
        const QImage &a = outlines[page];
        const QImage &b = runs[page];
        ASSERT_EQ(a.size(), b.size());
        // Edges shade a little differently (a font's glyphs and a path go
        // through different rasterisers): a dark pixel of one page needs a
        // dark pixel of the other within one pixel; anything more is a glyph
        // moved, missing or changed.
        auto darkNear = [](const QImage &img, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < img.width() && ny < img.height() &&
                        img.constScanLine(ny)[nx] < 160)
                        return true;
                }
            return false;
        };
        long differing = 0, inked = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const bool inkA = a.constScanLine(y)[x] < 96, inkB = b.constScanLine(y)[x] < 96;
                inked += inkA;
                differing += (inkA && !darkNear(b, x, y)) || (inkB && !darkNear(a, x, y));
            }
        ASSERT_GT(inked, 1000) << page;
        EXPECT_LT(double(differing) / double(inked), 0.005) << "page " << page + 1;
    }
}
