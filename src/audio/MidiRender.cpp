// A Standard MIDI File rendered offline through a synthesizer of its own.
#include "audio/AudioFile.h"
#include "audio/RecordSources.h"
#include "platform/FluidSynthMidiOut.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace tavrino::audio {

namespace {

// One channel event or tempo change from any track, on one timeline of ticks; Message packs status
// | data1<<8 | data2<<16.
struct TimedMessage
{
    uint64_t Tick = 0;
    int Order = 0; // keeps the file's order among equal ticks
    uint32_t Message = 0;
    uint32_t Tempo = 0; // microseconds per quarter when a tempo change, else 0
};

// Reads within one chunk: past end, Byte gives 0 and Var stops, so a truncated track ends inside
// its bounds.
struct Reader
{
    const std::vector<unsigned char> &b;
    std::size_t at;
    std::size_t end;
    bool Ok() const { return at < end; }
    unsigned Byte() { return at < end ? b[at++] : 0; }
    // A MIDI variable-length number of at most 4 bytes, 7 bits each, with the high bit set on
    // every byte but the last; for example, 0x81 0x00 gives 128.
    uint32_t Var()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4 && at < end; ++i) {
            const unsigned c = b[at++];
            v = v << 7 | (c & 0x7f);
            if (!(c & 0x80))
                break;
        }
        return v;
    }
};

// Reads n big-endian bytes starting at at; bounds are the caller's to check.
uint32_t Be(const std::vector<unsigned char> &b, std::size_t at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | b[at + std::size_t(i)];
    return v;
}

// Collects events from all MTrk chunks into out, sorted by tick with file order breaking ties.
// Other chunks are skipped by their length, and a track ends at its chunk's end or at
// end-of-track.
bool ParseTracks(const std::vector<unsigned char> &b, int &division, std::vector<TimedMessage> &out)
{
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd")
        return false;
    const uint32_t headerLen = Be(b, 4, 4);
    division = int(Be(b, 12, 2));
    if (division <= 0 || (division & 0x8000))
        return false; // time code divisions are not used by the program's files
    // Chunks start after the header's stated length rather than at a fixed offset.
    std::size_t at = 8 + headerLen;
    int order = 0;
    while (at + 8 <= b.size()) {
        const uint32_t len = Be(b, at + 4, 4);
        const bool track =
            std::string(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 4)) == "MTrk";
        // A chunk longer than the file is cut at the file's end.
        Reader r{b, at + 8, std::min<std::size_t>(b.size(), at + 8 + len)};
        at = r.end;
        if (!track)
            continue;
        uint64_t tick = 0;
        unsigned status = 0;
        while (r.Ok()) {
            tick += r.Var();
            unsigned c = r.Byte();
            if (c == 0xff) {
                const unsigned type = r.Byte();
                const uint32_t n = r.Var();
                // Set Tempo (0x51): 3 bytes of microseconds per quarter, kept with Message 0.
                if (type == 0x51 && n == 3 && r.at + 3 <= r.end)
                    out.push_back({tick, order++, 0, Be(b, r.at, 3)});
                r.at += n;
                if (type == 0x2f)
                    break;
                continue;
            }
            // SysEx messages are skipped by their length.
            if (c == 0xf0 || c == 0xf7) {
                r.at += r.Var();
                continue;
            }
            unsigned d1 = 0;
            if (c & 0x80) {
                status = c;
                d1 = r.Byte();
            } else {
                d1 = c; // running status
            }
            // A data byte before any status byte makes the whole file fail.
            if (!status)
                return false;
            const unsigned kind = status & 0xf0;
            // Program change and channel pressure carry one data byte; the other kinds read two.
            const unsigned d2 = kind == 0xc0 || kind == 0xd0 ? 0 : r.Byte();
            out.push_back({tick, order++, status | d1 << 8 | d2 << 16, 0});
        }
    }
    // Order makes the sort keep each track's order, and the tracks' order, among equal ticks.
    std::stable_sort(out.begin(), out.end(), [](const TimedMessage &a, const TimedMessage &b) {
        return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
    });
    return true;
}

} // namespace

