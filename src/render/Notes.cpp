#include "render/Notes.h"

#include "model/Rounding.h"
#include "model/SymbolCodes.h"
#include "render/Articulations.h"
#include "render/NoteHeads.h"

namespace tavrino::render {

using namespace model;

namespace {

bool IsClef(int code)
{
    return code == SymClefTreble || code == SymClefBass || code == SymClefAlto || code == SymClefTenor ||
           code == SymClefSoprano;
}

bool IsSmallForm(int code)
{
    return code >= SymGraceSharp && code <= SymGraceRest64th;
}

bool IsController(int code)
{
    return code >= SymController && code <= SymControllerLast;
}

// A clef among the notes changes the clef: it is printed smaller than the
// clef of the line's header.
constexpr float kClefChangeScale = 0.75f;

// Clefs: treble and bass by their own rows, the C clefs by the alto row moved
// by steps.
void DrawClef(PageWalk &walk, int code)
{
    RenderTarget &t = walk.Target;
    const float step = walk.View.StepHeight;
    switch (code) {
    case SymClefAlto:
        t.CurrentY = walk.ElementY + RowOffsetY(SymClefAlto);
        break;
    case SymClefTenor:
        t.CurrentY = walk.ElementY + RowOffsetY(SymClefAlto) - 2 * step;
        break;
    case SymClefSoprano:
        t.CurrentY = walk.ElementY + RowOffsetY(SymClefAlto) + 4 * step;
        break;
    default:
        PrintRowCharScaled(t, code, kClefChangeScale);
        return;
    }
    PrintRowCharScaled(t, SymClefAlto, kClefChangeScale);
}

// A note with a stem (half to 64th) at the print position BeginNote set. A
// note on or beyond the second ledger line would leave its stem short of the
// middle line: the stem is carried on to it in pieces and the flag hangs at
// its end.
void PrintStemmedNote(PageWalk &walk, int staff, const ScoreNote &note, bool up)
{
    RenderTarget &t = walk.Target;
    const int code = note.Code;
    const double middle = MiddleLinePosition(walk.View);
    const double tip = up ? note.Y - 7.0 : note.Y + 7.0;
    if (up ? tip <= middle : tip >= middle) {
        PrintRowChar(t, up ? code : code + StemDownGlyphOffset);
        return;
    }
    const float x = walk.NoteX();
    const int glyph = code <= SymNoteQuarter ? code : SymNoteQuarter;
    PrintRowChar(t, up ? glyph : glyph + StemDownGlyphOffset);
    LengthenStem(walk, staff, x, up, tip, middle);
    if (FlagHooks(code) > 0)
        PrintFlag(walk, staff, x, code, up, middle);
}

} // namespace

int16_t NoteShade(int velocity)
{
    if (velocity == 0)
        return 0;
    const int16_t span = int16_t((127 - velocity) * 2);
    return RoundTo<int16_t>(double(span) * 0.74 + 32.0);
}

void BeginNote(PageWalk &walk, const ScoreElement &element, const ScoreNote &note)
{
    RenderTarget &t = walk.Target;
    t.CurrentX = walk.NoteX();
    t.CurrentY = walk.ElementY + RowOffsetY(note.Code);
    walk.Shade = NoteShade(note.Velocity);
    walk.ElementColor =
        walk.Window.Options.NoteColorChecked ? Rgb(walk.Shade, walk.Shade, walk.Shade) : Rgb(0, 0, 0);
    if (element.Mark == 2)
        walk.Window.CopyReadyFlag = 1;
    switch (walk.ShownMark(element)) {
    case 0:
        SetWhenDifferent(t.ForeColor, walk.ElementColor);
        break;
    case 1:
        SetWhenDifferent(t.ForeColor, SelectedColor);
        break;
    case 2:
        SetWhenDifferent(t.ForeColor, CopyMarkColor);
        break;
    default:
        break;
    }
}

void DrawSingleElement(PageWalk &walk, const ScoreElement &element, const ScoreNote &note)
{
    RenderTarget &t = walk.Target;
    const int code = note.Code;
    const float x = walk.NoteX();
    // A glyph printed as its own row; a rest on the line it hangs from or sits on.
    const auto printOwnRow = [&] {
        if (IsRestCode(code) || IsGraceRestCode(code))
            PrintRest(walk, element.Staff, code, note.Y, x, walk.ElementY + RowOffsetY(code));
        else
            PrintRowChar(t, code);
    };

    // Clefs are always drawn as clefs: a clef whose stem flag is set would
    // otherwise print the row ten codes on, a note.
    if (note.StemDown == 0 || IsClef(code)) {
        if (IsClef(code)) {
            DrawClef(walk, code);
        } else if (IsSmallForm(code)) {
            printOwnRow();
        } else {
            if (code >= SymNoteHalf && code <= SymNote64th)
                PrintStemmedNote(walk, element.Staff, note, true);
            else
                printOwnRow();
            PlaceArticulations(walk, note, x, walk.ElementY, SingleStemUpMarks);
        }
    } else {
        const bool ownRow = (code >= SymRestWhole && code <= SymRest64th) || code == SymNoteWhole ||
                            (code >= SymSharp && code <= SymDoubleFlat);
        if (ownRow) {
            printOwnRow();
            if (code == SymNoteWhole)
                PlaceArticulations(walk, note, x, walk.ElementY, SingleStemDownMarks);
        } else if (IsSmallForm(code)) {
            printOwnRow();
        } else if (IsController(code)) {
            // A controller event has no stem-down row: it keeps its own glyph.
            PrintRowChar(t, code);
        } else {
            if (code >= SymNoteHalf && code <= SymNote64th)
                PrintStemmedNote(walk, element.Staff, note, false);
            else
                PrintRowChar(t, code + StemDownGlyphOffset);
            PlaceArticulations(walk, note, x, walk.ElementY, SingleStemDownMarks);
        }
    }
    walk.FinishElement();
}

} // namespace tavrino::render
