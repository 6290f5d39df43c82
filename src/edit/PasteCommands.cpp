#include "edit/PasteCommands.h"

#include "edit/AccidentalMarks.h"
#include "edit/MeasureCommands.h"
#include "edit/Tuplets.h"
#include "layout/MeasureWidth.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/Rounding.h"

#include <chrono>
#include <map>
#include <set>
#include <utility>

namespace tavrino::edit {

using namespace tavrino::model;

namespace {

// Lowest position of the first element pasted into each target measure.
constexpr float kPasteStartX = 0.25f;

template <typename T> bool IsFull(const std::vector<T> &a)
{
    return UpperBound(a) >= kMaxUpperBound;
}

// Appends a copy of `record` with DeleteMark 0 and returns its index.
template <typename T> int32_t AppendRecord(std::vector<T> &array, T record)
{
    record.DeleteMark = 0;
    array.push_back(std::move(record));
    return UpperBound(array);
}

} // namespace

PasteClock SystemPasteClock()
{
    PasteClock clock;
    clock.NowMs = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    return clock;
}

PasteResult PasteData(Score &score, ScoreView &view, const PasteRecords &source, const PasteClock &clock)
{
    PasteResult result;
    const int64_t start = clock.NowMs ? clock.NowMs() : 0;
    if (view.LastPasteTime != 0 && start >= view.LastPasteTime &&
        start - view.LastPasteTime < kPasteRepeatGapMs)
        return result;
    // Each pasted group becomes a group of its own: its source id maps to
    // an id no note of this score uses yet.
    std::map<int32_t, int32_t> pastedGroups;

    const CursorTagFields tag = ParseCursorTag(view.CursorTag);
    if (!tag.WellFormed)
        return result;
    const int32_t targetStaff = RoundTo<int32_t>(tag.Staff);
    int32_t targetMeasure = RoundTo<int32_t>(tag.Measure);
    float x = static_cast<float>(tag.X);
    // A tag naming no staff or measure of this score would file the pasted
    // elements where nothing can show or save them.
    if (targetStaff < 1 || targetStaff > std::min<int>(score.StaffDataCount, UpperBound(score.StaffData)) ||
        targetMeasure < 1 || targetMeasure > UpperBound(score.MeasureData))
        return result;
    if (UpperBound(source.ScoreData) < 1)
        return result;

    result.Ran = true;
    const uint8_t channel = score.StaffData[static_cast<std::size_t>(targetStaff)].Channel;
    const uint8_t program = score.StaffData[static_cast<std::size_t>(targetStaff)].Program;
    int32_t sourceMeasure = 0;
    // Staves and measures that received notes: their alterations are set anew.
    std::set<std::pair<int16_t, int16_t>> touched;
    for (std::size_t i = 1; i < source.ScoreData.size(); ++i) {
        const ScoreElement &e = source.ScoreData[i];
        if (e.Mark != kMarkCopy)
            continue;
        if (sourceMeasure == 0)
            sourceMeasure = e.Measure;
        if (e.Measure != sourceMeasure) {
            sourceMeasure = e.Measure;
            x = ((e.Kind == kKindSymbol || e.Kind == kKindNote) && e.X > kPasteStartX) ? e.X : kPasteStartX;
            ++targetMeasure;
            if (targetMeasure > UpperBound(score.MeasureData)) {
                if (!AddMeasure(score, view).Changed)
                    break;
                result.Changed = true;
            }
        }
        if (e.Kind > kKindGraphic)
            continue;
        if (IsFull(score.ScoreData))
            break;

        ScoreElement copy = e;
        copy.Mark = kMarkNone;
        copy.Measure = static_cast<int16_t>(targetMeasure);
        copy.Staff = static_cast<int16_t>(targetStaff);
        copy.Channel = channel;
        // A copied element whose record is missing from the source is left
        // out: it would point at a record of this score.
        bool placed = false;
        bool full = false;
        switch (e.Kind) {
        case kKindSymbol:
            if (const ScoreSymbol *sym = ItemAt(source.SymbolData, e.SymbolIndex);
                sym && e.SymbolIndex >= 1) {
                if ((full = IsFull(score.SymbolData)))
                    break;
                copy.SymbolIndex = AppendRecord(score.SymbolData, *sym);
                placed = true;
            }
            break;
        case kKindNote:
            if (const ScoreNote *note = ItemAt(source.NoteData, e.NoteIndex); note && e.NoteIndex >= 1) {
                if ((full = IsFull(score.NoteData)))
                    break;
                const float dx = NoteGapAfter(source, static_cast<int32_t>(i));
                ShiftElementsAfter(score, static_cast<int16_t>(targetStaff),
                                   static_cast<int16_t>(targetMeasure), x, dx);
                ScoreNote n = *note;
                n.X = x;
                // A note that played its staff's instrument plays the new
                // staff's; one given an instrument of its own keeps it.
                if (const ScoreStaff *from = e.Staff >= 1 ? ItemAt(source.StaffData, e.Staff) : nullptr;
                    from && n.Program == from->Program)
                    n.Program = program;
                const int32_t sourceGroup = n.TupletId;
                if (sourceGroup != 0) {
                    const auto known = pastedGroups.find(sourceGroup);
                    n.TupletId = known != pastedGroups.end() ? known->second : NextTupletId(score);
                    pastedGroups.emplace(sourceGroup, n.TupletId);
                }
                copy.X = x;
                copy.NoteIndex = AppendRecord(score.NoteData, std::move(n));
                placed = true;
                touched.emplace(static_cast<int16_t>(targetStaff), static_cast<int16_t>(targetMeasure));
                x += dx;
            }
            break;
        case kKindText:
            if (const ScoreText *text = ItemAt(source.StringData, e.TextIndex); text && e.TextIndex >= 1) {
                if ((full = IsFull(score.StringData)))
                    break;
                copy.TextIndex = AppendRecord(score.StringData, *text);
                placed = true;
            }
            break;
        case kKindGraphic:
            if (const ScoreGraphic *graphic = ItemAt(source.GraphicData, e.GraphicIndex);
                graphic && e.GraphicIndex >= 1) {
                if ((full = IsFull(score.GraphicData)))
                    break;
                copy.GraphicIndex = AppendRecord(score.GraphicData, *graphic);
                placed = true;
            }
            break;
        default:
            break;
        }
        if (full)
            break;
        if (!placed)
            continue;

        score.ScoreData.push_back(copy);
        ++result.Inserted;
        result.Changed = true;
        PlaceElementInOrder(score, UpperBound(score.ScoreData));
        SortMeasureElements(score, static_cast<int16_t>(targetMeasure));
        // The edit scope flows the pages once, after the last insertion.
        int16_t measureIndex = static_cast<int16_t>(targetMeasure);
        layout::CalcMeasureWidth(score, view, measureIndex);
    }

    for (const auto &[staff, measure] : touched)
        UpdateAccidentalMarks(score, staff, measure);
    view.LastPasteTime = clock.NowMs ? clock.NowMs() : start;
    return result;
}

PasteResult PasteDataFromNote(Score &score, ScoreView &view, InterScoreCopyBuffers &buffers,
                              PasteStaging &staging, const PasteClock &clock)
{
    FetchCopyBuffers(buffers, staging);
    return PasteData(score, view, staging, clock);
}

} // namespace tavrino::edit
