#include "render/TupletMarks.h"

#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/NoteHeads.h"

#include <algorithm>
#include <array>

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

// The dots of one head at staff position p, `shift` steps above (negative)
// or below it, `beyond` canvas units further right than beside a filled head.
void DrawDotsAt(PageWalk &walk, int staff, double p, double shift, float beyond, int dots)
{
    const float x = walk.NoteX();
    const float step = walk.View.StepHeight;
    const float y = walk.StaffPosY(staff, p) + 40.0f + float(shift) * step;
    // Filled in the note's colour: an outlined ring this small reads as a
    // hollow circle, not as a dot.
    RenderTarget &t = walk.Target;
    const int savedFill = t.FillStyle;
    const Colour savedFillColor = t.FillColor;
    SetWhenDifferent(t.FillStyle, FillStyleSolid);
    SetWhenDifferent(t.FillColor, t.ForeColor);
    t.Circle(x + 0.4f * walk.View.XUnit + beyond, y, 0.3f * step);
    if (dots == 2)
        t.Circle(x + 0.8f * walk.View.XUnit + beyond, y, 0.3f * step);
    SetWhenDifferent(t.FillStyle, savedFill);
    SetWhenDifferent(t.FillColor, savedFillColor);
}

bool InSpace(int p)
{
    return p % 2 != 0;
}

// The space (an odd staff position) each head of a chord dots: a head in a
// space its own, a head on a line the space above, or the space below when a
// dot of the chord holds that one already. 0 when the space is held anyway
// (a line head of a cluster whose both spaces are dotted shares them).
std::array<int, 1 + kChordSlots> DotSpaces(const ChordHeads &heads)
{
    const int n = heads.Count;
    std::array<int, 1 + kChordSlots> space{};
    auto held = [&](int s) { return std::find(space.begin(), space.begin() + n, s) != space.begin() + n; };
    // Heads in spaces first, then those on lines from the top down.
    const std::array<int, 1 + kChordSlots> order = HeadOrder(n, [&](int a, int b) {
        const int pa = heads.Pos[std::size_t(a)], pb = heads.Pos[std::size_t(b)];
        if (InSpace(pa) != InSpace(pb))
            return InSpace(pa);
        return !InSpace(pa) && pa < pb;
    });
    for (int i = 0; i < n; ++i) {
        const std::size_t h = std::size_t(order[std::size_t(i)]);
        const int p = heads.Pos[h];
        const int want = InSpace(p) ? p : !held(p - 1) ? p - 1 : p + 1;
        space[h] = held(want) ? 0 : want;
    }
    return space;
}

// The dots of a note and its chord members, each in the middle of a space
// (DotSpaces), in a column right of the rightmost head with the gap a single
// filled head leaves.
void DrawDots(PageWalk &walk, const ScoreElement &element, const ScoreNote &note, int dots)
{
    if (note.Code < SymNoteWhole || note.Code > SymNote64th) {
        // Rests and the small forms keep their column; one position each, 0.7
        // step above one on a line.
        const int32_t p = RoundTo<int32_t>(note.Y);
        DrawDotsAt(walk, element.Staff, note.Y, InSpace(p) ? 0.0 : -0.7, 0.0f, dots);
        for (int16_t pos : note.ChordY) {
            if (pos == kChordSlotEmpty)
                break;
            DrawDotsAt(walk, element.Staff, pos, InSpace(pos) ? 0.0 : -0.7, 0.0f, dots);
        }
        return;
    }

    const float step = walk.View.StepHeight;
    if (note.ChordY[0] == kChordSlotEmpty) {
        // One head: its own space, or the space above a line.
        const int p = RoundTo<int32_t>(note.Y);
        const float wider = HeadWidth(note.Code, step) - kHeadWidthSteps * step;
        DrawDotsAt(walk, element.Staff, note.Y, InSpace(p) ? 0.0 : -1.0, wider, dots);
        return;
    }
    // A tuplet member's heads stand as its group's stems decided.
    const bool stemUp = note.TupletFlag != 0 ? walk.BracketSide == 1 : note.StemDown == 0;
    const bool headsUp = HeadsStemUp(note.Code, stemUp);
    const ChordHeads heads = PlaceChordHeads(note, headsUp);
    const float width = HeadWidth(note.Code, step);
    float beyond = width - kHeadWidthSteps * step; // a head wider than a filled one
    if (headsUp && heads.AnyDisplaced())
        beyond += width;

    const std::array<int, 1 + kChordSlots> space = DotSpaces(heads);
    for (int h = 0; h < heads.Count; ++h) {
        const std::size_t i = std::size_t(h);
        if (space[i] == 0)
            continue;
        const int p = heads.Pos[i];
        DrawDotsAt(walk, element.Staff, h == 0 ? double(note.Y) : double(p), double(space[i] - p), beyond,
                   dots);
    }
}

} // namespace

float TupletNumberRow(float bracketY, bool up, float step)
{
    return up ? bracketY - 11 * step : bracketY - 7 * step;
}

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
        PrintGlyphRow(t, SymGlyph63, (x1 + x2) / 2, TupletNumberRow(y, walk.BracketSide == 1, step));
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
    DrawDots(walk, *e, *n, n->Dots);
}

} // namespace tavrino::render
