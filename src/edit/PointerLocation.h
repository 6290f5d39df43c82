#pragma once

// Where a pointer on the page canvas is in score terms: the writing area,
// the line, staff band and measure under it, and the values a click hands
// to the tools (click step, snapped positions, insertion x, pitch). Plain
// geometry over the score and its view; the window supplies the canvas size.

#include "edit/ToolClick.h"
#include "model/Score.h"
#include "model/ScoreView.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tavrino::edit {

// The canvas's scale size, canvas units.
// Canvas units a tool's glyph is printed left of the pointer that places it
// (its glyph's own offset aside).
inline constexpr float kGlyphLeftOfPointer = 8.0f;

struct CanvasArea
{
    float ScaleWidth = 0.0f;
    float ScaleHeight = 0.0f;
};

// A point on the canvas, canvas units.
struct CanvasPoint
{
    float X = 0.0f;
    float Y = 0.0f;
};

// Height of a staff's band: the space above, the five lines (8 steps) and the
// space below.
float BandHeight(const model::ScoreStaff &staff, float stepHeight);
// Height of one line of the page: every staff band stacked.
float LineHeight(const model::Score &score, const model::ScoreView &view);
// Top of the first line: below the title area on page 1, 40 units down on
// every later page, and lower by the room the flow keeps there for what
// rises over it (layout::PageLinesTop).
float PageTop(const model::ScoreView &view, int page);
// Top of the band of a staff on a line of the page, lower by the room the
// flow keeps above it (layout::BandDrop).
float StaffBandTop(const model::Score &score, const model::ScoreView &view, int page, int line, int staff);

// The staff band of the page that a point at canvas y belongs to, and the
// top of that band. Each staff owns the room over and under its lines down
// to the middle of the gap to the staff beside it, so that a text or chord
// written over a staff, however the spaces of the two staves differ, stays
// with it: a line's top staff reaches up to the middle of the gap from the
// line above, the page's first line from its top, the last down to its
// line's bottom. A point on a boundary belongs to the upper staff.
struct StaffBandAt
{
    uint8_t Line = 0;
    int16_t Staff = 0;
    float BandTop = 0.0f;
    double Bottom = 0.0; // where the next band below begins
};
std::optional<StaffBandAt> StaffBandHolding(const model::Score &score, const model::ScoreView &view, int page,
                                            double y);

// The range check of the mouse-down, the mouse-up and the pointer moves: left
// margin, page top, right margin and a bottom rule that lies below the last
// line whenever the lines are taller than the page top.
bool InsideWritingArea(const model::Score &score, const model::ScoreView &view, const CanvasArea &canvas,
                       int page, float x, float y);
// The stricter check before a tool inserts: the bottom margin of
// BottomMarginSteps steps is refused too.
bool InsideInsertArea(const model::ScoreView &view, const CanvasArea &canvas, int page, float x, float y);
// The point lies in a staff band right of where its line ends
// (layout::LineRightX), in the strip the staff lines stop short of: past the
// line's last measure, as a point off the writing area is.
bool PastLineEnd(const model::Score &score, const model::ScoreView &view, int page, float x, float y);

struct PointerHit
{
    uint8_t Line = 0;
    int16_t Staff = 0;
    int16_t Measure = 0;
    float BandTop = 0.0f; // top of the hit staff's band
};

// The first line, staff band and measure of the page that hold the point, in
// that order; boundaries belong to the upper band and the left measure. Each
// measure is found where the page draws it, for the mouse-down, the
// mouse-up, the pointer's moves and the keys alike: a line's measures after
// its header, its first from where the header's ink ends
// (LineOfMeasures::FirstReachX), its last on to the line's end.
std::optional<PointerHit> LocatePointer(const model::Score &score, const model::ScoreView &view,
                                        const CanvasArea &canvas, int page, int headerStaff, float x,
                                        float y);

// Whole staff step of a snapped canvas y in a band: 0 two steps below the
// bottom line, upward negative, clamped to -49..50.
int16_t DragStepOf(const model::ScoreStaff &staff, float bandTop, float stepHeight, float snappedY);

// A left mouse-down: arms or disarms the boundary drag (moveShown: the move
// pointer showed), records the drag start and locates it. Returns false when
// the point lies outside the writing area (the drag start stays recorded).
bool MouseDownLocate(const model::Score &score, model::ScoreView &view, DragState &drag,
                     const CanvasArea &canvas, bool moveShown, float x, float y);

enum class ClickOutcome {
    Ok,
    StepOutOfRange, // too far above or below the staff
};

// The x a click at canvas x writes into the input cursor's tag: its
// quarter column less 8 units, in columns from measureX (canvas units).
float CursorTagX(const model::ScoreView &view, float x, double measureX);

// The pointer values of a located click for the tool (view.CurrentStaff,
// CurrentMeasure and CurrentLine name the location): Step, SnapX,
// FineSnapX, GlyphX, FineGlyphX, InsertX, FineX, SnapY, GlyphY, CursorX.
// A click in the measure left of its first place (layout::FirstPlaceColumn:
// in the white after a header, on a key change's header inside the line, by
// the bar line of any measure) takes that place, the other x values moved
// with it. scanX,
// when set, replaces InsertX (the scanned-score import).
ClickOutcome ComputeClickValues(const model::Score &score, const model::ScoreView &view, int16_t tool,
                                float x, float y, std::optional<float> scanX, ToolClick &click);

// Clef in force per staff, 127 none found; entries 1..256 are used.
using StaffClefTable = std::array<int16_t, 257>;
constexpr int16_t kNoClefFound = 127;

// Sets table(staff) to the clef of the last clef element of the staff before
// the measure or in it at x or left of it; every other entry 1..256 becomes
// 127. Throws std::out_of_range for a staff outside 1..256 or an element
// naming no note record.
void FindClefsAtPosition(const model::Score &score, int16_t measure, int16_t staff, float x,
                         StaffClefTable &table);

// The colour a note value's glyph is drawn in at once (0x00BBGGRR): with the
// note-colour view on, whole to 32nd notes take the shade of the velocity
// box's value (green and blue growing as the velocity falls); else black.
int32_t NotePreviewColour(bool noteColourView, int tool, double velocity);

// Pitch of a click at the step on the staff and measure: the clef of the
// staff attributes (38 for the lower staff of a pair), replaced by a clef
// element in force at insertX, plus the staff's octave shift, within 1..127.
// Throws std::out_of_range when the staff has no attributes for the measure,
// its clef is unknown or the position lies outside the pitch table.
int ClickKey(const model::Score &score, int16_t staff, int16_t measure, float insertX, int step,
             StaffClefTable &table);

} // namespace tavrino::edit
