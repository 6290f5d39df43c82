/*
 * Passes dialog choices to the writer: Ogg quality wins over VBR, else one fixed bitrate; MP2
 * copies MP3's rate, bitrate and channel mode.
 */
#include "audio/ConvertOptions.h"

namespace tavrino::audio {

void ApplyOggOptions(const OggOptions &o, AudioFile &w)
{
    if (o.QualityEnabled)
        w.SetOggFormat(44100, 2, 128, -1, -1, o.Quality);
    else if (o.VbrEnabled)
        w.SetOggFormat(44100, 2, o.Bitrate, o.MinBitrate, o.MaxBitrate);
    else
        w.SetOggFormat(44100, 2, o.Bitrate);
}

void Mp2FollowsMp3(AudioFile &w)
{
    const Mp3Config &s = w.Mp3Settings;
    // Mono is always code 1; otherwise, for example, ChannelMode 1 with 2 channels gives 2.
    const int code = s.Channels == 1 ? 1 : s.ChannelMode + s.Channels - 1;
    w.SetMp2Format(s.SampleRate, s.Bitrate, code);
}

} // namespace tavrino::audio
