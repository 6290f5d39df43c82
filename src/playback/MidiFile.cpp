#include "playback/MidiFile.h"

#include "model/Rounding.h"
#include "model/Score.h"
#include "model/SymbolCodes.h"
#include "playback/MidiExportOrder.h"

#include <algorithm>
#include <array>

namespace tavrino::playback {

namespace {

constexpr uint32_t kMaxVariableLength = 0x0FFFFFFF;
// Time signature 2/4 at 240 ticks (two seconds), one sharp major, tempo
// 500,000 us per quarter note.
constexpr uint8_t kTrackOpening[] = {0x81, 0x70, 0xFF, 0x58, 0x04, 0x02, 0x02, 0x18, 0x08, 0x00, 0xFF,
                                     0x59, 0x02, 0x01, 0x00, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};

uint8_t Status(uint8_t kind, int channel)
{
    return uint8_t(kind | (channel & 0x0F));
}

uint8_t Data(int v)
{
    return uint8_t(std::clamp(v, 0, 127));
}

void Append(std::vector<uint8_t> &out, std::initializer_list<uint8_t> bytes)
{
    for (uint8_t b : bytes)
        out.push_back(b);
}

// Big-endian, `size` bytes.
void AppendNumber(std::vector<uint8_t> &out, uint32_t v, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void AppendEvent(std::vector<uint8_t> &out, uint32_t ticks, uint8_t status, uint8_t data1)
{
    Value2Bytes(ticks, out);
    Append(out, {status, data1});
}

void AppendEvent(std::vector<uint8_t> &out, uint32_t ticks, uint8_t status, uint8_t data1, uint8_t data2)
{
    Value2Bytes(ticks, out);
    Append(out, {status, data1, data2});
}

void AppendStaffSetup(std::vector<uint8_t> &track, const std::vector<model::ScoreStaff> &staves)
{
    for (int s = 1; s <= model::UpperBound(staves); ++s) {
        const model::ScoreStaff &st = staves[std::size_t(s)];
        AppendEvent(track, 0, Status(0xC0, st.Channel), Data(st.Program));
        AppendEvent(track, 0, Status(0xB0, st.Channel), 0x0A, Data(st.Pan));
        AppendEvent(track, 0, Status(0xB0, st.Channel), 0x07, Data(st.Volume));
    }
}

uint32_t Ticks(int64_t deltaMs)
{
    const double ticks = model::RoundHalfEven(double(deltaMs) * kTicksPerMs);
    return uint32_t(std::min(ticks, double(kMaxVariableLength)));
}

} // namespace

void Value2Bytes(uint32_t v, std::vector<uint8_t> &out)
{
    v = std::min(v, kMaxVariableLength);
    int groups = 1;
    while (groups < 4 && (v >> (7 * groups)) != 0)
        ++groups;
    for (int g = groups - 1; g >= 0; --g)
        out.push_back(uint8_t(((v >> (7 * g)) & 0x7F) | (g > 0 ? 0x80 : 0)));
}

std::vector<uint8_t> EncodeMidiFile(const std::vector<model::ScoreStaff> &staves, PerformList &events)
{
    const int32_t built = model::UpperBound(events);
    const std::vector<int32_t> order = SortPerformData(events);

    // The program last sent per staff, starting from the staves' own.
    std::array<uint8_t, 256> staffProgram{};
    for (int s = 1; s <= std::min(model::UpperBound(staves), 255); ++s)
        staffProgram[std::size_t(s)] = staves[std::size_t(s)].Program;

    std::vector<uint8_t> track(std::begin(kTrackOpening), std::end(kTrackOpening));
    track.reserve(std::size(kTrackOpening) + 11 * staves.size() + 5 * order.size());
    AppendStaffSetup(track, staves);

    int32_t last = 0;
    for (std::size_t k = 1; k < order.size(); ++k) {
        if (order[k] == -1)
            continue;
        const PerformEvent &e = events[std::size_t(order[k])];
        const bool controller = model::IsControllerCode(e.Code);
        // Rests, codes that make no sound and keys no MIDI byte can carry
        // leave the time base where it is.
        if (!(controller || IsExportNoteCode(e.Code)) || !HasMidiKey(e))
            continue;
        uint32_t ticks = Ticks(e.StartTime > last ? int64_t(e.StartTime) - last : 0);
        last = e.StartTime;
        const uint8_t data1 = uint8_t(SoundingKey(e));
        if (controller) {
            AppendEvent(track, ticks, Status(0xB0, e.Channel), data1, Data(e.Velocity));
            continue;
        }
        // The added note-offs (beyond the built events) bring no program.
        uint8_t &program = staffProgram[e.Staff];
        if (order[k] <= built && program != e.Program) {
            AppendEvent(track, ticks, Status(0xC0, e.Channel), Data(e.Program));
            ticks = 0;
            program = e.Program;
        }
        AppendEvent(track, ticks, Status(0x90, e.Channel), data1, Data(e.Velocity));
    }
    Append(track, {0x00, 0xFF, 0x2F, 0x00}); // end of track

    std::vector<uint8_t> file{'M', 'T', 'h', 'd'};
    file.reserve(22 + track.size());
    AppendNumber(file, 6, 4);
    AppendNumber(file, 1, 2); // format 1
    AppendNumber(file, 1, 2); // one track
    AppendNumber(file, kMidiFileDivision, 2);
    Append(file, {'M', 'T', 'r', 'k'});
    AppendNumber(file, uint32_t(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

} // namespace tavrino::playback
