#include "edit/MeasureCommands.h"

#include "edit/NewScore.h"
#include "edit/WrittenPitch.h"
#include "layout/BarMarks.h"
#include "layout/MeasureStart.h"
#include "layout/MeasureWidth.h"
#include "layout/PageFlow.h"
#include "model/Clefs.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/PlacingRange.h"
#include "model/RecordOps.h"
#include "model/Rounding.h"

#include <algorithm>
#include <set>

namespace tavrino::edit {

using namespace tavrino::model;

namespace {

constexpr uint8_t kNewMeasureBeats = 4;
// Sum of Width x XUnit over FirstVisibleMeasure..MeasureCount.
double VisibleWidthSum(const Score &score, const ScoreView &view)
{
    double sum = 0.0;
    for (int m = view.FirstVisibleMeasure; m <= score.MeasureCount; ++m)
        if (const ScoreMeasure *ms = ItemAt(score.MeasureData, m))
            sum += double(ms->Width) * view.XUnit;
    return sum;
}

HScrollRange ScrollRange(const Score &score, const ScoreView &view, bool contentFills)
{
    HScrollRange r;
    r.Min = 1;
    r.Max = contentFills ? int32_t(score.MeasureCount) + view.ScrollSlack : int32_t(view.ScrollSlack) + 1;
    r.SmallChange = RoundTo<int32_t>(view.XUnit);
    r.LargeChange = RoundTo<int32_t>(view.CanvasWidth / 2.0);
    return r;
}

// The width test of the structural commands: line header (when the view
// starts at measure 1), left margin and the visible measures against the
// canvas.
bool ContentFillsCanvas(const Score &score, const ScoreView &view)
{
    double header = 0.0;
    if (view.FirstVisibleMeasure == 1)
        header = layout::CalcLineHeaderWidth(score, view, view.CurrentPage, view.CurrentStaff,
                                             view.CurrentMeasure);
    const double x = (header + view.LeftMargin) * view.XUnit + VisibleWidthSum(score, view);
    return RoundTo<int64_t>(x - view.CanvasWidth) >= 0;
}

// Tempo of a new measure: the given one when it lies in 32..360, else the
// tempo box's number.
int16_t CheckedTempo(int16_t tempo, const ScoreView &view)
{
    if (tempo >= kMinTempo && tempo <= kMaxTempo)
        return tempo;
    return RoundTo<int16_t>(LeadingNumber(view.TempoText));
}

// A new measure as the measure commands make it: plain (no bar mark, no
// ending, no working bytes), 4 beats, width 4, the given tempo when it lies
// in 32..360 (else the tempo box's) and its run starting at firstElement.
ScoreMeasure NewMeasure(int16_t tempo, int32_t firstElement, const ScoreView &view)
{
    ScoreMeasure measure;
    measure.Beats = kNewMeasureBeats;
    measure.Width = static_cast<float>(RoundHalfEven(kNewMeasureBeats / 2.0) + 2.0);
    measure.Tempo = CheckedTempo(tempo, view);
    measure.FirstElement = firstElement;
    return measure;
}

// A bar inserted before measure m falls inside a first ending when m is an
// inner or the last measure of one (not its first) and the measure before
// it belongs to the same bracket: the bracket then runs on over the new bar,
// which the ending's last measure counts. Anywhere else the new bar stays
// outside every ending.
bool InsideFirstEnding(const Score &score, int m)
{
    if (m < 2)
        return false;
    return layout::EndingRunsOn(score.MeasureData[static_cast<std::size_t>(m - 1)],
                                score.MeasureData[static_cast<std::size_t>(m)]);
}

// The cursor's measure, when its tag has the accepted form.
std::optional<int32_t> CursorMeasure(const ScoreView &view)
{
    const CursorTagFields f = ParseCursorTag(view.CursorTag);
    if (!f.WellFormed)
        return std::nullopt;
    return RoundTo<int32_t>(f.Measure);
}

std::optional<int32_t> TargetMeasure(const ScoreView &view, int16_t gubun, int16_t msr)
{
    if (gubun != 0)
        return msr;
    return CursorMeasure(view);
}

int16_t ShiftedMeasure(int16_t measure, int delta)
{
    return Saturate<int16_t>(int32_t(measure) + delta);
}

// Opens column m of a grid of measures 0..upper: the columns from m on move
// one place up with their measures, as a rebuild would place them, so the
// flow that follows the insert asks each measure about its own key.
void InsertGridColumn(StaffMeasureGrid &grid, int m, int upper)
{
    grid.Resize(upper);
    for (int col = upper; col > m; --col)
        for (int s = 0; s <= StaffMeasureGrid::kStaffUpperBound; ++s)
            grid.At(s, col) = grid.At(s, col - 1);
}

// Removes column m of the grid: the later columns move one place down.
void RemoveGridColumn(StaffMeasureGrid &grid, int m)
{
    const int last = grid.MeasureUpperBound();
    if (m < 0 || m > last || last == 0)
        return;
    for (int col = m; col < last; ++col)
        for (int s = 0; s <= StaffMeasureGrid::kStaffUpperBound; ++s)
            grid.At(s, col) = grid.At(s, col + 1);
    grid.Resize(last - 1);
}

} // namespace

void UpdateLastVisibleMeasure(const Score &score, ScoreView &view)
{
    double sum = 0.0;
    for (int m = view.FirstVisibleMeasure; m <= score.MeasureCount; ++m) {
        if (const ScoreMeasure *ms = ItemAt(score.MeasureData, m))
            sum += double(ms->Width) * view.XUnit;
        if (sum > view.CanvasWidth) {
            view.LastVisibleMeasure = static_cast<int16_t>(m);
            return;
        }
    }
}

HScrollRange ResetMeasureInfo(Score &score, ScoreView &view)
{
    score.MeasureCount = Saturate<int16_t>(UpperBound(score.MeasureData));
    UpdateLastVisibleMeasure(score, view);
    return ScrollRange(score, view, VisibleWidthSum(score, view) - view.CanvasWidth >= 0.0);
}

EditResult AddMeasure(Score &score, ScoreView &view)
{
    EditResult result;
    const int n = UpperBound(score.MeasureData) + 1;
    if (n > kMaxUpperBound || UpperBound(score.ScoreData) >= kMaxUpperBound)
        return result;

    const ScoreMeasure *previous = n > 1 ? ItemAt(score.MeasureData, n - 1) : nullptr;
    score.MeasureData.push_back(NewMeasure(previous ? previous->Tempo : int16_t(0),
                                           FindMeasureInsertIndex(score, static_cast<int16_t>(n)), view));
    score.MeasureCount = static_cast<int16_t>(n);

    score.StaffMeasureData.Resize(n);
    for (int s = 1; s <= UpperBound(score.StaffData); ++s) {
        const StaffMeasureState *from = score.StaffMeasureData.Cell(s, n - 1);
        StaffMeasureState *to = score.StaffMeasureData.Cell(s, n);
        if (from && to)
            *to = *from;
    }

    ScoreElement marker;
    marker.Kind = kKindMeasureMarker;
    marker.Staff = view.CurrentStaff;
    marker.Channel = ChannelOfStaff(score, view.CurrentStaff);
    marker.Measure = static_cast<int16_t>(n);
    marker.X = 0.0f;
    score.ScoreData.push_back(marker);

    SortMeasureElements(score, view.CurrentMeasure);

    UpdateLastVisibleMeasure(score, view);
    result.HScroll =
        ScrollRange(score, view, ContentFillsCanvas(score, view) || view.FirstVisibleMeasure != 1);
    result.Changed = true;
    return result;
}

EditResult InsertMeasure(Score &score, ScoreView &view, int16_t gubun, int16_t msr)
{
    EditResult result;
    const std::optional<int32_t> target = TargetMeasure(view, gubun, msr);
    if (!target)
        return result;
    const int m = *target;
    const int last = UpperBound(score.MeasureData);
    const int markers = std::max<int>(0, score.StaffDataCount);
    if (m < 1 || m > last || last >= kMaxUpperBound || UpperBound(score.ScoreData) + markers > kMaxUpperBound)
        return result;

    // The new bar is plain: every sign stays once, with the bar it was on
    // (a start repeat, an ending's number, D.S., D.C., Fine, segno and coda
    // of measure m go on with it) or at the bar line it stands on (the end
    // repeat closing measure m - 1 is that measure's own). Inside a first
    // ending the bracket runs on over it. It plays at the tempo of the bar
    // before it (the first bar's own at the start); its key and time come
    // with the grid column below.
    const int16_t tempo = score.MeasureData[static_cast<std::size_t>(m >= 2 ? m - 1 : m)].Tempo;
    ScoreMeasure inserted = NewMeasure(tempo, FindMeasureInsertIndex(score, static_cast<int16_t>(m)), view);
    if (InsideFirstEnding(score, m)) {
        inserted.BarType = layout::kMarkFirstEnding;
        inserted.EndingPosition = layout::kEndingInnerMeasure;
        // The measure that closes the bracket counts the new one.
        for (int j = m; j <= last; ++j) {
            ScoreMeasure &later = score.MeasureData[static_cast<std::size_t>(j)];
            if (!layout::HasFirstEnding(later) || layout::ClosesEnding(later.EndingPosition)) {
                if (layout::HasFirstEnding(later) && later.EndingPosition < layout::kLongestEnding)
                    ++later.EndingPosition;
                break;
            }
        }
    }
    score.MeasureData.insert(score.MeasureData.begin() + m, inserted);
    score.MeasureCount = static_cast<int16_t>(UpperBound(score.MeasureData));

    InsertGridColumn(score.StaffMeasureData, m, score.MeasureCount);
    for (int s = 1; s <= UpperBound(score.StaffData); ++s) {
        const StaffMeasureState *from = score.StaffMeasureData.Cell(s, m - 1);
        StaffMeasureState *to = score.StaffMeasureData.Cell(s, m);
        if (from && to)
            *to = *from;
    }

    for (std::size_t g = 1; g < score.GraphicData.size(); ++g) {
        ScoreGraphic &graphic = score.GraphicData[g];
        if (graphic.Measure2 >= m)
            graphic.Measure2 = ShiftedMeasure(graphic.Measure2, 1);
        if (graphic.Measure1 >= m)
            graphic.Measure1 = ShiftedMeasure(graphic.Measure1, 1);
    }

    const int32_t first = FindMeasureInsertIndex(score, static_cast<int16_t>(m));
    for (std::size_t i = static_cast<std::size_t>(first); i < score.ScoreData.size(); ++i)
        score.ScoreData[i].Measure = ShiftedMeasure(score.ScoreData[i].Measure, 1);

    std::vector<ScoreElement> newMarkers;
    for (int s = 1; s <= markers; ++s) {
        ScoreElement marker;
        marker.Kind = kKindMeasureMarker;
        marker.Staff = static_cast<int16_t>(s);
        marker.Channel = ChannelOfStaff(score, s);
        marker.Measure = static_cast<int16_t>(m);
        marker.X = 0.0f;
        newMarkers.push_back(marker);
    }
    const std::size_t insertAt =
        std::min<std::size_t>(static_cast<std::size_t>(first), score.ScoreData.size());
    score.ScoreData.insert(score.ScoreData.begin() + static_cast<std::ptrdiff_t>(insertAt),
                           newMarkers.begin(), newMarkers.end());

    UpdateLastVisibleMeasure(score, view);
    result.HScroll = ScrollRange(score, view, ContentFillsCanvas(score, view));
    result.Changed = true;
    return result;
}

EditResult DeleteMeasure(Score &score, ScoreView &view, int16_t gubun, int16_t msr,
                         const GridRebuild &rebuildGrid)
{
    EditResult result;
    const std::optional<int32_t> target = TargetMeasure(view, gubun, msr);
    if (!target)
        return result;
    const int m = *target;
    if (m == 1) {
        result.Message = kCannotDeleteFirstMeasure;
        return result;
    }
    if (m < 1)
        return result;
    score.MeasureCount = Saturate<int16_t>(UpperBound(score.MeasureData));
    if (score.MeasureCount <= 0 || m > score.MeasureCount)
        return result;

    UnselectAll(score, view);
    std::set<int16_t> clefStaves; // staves whose clef element goes with the measure
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i) {
        ScoreElement &e = score.ScoreData[i];
        if (e.Measure != m)
            continue;
        e.Mark = kMarkSelected;
        if (const ScoreNote *n = e.Kind == kKindNote ? NoteOf(score, e) : nullptr;
            n && ClefOfSymbolCode(n->Code))
            clefStaves.insert(e.Staff);
    }

