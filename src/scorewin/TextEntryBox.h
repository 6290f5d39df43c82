#pragma once

// The in-place text box of the text tool. It opens at the click, in the
// window's default text font, and ends on its own events: Enter and losing
// the focus store the typed text (without its outer blanks) at the point
// recorded at the click, Esc stores nothing. No loop waits for it, so the
// window keeps handling its events; a click elsewhere takes the focus and so
// stores the text before the click is handled.

#include "edit/TypedText.h"

#include <QLineEdit>
#include <QPointer>

namespace tavrino::shell {

class ScoreForm;

class TextEntryBox : public QLineEdit
{
    Q_OBJECT
public:
    TextEntryBox(ScoreForm &form, QWidget *canvas, const edit::TextAnchor &anchor,
                 const edit::TextFont &font);

    // Ends the entry once: stores the text when `store`, then closes the box.
    void Finish(bool store);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Grow();

    QPointer<ScoreForm> form_;
    edit::TextAnchor anchor_;
    edit::TextFont font_;
    bool finished_ = false;
};

// True while the window's text box is open.
bool TextEntryActive(const ScoreForm &form);

} // namespace tavrino::shell
