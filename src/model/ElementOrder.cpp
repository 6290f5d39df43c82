/*
 * Keeps the 1-based element list ScoreData (slots 1 to the upper bound) in measure order and
 * searches or edits it in place. Sorting builds one ElementSortKey per element from its channel,
 * staff and its note or symbol record, stable-sorts index lists, and Reorder copies the elements
 * back into the same slots. New elements are appended and then moved to the end of their measure's
 * run by PlaceElementInOrder or PlaceAppendedElements. MeasureRun halves the list and so needs
 * measures that never decrease. FirstElement values are indexes into this list, so
 * SetMeasureFirstElements must run again after elements move.
 */
#include "model/ElementOrder.h"

#include "model/SymbolCodes.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace tavrino::model {

namespace {

// The controller events that sort ahead of the notes at one position; 199,
// although a controller code, sorts as a plain note.
constexpr bool SortsAsController(int code)
{
    // Both bounds are inclusive, so code 198 still takes offset 1 in ElementPositionKey.
    return code >= SymController && code <= 198;
}

int UpperBoundOf(const Score &score)
{
    return UpperBound(score.ScoreData);
}

} // namespace

const ScoreNote *NoteOf(const Score &score, const ScoreElement &e)
{
    // Kind picks the record array. An element of another kind gets nullptr even when its NoteIndex
    // would be in range.
    return e.Kind == kKindNote ? ItemAt(score.NoteData, e.NoteIndex) : nullptr;
}

ScoreNote *NoteOf(Score &score, const ScoreElement &e)
{
    return e.Kind == kKindNote ? ItemAt(score.NoteData, e.NoteIndex) : nullptr;
}

const ScoreSymbol *SymbolOf(const Score &score, const ScoreElement &e)
{
    return e.Kind == kKindSymbol ? ItemAt(score.SymbolData, e.SymbolIndex) : nullptr;
}

uint8_t ChannelOfStaff(const Score &score, int staff)
{
    const ScoreStaff *st = ItemAt(score.StaffData, staff);
    return st ? st->Channel : 0;
}

double ElementPositionKey(const Score &score, const ScoreElement &e)
{
    double offset = 0.0;
    float x = 0.0f;
    if (const ScoreSymbol *sym = SymbolOf(score, e)) {
        x = sym->X;
    } else if (const ScoreNote *note = NoteOf(score, e)) {
        x = note->X;
        // Worked example at X 2.5: a symbol keys 2500, a controller 2501, a note with SortPriority
        // 2502 and any other note 2503, so they sort in that order at one column.
        offset = SortsAsController(note->Code) ? 1.0 : note->SortPriority != 0 ? 2.0 : 3.0;
    } else {
        return 0.0;
    }
    // In double, X x 1000 is exact for every float X and the offset stays
    // beside any place a score holds; a float loses it past 16,777 columns.
    if (!std::isfinite(x))
        return 0.0;
    return static_cast<double>(x) * 1000.0 + offset;
}

ElementSortKey SortKeyOf(const Score &score, int32_t i)
{
    const ScoreElement *e = ItemAt(score.ScoreData, i);
    if (!e)
        return {};
    // The channel is the element's own field, not the one ChannelOfStaff would give for its staff.
    return {e->Channel, e->Staff, ElementPositionKey(score, *e)};
}

void PlaceElementInOrder(Score &score, int32_t i)
{
    auto &list = score.ScoreData;
    // i of 1 or less has nothing before it to move ahead of.
    if (i - 1 < 1 || i > UpperBoundOf(score))
        return;
    const int16_t m = list[static_cast<std::size_t>(i)].Measure;
    const auto first = list.begin() + 1;
    const auto self = list.begin() + i;
    // Linear scan. Example: measures [_,1,1,3,3,2] with i 5 finds index 3, and the rotate puts
    // element 5 there while the two measure-3 elements move up one slot in their order.
    const auto j = std::find_if(first, self, [m](const ScoreElement &e) { return e.Measure > m; });
    if (j == self)
        return;
    std::rotate(j, self, self + 1);
}

namespace {

// The places in the order of their elements' sort keys. Each key is built
// once. Equal keys keep the elements' order (a stable sort over the places
// in list order): a tie broken by the index as text would put element 10
// before element 9, and the title block's subtitle before its title, at
// every sort. Places already in order are left as they are.
void OrderByKey(const Score &score, std::vector<int32_t> &places)
{
    std::vector<std::pair<ElementSortKey, int32_t>> keyed;
    keyed.reserve(places.size());
    for (int32_t i : places)
        keyed.emplace_back(SortKeyOf(score, i), i);
    const auto byKey = [](const auto &a, const auto &b) { return a.first < b.first; };
    // Already ordered: places is returned untouched.
    if (std::is_sorted(keyed.begin(), keyed.end(), byKey))
        return;
    std::stable_sort(keyed.begin(), keyed.end(), byKey);
    for (std::size_t k = 0; k < keyed.size(); ++k)
        places[k] = keyed[k].second;
}

// Puts the elements of `order` (indexes) into `places`, in that order.
void Reorder(Score &score, const std::vector<int32_t> &places, const std::vector<int32_t> &order)
{
    auto &list = score.ScoreData;
    std::vector<ScoreElement> sorted;
    sorted.reserve(order.size());
    for (int32_t i : order)
        sorted.push_back(list[static_cast<std::size_t>(i)]);
    for (std::size_t k = 0; k < places.size(); ++k)
        list[static_cast<std::size_t>(places[k])] = std::move(sorted[k]);
}

} // namespace

