#pragma once

// What the velocity editor works on, apart from its widgets: the bars of
// one line of one staff (one per note position, its velocity 0..127), the
// vertical scale that turns a handle position into a velocity and back, the
// average handle that shifts every bar at once, and writing the bars back
// into the notes. The panel in the shell only draws this state and feeds it
// pointer positions, in panel pixels.

#include "edit/EditResult.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrino::edit {

// A line shows at most this many bars; note positions beyond them are
// listed as omitted and keep their velocities.
inline constexpr int kMaxVelocityBars = 200;

// The panel's fixed vertical layout, in panel pixels.
struct VelocityScale
{
    float TopY = 36.0f;   // velocity 127
    float BaseY = 170.0f; // velocity 0, the base of every bar
    float HandleHeight = 5.0f;

    float Length() const { return BaseY - TopY; }
    float BarHeight(int value) const { return float(value) * Length() / 127.0f; }
    // Top of the handle that sits on a bar of this value.
    float HandleTop(int value) const { return BaseY - BarHeight(value) - HandleHeight; }
    // The value of a handle whose top is at `top`; none beyond 0..127. The
    // divisor leaves room for the handle, so a handle just above the top
    // line still reads 127.
    std::optional<int16_t> ValueAtHandleTop(float top) const;
    // y of the average line for a value, and the value of a line at y.
    float LineY(int value) const { return BaseY - BarHeight(value); }
    int16_t ValueAtLineY(float y) const;
};

struct VelocityBar
{
    // Which notes the bar stands for: every note of this measure, staff and
    // position.
    int16_t Measure = 0;
    int16_t Staff = 0;
    float X = 0.0f;
    int16_t Value = 0;
    float Left = 0.0f; // canvas x of the note, where the bar is drawn
};

// Staff and line the editor opens on: the first and the last number of the
// input cursor's tag (line 1 when it has no comma).
struct VelocityTarget
{
    int16_t Staff = 0;
    int Line = 1;
};
VelocityTarget VelocityTargetOf(const std::string &cursorTag);

// Canvas x of a note position on a line of the current page.
float VelocityBarLeft(const model::Score &score, const model::ScoreView &view, int16_t staff, int line,
                      int16_t measure, float x);

class VelocityEditorState
{
public:
    VelocityScale Scale;
    VelocityTarget Target;
    std::vector<VelocityBar> Bars;
    int32_t Omitted = 0; // note positions of the line beyond kMaxVelocityBars
    // The average the average handle stands for; shifts are measured from it.
    int16_t Average = 0;
    // y of the average line, panel pixels; moved by the handle.
    float AverageY = 0.0f;

    // Collects the bars of the target's staff and line on the current page:
    // one per position of a note (rests, grace notes and controller events
    // get none; notes stacked at a position share the first one's bar).
    // With no bar the average keeps its previous state.
    void Open(const model::Score &score, const model::ScoreView &view, VelocityTarget target);

    // Drags bar i's handle to `top`; false (nothing changes) when that is
    // beyond 0..127.
    bool DragBar(std::size_t i, float top);
    // Moves the average line to y; false when y is off the scale.
    bool MoveAverage(float y);
    // Releases the average handle with its line at y: every bar moves by
    // the new average minus the last one, limited to 0..127. False (no
    // shift) when y is off the scale.
    bool ReleaseAverage(float y);

    // Writes each bar's value into every note at its position, whole score,
    // chord notes included.
    EditResult Apply(model::Score &score) const;
};

} // namespace tavrino::edit
