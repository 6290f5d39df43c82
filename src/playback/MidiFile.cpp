#include "playback/MidiFile.h"

#include "model/Rounding.h"
#include "model/Score.h"
#include "model/SymbolCodes.h"
#include "platform/ShortMessage.h"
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

// One channel message packed as the live player packs it (channel and data
// kept in their fields), after its delta.
void AppendEvent(std::vector<uint8_t> &out, uint32_t ticks, uint8_t kind, int channel, int data1,
                 int data2 = 0)
{
    const uint32_t m = platform::PackShortMessage(kind, channel, data1, data2);
    Value2Bytes(ticks, out);
    out.push_back(platform::ShortMessageStatus(m));
    out.push_back(uint8_t(platform::ShortMessageData1(m)));
    if (platform::ShortMessageLength(m) == 3)
        out.push_back(uint8_t(platform::ShortMessageData2(m)));
}

void AppendStaffSetup(std::vector<uint8_t> &track, const std::vector<model::ScoreStaff> &staves)
{
    for (int s = 1; s <= model::UpperBound(staves); ++s) {
        const model::ScoreStaff &st = staves[std::size_t(s)];
        AppendEvent(track, 0, platform::kProgramChange, st.Channel, st.Program);
        AppendEvent(track, 0, platform::kControlChange, st.Channel, 0x0A, st.Pan);
        AppendEvent(track, 0, platform::kControlChange, st.Channel, 0x07, st.Volume);
    }
}

// The tick an event falls on, rounded from its own time: deltas taken
// between such ticks carry no rounding error from one event to the next.
// ms x 0.12 is 3 x ms / 25, rounded in whole numbers: never half way, as 25
// is odd, so it is the nearest tick with halves to even as well.
int64_t TickOf(int32_t startMs)
{
    const int64_t scaled = int64_t(startMs) * 3;
    return scaled / 25 + (scaled % 25 >= 13 ? 1 : 0);
}

uint32_t Ticks(int64_t deltaTicks)
{
    return uint32_t(std::min<int64_t>(deltaTicks, kMaxVariableLength));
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

std::vector<uint8_t> EncodeMidiFile(const std::vector<model::ScoreStaff> &staves, PerformList &events,
                                    int *notesLeftOut)
{
    int leftOut = 0;
    const int32_t built = model::UpperBound(events);
    const std::vector<int32_t> order = SortPerformData(events);

    // The program last sent per staff, starting from the staves' own.
    std::array<uint8_t, 256> staffProgram{};
    for (int s = 1; s <= std::min(model::UpperBound(staves), 255); ++s)
        staffProgram[std::size_t(s)] = staves[std::size_t(s)].Program;

    std::vector<uint8_t> track(std::begin(kTrackOpening), std::end(kTrackOpening));
    track.reserve(std::size(kTrackOpening) + 11 * staves.size() + 5 * order.size());
    AppendStaffSetup(track, staves);

    int64_t lastTick = 0; // of the last event written
    for (std::size_t k = 1; k < order.size(); ++k) {
        if (order[k] == -1)
            continue;
        const PerformEvent &e = events[std::size_t(order[k])];
        const bool controller = model::IsControllerCode(e.Code);
        // Rests, codes that make no sound and keys no MIDI byte can carry
        // leave the time base where it is.
        if (!(controller || IsExportNoteCode(e.Code)))
            continue;
        if (!HasMidiKey(e)) {
            if (!controller && order[k] <= built)
                ++leftOut;
            continue;
        }
        const int64_t tick = std::max(TickOf(e.StartTime), lastTick);
        uint32_t ticks = Ticks(tick - lastTick);
        lastTick = tick;
        if (controller) {
            AppendEvent(track, ticks, platform::kControlChange, e.Channel, SoundingKey(e), e.Velocity);
            continue;
        }
        // The added note-offs (beyond the built events) bring no program.
        uint8_t &program = staffProgram[e.Staff];
        if (order[k] <= built && program != e.Program) {
            AppendEvent(track, ticks, platform::kProgramChange, e.Channel, e.Program);
            ticks = 0;
            program = e.Program;
        }
        AppendEvent(track, ticks, platform::kNoteOn, e.Channel, SoundingKey(e), e.Velocity);
    }
    Append(track, {0x00, 0xFF, 0x2F, 0x00}); // end of track
    if (notesLeftOut)
        *notesLeftOut = leftOut;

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
