#pragma once

// What the two option dialogs of the conversion window give its writer, kept
// apart from the dialogs so that a conversion without the window (scoretool)
// sets the writer the same way.

#include "audio/AudioFile.h"

namespace tavrino::audio {

// The Ogg Vorbis dialog's choice: one nominal bitrate, a variable bitrate
// between a minimum and a maximum, or a quality (hundredths), always at
// 44100 Hz in stereo.
struct OggOptions
{
    int Bitrate = 128;
    int MinBitrate = 128;
    int MaxBitrate = 128;
    bool VbrEnabled = false;
    int Quality = 300;
    bool QualityEnabled = false;
};
void ApplyOggOptions(const OggOptions &o, AudioFile &w);

// MP2 follows the MP3 choice: its rate and bitrate, and the channel mode
// mono 1, stereo 2, joint 3, forced joint 4, dual 5.
void Mp2FollowsMp3(AudioFile &w);

} // namespace tavrino::audio
