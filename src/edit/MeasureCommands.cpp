#include "edit/MeasureCommands.h"

#include "edit/NewScore.h"
#include "layout/MeasureWidth.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/CursorTag.h"
#include "model/ElementOrder.h"
#include "model/RecordOps.h"
#include "model/Rounding.h"

namespace tavrino::edit {

using namespace tavrino::model;

namespace {

constexpr float kNewMeasureWidth = 4.0f;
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

    ScoreMeasure measure;
    measure.Beats = kNewMeasureBeats;
    measure.Width = static_cast<float>(RoundHalfEven(kNewMeasureBeats / 2.0) + 2.0);
    const ScoreMeasure *previous = n > 1 ? ItemAt(score.MeasureData, n - 1) : nullptr;
    measure.Tempo = CheckedTempo(previous ? previous->Tempo : int16_t(0), view);
    measure.FirstElement = FindMeasureInsertIndex(score, static_cast<int16_t>(n));
    score.MeasureData.push_back(measure);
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

    // The new measure starts as a copy of the one it goes before.
    const ScoreMeasure copy = score.MeasureData[static_cast<std::size_t>(m)];
    score.MeasureData.insert(score.MeasureData.begin() + m, copy);
    score.MeasureCount = static_cast<int16_t>(UpperBound(score.MeasureData));

    ScoreMeasure &inserted = score.MeasureData[static_cast<std::size_t>(m)];
    if (m >= 2)
        inserted.Tempo = score.MeasureData[static_cast<std::size_t>(m - 1)].Tempo;
    inserted.Tempo = CheckedTempo(inserted.Tempo, view);
    inserted.FirstElement = FindMeasureInsertIndex(score, static_cast<int16_t>(m));
    inserted.Beats = kNewMeasureBeats;
    inserted.Width = kNewMeasureWidth;

    score.StaffMeasureData.Resize(score.MeasureCount);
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
    for (std::size_t i = 1; i < score.ScoreData.size(); ++i)
        if (score.ScoreData[i].Measure == m)
            score.ScoreData[i].Mark = kMarkSelected;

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
    float width = measure.Width + index;
    if (width < 1.0f)
        width = 1.0f;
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