    for (std::size_t g = 1; g < score.GraphicData.size(); ++g) {
        ScoreGraphic &graphic = score.GraphicData[g];
        if (graphic.Measure1 > m)
            graphic.Measure1 = ShiftedMeasure(graphic.Measure1, -1);
        if (graphic.Measure2 > m)
            graphic.Measure2 = ShiftedMeasure(graphic.Measure2, -1);
    }

    DeleteSelectedElements(score);

    score.MeasureData.erase(score.MeasureData.begin() + m);
    score.MeasureCount = static_cast<int16_t>(UpperBound(score.MeasureData));

    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        if (score.ScoreData[i].Measure >= m)
            score.ScoreData[i].Measure = ShiftedMeasure(score.ScoreData[i].Measure, -1);

    UpdateLastVisibleMeasure(score, view);
    result.HScroll = ScrollRange(score, view, ContentFillsCanvas(score, view));

    // The grid follows the measures even before the rebuild refills it.
    RemoveGridColumn(score.StaffMeasureData, m);
    if (rebuildGrid)
        rebuildGrid(score);
    // The notes after a clef that went keep their sound in the clef now in force.
    for (int16_t staff : clefStaves)
        FollowClefChange(score, view.XUnit, staff, int16_t(m));
    result.HScroll = ResetMeasureInfo(score, view);
    result.Changed = true;
    return result;
}

