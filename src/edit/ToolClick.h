#pragma once

// What a located left click on the page canvas hands to the insertion
// tools: the drag fields of the window (where the mouse went down, the
// anchors of a two-anchor graphic, a measure-boundary drag) and the pointer
// values the score window computed for the click.

#include <cstdint>

namespace tavrino::edit {

// Per-window drag state, canvas units unless said otherwise. -1 in
// DownX or DownY means no mouse-down is known.
struct DragState
{
    float DownX = -1.0f; // point of the last left mouse-down
    float DownY = -1.0f;
    float BandOriginX = -1.0f; // fixed corner of the rubber band
    float BandOriginY = -1.0f;
    int16_t StartMeasure = 0;     // measure at the mouse-down, 0 none
    float StartXInMeasure = 0.0f; // mouse-down X from that measure's start, -1 none
    float StartStep = 0.0f;       // staff step of the mouse-down, -49..50
    int16_t StartStaff = 0;       // staff at the mouse-down
    int16_t EndMeasure = 0;       // second anchor of a two-anchor graphic
    float EndXInMeasure = 0.0f;
    float BoundaryX = 0.0f;        // mouse-down X while the move pointer showed, else -999
    int16_t BoundaryDirection = 0; // 1 / -1 while a measure boundary is dragged
    int16_t BoundaryMeasure = 0;
    float LastMouseX = 0.0f; // last pointer position seen by the mouse-move
    float LastMouseY = 0.0f;
};

// Pointer values of one located left click with a tool (Tool >= 0).
struct ToolClick
{
    int16_t Tool = -1; // the tool code chosen on the palettes
    int16_t Page = 1;
    int16_t Staff = 1;
    int16_t Measure = 1;
    uint8_t Line = 1;
    float X = 0.0f; // the mouse-up point
    float Y = 0.0f;
    int Step = 0;           // whole staff step, 0 two steps below the bottom line, down positive
    float SnapX = 0.0f;     // X on the nearest quarter column
    float FineSnapX = 0.0f; // X on the nearest eighth column
    float GlyphX = 0.0f;    // where the tool's glyph is drawn
    float FineGlyphX = 0.0f;
    float InsertX = 0.0f;  // columns from the start of Measure
    float FineX = 0.0f;    // columns, from FineGlyphX
    float SnapY = 0.0f;    // Y on the nearest whole step
    float GlyphY = 0.0f;   // text y of the tool's glyph: SnapY + the glyph's offset - 40
    float CursorX = 0.0f;  // columns, the input cursor's x in its tag
    int Key = 60;          // MIDI pitch under the pointer
    uint8_t Velocity = 64; // the main window's note-property boxes
    int16_t Duration = 480;
    int16_t StartTiming = 0;
    int32_t PreviewColour = 0; // 0x00BBGGRR, the colour the glyph is drawn in at once
    DragState Drag;            // the window's drag fields at the mouse-up
};

} // namespace tavrino::edit
