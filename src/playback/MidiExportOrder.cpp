#include "playback/MidiExportOrder.h"

#include "model/Rounding.h"
#include "model/Score.h"
#include "model/SymbolCodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <unordered_map>

namespace tavrino::playback {

namespace {

// Indexes 1..n in the order of their decimal text followed by a letter: a
// shorter index after the longer ones that begin with it ("10", "11", "1",
// "2"), that is the decimal digit tree walked children first.
void AppendInTextOrder(uint32_t prefix, uint32_t n, std::vector<int32_t> &out)
{
    for (uint32_t d = 0; d <= 9; ++d) {
        const uint64_t child = uint64_t(prefix) * 10 + d;
        if (child == 0)
            continue;
        if (child > n)
            break;
        AppendInTextOrder(uint32_t(child), n, out);
    }
    if (prefix != 0)
        out.push_back(int32_t(prefix));
}

// Start times keep their order as unsigned numbers.
uint64_t TimeBits(int32_t t)
{
    return uint64_t(uint32_t(t) ^ 0x80000000u);
}

// What the re-strike rule reads of the event at each order position,
// side by side for a quick scan.
struct Slot
{
    int32_t Start = 0;
    int32_t Group = -1; // channel and sounding key of a note, -1 otherwise
    bool Off = false;   // velocity 0
};

// Numbers each channel-and-sounding-key pair of the notes.
class KeyGroups
{
public:
    int32_t Of(const PerformEvent &e)
    {
        if (!IsExportNoteCode(e.Code))
            return -1;
        const int32_t key = SoundingKey(e);
        if (key >= 0 && key <= 127)
            return e.Channel * 128 + key;
        const uint64_t wide = uint64_t(e.Channel) << 32 | uint32_t(key);
        return others_.try_emplace(wide, kMidiGroups + int32_t(others_.size())).first->second;
    }
    int32_t Count() const { return kMidiGroups + int32_t(others_.size()); }

private:
    static constexpr int32_t kMidiGroups = 256 * 128;
    std::unordered_map<uint64_t, int32_t> others_;
};

// What the re-strike rule reads of each order position (entry 0 unused).
std::vector<Slot> PlacesOf(const PerformList &events, const std::vector<int32_t> &order, KeyGroups &groups)
{
    std::vector<Slot> places(order.size());
    for (std::size_t k = 1; k < order.size(); ++k) {
        const PerformEvent &e = events[std::size_t(order[k])];
        places[k] = {e.StartTime, groups.Of(e), e.Velocity == 0};
    }
    return places;
}

// Next position of the same group at each position, 0 at the end;
// `sameTime` tells whether a strike is followed by its group at its own
// time (where a note-off may have to go before it).
std::vector<uint32_t> NextOfGroup(const std::vector<Slot> &places, int32_t groupCount, bool &sameTime)
{
    std::vector<uint32_t> next(places.size(), 0);
    std::vector<uint32_t> following(std::size_t(groupCount), 0);
    sameTime = false;
    for (std::size_t k = places.size(); k-- > 1;) {
        if (places[k].Group < 0)
            continue;
        uint32_t &f = following[std::size_t(places[k].Group)];
        next[k] = f;
        if (f != 0 && places[f].Start == places[k].Start && !places[k].Off)
            sameTime = true;
        f = uint32_t(k);
    }
    return next;
}

// At one time, a note-off goes before the first strike of its channel and
// key: the note struck where the one before it ends then starts afresh
// instead of being cut or taken for a re-strike. The note-off of a note of
// no length stays after its own note-on. Returns whether anything moved.
bool EndBeforeStrikingAgain(std::vector<int32_t> &order, std::vector<Slot> &places,
                            const std::vector<uint32_t> &next, const std::vector<bool> &noLength)
{
    // Each such note-off with the position of the first strike it follows,
    // in order of the note-offs.
    std::vector<std::pair<std::size_t, std::size_t>> late;
    std::vector<bool> taken;
    for (std::size_t k = 1; k < places.size(); ++k) {
        if (places[k].Group < 0 || places[k].Off)
            continue;
        for (std::size_t f = next[k]; f != 0 && places[f].Start == places[k].Start; f = next[f]) {
            if (!places[f].Off || noLength[std::size_t(order[f])])
                continue;
            if (taken.empty())
                taken.resize(places.size());
            if (!taken[f]) {
                taken[f] = true;
                late.emplace_back(f, k);
            }
        }
    }
    if (late.empty())
        return false;
    std::sort(late.begin(), late.end());
    std::vector<std::pair<std::size_t, std::size_t>> keys; // place to sort by, position
    for (std::size_t l = 0; l < late.size();) {
        const int32_t start = places[late[l].first].Start;
        std::size_t a = late[l].second, b = late[l].first + 1;
        while (a > 1 && places[a - 1].Start == start)
            --a;
        while (b < places.size() && places[b].Start == start)
            ++b;
        keys.clear();
        for (std::size_t p = a; p < b; ++p) {
            std::size_t at = 2 * p + 1;
            if (l < late.size() && late[l].first == p)
                at = 2 * late[l++].second;
            keys.emplace_back(at, p);
        }
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto &x, const auto &y) { return x.first < y.first; });
        const std::vector<int32_t> runOrder(order.begin() + std::ptrdiff_t(a),
                                            order.begin() + std::ptrdiff_t(b));
        const std::vector<Slot> runPlaces(places.begin() + std::ptrdiff_t(a),
                                          places.begin() + std::ptrdiff_t(b));
        for (std::size_t k = 0; k < keys.size(); ++k) {
            order[a + k] = runOrder[keys[k].second - a];
            places[a + k] = runPlaces[keys[k].second - a];
        }
    }
    return true;
}

