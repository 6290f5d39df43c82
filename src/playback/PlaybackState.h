#pragma once

// Process-wide playback flags: one playback at a time, whichever score
// window started it, and a stop request that any window's button may raise.

#include <cstdint>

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
};

// The one instance of the process.
inline PlaybackState &ThePlaybackState()
{
    static PlaybackState state;
    return state;
}

} // namespace tavrino::playback
