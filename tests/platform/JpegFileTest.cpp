#include "platform/JpegFile.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace tavrino;

namespace {

// A page-sized picture whose JPEG is far larger than any write buffer.
QImage BusyPicture()
{
    QImage image(900, 1300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    return image;
}

} // namespace

// /dev/full refuses every write with "no space left", as a full disk does:
// the user is told the disk is full, not that some unknown error happened.
TEST(JpegFile, AFullDiskIsNamedAsSuch)
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full";
    QString why;
    EXPECT_FALSE(platform::WriteJpeg(BusyPicture(), full, 100, &why));
    EXPECT_EQ(why, QString::fromUtf8(platform::kDiskFullText));
}

// A buffer used again for a smaller page holds that page's JPEG alone, with
// nothing of the larger one after it.
TEST(JpegFile, ABufferUsedAgainHoldsOnlyTheNewJpeg)
{
    QImage small(200, 100, QImage::Format_RGB32);
    small.fill(Qt::white);
    QByteArray alone;
    ASSERT_TRUE(platform::EncodeJpeg(small, 100, &alone));

    QByteArray buffer;
    ASSERT_TRUE(platform::EncodeJpeg(BusyPicture(), 100, &buffer));
    ASSERT_GT(buffer.size(), alone.size());
    ASSERT_TRUE(platform::EncodeJpeg(small, 100, &buffer));
    EXPECT_TRUE(buffer == alone);
}
