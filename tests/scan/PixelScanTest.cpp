#include "scan/PixelScan.h"

#include <QImage>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>

using tavrino::scan::ScanAxis;
using tavrino::scan::ScanGap;

namespace {

// A white page with black pixels at the given coordinates of one row (or
// one column) at 40.
QImage PageWithMarks(ScanAxis axis, std::initializer_list<int> marks)
{
    QImage image(700, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int m : marks) {
        if (axis == ScanAxis::Horizontal)
            image.setPixel(m, 40, qRgb(0, 0, 0));
        else
            image.setPixel(40, m, qRgb(0, 0, 0));
    }
    return image;
}

struct GapCase
{
    ScanAxis axis;
    std::initializer_list<int> marks;
    std::optional<int> gap;
};

} // namespace

TEST(PixelScan, GapBetweenTwoMarksOrNone)
{
    const GapCase cases[] = {
        {ScanAxis::Horizontal, {100, 101, 102, 130}, 30},
        {ScanAxis::Horizontal, {100, 110}, 10},
        {ScanAxis::Horizontal, {100, 108}, std::nullopt}, // one mark 9 pixels wide
        {ScanAxis::Horizontal, {100, 600}, std::nullopt}, // 500 or more apart
        {ScanAxis::Horizontal, {0, 20, 45}, 25},          // the edge never starts a mark
        {ScanAxis::Vertical, {50, 56}, 6},
        {ScanAxis::Vertical, {50, 55}, std::nullopt},
        {ScanAxis::Vertical, {50, 52, 61, 70}, 11},
    };
    for (const GapCase &c : cases) {
        const QImage image = PageWithMarks(c.axis, c.marks);
        // Dragged right to left (upwards): the scan still runs ascending.
        const auto scan = c.axis == ScanAxis::Horizontal
                              ? ScanGap(image, c.axis, 650.0f, 40.0f, 0.0f, 300.0f)
                              : ScanGap(image, c.axis, 40.0f, 650.0f, 300.0f, 0.0f);
        EXPECT_EQ(scan.Gap, c.gap) << "first mark " << *c.marks.begin();
        EXPECT_EQ(scan.From, 0);
        EXPECT_EQ(scan.To, 650);
        EXPECT_EQ(scan.Fixed, 40);
    }
}

TEST(PixelScan, OnlyDarkPixelsInsideTheImageCount)
{
    QImage image(200, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(20, 5, qRgb(63, 63, 63));
    image.setPixel(40, 5, qRgb(64, 0, 0)); // red component too bright
    image.setPixel(60, 5, qRgb(0, 0, 63));
    // The drag runs past the right edge, which reads as light.
    const auto scan = ScanGap(image, ScanAxis::Horizontal, 10.4f, 5.0f, 260.0f, 5.0f);
    EXPECT_EQ(scan.Gap, 40);
    EXPECT_EQ(scan.To, 260);
}

TEST(PixelScan, PathIsRoundedHalvesToEven)
{
    const QImage image = PageWithMarks(ScanAxis::Horizontal, {});
    const auto scan = ScanGap(image, ScanAxis::Horizontal, 2.5f, 40.5f, 7.5f, 0.0f);
    EXPECT_EQ(scan.From, 2);
    EXPECT_EQ(scan.To, 8);
    EXPECT_EQ(scan.Fixed, 40);
}
