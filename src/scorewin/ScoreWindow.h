#pragma once

#include "model/ScoreInfoHandOver.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

namespace tavrino::shell {

// What the main window needs of a score window. The score window itself is
// built elsewhere and plugged into CadrelleMain::CreateScoreWindow; the main
// window only creates it, hands it a file or a new score's staves, and sends
// it commands by operation name.
class ScoreWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // index 0: ask for a file with the open dialog; 1: open the process-wide
    // OpenPath. Returns true when a score was loaded; on false the main window
    // closes the window again.
    virtual bool OpenFile(int16_t &index) = 0;

    // The file the window's score belongs to; empty for a score without one.
    virtual QString ScoreFilePath() const = 0;

    // Builds the staves and information of a new score from the new-score
    // wizard's values.
    virtual void SetStaffInformation(const model::ScoreInfoHandOver &setup) = 0;

    // Runs a public operation by name ("PlayMusic", "Undo", "악기변경" ...)
    // with integer arguments. Returns false when the window has no operation of
    // that name. Errors inside the operation are its own to handle.
    virtual bool CallOperation(const QString &name, const QList<int> &args) = 0;

    // True when the window refuses a command of these operations, having said
    // why: a score that plays is not changed.
    virtual bool RefusedWhilePlaying(const QStringList &operations) = 0;

    // The user let the window close, and the close waits for a loop of the
    // window (its playback) to end: the window then closes by itself.
    virtual bool ClosePending() const { return false; }
};

} // namespace tavrino::shell
