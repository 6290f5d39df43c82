/*
 * Derives a format's effective parameters and shows them to the user. TargetRate and
 * TargetChannels apply each kind's fixed limits through the WMA profile table and the MP2 rate
 * rule, and Describe builds its text from them. Mp2Kbps snaps a requested bitrate to the MPEG
 * table the final rate allows. StreamShapeRefusal screens decoded streams by rate and channel
 * count, and GoesBackWhileWriting tells the writer whether the output must be seekable until
 * finished.
 */
#include "audio/AudioFormat.h"

#include "audio/AudioStreams.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace tavrino::audio {

namespace {

// Ascending from speech to music; 28 is the 128 kbit/s stereo default.
constexpr WmaProfile kWmaProfiles[kWmaProfileCount] = {
    {5, 8000, 1},    {6, 8000, 1},    {8, 8000, 1},    {8, 11025, 1},   {10, 11025, 1},  {10, 16000, 1},
    {12, 8000, 2},   {12, 16000, 1},  {16, 16000, 1},  {16, 16000, 2},  {16, 22050, 1},  {20, 16000, 2},
    {20, 22050, 1},  {20, 22050, 2},  {22, 22050, 2},  {24, 22050, 2},  {32, 22050, 2},  {32, 32000, 2},
    {32, 44100, 2},  {40, 32000, 2},  {48, 32000, 2},  {48, 44100, 2},  {64, 44100, 2},  {64, 48000, 2},
    {80, 44100, 2},  {96, 44100, 2},  {96, 48000, 2},  {128, 44100, 2}, {128, 48000, 2}, {160, 44100, 2},
    {160, 48000, 2}, {192, 44100, 2}, {192, 48000, 2},
};

const char *Mp2Mode(int code)
{
    static const char *const names[] = {"Mono", "Stereo", "Joint Stereo", "Forced Joint Stereo",
                                        "Dual Channels"};
    // Out-of-range codes clamp rather than index past the table: 0 names "Mono" and 9 names "Dual
    // Channels".
    return names[std::clamp(code, 1, 5) - 1];
}

std::string ChannelsText(int channels)
{
    return channels == 1 ? "Mono" : "Stereo";
}

} // namespace

const WmaProfile &WmaProfileAt(int profile)
{
    // Out-of-range profiles clamp, so 0 reads profile 1 and 40 reads profile 33.
    return kWmaProfiles[std::clamp(profile, 1, kWmaProfileCount) - 1];
}

int Mp2Rate(int rate)
{
    // Low rates are doubled, so 11025 becomes 22050 and 8000 becomes 16000, while 16000 and above
    // pass unchanged.
    return rate < 16000 ? rate * 2 : rate;
}

