#pragma once

// The three property panels laid over a score window's canvas: the note
// panel, the controller panel and the measure panel. A right click opens and
// fills one; OK writes its checked values through the window's edit scope
// (one undoable edit, only when something changed), cancel hides it. The
// checks and the writing live in edit/PropertyPanels.h.

#include "edit/PropertyPanels.h"

#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavrino::shell {

class ScoreForm;
class UpDown;

// A panel's title: a left-button drag moves the panel by the pointer's
// displacement since the press.
class PanelTitle : public QLabel
{
    Q_OBJECT
public:
    PanelTitle(const QString &text, QWidget *panel);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint press_;
};

class NoteFrame : public QFrame
{
    Q_OBJECT
public:
    // The window's panel, made on first use when `create`.
    static NoteFrame *Of(ScoreForm &form, bool create);

    // Opens the panel on element `index` (a note, rest or accidental) and
    // chord slot `slot` (negative: the note itself). False when the element
    // names no note.
    bool Open(int32_t index, int slot);

    void Command3_Click();  // OK
    void Command4_Click();  // cancel
    void Command10_Click(); // octave down
    void Command9_Click();  // octave up
    void Command8_Click();  // instrument list
    void ControlList_Click();
    // Every box check, as when the boxes lose the focus.
    void CheckAllBoxes();

    int Slot() const { return slot_; }

private:
    explicit NoteFrame(ScoreForm &form);
    edit::NotePanelValues Values() const;

    QLineEdit *durationText_ = nullptr;
    QLineEdit *velocityText_ = nullptr;
    QLineEdit *timmingText_ = nullptr;
    QLineEdit *transText_ = nullptr;
    QLineEdit *instrumentText_ = nullptr;
    QLineEdit *fermataText_ = nullptr;
    QLineEdit *controlNumber_ = nullptr;
    QLineEdit *controlData_ = nullptr;
    UpDown *upDown2_ = nullptr;
    UpDown *upDown3_ = nullptr;
    UpDown *upDown4_ = nullptr;
    UpDown *upDown5_ = nullptr;
    QCheckBox *check1_ = nullptr; // stem down
    QCheckBox *check2_ = nullptr; // added note
    QLabel *image1_ = nullptr;
    QPushButton *command3_ = nullptr;
    QPushButton *command4_ = nullptr;

    QPointer<ScoreForm> form_;
    std::optional<edit::PanelTarget> target_;
    int slot_ = -1;
};

class ControlFrame : public QFrame
{
    Q_OBJECT
public:
    static ControlFrame *Of(ScoreForm &form, bool create);
    // Opens the panel on the controller event of element `index`.
    bool Open(int32_t index);
    void Command7_Click(); // OK
    void Command6_Click(); // cancel

private:
    explicit ControlFrame(ScoreForm &form);
    QLineEdit *contText1_ = nullptr; // controller number
    QLineEdit *contText2_ = nullptr; // value
    QPushButton *command7_ = nullptr;
    QPushButton *command6_ = nullptr;
    QPointer<ScoreForm> form_;
    std::optional<edit::PanelTarget> target_;
};

class MeasureFrame : public QFrame
{
    Q_OBJECT
public:
    static MeasureFrame *Of(ScoreForm &form, bool create);
    // Opens the panel on measure m with its effective tempo; writes nothing.
    void Open(int16_t measure);
    void Command11_Click(); // OK
    void Command12_Click(); // cancel

private:
    explicit MeasureFrame(ScoreForm &form);
    QLineEdit *measureNoText_ = nullptr;
    QLineEdit *measureTempoText_ = nullptr;
    QCheckBox *measureCheck_ = nullptr;
    QPushButton *command11_ = nullptr;
    QPushButton *command12_ = nullptr;
    QPointer<ScoreForm> form_;
};

// Hides the three panels of the window (the canvas's own mouse handling).
void HidePropertyPanels(ScoreForm &form);

} // namespace tavrino::shell
