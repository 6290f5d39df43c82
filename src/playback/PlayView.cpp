/*
 * Turns the per-row staff offsets of the view into canvas positions for playback: RowCanvasTop and
 * RowBottom give a row's upper and lower edges, PlayScrollTop scrolls to the upper one when the
 * row is not wholly in view, and PlayBoxOf spans both edges with the horizontal extent the line
 * layout gives the measure. SendStaffSetup stands apart and only sends messages.
 */
#include "playback/PlayView.h"

#include "layout/PageFlow.h"
#include "layout/RiseRoom.h"
#include "platform/ShortMessage.h"

#include <algorithm>

namespace tavrino::playback {

namespace {

// The lower edge of the row's last staff band, when the row is in range.
std::optional<float> RowBottom(const model::Score &score, const model::ScoreView &view, int16_t row)
{
    // The row's bottom is measured from its last staff, StaffDataCount; a count below 1 or one
    // past the staff records gives no edge.
    const int last = score.StaffDataCount;
    const float *y = view.LineStaffY.Cell(row, last);
    if (!y || last < 1 || std::size_t(last) >= score.StaffData.size())
        return std::nullopt;
    const model::ScoreStaff &s = score.StaffData[std::size_t(last)];
    // The band reaches 8 steps plus the staff's spaces above and below past its offset.
    return *y + float(s.SpaceAbove + s.SpaceBelow + 8) * view.StepHeight;
}

} // namespace

std::optional<float> RowCanvasTop(const model::ScoreView &view, int16_t page, int16_t row)
{
    const float *y = view.LineStaffY.Cell(row, 1);
    if (!y)
        return std::nullopt;
    // The row's visible top lies the rise above its first staff; negating it gives the canvas
    // offset that brings that top to the view's top.
    return -(*y - float(layout::LineReachAbove(view, page, row)));
}

float PlayScrollTop(const model::Score &score, const model::ScoreView &view, int16_t page, int16_t row,
                    float top, float viewHeight)
{
    const std::optional<float> lineTop = RowCanvasTop(view, page, row);
    const std::optional<float> bottom = RowBottom(score, view, row);
    if (!lineTop || !bottom)
        return top;
    // Here -top and -top + viewHeight are the view's edges in canvas units: with the canvas at
    // -100, 500 high, and a row from 300 to 700, 600 <= 700 so the result is -300.
    if (-top + viewHeight <= *bottom || -top >= -*lineTop)
        return *lineTop;
    return top;
}

std::optional<PlayBoxRect> PlayBoxOf(const model::Score &score, const model::ScoreView &view, int16_t page,
                                     int16_t row, int16_t measure)
{
    const std::optional<float> lineTop = RowCanvasTop(view, page, row);
    const std::optional<float> bottom = RowBottom(score, view, row);
    if (!lineTop || !bottom)
        return std::nullopt;
    PlayBoxRect box;
    box.Top = -*lineTop;
    box.Bottom = *bottom;
    int first = measure;
    int last = measure + 1; // no line known: the measure's own width
    if (page >= 1 && std::size_t(page) < view.PageData.size()) {
        const model::ScorePage &p = view.PageData[std::size_t(page)];
        first = p.LineFirstMeasure[std::size_t(row)];
        last = first + p.LineMeasureCount[std::size_t(row)] - 1;
    }
    // The measure as drawn: a line's last one reaches the line's end.
    const layout::LineOfMeasures line(score, view, page, first);
    box.Left = float(line.LeftX(measure));
    box.Right = float(line.RightX(measure, std::max(last, int(measure))));
    return box;
}

void SendStaffSetup(const model::Score &score, const ShortMessageSink &send,
                    std::span<std::uint8_t> staffProgram)
{
    using platform::PackShortMessage;
    for (std::size_t s = 1; s < score.StaffData.size(); ++s) {
        const model::ScoreStaff &staff = score.StaffData[s];
        if (s < staffProgram.size())
            staffProgram[s] = staff.Program;
        send(PackShortMessage(platform::kProgramChange, staff.Channel, staff.Program));
        send(PackShortMessage(platform::kControlChange, staff.Channel, 10, staff.Pan));
        send(PackShortMessage(platform::kControlChange, staff.Channel, 7, staff.Volume));
    }
}

} // namespace tavrino::playback
