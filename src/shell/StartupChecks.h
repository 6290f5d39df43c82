#pragma once

#include "model/AddressRoom.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>

class QWidget;

namespace tavrino::shell {

// Every score draws with the music font; without it staves would stay blank.
// When fontInstalled is false or the glyph layer could not load the font, says
// so in a message box and returns false: the program then stops.
bool MusicFontReady(bool fontInstalled);

// Room in the address space for the editor's start, under an address-space
// limit (ulimit -v, RLIMIT_AS): the toolkit, the windows, the threads and the
// synthesizer cannot live through memory running out (they end the program,
// or leave a window black), so a start that would meet the limit is refused
// before they run. Without a limit there is always room.
struct StartRoom
{
    enum Kind {
        Enough,
        ForAMessage, // the start is refused in a message box
        None,        // refused on the error output alone: no room for a window either
    };
    Kind kind = Enough;
    std::size_t needed = 0; // the limit the start asks for, in bytes
};
// Asked before the application object exists, at the very start.
StartRoom RoomToStart();

// Says that the start is refused for want of room: on the error output, and
// in a message box as well when the application object exists (inWindow).
void SayNoRoomToStart(const StartRoom &room, bool inWindow);

// Holds room for a message while it lives, given back just before it speaks,
// and watches the program's windows for memory that ran out where the
// toolkit would say nothing: a window whose picture cannot be had (its paint
// device has no engine) would stay black. Until the main window was first
// painted that ends the start, said, with exit status 1 (Ended); after it,
// such a window says so once, until it paints again. What the start throws
// for want of memory is caught by main and said here as well (EndFor).
class MemoryWatch : public QObject
{
public:
    MemoryWatch();
    ~MemoryWatch() override;
    MemoryWatch(const MemoryWatch &) = delete;
    MemoryWatch &operator=(const MemoryWatch &) = delete;

    // The window whose first picture ends the start.
    void SetMainWindow(QWidget *window) { main_ = window; }
    bool Started() const { return started_; }
    // The start was ended for want of memory; its exit status is 1.
    bool Ended() const { return ended_; }
    // Memory ran out where the start (or, after it, the program) cannot go
    // on: says so with why, the system's words; returns the exit status.
    int EndFor(const QString &why);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Say(const QString &text);
    void CannotPaint(QWidget *window);

    model::AddressRoom room_;
    QPointer<QWidget> main_;
    QList<QPointer<QWidget>> unpainted_; // said to be unpaintable, until they paint
    bool started_ = false;
    bool ended_ = false;
    bool saying_ = false;
};

} // namespace tavrino::shell
