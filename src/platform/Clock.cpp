#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace tavrino::platform {

void Delay(int32_t ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A short sleep keeps the wait from spinning a core at full load.
        if (clock.elapsed() < ms)
            QThread::msleep(2);
    }
    QCoreApplication::processEvents();
}

} // namespace tavrino::platform
