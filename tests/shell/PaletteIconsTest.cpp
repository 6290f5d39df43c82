#include "shell/PaletteIcons.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <gtest/gtest.h>

using tavrino::shell::PaletteIcon;

namespace {

QImage Picture(const QIcon &icon)
{
    return icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The file, play and undo keys show the style's own pictures, pixel for
// pixel, though they are no longer asked of the style.
TEST(PaletteIcons, StandardKeysShowTheStylesPictures)
{
    const struct
    {
        const char *key;
        QStyle::StandardPixmap picture;
    } keys[] = {
        {"new", QStyle::SP_FileIcon},
        {"open", QStyle::SP_DialogOpenButton},
        {"save", QStyle::SP_DialogSaveButton},
        {"play", QStyle::SP_MediaPlay},
        {"pageplay", QStyle::SP_MediaSkipForward},
        {"stop", QStyle::SP_MediaStop},
        {"undo", QStyle::SP_ArrowBack},
    };
    for (const auto &k : keys) {
        const QImage ours = Picture(PaletteIcon(QString::fromUtf8(k.key)));
        ASSERT_FALSE(ours.isNull()) << k.key;
        EXPECT_EQ(ours, Picture(QApplication::style()->standardIcon(k.picture))) << k.key;
    }
}