int Mp2Kbps(int rate, int channels, int kbps)
{
    static const int mpeg1[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static const int mpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    // The MPEG version follows the doubled rate: at 32000 Hz or more the MPEG-1 table applies,
    // below it the MPEG-2 one.
    const bool v1 = Mp2Rate(rate) >= 32000;
    const int *begin = v1 ? std::begin(mpeg1) : std::begin(mpeg2);
    const int *end = v1 ? std::end(mpeg1) : std::end(mpeg2);
    if (v1 && channels == 1)
        end = std::find(begin, end, 192) + 1; // a mono Layer 2 frame tops out at 192
    if (v1 && channels == 2)
        begin = std::find(begin, end, 64); // and a stereo one starts at 64
    // The nearest allowed value wins, and min_element keeps the first of a tie, so the lower one
    // is chosen. For example, 44100 Hz stereo at 72 kbit/s sits 8 from both 64 and 80 and gives
    // 64. 22050 Hz at 100 gives 96, and 44100 Hz mono at 256 gives 192.
    return *std::min_element(begin, end,
                             [&](int a, int b) { return std::abs(a - kbps) < std::abs(b - kbps); });
}

int TargetRate(const AudioFormat &f)
{
    switch (f.Kind) {
    case FormatKind::Wma:
        return WmaProfileAt(f.Profile).Rate;
    case FormatKind::Mp2:
        return Mp2Rate(f.Rate);
    default:
        return f.Rate;
    }
}

int TargetChannels(const AudioFormat &f)
{
    switch (f.Kind) {
    case FormatKind::Gsm:
    case FormatKind::Vox:
    case FormatKind::G726:
    case FormatKind::G723:
        return 1;
    case FormatKind::Wma:
        return WmaProfileAt(f.Profile).Channels;
    case FormatKind::Mp2:
        // MP2 mode 1 is mono; every other mode writes two channels.
        return f.Code == 1 ? 1 : 2;
    default:
        // Any other kind writes at most two channels, so a six-channel setting yields stereo and
        // zero yields mono.
        return std::clamp(f.Channels, 1, 2);
    }
}

std::string Describe(const AudioFormat &f)
{
    std::ostringstream out;
    const int rate = TargetRate(f);
    const int ch = TargetChannels(f);
    switch (f.Kind) {
    case FormatKind::Pcm:
        out << "PCM " << rate << " Hz, " << f.Bits << " bit, " << ChannelsText(ch);
        break;
    case FormatKind::Adpcm:
        out << "Microsoft ADPCM " << rate << " Hz, 4 bit, " << ChannelsText(ch);
        break;
    case FormatKind::Gsm:
        out << "GSM 6.10 " << rate << " Hz, Mono";
        break;
    case FormatKind::Vox:
        out << "Dialogic VOX ADPCM " << rate << " Hz, 4 bit, Mono";
        break;
    case FormatKind::Dsp:
        out << "DSP: " << f.Refusal;
        break;
    case FormatKind::Ulaw:
        out << "CCITT u-Law " << rate << " Hz, 8 bit, " << ChannelsText(ch) << " (raw)";
        break;
    case FormatKind::G726:
        // The G.726 code is one less than its bits per sample, so code 3 shows as 4 bit.
        out << "G.726 ADPCM " << rate << " Hz, " << f.Code + 1 << " bit, Mono (raw)";
        break;
    case FormatKind::G723:
        out << "G.723 ADPCM " << rate << " Hz, " << (f.Code == 1 ? 3 : 5) << " bit, Mono (raw)";
        break;
    case FormatKind::LikeFile:
        if (!f.Refusal.empty())
            out << f.Refusal;
        else
            out << "Like sample: " << rate << " Hz, " << ChannelsText(ch);
        break;
    case FormatKind::Wma: {
        const WmaProfile &p = WmaProfileAt(f.Profile);
        out << "Windows Media Audio " << p.Kbps << " kbps, " << p.Rate << " Hz, " << ChannelsText(p.Channels);
        if (p.Kbps < kWmaMinKbps)
            out << " (이 시스템에서 만들 수 없음)";
        break;
    }
    case FormatKind::Mp2:
        out << "MPEG Layer 2 " << rate << " Hz, " << Mp2Kbps(f.Rate, ch, f.Kbps) << " kbit/s, "
            << Mp2Mode(f.Code);
        break;
    case FormatKind::Ogg:
        out << "Ogg Vorbis " << rate << " Hz, " << ChannelsText(ch) << ", ";
        if (f.Quality >= 0)
            out << "quality " << f.Quality / 100.0;
        else if (f.MinKbps >= 0 || f.MaxKbps >= 0)
            out << f.Kbps << " kbit/s (min " << f.MinKbps << ", max " << f.MaxKbps << ")";
        else
            out << f.Kbps << " kbit/s";
        break;
    case FormatKind::Mp3:
        break; // described from the MP3 settings
    }
    return out.str();
}

bool GoesBackWhileWriting(FormatKind kind)
{
    switch (kind) {
    case FormatKind::Pcm:
    case FormatKind::Adpcm:
    case FormatKind::Gsm:
    case FormatKind::LikeFile:
    case FormatKind::Wma:
    case FormatKind::Vox:
        return true;
    default:
        return false;
    }
}

int G726BitRate(FormatKind kind, int code)
{
    if (kind == FormatKind::G723)
        return code == 1 ? 24000 : 40000;
    // Eight thousand samples a second at code + 1 bits each: code 3 gives 32000 bit/s, and codes
    // outside 1..4 clamp first.
    return 8000 * (std::clamp(code, 1, 4) + 1);
}

int G726BitRate(const AudioFormat &f)
{
    return G726BitRate(f.Kind, f.Code);
}

std::string StreamShapeRefusal(long rate, long channels)
{
    // The rate is checked before the channels, so a stream outside both ranges is refused only for
    // its rate. An empty result means the stream may be read.
    if (rate < kMinReadRate || rate > kMaxReadRate)
        return "표본 빈도 " + std::to_string(rate) + " Hz의 오디오는 읽을 수 없습니다 (" +
               std::to_string(kMinReadRate) + "~" + std::to_string(kMaxReadRate) + " Hz만 읽습니다)";
    if (channels < 1 || channels > kMaxReadChannels)
        return "채널 " + std::to_string(channels) + "개의 오디오는 읽을 수 없습니다 (" +
               std::to_string(kMaxReadChannels) + "채널까지 읽습니다)";
    return {};
}

} // namespace tavrino::audio
