#pragma once

#include <string>

namespace tavrino::audio {

// The kinds of output the writer produces.
enum class FormatKind {
    Pcm,      // WAV, 8..32 bit PCM
    Adpcm,    // WAV, Microsoft ADPCM
    Gsm,      // WAV, GSM 6.10, mono
    Vox,      // headerless Dialogic VOX ADPCM, mono
    Dsp,      // refused: no encoder defines it
    Ulaw,     // headerless G.711 u-law
    G726,     // headerless G.726 ADPCM, mono
    G723,     // headerless G.723 (24 or 40 kbit/s ADPCM), mono
    LikeFile, // the codec, rate and channels of a sample WAV file
    Wma,      // Windows Media Audio 2 in ASF
    Mp2,      // MPEG-1/2 Layer 2
    Ogg,      // Ogg Vorbis
    Mp3,      // MPEG Layer 3 with the MP3 settings
};

// One format with its parameters. Fields a kind does not use are ignored.
struct AudioFormat
{
    FormatKind Kind = FormatKind::Pcm;
    int Rate = 44100;
    int Channels = 2;
    int Bits = 16;         // PCM sample size
    int Code = 0;          // G.726 1..4 (2..5 bit), G.723 1..2 (3 or 5 bit), MP2 mode 1..5
    int Kbps = 0;          // MP2 and Ogg nominal bitrate
    int MinKbps = -1;      // Ogg
    int MaxKbps = -1;      // Ogg
    int Quality = -1;      // Ogg quality in hundredths, -1 = by bitrate
    int Profile = 28;      // WMA 1..33
    int SndfileFormat = 0; // LikeFile: the sample's libsndfile format
    std::string Refusal;   // set when the format cannot be written here, with the reason
};

AudioFormat MakeFormat(FormatKind kind, int rate, int channels, int code = 0);

// One WMA profile: bitrate, sample rate and channels.
struct WmaProfile
{
    int Kbps;
    int Rate;
    int Channels;
};
inline constexpr int kWmaProfileCount = 33;
// Profile 1..33 (others clamp into the range).
const WmaProfile &WmaProfileAt(int profile);
// The lowest bitrate the WMA encoder of this system accepts.
inline constexpr int kWmaMinKbps = 24;

// A sample rate the MP2 encoder takes: rates below 16000 Hz are doubled.
int Mp2Rate(int rate);
// The MP2 bitrate nearest to kbps that the MPEG version of rate allows.
int Mp2Kbps(int rate, int channels, int kbps);

// The frames the writer produces at: rate and channels after the format's
// own limits (mono-only codecs, the fixed Ogg and WMA layouts).
int TargetRate(const AudioFormat &f);
int TargetChannels(const AudioFormat &f);

// Whether the format's writer goes back into what it wrote: a WAV's (or
// the sample file's, or an ASF's) header states the length of the sound
// that follows, filled in when the sound is complete, and the VOX codec's
// library seeks as it writes. Such a file reaches a target that cannot seek
// (a FIFO) only once it is complete; MP3, MP2, Ogg, u-law, G.726 and G.723
// stream.
bool GoesBackWhileWriting(FormatKind kind);

// The readable description the conversion window shows.
std::string Describe(const AudioFormat &f);

} // namespace tavrino::audio
