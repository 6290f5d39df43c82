#include "shell/PaletteIcons.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using tavrino::shell::PaletteIcon;

namespace {

QImage Picture(const QIcon &icon)
{
    return icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The separate marks of a picture: the bounds of each 8-connected run of ink.
std::vector<QRect> InkParts(const QImage &picture)
{
    const int w = picture.width();
    const int h = picture.height();
    std::vector<char> seen(std::size_t(w * h), 0);
    auto ink = [&](int x, int y) { return qAlpha(picture.pixel(x, y)) > 100; };
    std::vector<QRect> parts;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[std::size_t(y0 * w + x0)] || !ink(x0, y0))
                continue;
            QRect bounds(x0, y0, 1, 1);
            std::vector<QPoint> todo{{x0, y0}};
            seen[std::size_t(y0 * w + x0)] = 1;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                bounds = bounds.united(QRect(p, QSize(1, 1)));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx;
                        const int y = p.y() + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h || seen[std::size_t(y * w + x)] || !ink(x, y))
                            continue;
                        seen[std::size_t(y * w + x)] = 1;
                        todo.push_back({x, y});
                    }
            }
            parts.push_back(bounds);
        }
    return parts;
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

// The slur's button shows an arc over several notes, the tie's an arc
// joining two notes on one line: the widest mark is the arc, the others
// are the note heads it spans.
TEST(PaletteIcons, SlurAndTieShowTheNotesTheyJoin)
{
    for (const char *key : {"이음줄", "이음줄2"}) {
        SCOPED_TRACE(key);
        std::vector<QRect> parts = InkParts(Picture(PaletteIcon(QString::fromUtf8(key))));
        ASSERT_GE(parts.size(), 3u);
        std::sort(parts.begin(), parts.end(),
                  [](const QRect &a, const QRect &b) { return a.width() > b.width(); });
        const QRect arc = parts.front();
        const std::vector<QRect> heads(parts.begin() + 1, parts.end());
        for (const QRect &head : heads) {
            EXPECT_GT(head.center().y(), arc.center().y()) << "the heads stand under the arc";
            EXPECT_LE(head.width(), 8);
        }
        if (std::string(key) == "이음줄") {
            EXPECT_GE(heads.size(), 3u);
        } else {
            ASSERT_EQ(heads.size(), 2u);
            EXPECT_LE(std::abs(heads[0].center().y() - heads[1].center().y()), 1) << "two equal notes";
            const int left = std::min(heads[0].center().x(), heads[1].center().x());
            const int right = std::max(heads[0].center().x(), heads[1].center().x());
            EXPECT_TRUE(left < arc.center().x() && arc.center().x() < right) << "the arc joins them";
        }
    }
}
