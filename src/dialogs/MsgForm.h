#pragma once

#include "output/OutputProgress.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace tavrino::shell {

// The wait message: a small modeless window that names the step a long
// preparation is at. Whenever it loses the activation it shows itself
// again, so it stays in front while the work goes on.
class MsgForm : public QWidget
{
    Q_OBJECT
public:
    explicit MsgForm(QWidget *parent = nullptr);

    void Form_Deactivate();
    // Shows `text` as the step the work is at, drawn at once.
    void ShowMessage(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    QLabel *MsgLabel = nullptr;
};

// The wait message as printing and page export drive it: Open loads the
// window with an empty caption and shows it, Show sets the caption,
// repaints it and lets the user interface handle its pending events, Close
// unloads the window.
class MsgFormProgress : public output::OutputProgress
{
public:
    explicit MsgFormProgress(QWidget *parent = nullptr);
    ~MsgFormProgress() override;
    MsgFormProgress(const MsgFormProgress &) = delete;
    MsgFormProgress &operator=(const MsgFormProgress &) = delete;

    void Open() override;
    void Show(const std::string &utf8) override;
    void Close() override;

    MsgForm *Form() const { return form_.data(); }

private:
    QPointer<QWidget> parent_;
    QPointer<MsgForm> form_;
};

} // namespace tavrino::shell
