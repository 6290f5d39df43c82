#pragma once

// Process-wide playback flags: one playback at a time, whichever score
// window started it, and a stop request that any window's button may raise.

#include <cstdint>
#include <functional>
#include <utility>

namespace tavrino::playback {

struct PlaybackState
{
    // 1 asks the play loop to stop at its next event.
    int16_t StopRequest = 0;
    // 1 while any score window plays; a new playback is refused meanwhile.
    int16_t PlayingFlag = 0;
    // The recorder's start signal: 0 while a playback is prepared, 1 from
    // just before its play loop starts.
    int16_t ScorePlayStarted = 0;
    // The start of a recorder armed for the next playback (the wave editor's
    // recording over the score), run once by ScorePlayBegins.
    std::function<void()> ArmedRecorder;

    // A playback is about to send its first event: the start signal goes up
    // and an armed recorder starts here, before anything sounds, so that its
    // take holds the first notes (started in one of the loop's waits, it
    // would miss whatever went out before that wait).
    void ScorePlayBegins()
    {
        ScorePlayStarted = 1;
        if (!ArmedRecorder)
            return;
        // Taken out first: the start disarms, which clears the member.
        std::function<void()> start = std::exchange(ArmedRecorder, nullptr);
        start();
    }
};

// The one instance of the process.
inline PlaybackState &ThePlaybackState()
{
    static PlaybackState state;
    return state;
}

} // namespace tavrino::playback
