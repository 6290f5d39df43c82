#include "playback/PerformOrder.h"

#include "model/Score.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>

namespace tavrino::playback {

namespace {

// A number whose order is the order of i's decimal text: each digit becomes
// 1..10 in base 11, padded on the right with 0 to ten places.
uint64_t IndexTextOrder(uint32_t i)
{
    std::array<char, 10> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), i).ptr;
    const auto len = end - digits.data();
    uint64_t key = 0;
    for (std::ptrdiff_t d = 0; d < 10; ++d)
        key = key * 11 + (d < len ? uint64_t(digits[std::size_t(d)] - '0' + 1) : 0);
    return key;
}

// Sorts events [first, last) by start time, ties by index text.
void SortRun(PerformList &events, int32_t first, int32_t last)
{
    if (last - first < 2)
        return;
    std::vector<std::pair<std::pair<int32_t, uint64_t>, int32_t>> keys;
    keys.reserve(std::size_t(last - first));
    for (int32_t i = first; i < last; ++i)
        keys.push_back({{events[std::size_t(i)].StartTime, IndexTextOrder(uint32_t(i))}, i});
    std::sort(keys.begin(), keys.end());
    PerformList sorted;
    sorted.reserve(keys.size());
    for (const auto &k : keys)
        sorted.push_back(events[std::size_t(k.second)]);
    std::copy(sorted.begin(), sorted.end(), events.begin() + first);
}

} // namespace

void ApplyNoteOverlapRule(PerformList &events, int staffCount)
{
    const int32_t n = model::UpperBound(events);
    // Next event of the same staff by index, so each note visits only the
    // events of its staff inside its window.
    std::vector<int32_t> nextOfStaff(std::size_t(std::max(n, 0)) + 1, 0);
    // The sounding key of every note that can be dropped (grace notes never
    // are), and a key no note has for every other event.
    constexpr int32_t kNoKey = std::numeric_limits<int32_t>::min();
    std::vector<int32_t> droppableKey(nextOfStaff.size(), kNoKey);
    std::array<int32_t, 256> following{};
    for (int32_t i = n; i >= 1; --i) {
        const PerformEvent &e = events[std::size_t(i)];
        nextOfStaff[std::size_t(i)] = following[e.Staff];
        following[e.Staff] = i;
        if (model::IsNoteCode(e.Code))
            droppableKey[std::size_t(i)] = SoundingKey(e);
    }
    for (int32_t i = 1; i <= n; ++i) {
        const PerformEvent &a = events[std::size_t(i)];
        if (a.Staff < 1 || a.Staff > staffCount || a.Skip == -1 ||
            !(model::IsNoteCode(a.Code) || model::IsGraceNoteCode(a.Code)))
            continue;
        const int32_t key = SoundingKey(a);
        const float end = static_cast<float>(a.StartTime + a.Length * kMsPerLengthUnit);
        for (int32_t j = nextOfStaff[std::size_t(i)]; j != 0 && j <= i + kOverlapWindow;
             j = nextOfStaff[std::size_t(j)]) {
            if (droppableKey[std::size_t(j)] != key)
                continue;
            PerformEvent &b = events[std::size_t(j)];
            if (b.Skip == -1)
                continue;
            const float start = static_cast<float>(b.StartTime + 0.1 * b.Length * kMsPerLengthUnit);
            if (start < end)
                b.Skip = -1;
        }
    }
}

void OrderPerformDataByTime(PerformList &events)
{
    const int32_t n = model::UpperBound(events);
    int runMeasure = 1;
    int32_t runStart = 1;
    for (int32_t i = 1; i <= n; ++i) {
        const int m = events[std::size_t(i)].Measure;
        if (m > runMeasure) {
            SortRun(events, runStart, i);
            runMeasure = m;
            runStart = i;
        }
    }
    SortRun(events, runStart, n + 1);
}

} // namespace tavrino::playback