ElementRun MeasureRun(const Score &score, int16_t m)
{
    const auto &list = score.ScoreData;
    // One past the last valid index; an empty list gives the empty run {1, 1}.
    const int32_t end = UpperBoundOf(score) + 1;
    if (end <= 1)
        return {1, 1};
    const auto begin = list.begin() + 1;
    const auto stop = list.begin() + end;
    const auto first =
        std::partition_point(begin, stop, [m](const ScoreElement &e) { return e.Measure < m; });
    const auto last =
        std::partition_point(first, stop, [m](const ScoreElement &e) { return e.Measure <= m; });
    // Absolute indexes. Example: measures [_,1,2,2,4] with m 3 give {4, 4}, an empty run where
    // measure 3 would stand.
    return {static_cast<int32_t>(first - list.begin()), static_cast<int32_t>(last - list.begin())};
}

ElementRun PlaceAppendedElements(Score &score, ElementRun run, int32_t first)
{
    auto &list = score.ScoreData;
    const auto size = static_cast<int32_t>(list.size());
    // first must be an existing index and the run may not reach past it; otherwise the run comes
    // back unchanged.
    if (first < 1 || first >= size || run.End < 1 || run.End > first)
        return run;
    // When run.End equals first, the appended elements already follow the run and nothing moves.
    if (run.End < first) {
        const std::vector<ScoreElement> appended(list.begin() + first, list.end());
        list.resize(static_cast<std::size_t>(first));
        list.insert(list.begin() + run.End, appended.begin(), appended.end());
    }
    // size - first is the number appended. Example: size 10, run {3, 6}, first 8: elements 8 and 9
    // go to 6 and 7, and End becomes 8.
    run.End += size - first;
    return run;
}

void SortElementRun(Score &score, ElementRun run)
{
    std::vector<int32_t> order;
    PageOrderOfRun(score, run, order);
    // Ascending indexes mean the run is already in key order.
    if (std::is_sorted(order.begin(), order.end()))
        return;
    std::vector<int32_t> places(order.size());
    // The run's consecutive slots from max(First, 1), which is the same range PageOrderOfRun
    // walked, so places and order have one length.
    std::iota(places.begin(), places.end(), std::max(run.First, 1));
    Reorder(score, places, order);
}

void PageOrderOfRun(const Score &score, ElementRun run, std::vector<int32_t> &order)
{
    order.clear();
    // Clamped so a run reaching past the list reads no missing slot.
    const int32_t end = std::min(run.End, UpperBoundOf(score) + 1);
    for (int32_t i = std::max(run.First, 1); i < end; ++i)
        order.push_back(i);
    OrderByKey(score, order);
}

void SortMeasureElements(Score &score, int16_t m)
{
    auto &list = score.ScoreData;
    const int upper = UpperBoundOf(score);

    // The places the measure's elements occupy: one run in a sound list.
    std::vector<int32_t> places;
    // A full scan rather than MeasureRun, so a measure split across the list is still gathered.
    for (int32_t i = 1; i <= upper; ++i)
        if (list[static_cast<std::size_t>(i)].Measure == m)
            places.push_back(i);
    if (places.empty())
        return;
    std::vector<int32_t> order = places;
    OrderByKey(score, order);
    if (order != places)
        Reorder(score, places, order);
}

void SetMeasureFirstElements(Score &score)
{
    const int upper = UpperBoundOf(score);
    int16_t previous = 0;
    for (int32_t i = 1; i <= upper; ++i) {
        const int16_t m = score.ScoreData[static_cast<std::size_t>(i)].Measure;
        // Only a change of measure counts. A measure that reappears later in a broken list gets
        // the later index.
        if (m == previous)
            continue;
        previous = m;
        // Measure 0 never passes (previous starts at 0), and this test also skips negative
        // measures.
        if (m >= 1)
            if (ScoreMeasure *measure = ItemAt(score.MeasureData, m))
                measure->FirstElement = i;
    }
}

