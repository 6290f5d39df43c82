/*
 * Provides the text tool's in-place line edit on the canvas. StartTextEntry checks that the click
 * lies inside the score's staves and measures, stores and closes any box already open, and opens a
 * new box styled from the view's text font. The box widens as keys arrive. Enter, Esc, or a focus
 * loss that is not to a popup calls Finish, which unregisters the box from the form and gives the
 * focus back to the canvas; when storing, it also inserts the typed text as one edit.
 */
#include "scorewin/TextEntryBox.h"

#include "edit/TextObjects.h"
#include "model/Rounding.h"
#include "scorewin/ScoreForm.h"
#include "scorewin/ToolInsertions.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>

namespace tavrino::shell {

namespace {

// The box starts as wide as four wide characters and always keeps room for
// three more.
const QString kStartWidthText = QStringLiteral("가나다라");
const QString kRoomText = QStringLiteral("가나다");
constexpr double kCanvasUnitsPerPoint = 96.0 / 72.0;
constexpr int kFrame = 6;

// For example, 0x0000FF gives red 255, green 0 and blue 0.
QColor FromStoredColour(int32_t c)
{
    // Stored colours are 0x00BBGGRR.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

TextEntryBox::TextEntryBox(ScoreForm &form, QWidget *canvas, const edit::TextAnchor &anchor,
                           const edit::TextFont &font)
    : QLineEdit(canvas), form_(&form), anchor_(anchor), font_(font)
{
    setObjectName(QStringLiteral("InputString"));
    QFont f(QString::fromStdString(font.Name));
    // Converts the point size to canvas pixels at the current zoom: size 12 at zoom 1 gives 16.
    // The value is kept at least 1, so a tiny size or zoom still yields a font.
    f.setPixelSize(
        std::max(1, model::RoundTo<int>(double(font.Size) * kCanvasUnitsPerPoint * form.View().ZoomFactor)));
    f.setBold(font.Bold != 0);
    f.setItalic(font.Italic != 0);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, FromStoredColour(font.Colour));
    setPalette(pal);
    const QFontMetricsF m(f);
    resize(int(m.horizontalAdvance(kStartWidthText)) + kFrame, int(m.height()) + kFrame);
}

void TextEntryBox::Grow()
{
    const QFontMetricsF m(font());
    // The box only ever widens: the width of the text plus three more wide characters is compared
    // with the current width, so deleting characters never shrinks it.
    const int w = int(m.horizontalAdvance(text() + kRoomText)) + kFrame;
    if (width() < w)
        resize(w, height());
}

void TextEntryBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Finish(true);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        Finish(false);
        return;
    }
    // The box grows before the key is applied, so the new character lands inside room that is
    // already there.
    Grow();
    QLineEdit::keyPressEvent(event);
}

void TextEntryBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A popup (the input method's candidate list) takes the focus only for a while.
    if (event->reason() != Qt::PopupFocusReason)
        Finish(true);
}

void TextEntryBox::Finish(bool store)
{
    // This guard stops a second run: hide() below takes the focus away, and the focusOutEvent that
    // follows calls Finish again.
    if (finished_)
        return;
    finished_ = true;
    // Text and focus are read before hide() changes them. deleteLater keeps the box, and so
    // anchor_ and font_, alive until the edit below has used them.
    const std::string typed = text().toStdString();
    const bool hadFocus = hasFocus();
    hide();
    deleteLater();
    ScoreForm *form = form_;
    // form_ is a QPointer, so once the window is gone there is nothing left to notify.
    if (!form)
        return;
    form->SetTextBox(nullptr);
    if (hadFocus)
        form->bgPic()->setFocus();
    if (store)
        form->RunEdit([&] { return edit::InsertTypedText(form->Score(), anchor_, typed, font_); });
    form->ShowInputCursor();
}

bool TextEntryActive(const ScoreForm &form)
{
    return form.TextBox() != nullptr;
}

bool StartTextEntry(ScoreForm &form, const edit::ToolClick &click)
{
    if (click.Staff < 1 || click.Staff > form.Score().StaffDataCount || click.Measure < 1 ||
        click.Measure > form.Score().MeasureCount)
        return false;
    // One entry at a time: an open box stores its text first.
    if (auto *open = qobject_cast<TextEntryBox *>(form.TextBox()))
        open->Finish(true);
    const model::ScoreView &v = form.View();
    const edit::TextAnchor anchor{click.Staff, click.Measure, click.InsertX, float(click.Step)};
    const edit::TextFont font{v.TextFontName, v.TextFontSize, v.TextFontColor, v.TextFontBold,
                              v.TextFontItalic};
    auto *box = new TextEntryBox(form, form.bgPic(), anchor, font);
    // The box is centred vertically on the click.
    box->move(int(click.X), int(click.Y - box->height() / 2.0f));
    form.SetTextBox(box);
    form.bgPic()->SetCursorVisible(false);
    box->show();
    box->setFocus(Qt::OtherFocusReason);
    // The score stays unchanged until the box finishes in its own edit, so the click itself
    // reports no change.
    return false;
}

} // namespace tavrino::shell
