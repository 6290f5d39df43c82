#include "shell/StartupChecks.h"

#include "model/WriteErrors.h"
#include "platform/DataFolder.h"
#include "platform/MessageBox.h"
#include "render/MusicGlyphs.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QPaintDevice>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace tavrino::shell {

bool MusicFontReady(bool fontInstalled)
{
    if (fontInstalled && render::MusicGlyphs::Instance().Loaded())
        return true;
    const QString folder = platform::DataFolder();
    const QString where = folder.isEmpty() ? QStringLiteral("프로그램 옆의 data 폴더를 찾을 수 없습니다.")
                                           : QStringLiteral("글꼴 폴더: ") + folder;
    platform::MsgBox(QStringLiteral("악보 기호 글꼴(bravura.otf)을 불러올 수 없습니다.\r\n"
                                    "이 글꼴 없이는 악보를 그릴 수 없어 프로그램을 마칩니다.\r\n") +
                         where + QStringLiteral("\r\n프로그램을 다시 설치해 주십시오."),
                     platform::MsgButtons::Ok, QStringLiteral("글꼴 오류"), platform::MsgIcon::Critical);
    return false;
}

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;
// What the start asks beyond what the program has mapped when it begins: the
// toolkit, the windows' pictures, the thread stacks, the fonts, a large
// score, and room to work after it.
constexpr std::size_t kStartRoom = 224 * kMB;
// What the toolkit and one message box ask, from the same point (about 47 MB
// measured), with room to spare.
constexpr std::size_t kWindowRoom = 64 * kMB;
// What one message box asks once the toolkit runs: kept for the message
// while the program runs.
constexpr std::size_t kMessageRoom = 24 * kMB;

std::size_t MappedNow()
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return std::size_t(std::max(pages, 0L)) * std::size_t(::sysconf(_SC_PAGESIZE));
}

// The limit the program runs under and what its start asks for, when there is a limit.
QString LimitWords(std::size_t needed)
{
    const std::size_t limit = model::AddressSpaceLimit();
    if (limit == 0)
        return {};
    QString words = QStringLiteral("\r\n이 프로그램에 허용된 주소 공간: %1MB").arg(limit / kMB);
    if (needed > 0)
        words += QStringLiteral(", 시작에 필요한 주소 공간: %1MB 이상").arg((needed + kMB - 1) / kMB);
    return words;
}

void SayOnErrorOutput(const QString &text)
{
    const QByteArray line =
        "tavrino: " + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

QString NoMemory()
{
    return QString::fromStdString(model::SystemErrorText(ENOMEM));
}

} // namespace

StartRoom RoomToStart()
{
    StartRoom room;
    if (model::AddressSpaceLimit() == 0)
        return room;
    room.needed = MappedNow() + kStartRoom;
    if (model::AddressRoom(kStartRoom).Held())
        return room;
    room.kind = model::AddressRoom(kWindowRoom).Held() ? StartRoom::ForAMessage : StartRoom::None;
    return room;
}

void SayNoRoomToStart(const StartRoom &room, bool inWindow)
{
    const QString text =
        QStringLiteral("프로그램을 시작할 수 없습니다: ") + NoMemory() + LimitWords(room.needed);
    SayOnErrorOutput(text);
    if (inWindow)
        platform::MsgBox(text, platform::MsgButtons::Ok, QStringLiteral("메모리 부족"),
                         platform::MsgIcon::Critical);
}

MemoryWatch::MemoryWatch() : room_(kMessageRoom)
{
    qApp->installEventFilter(this);
}

MemoryWatch::~MemoryWatch()
{
    qApp->removeEventFilter(this);
}

void MemoryWatch::Say(const QString &text)
{
    SayOnErrorOutput(text);
    saying_ = true;
    room_.Release();
    platform::MsgBox(text, platform::MsgButtons::Ok, QStringLiteral("메모리 부족"),
                     platform::MsgIcon::Critical);
    room_.Retake();
    saying_ = false;
}

int MemoryWatch::EndFor(const QString &why)
{
    ended_ = true;
    Say((started_ ? QStringLiteral("프로그램을 마칩니다: ")
                  : QStringLiteral("프로그램을 시작할 수 없습니다: ")) +
        why + LimitWords(0));
    return 1;
}

void MemoryWatch::CannotPaint(QWidget *window)
{
    unpainted_.removeAll(nullptr);
    if (saying_ || ended_ || unpainted_.contains(window))
        return;
    unpainted_.append(window);
    // Said from the loop, not inside the window's paint.
    const bool starting = !started_;
    const QString title = window->windowTitle().trimmed();
    QTimer::singleShot(0, this, [this, starting, title] {
        if (saying_ || ended_)
            return;
        if (starting) {
            EndFor(QStringLiteral("메모리가 부족하여 창을 그릴 수 없습니다 (") +
                   QString::fromLocal8Bit(std::strerror(ENOMEM)) + u')');
            QCoreApplication::exit(1);
            return;
        }
        Say(QStringLiteral("창을 그릴 수 없습니다") +
            (title.isEmpty() ? QString() : QStringLiteral(" (") + title + u')') + QStringLiteral(": ") +
            NoMemory() + LimitWords(0));
    });
}

bool MemoryWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow())
        return false;
    // The window's picture, which the toolkit could not make (the window's
    // size in memory) when it has no engine to paint with.
    QBackingStore *store = widget->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || !device->paintEngine()) {
        CannotPaint(widget);
        return false;
    }
    unpainted_.removeAll(widget);
    if (widget == main_)
        started_ = true;
    return false;
}

} // namespace tavrino::shell
