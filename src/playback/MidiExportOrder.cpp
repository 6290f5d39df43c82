#include "playback/MidiExportOrder.h"

#include "model/Rounding.h"
#include "model/Score.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tavrino::playback {

namespace {

// A number whose order is the order of the text "i" followed by a letter:
// each digit becomes 1..10 in base 12 and the end of the digits 11, so a
// shorter index sorts after a longer one that begins with it. Indexes are
// unique, so whatever follows the letter never decides.
uint64_t IndexTextKey(uint32_t i)
{
    char digits[10];
    int len = 0;
    do {
        digits[len++] = char(i % 10);
        i /= 10;
    } while (i != 0);
    uint64_t key = 0;
    for (int d = 0; d < 11; ++d) {
        const int place = len - 1 - d; // most significant digit first
        key = key * 12 + (d < len ? uint64_t(digits[place] + 1) : d == len ? 11 : 0);
    }
    return key;
}

bool SameSoundingNote(const PerformEvent &a, const PerformEvent &b)
{
    return a.Channel == b.Channel && IsExportNoteCode(b.Code) && SoundingKey(a) == SoundingKey(b);
}

// Passes over the note-off of every note whose key is struck again while it
// sounds (see the header).
void KeepRestruckNotes(const PerformList &events, std::vector<int32_t> &order)
{
    const std::size_t count = order.size();
    for (std::size_t k = 1; k < count; ++k) {
        if (order[k] == -1)
            continue;
        const PerformEvent &a = events[std::size_t(order[k])];
        if (!IsExportNoteCode(a.Code) || a.Velocity == 0)
            continue;
        const int64_t end = NoteOffTime(a);
        for (std::size_t m = k + 1; m < count; ++m) {
            if (order[m] == -1)
                continue;
            const PerformEvent &b = events[std::size_t(order[m])];
            if (end < b.StartTime)
                break;
            if (!SameSoundingNote(a, b))
                continue;
            if (b.Velocity == 0)
                break;
            // Struck again: the next note-off of the key goes. An entry
            // already passed over ends the search, as it always has.
            for (std::size_t p = m + 1; p < count && order[p] != -1; ++p) {
                const PerformEvent &c = events[std::size_t(order[p])];
                if (c.Velocity == 0 && SameSoundingNote(a, c)) {
                    order[p] = -1;
                    break;
                }
            }
        }
    }
}

} // namespace

bool IsExportNoteCode(int code)
{
    return model::IsNoteCode(code) || model::IsGraceNoteCode(code);
}

int32_t NoteOffTime(const PerformEvent &e)
{
    const double length = std::trunc(e.Length * 1000.0 / 240.0);
    return model::RoundTo<int32_t>(double(e.StartTime) + length);
}

std::vector<int32_t> SortPerformData(PerformList &events)
{
    const int32_t n = model::UpperBound(events);
    int32_t notes = 0;
    for (int32_t i = 1; i <= n; ++i)
        notes += IsExportNoteCode(events[std::size_t(i)].Code);
    events.reserve(events.size() + std::size_t(notes));

    // Time, then a zero-length note's note-off after everything else at that
    // time (its index text could put it before its own note-on), then index
    // text, then the index.
    using Key = std::tuple<int32_t, bool, uint64_t, int32_t>;
    std::vector<Key> keys;
    keys.reserve(std::size_t(n + notes));
    for (int32_t i = 1; i <= n; ++i) {
        const PerformEvent &e = events[std::size_t(i)];
        keys.emplace_back(e.StartTime, false, IndexTextKey(uint32_t(i)), i);
        if (!IsExportNoteCode(e.Code))
            continue;
        PerformEvent off = e;
        off.Velocity = 0;
        off.StartTime = NoteOffTime(e);
        const bool noLength = off.StartTime == e.StartTime;
        events.push_back(off); // e stays valid: the room was reserved
        const int32_t j = model::UpperBound(events);
        keys.emplace_back(off.StartTime, noLength, IndexTextKey(uint32_t(j)), j);
    }
    std::sort(keys.begin(), keys.end());

    std::vector<int32_t> order;
    order.reserve(keys.size() + 1);
    order.push_back(0);
    for (const Key &k : keys)
        order.push_back(std::get<3>(k));
    KeepRestruckNotes(events, order);
    return order;
}

} // namespace tavrino::playback
