#include "render/TupletMarks.h"

#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"

namespace tavrino::render {

using namespace model;

namespace {

void DrawControllerMark(PageWalk &walk, const ScoreNote &note, float headY)
{
    if (note.CtrlNumber == 0 || walk.Window.RenderingForOutput != 0)
        return;
    const float step = walk.View.StepHeight;
    const float cx = walk.NoteX() - 0.1f * walk.View.XUnit;
    const float cy = headY + 40.0f - 0.7f * step;
    walk.Target.Circle(cx, cy, 0.5f * step, ControllerMarkColor);
    walk.Target.Circle(cx, cy, 0.3f * step, ControllerMarkColor);
}

// The dots of one head at staff position p: 0.7 step above a head on a line
// (even positions), in the middle of the space a head in a space fills, as
// 0.7 step up would set the dot on the line above.
void DrawDotsAt(PageWalk &walk, int staff, double p, int dots)
{
    const float step = walk.View.StepHeight;
    const bool inSpace = RoundTo<int32_t>(p) % 2 != 0;
    const float y = walk.StaffPosY(staff, p) + 40.0f - (inSpace ? 0.0f : 0.7f * step);
    const float x = walk.NoteX();
    // Filled in the note's colour: an outlined ring this small reads as a
    // hollow circle, not as a dot.
    RenderTarget &t = walk.Target;
    const int savedFill = t.FillStyle;
    const Colour savedFillColor = t.FillColor;
    SetWhenDifferent(t.FillStyle, FillStyleSolid);
    SetWhenDifferent(t.FillColor, t.ForeColor);
    t.Circle(x + 0.4f * walk.View.XUnit, y, 0.3f * step);
    if (dots == 2)
        t.Circle(x + 0.8f * walk.View.XUnit, y, 0.3f * step);
    SetWhenDifferent(t.FillStyle, savedFill);
    SetWhenDifferent(t.FillColor, savedFillColor);
}

} // namespace

void DrawTupletBracket(PageWalk &walk)
{
    const ScoreElement *current = ItemAt(walk.Score.ScoreData, walk.CurrentElement);
    const ScoreNote *currentNote = current ? ItemAt(walk.Score.NoteData, current->NoteIndex) : nullptr;
    if (walk.GroupClosedX != 0 && currentNote && currentNote->TupletFlag == 2) {
        RenderTarget &t = walk.Target;
        const float step = walk.View.StepHeight;
        t.DrawWidth = 1;
        if (walk.TupletStartX != 0)
            walk.GroupStartX = walk.TupletStartX;
        const Colour black = Rgb(0, 0, 0);
        const float x1 = walk.GroupStartX, x2 = walk.GroupEndX, y = walk.GroupStartY;
        t.Line(x1, y, x2, y, black);
        // Hooks toward the notes; the number above the line's middle.
        const float hook = walk.BracketSide == 1 ? step : -step;
        t.Line(x1, y, x1, y + hook, black);
        t.Line(x2, y, x2, y + hook, black);
        const float numberY = walk.BracketSide == 1 ? y - 11 * step : y - 7 * step;
        PrintGlyphRow(t, SymGlyph63, (x1 + x2) / 2, numberY);
        walk.GroupStartX = 0;
        walk.GroupEndX = 0;
        walk.GroupStartY = 0;
        walk.GroupClosedX = 0;
        walk.OpenTupletId = -1;
        walk.TupletStartX = 0;
    }
    FinishNoteMarks(walk);
}

void FinishNoteMarks(PageWalk &walk)
{
    const ScoreElement *e = walk.Element();
    const ScoreNote *n = walk.Note();
    if (!e || !n)
        return;
    DrawControllerMark(walk, *n, walk.StaffPosY(e->Staff, n->Y));
    if (n->Dots != 1 && n->Dots != 2)
        return;
    DrawDotsAt(walk, e->Staff, n->Y, n->Dots);
    for (int16_t key : n->ChordY) {
        if (key == kChordSlotEmpty)
            break;
        DrawDotsAt(walk, e->Staff, key, n->Dots);
    }
}

} // namespace tavrino::render
