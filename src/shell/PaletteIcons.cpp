#include "shell/PaletteIcons.h"

#include "platform/AppFonts.h"

#include <QApplication>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace tavrino::shell {

namespace {

constexpr int kSize = 24;

QPixmap Blank()
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    return pm;
}

// One music-font character (a SMuFL code point) at the given baseline.
QPixmap Glyph(char32_t cp, int pixelSize, int x, int baseline, char32_t extra = 0, int extraX = 0,
              int extraBaseline = 0)
{
    QPixmap pm = Blank();
    const QString family = platform::MusicFontFamily();
    if (family.isEmpty())
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(family);
    f.setPixelSize(pixelSize);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QPointF(x, baseline), QString::fromUcs4(&cp, 1));
    if (extra)
        p.drawText(QPointF(extraX, extraBaseline), QString::fromUcs4(&extra, 1));
    return pm;
}

QPixmap Text(const QString &text, int pixelSize, bool bold, const QColor &colour = Qt::black)
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("NanumGothic"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return pm;
}

QPixmap Arrow()
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(7, 3);
    path.lineTo(7, 19);
    path.lineTo(11, 15);
    path.lineTo(14, 21);
    path.lineTo(16, 20);
    path.lineTo(13, 14);
    path.lineTo(18, 14);
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(path);
    return pm;
}

QPixmap Printer()
{
    QPixmap pm = Blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(7, 3, 10, 7);
    p.setBrush(QColor(190, 190, 190));
    p.drawRoundedRect(3, 9, 18, 8, 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(7, 14, 10, 7);
    p.drawLine(9, 17, 15, 17);
    return pm;
}

QPixmap Tuplet(const QString &number)
{
    QPixmap pm = Glyph(0xE1D5, 16, 3, 21, 0xE1D5, 12, 21);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(3, 7, 3, 4);
    p.drawLine(3, 4, 8, 4);
    p.drawLine(15, 4, 20, 4);
    p.drawLine(20, 4, 20, 7);
    QFont f(QStringLiteral("NanumGothic"));
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(8, 0, 7, 9), Qt::AlignCenter, number);
    return pm;
}

QPixmap Standard(QStyle::StandardPixmap sp)
{
    return QApplication::style()->standardIcon(sp).pixmap(kSize, kSize);
}

QPixmap Build(const QString &key)
{
    // SMuFL code points of the note values (stem up), rests and marks.
    static const QHash<QString, char32_t> notes = {
        {QStringLiteral("온음표"), 0xE1D2},     {QStringLiteral("이분음표"), 0xE1D3},
        {QStringLiteral("사분음표"), 0xE1D5},   {QStringLiteral("팔분음표"), 0xE1D7},
        {QStringLiteral("십육분음표"), 0xE1D9}, {QStringLiteral("삼십이분음표"), 0xE1DB},
    };
    static const QHash<QString, char32_t> rests = {
        {QStringLiteral("온쉼표"), 0xE4E3},     {QStringLiteral("이분쉼표"), 0xE4E4},
        {QStringLiteral("사분쉼표"), 0xE4E5},   {QStringLiteral("팔분쉼표"), 0xE4E6},
        {QStringLiteral("십육분쉼표"), 0xE4E7}, {QStringLiteral("삼십이분쉼표"), 0xE4E8},
    };
    if (const auto it = notes.find(key); it != notes.end())
        return Glyph(it.value(), 20, 7, key == QStringLiteral("온음표") ? 14 : 20);
    if (const auto it = rests.find(key); it != rests.end()) {
        const bool whole = key == QStringLiteral("온쉼표");
        const bool half = key == QStringLiteral("이분쉼표");
        if (!whole && !half)
            return Glyph(it.value(), 20, 7, 13);
        // The whole rest hangs from a staff line, the half rest sits on one.
        QPixmap pm = Glyph(it.value(), 20, 7, whole ? 11 : 14);
        QPainter p(&pm);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(4, whole ? 11 : 13, 19, whole ? 11 : 13);
        return pm;
    }
    if (key == QStringLiteral("점"))
        return Glyph(0xE1D5, 20, 4, 20, 0xE1E7, 14, 19);
    if (key == QStringLiteral("두점")) {
        QPixmap pm = Glyph(0xE1D5, 20, 2, 20, 0xE1E7, 11, 19);
        QPainter p(&pm);
        QFont f(platform::MusicFontFamily());
        f.setPixelSize(20);
        p.setFont(f);
        const char32_t dot = 0xE1E7;
        p.drawText(QPointF(17, 19), QString::fromUcs4(&dot, 1));
        return pm;
    }
    if (key == QStringLiteral("스템업"))
        return Glyph(0xE1D5, 20, 8, 20);
    if (key == QStringLiteral("스템다운"))
        return Glyph(0xE1D6, 20, 8, 7);
    if (key == QStringLiteral("스타카토"))
        return Glyph(0xE1D5, 18, 8, 15, 0xE4A3, 9, 19);
    if (key == QStringLiteral("테누토"))
        return Glyph(0xE1D5, 18, 8, 15, 0xE4A5, 8, 20);
    if (key == QStringLiteral("악센트"))
        return Glyph(0xE1D5, 18, 8, 15, 0xE4A1, 7, 19);
    if (key == QStringLiteral("잇단음표"))
        return Tuplet(QStringLiteral("n"));
    if (key == QStringLiteral("세잇단음"))
        return Tuplet(QStringLiteral("3"));
    if (key == QStringLiteral("화살표"))
        return Arrow();
    if (key == QStringLiteral("text"))
        return Text(QStringLiteral("가"), 16, true);
    if (key == QStringLiteral("textshape"))
        return Text(QStringLiteral("A가"), 11, true, QColor(30, 60, 170));
    if (key == QStringLiteral("new"))
        return Standard(QStyle::SP_FileIcon);
    if (key == QStringLiteral("open"))
        return Standard(QStyle::SP_DialogOpenButton);
    if (key == QStringLiteral("save"))
        return Standard(QStyle::SP_DialogSaveButton);
    if (key == QStringLiteral("print"))
        return Printer();
    if (key == QStringLiteral("play"))
        return Standard(QStyle::SP_MediaPlay);
    if (key == QStringLiteral("pageplay"))
        return Standard(QStyle::SP_MediaSkipForward);
    if (key == QStringLiteral("stop"))
        return Standard(QStyle::SP_MediaStop);
    if (key == QStringLiteral("undo"))
        return Standard(QStyle::SP_ArrowBack);
    return {};
}

} // namespace

QIcon PaletteIcon(const QString &imageKey)
{
    const QPixmap pm = Build(imageKey);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

} // namespace tavrino::shell
