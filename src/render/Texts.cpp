#include "render/Texts.h"

#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"
#include "render/ContentInk.h"
#include "render/MarkLift.h"
#include "render/TextFaces.h"

namespace tavrino::render {

using namespace model;

void DrawTextElement(PageWalk &walk, const ScoreElement &element)
{
    const ScoreText *text = ItemAt(walk.Score.StringData, element.TextIndex);
    if (!text)
        return;
    RenderTarget &t = walk.Target;
    if (text->Kind == -1) {
        t.CurrentX = text->X;
        t.CurrentY = text->Y;
    } else {
        const ScoreStaff *st = ItemAt(walk.Score.StaffData, element.Staff);
        const float *band = walk.View.LineStaffY.Cell(walk.WalkLine, element.Staff);
        if (!st || !band)
            return;
        const float xUnit = walk.View.XUnit, step = walk.View.StepHeight;
        walk.ElementDX = walk.ColumnDX(text->X) + xUnit * 0.25f;
        walk.ElementY = *band + float(int16_t(st->SpaceAbove + 10)) * step + text->Y * step;
        t.CurrentX = walk.MeasureOriginX + walk.ElementDX;
        t.CurrentY = walk.ElementY;
    }
    SetWhenDifferent(t.FontName, text->FontName);
    SetWhenDifferent(t.FontSize, ScreenSizedPoints(t, text->FontSize));
    SetWhenDifferent(t.FontBold, text->Bold != 0);
    SetWhenDifferent(t.FontItalic, text->Italic != 0);
    if (walk.ShownMark(element) == 0)
        SetWhenDifferent(t.ForeColor, Colour(text->Color));
    t.Print(text->Text);
}

void DrawPlacedSymbol(PageWalk &walk, const ScoreElement &element)
{
    const ScoreSymbol *sym = ItemAt(walk.Score.SymbolData, element.SymbolIndex);
    const ScoreStaff *st = ItemAt(walk.Score.StaffData, element.Staff);
    const float *band = walk.View.LineStaffY.Cell(walk.WalkLine, element.Staff);
    if (!sym || !st || !band || !IsSymbolTableCode(sym->Code))
        return;
    const SymbolMetrics &row = SymbolTable(sym->Code);
    RenderTarget &t = walk.Target;
    const float step = walk.View.StepHeight;
    walk.ElementDX = walk.ColumnDX(sym->X) + row.OffsetX;
    walk.ElementY = *band + (2.0f + sym->Y) * step + float(st->SpaceAbove) * step + row.OffsetY;
    t.CurrentX = walk.MeasureOriginX + walk.ElementDX;
    int32_t glyph = sym->ArgB;
    if (sym->ArgB == 0) {
        glyph = row.GlyphChar;
    } else if (sym->Code == SymChord) {
        // The chord glyphs follow the base glyph, one per chord number.
        t.CurrentX = walk.MeasureOriginX + walk.ColumnDX(sym->X);
        glyph = SymbolGlyph(sym->Code, sym->ArgB);
    }
    // A chord name that would run into the one before it stands apart.
    if (sym->Code == SymChord)
        t.CurrentX += float(walk.ChordRows.Shift(walk.Score, walk.View, walk.Page, walk.WalkLine,
                                                 element.Staff, walk.ElementIndex));
    // A chord symbol above the staff stands as high as the page frame
    // raised its line's, clear of the notes under it; its step is kept.
    if (sym->Code == SymChord)
        walk.ElementY -= float(ChordSymbolLift(walk.View, t, walk.WalkLine, element.Staff, glyph, t.CurrentX,
                                               walk.ElementY, *band + float(st->SpaceAbove) * step));
    // A fermata over the staff stands clear of the notes under it.
    if (ClearsTheNotesUnder(sym->Code))
        walk.ElementY -= float(PlacedMarkLift(walk, element, glyph, t.CurrentX, walk.ElementY));
    t.CurrentY = walk.ElementY;
    PrintGlyphChar(t, glyph);
}

} // namespace tavrino::render
