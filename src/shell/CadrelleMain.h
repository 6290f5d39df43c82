#pragma once

#include <QMainWindow>
#include <QString>

class QMdiArea;

namespace tavrino::shell {

// The main window: a multiple-document window in which every score lives in a
// score window of its own.
class CadrelleMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit CadrelleMain(const QString &openPath = QString(), QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return mdiArea_; }

    // The caption the main window shows.
    static QString Caption();

private:
    QMdiArea *mdiArea_ = nullptr;
    QString openPath_;
};

} // namespace tavrino::shell