EditResult ControlMeasureWidth(Score &score, const ScoreView &view, int16_t index)
{
    EditResult result;
    const CursorTagFields f = ParseCursorTag(view.CursorTag);
    if (!f.HasComma)
        return result;
    const int32_t m = RoundTo<int32_t>(f.Measure);
    if (m < 1 || m > UpperBound(score.MeasureData))
        return result;
    ScoreMeasure &measure = score.MeasureData[static_cast<std::size_t>(m)];
    const float width = std::max(1.0f, GrownWidth(measure.Width, float(index)));
    result.Changed = width != measure.Width;
    measure.Width = width;
    return result;
}

bool ReCalcMeasureWidth(Score &score, const ScoreView &view, int16_t &index, bool *changed)
{
    if (changed)
        *changed = false;
    if (index == -1) {
        const std::optional<int32_t> m = CursorMeasure(view);
        if (!m || *m < 1)
            return false;
        index = Saturate<int16_t>(*m);
    }
    ScoreMeasure *measure = ItemAt(score.MeasureData, index);
    if (!measure)
        return false;
    const float width = layout::GetMeasureRightEdge(score, index);
    if (width != measure->Width) {
        measure->Width = width;
        if (changed)
            *changed = true;
    }
    return true;
}

EditResult 마디추가(Score &score, ScoreView &view)
{
    EditResult result = AddMeasure(score, view);
    if (!result.Changed)
        return result;
    CursorTarget cursor;
    cursor.Staff = 1;
    cursor.Measure = static_cast<int16_t>(UpperBound(score.MeasureData));
    cursor.X = 0.25f;
    cursor.XInMeasure = 0.5f;
    cursor.Line = 1;
    const CursorTagFields f = ParseCursorTag(view.CursorTag);
    if (f.HasComma)
        cursor.Line = Saturate<uint8_t>(RoundTo<int32_t>(f.Line));
    result.Cursor = cursor;
    return result;
}

} // namespace tavrino::edit
