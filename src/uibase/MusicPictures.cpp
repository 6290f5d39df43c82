#include "uibase/MusicPictures.h"

#include "layout/LineHeaders.h"
#include "render/MusicGlyphs.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace tavrino::shell {

namespace {

using render::MusicGlyphs;

// Music-font code points (the cell's top-left is the print position; at an em
// of 32 the baseline lies 90 below it, a staff step is 4).
constexpr char16_t kStaffLines = 0xAC1D; // five lines from y + 58 to y + 90, 32 wide
constexpr char16_t kSharp = 0xAC01;
constexpr char16_t kFlat = 0xAC02;
constexpr char16_t kTrebleClef = 0xAC91;
constexpr double kDesignEm = MusicGlyphs::DesignEm;
constexpr double kStaffTopInCell = 58;
constexpr double kBaselineInCell = 90;
constexpr double kStaffHeight = 32;
constexpr double kStep = 4;

// Diatonic position of the treble staff's top line.
constexpr int kTopLinePosition = 70;

const MusicGlyphs &Layer()
{
    return MusicGlyphs::Instance();
}

QPixmap Blank(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}

void Print(QPainter &p, double x, double y, char16_t ch, double em)
{
    const QChar c(ch);
    Layer().Draw(p, x, y, QStringView(&c, 1), em, Qt::black, false);
}

// The character's ink at em, with the cell at the origin.
QRectF Ink(char16_t ch, double em)
{
    const std::optional<QRectF> box = Layer().InkBox(ch);
    if (!box)
        return {};
    const double s = em / kDesignEm;
    return QRectF(box->x() * s, box->y() * s, box->width() * s, box->height() * s);
}

// Five staff lines across [x0, x1] with the top line at top.
void DrawStaff(QPainter &p, double x0, double x1, double top, double em)
{
    const double s = em / kDesignEm;
    const int pieces = int(std::ceil((x1 - x0) / (kStaffHeight * s)));
    const QString run(pieces, QChar(kStaffLines));
    p.save();
    p.setClipRect(QRectF(x0, 0, x1 - x0, p.device()->height()));
    Layer().Draw(p, x0, top - kStaffTopInCell * s, run, em, Qt::black, false);
    p.restore();
}

// A mark printed on a staff piece: centred across, cell at the staff's bar row.
QPixmap OnStaff(char16_t ch, QSize size, double em, double markGap)
{
    QPixmap pm = Blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = em / kDesignEm;
    const QRectF ink = Ink(ch, em);
    const double x = (size.width() - ink.width()) / 2 - ink.x();
    if (markGap < 0) {
        // A bar-line sign: its baseline on the bottom line.
        const double top = (size.height() - kStaffHeight * s) / 2;
        DrawStaff(p, 3, size.width() - 3, top, em);
        Print(p, x, top - kStaffTopInCell * s, ch, em);
    } else {
        // A mark above the staff, its ink ending markGap above the top line.
        const double top = size.height() - kStaffHeight * s - 4;
        DrawStaff(p, 3, size.width() - 3, top, em);
        Print(p, x, top - markGap - ink.bottom(), ch, em);
    }
    return pm;
}

} // namespace

QPixmap MusicMarkPicture(char16_t code, QSize size, double maxEm)
{
    QPixmap pm = Blank(size);
    const QRectF design = Ink(code, kDesignEm);
    if (design.isEmpty())
        return pm;
    constexpr double kMargin = 3;
    const double fit = std::min((size.width() - 2 * kMargin) / design.width(),
                                (size.height() - 2 * kMargin) / design.height()) *
                       kDesignEm;
    const double em = std::min(maxEm, fit);
    const QRectF ink = Ink(code, em);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    Print(p, (size.width() - ink.width()) / 2 - ink.x(), (size.height() - ink.height()) / 2 - ink.y(), code,
          em);
    return pm;
}

QPixmap RepeatSignPicture(int option, QSize size)
{
    constexpr double kStaffEm = 22;
    switch (option) {
    case 0:
        return OnStaff(0xACDC, size, kStaffEm, -1); // end repeat
    case 1:
        return OnStaff(0xACDD, size, kStaffEm, -1); // start repeat
    case 2:
    case 3:
        return OnStaff(char16_t(0xACE2 + option - 2), size, kStaffEm, 3); // endings 1. and 2.
    default:
        break;
    }
    // Segno, Fine, D.S., fermata, D.C. and the two codas.
    static constexpr std::array<char16_t, 7> kMarks{0xACC0, 0xACE8, 0xACE5, 0xACC1, 0xACE6, 0xACEE, 0xACEF};
    if (option >= 8 && option <= 14)
        return MusicMarkPicture(kMarks[std::size_t(option - 8)], size, 30);
    return Blank(size);
}

QPixmap KeySignaturePicture(int key, QSize size)
{
    constexpr double kEm = 24;
    const double s = kEm / kDesignEm;
    QPixmap pm = Blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double top = (size.height() - kStaffHeight * s) / 2;
    DrawStaff(p, 3, size.width() - 3, top, kEm);
    // The clef's baseline on the G line, two steps above the bottom line.
    const double clefX = 5;
    Print(p, clefX, top + 24 * s - kBaselineInCell * s, kTrebleClef, kEm);
    // Sharps for 1..7, flats for 8..14, where the line headers put them.
    const char16_t ch = key <= 7 ? kSharp : kFlat;
    double x = clefX + Layer().Advance(kTrebleClef, kEm) + 3;
    for (int i = 0; i < layout::HeaderAccidentalCount(key); ++i) {
        const double position = layout::HeaderAccidentalY(key, i);
        const double centre = top + (kTopLinePosition - position) * kStep * s;
        Print(p, x, centre - kBaselineInCell * s, ch, kEm);
        x += Layer().Advance(ch, kEm) + 1;
    }
    return pm;
}

QLabel *MakePicturePreview(QWidget *parent, QSize pictureSize)
{
    auto *label = new QLabel(parent);
    constexpr int kFrame = 3;
    label->setFixedSize(pictureSize + QSize(2 * kFrame, 2 * kFrame));
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

} // namespace tavrino::shell