// Passes over the note-off of every note whose key is struck again while it
// sounds (see the header). Each note looks only at the later positions of
// its own channel and key: the order is by time, so the first of them past
// the note's end is where a scan of every position would stop too.
void KeepRestruckNotes(const PerformList &events, const std::vector<int32_t> &offOf,
                       std::vector<int32_t> &order, const std::vector<Slot> &places,
                       const std::vector<uint32_t> &next)
{
    const std::size_t count = order.size();
    std::set<std::size_t> passedOver; // positions set to -1 so far
    for (std::size_t k = 1; k < count; ++k) {
        if (order[k] == -1 || places[k].Group < 0 || places[k].Off)
            continue;
        // A strike is a note of the score, whose note-off holds its end.
        const int64_t end = events[std::size_t(offOf[std::size_t(order[k])])].StartTime;
        for (std::size_t m = next[k]; m != 0; m = next[m]) {
            if (order[m] == -1)
                continue;
            // Only a strike before the note ends is a re-strike.
            if (end <= places[m].Start || places[m].Off)
                break;
            // Struck again: the next note-off of the key goes. An entry
            // already passed over (of any key) ends the search, as it
            // always has.
            const auto minus = passedOver.upper_bound(m);
            const std::size_t stop = minus == passedOver.end() ? count : *minus;
            for (std::size_t p = next[m]; p != 0 && p < stop; p = next[p])
                if (places[p].Off) {
                    order[p] = -1;
                    passedOver.insert(p);
                    break;
                }
        }
    }
}

} // namespace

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
    // A note of no length: its note-off starts where the note does.
    std::vector<bool> noLength(std::size_t(n) + std::size_t(notes) + 1, false);
    // The index of each note's note-off, which holds where the note ends.
    std::vector<int32_t> offOf(std::size_t(n) + 1, 0);
    for (int32_t i = 1; i <= n; ++i) {
        if (!IsExportNoteCode(events[std::size_t(i)].Code))
            continue;
        PerformEvent off = events[std::size_t(i)];
        off.Velocity = 0;
        off.StartTime = NoteOffTime(off);
        noLength[events.size()] = off.StartTime == events[std::size_t(i)].StartTime;
        offOf[std::size_t(i)] = int32_t(events.size());
        events.push_back(off);
    }
    const int32_t total = model::UpperBound(events);

    // Sort keys: start time, then a note-off at its own note's start (a note
    // of no length) after everything else at that time, then the rank of
    // the index text; the rank gives back the index.
    std::vector<int32_t> byText;
    byText.reserve(std::size_t(total));
    AppendInTextOrder(0, uint32_t(total), byText);
    std::vector<uint64_t> keys(static_cast<std::size_t>(total));
    for (int32_t rank = 0; rank < total; ++rank) {
        const std::size_t i = std::size_t(byText[std::size_t(rank)]);
        keys[std::size_t(rank)] =
            TimeBits(events[i].StartTime) << 32 | uint64_t(noLength[i]) << 31 | uint32_t(rank);
    }
    std::sort(keys.begin(), keys.end());

    std::vector<int32_t> order(std::size_t(total) + 1, 0);
    for (std::size_t k = 0; k < keys.size(); ++k)
        order[k + 1] = byText[std::size_t(keys[k] & 0x7FFFFFFF)];
    KeyGroups groups;
    std::vector<Slot> places = PlacesOf(events, order, groups);
    bool sameTime = false;
    std::vector<uint32_t> next = NextOfGroup(places, groups.Count(), sameTime);
    if (sameTime && EndBeforeStrikingAgain(order, places, next, noLength))
        next = NextOfGroup(places, groups.Count(), sameTime);
    KeepRestruckNotes(events, offOf, order, places, next);
    return order;
}

} // namespace tavrino::playback
