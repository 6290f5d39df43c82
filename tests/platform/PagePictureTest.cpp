#include "platform/PagePicture.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tavrino;

// A page picture is laid out, drawn on and copied as an ordinary picture of
// its size and format, whatever memory holds it.
TEST(PagePicture, DrawsAndCopiesAsAnOrdinaryPicture)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        const QSize size(916, 1311); // larger than the memory taken from the system apart
        QImage picture = platform::PagePicture(size, format);
        QImage ordinary(size, format);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), size);
        EXPECT_EQ(picture.format(), format);
        EXPECT_EQ(picture.bytesPerLine(), ordinary.bytesPerLine());

        for (QImage *image : {&picture, &ordinary}) {
            image->fill(Qt::white);
            QPainter p(image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::black);
            p.drawEllipse(QRectF(100.5, 200.25, 500, 700));
        }
        EXPECT_TRUE(picture == ordinary);

        // A copy drawn on leaves the picture as it was.
        QImage copy = picture;
        copy.fill(Qt::red);
        EXPECT_TRUE(picture == ordinary);
    }
    EXPECT_TRUE(platform::PagePicture(QSize(0, 10), QImage::Format_RGB32).isNull());
    EXPECT_TRUE(platform::PagePicture(QSize(10, 10), QImage::Format_Invalid).isNull());
}
