/*
 * Each 50 ms precise-timer timeout calls Tick on the shared sounding notes with the millisecond
 * clock; nothing ticks until Start is called.
 */
#include "playback/NoteOffTimer.h"

#include "platform/Clock.h"
#include "playback/SoundingNotes.h"

namespace tavrino::playback {

NoteOffTimer::NoteOffTimer(SoundingNotes &notes, QObject *parent) : QObject(parent), notes_(notes)
{
    timer_.setInterval(kIntervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { notes_.Tick(platform::TimeGetTime()); });
}

} // namespace tavrino::playback
