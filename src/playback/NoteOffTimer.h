#pragma once

#include <QObject>
#include <QTimer>

namespace tavrino::playback {

class SoundingNotes;

// The score window's note-off timer: every 50 ms on the user-interface thread
// it ticks the window's sounding notes with the millisecond clock. It ticks
// only while window events are processed, which during playback happens in
// the play loop's waits.
class NoteOffTimer : public QObject
{
public:
    static constexpr int kIntervalMs = 50;

    NoteOffTimer(SoundingNotes &notes, QObject *parent = nullptr);
    void Start() { timer_.start(); }
    void Stop() { timer_.stop(); }
    bool IsActive() const { return timer_.isActive(); }

private:
    SoundingNotes &notes_;
    QTimer timer_;
};

} // namespace tavrino::playback
