#include "shell/CadrelleMain.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

namespace tavrino::shell {

QString CadrelleMain::Caption()
{
    return QStringLiteral(" Tavrino v1.0");
}

CadrelleMain::CadrelleMain(const QString &openPath, QWidget *parent)
    : QMainWindow(parent), openPath_(openPath)
{
    setWindowTitle(Caption());
    mdiArea_ = new QMdiArea(this);
    setCentralWidget(mdiArea_);

    // 0.99 of the screen, centred.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        const QSize size(int(avail.width() * 0.99), int(avail.height() * 0.99));
        setGeometry(QRect(avail.topLeft() + QPoint((avail.width() - size.width()) / 2,
                                                   (avail.height() - size.height()) / 2),
                          size));
    }
}

} // namespace tavrino::shell