bool RenderMidiFile(const std::string &path, const std::string &soundFont, int rate, WaveData &out,
                    std::string &error)
{
    // Looked at first: a FIFO would hold the open until someone wrote.
    if (error = InputRefusalText(path); !error.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "파일을 읽을 수 없습니다: " + path;
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    int division = 0;
    std::vector<TimedMessage> messages;
    if (!ParseTracks(bytes, division, messages)) {
        error = "미디 파일을 읽을 수 없습니다: " + path;
        return false;
    }
    // The length before anything is rendered: a delta time or tempo in a
    // file of a few bytes may state days of sound.
    constexpr double kReleaseSeconds = 2.0; // the release of the last notes
    // Each tick gap is converted with the tempo in force before the event: ticks × tempo / 1e6 /
    // division seconds. For example, 960 ticks at 500000 with division 480 give 1 s.
    double seconds = 0;
    {
        uint64_t lastTick = 0;
        uint32_t tempo = 500000;
        for (const TimedMessage &m : messages) {
            seconds += double(m.Tick - lastTick) * tempo / 1e6 / division;
            lastTick = m.Tick;
            if (m.Tempo)
                tempo = m.Tempo;
        }
    }
    // Frames for the events plus the release; for example, 10 s at 44100 give 529200. The total is
    // checked in stereo before the synthesizer is made.
    const double totalFrames = std::floor((seconds + kReleaseSeconds) * rate);
    if (std::string refusal = WholeSoundRefusal(totalFrames, 2); !refusal.empty()) {
        error = "미디 파일이 너무 깁니다 (" + std::to_string(int64_t(seconds / 60)) + "분): " + refusal;
        return false;
    }
    platform::FluidSynthOptions options;
    options.soundFont = soundFont;
    options.audioDrivers.clear();
    options.sampleRate = rate;
    std::unique_ptr<platform::FluidSynthMidiOut> synth = platform::FluidSynthMidiOut::Create(options);
    if (!synth) {
        error = "반주용 신디사이저를 만들 수 없습니다 (사운드폰트: " + soundFont + ")";
        return false;
    }
    out.Rate = rate;
    out.Channels = 2;
    out.Samples.clear();
    out.Samples.reserve(std::size_t(totalFrames) * 2);
    // A second at a time: the synthesizer's float blocks stay small however
    // long the silence between two events.
    const std::size_t step = std::size_t(std::max(rate, 1));
    std::vector<float> l(step), r(step);
    // Renders up to frame in blocks of at most one second, converting each float sample to 16-bit.
    // A frame at or before the current length adds nothing.
    auto renderTo = [&](int64_t frame) {
        while (out.Frames() < frame) {
            const std::size_t n = std::min<std::size_t>(step, std::size_t(frame - out.Frames()));
            synth->Render(l.data(), r.data(), int(n));
            for (std::size_t i = 0; i < n; ++i) {
                out.Samples.push_back(FromFloat(l[i]));
                out.Samples.push_back(FromFloat(r[i]));
            }
        }
    };
    // A second pass with the same timing as the estimate, so the render ends where the estimate
    // did.
    seconds = 0;
    uint64_t lastTick = 0;
    uint32_t tempo = 500000;
    for (const TimedMessage &m : messages) {
        seconds += double(m.Tick - lastTick) * tempo / 1e6 / division;
        lastTick = m.Tick;
        // Sound up to the event's time is rendered before the event is applied, so the event takes
        // effect from its own frame.
        renderTo(int64_t(seconds * rate));
        // A new tempo applies only to the gaps after this event.
        if (m.Tempo)
            tempo = m.Tempo;
        else
            synth->ShortMessage(m.Message);
    }
    // A tail for the release of the last notes.
    renderTo(int64_t((seconds + kReleaseSeconds) * rate));
    return true;
}

} // namespace tavrino::audio
