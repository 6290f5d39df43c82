/*
 * Draws the whole two-staff tuplet picture onto a white RGB image, saves it with two enlarged
 * crops to the test output folder, then reads pixels back. The checks confirm that the first
 * triplet's beam is one unbroken bar across its three stems, and that the first stem runs from the
 * beam band down to its head. A pixel counts as ink when its grey level is below 128.
 */
#include "TupletPictureFixture.h"
#include "render/PageRedraw.h"
#include "render/PainterTarget.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

using namespace tavrino;
using namespace tavrino::model;
using tuptest::NoteX;
using tuptest::TupletPicture;
using namespace tuptest::treble;

namespace {

// The folder is created on every call, so each save below has somewhere to go whatever the order
// of the tests.
QString TupletOutputPath(const char *name)
{
    QDir().mkpath(QStringLiteral(TAVRINO_TEST_OUTPUT));
    return QDir(QStringLiteral(TAVRINO_TEST_OUTPUT)).filePath(QString::fromLatin1(name));
}

// Both ranges are inclusive, so a one-pixel column x..x over y..y+4 looks at five pixels.
int InkIn(const QImage &img, int x0, int x1, int y0, int y1)
{
    int ink = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            ink += qGray(img.pixel(x, y)) < 128;
    return ink;
}

} // namespace

TEST(TupletPicture, RendersTripletsWithBeamsAttachedToTheirStems)
{
    TupletPicture p;
    QImage img(p.view().CanvasWidth, p.view().CanvasHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        render::PainterTarget t(img);
        render::DrawScorePage(p.score(), p.view(), 0, t, 1, p.window);
    }
    // Only the full picture's save is asserted; the two zoomed crops are saved without a check.
    ASSERT_TRUE(img.save(TupletOutputPath("tuplet-groups.png")));
    img.copy(80, 0, 420, 300).scaled(1260, 900).save(TupletOutputPath("tuplet-groups-zoom1.png"));
    img.copy(480, 0, 436, 300).scaled(1308, 900).save(TupletOutputPath("tuplet-groups-zoom2.png"));

    // The first triplet's beam (row 0, stems up, beam line at B4) is one
    // unbroken bar from the first stem to the third.
    const int top = int(p.NoteY(B4)) + 12;
    const int x1 = int(NoteX(1, 0.5f)) + 9;
    const int x3 = int(NoteX(1, 2.5f)) + 9;
    // Every pixel column from the first stem to the third must have more than two dark pixels in
    // the five-row band starting at top, so a single broken column fails at its own x.
    for (int x = x1; x <= x3; ++x)
        EXPECT_GT(InkIn(img, x, x, top, top + 4), 2) << x;
    // The first note's stem joins its head to the beam.
    const int headY = int(p.NoteY(G4)) + 40;
    // Each row from just below the beam band down to the head needs ink within one pixel either
    // side of the first stem's column.
    for (int y = top + 4; y < headY; ++y)
        EXPECT_GT(InkIn(img, x1 - 1, x1 + 1, y, y), 0) << y;
}