int32_t FindMeasureInsertIndex(const Score &score, int16_t m)
{
    const int upper = UpperBoundOf(score);
    for (int32_t i = 1; i <= upper; ++i)
        if (score.ScoreData[static_cast<std::size_t>(i)].Measure >= m)
            return i;
    return upper + 1;
}

int32_t FindNoteAt(const Score &score, int16_t staff, int16_t measure, uint8_t key, float x)
{
    const int upper = UpperBoundOf(score);
    for (int32_t i = 1; i <= upper; ++i) {
        const ScoreElement &e = score.ScoreData[static_cast<std::size_t>(i)];
        // Early exit that relies on measures never going backwards.
        if (e.Measure > measure)
            return 0;
        if (e.Measure != measure || e.Staff != staff)
            continue;
        const ScoreNote *note = NoteOf(score, e);
        // X is compared exactly, with no tolerance.
        if (note && note->Key == key && note->X == x)
            return i;
    }
    return 0;
}

int32_t FindNoteByCode(const Score &score, int16_t staff, int16_t measure, int16_t code, float x,
                       int16_t stem)
{
    int32_t flag = 0;
    const int upper = UpperBoundOf(score);
    for (int32_t i = 1; i <= upper; ++i) {
        const ScoreElement &e = score.ScoreData[static_cast<std::size_t>(i)];
        if (e.Measure > measure)
            break;
        const ScoreNote *note = NoteOf(score, e);
        if (!note || e.Measure != measure || e.Staff != staff || note->X != x)
            continue;
        if (note->Code == code && note->StemDown == stem)
            return i;
        // Remembers an occupied X with another code or stem. A later exact match still returns its
        // index instead of -1.
        flag = -1;
    }
    return flag;
}

void ShiftNotesRight(Score &score, int16_t staff, int16_t measure, float x)
{
    const int upper = UpperBoundOf(score);
    for (int32_t i = FindMeasureInsertIndex(score, measure); i <= upper; ++i) {
        ScoreElement &e = score.ScoreData[static_cast<std::size_t>(i)];
        // A measure is sorted by channel first, so a lower staff on a later
        // channel may follow a higher one: the whole measure is walked.
        if (e.Measure > measure)
            break;
        if (e.Staff != staff || e.Measure != measure)
            continue;
        if (ScoreNote *note = NoteOf(score, e); note && note->X >= x) {
            // The element's X follows the note's, so both keep the same place.
            note->X += 0.5f;
            e.X = note->X;
        }
    }
}

int32_t ShiftElementsAfter(Score &score, int16_t staff, int16_t measure, float x, float dx)
{
    // The run ends at the list's end, and the overload below stops on no measure change, so later
    // elements are walked too, though only this measure's match.
    return ShiftElementsAfter(score,
                              ElementRun{FindMeasureInsertIndex(score, measure), UpperBoundOf(score) + 1},
                              staff, measure, x, dx);
}

int32_t ShiftElementsAfter(Score &score, ElementRun run, int16_t staff, int16_t measure, float x, float dx)
{
    int32_t moved = 0;
    const int32_t end = std::min(run.End, UpperBoundOf(score) + 1);
    for (int32_t i = std::max(run.First, 1); i < end; ++i) {
        ScoreElement &e = score.ScoreData[static_cast<std::size_t>(i)];
        if (e.Staff != staff || e.Measure != measure)
            continue;
        // Strictly greater, whereas ShiftNotesRight also moves a note at exactly x.
        if (ScoreNote *note = NoteOf(score, e); note && note->X > x) {
            e.X += dx;
            note->X = e.X;
            moved = 1;
        }
    }
    return moved;
}

void ClearMarks(Score &score)
{
    // Slot 0 of each array is left alone, following the 1-based layout.
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        score.ScoreData[i].Mark = 0;
    for (std::size_t i = 1; i < score.NoteData.size(); ++i)
        score.NoteData[i].DeleteMark = 0;
    for (std::size_t i = 1; i < score.SymbolData.size(); ++i)
        score.SymbolData[i].DeleteMark = 0;
    for (std::size_t i = 1; i < score.GraphicData.size(); ++i)
        score.GraphicData[i].DeleteMark = 0;
    for (std::size_t i = 1; i < score.StringData.size(); ++i)
        score.StringData[i].DeleteMark = 0;
}

bool SetNoteData(Score &score, int32_t index, int16_t code, float x, float y, uint8_t key, uint8_t velocity,
                 uint16_t duration, int16_t startTiming, uint8_t stemDown)
{
    // An index outside NoteData returns false before any field is written.
    ScoreNote *note = ItemAt(score.NoteData, index);
    if (!note)
        return false;
    note->Code = code;
    note->X = x;
    note->Y = y;
    note->Key = key;
    note->Velocity = velocity;
    note->Duration = duration;
    note->StartTiming = startTiming;
    note->StemDown = stemDown;
    return true;
}

} // namespace tavrino::model
