#include "render/Articulations.h"

#include "model/SymbolCodes.h"
#include "model/SymbolTable.h"

namespace tavrino::render {

namespace {

void PrintMark(RenderTarget &target, int row, float x, float y)
{
    target.CurrentX = x;
    target.CurrentY = y;
    PrintGlyphChar(target, model::SymbolTable(row).GlyphChar);
}

float ArticulationOffsetY(int row)
{
    return model::SymbolTable(row).OffsetY;
}

} // namespace

void PrintArticulations(PageWalk &walk)
{
    const model::ScoreNote *n = walk.Note();
    if (!n)
        return;
    if (n->Accent == 1)
        PrintMark(walk.Target, model::SymAccent, walk.ArticX, walk.AccentY);
    if (n->Tenuto == 1)
        PrintMark(walk.Target, model::SymTenuto, walk.ArticX, walk.TenutoY);
    if (n->Staccato == 1)
        PrintMark(walk.Target, model::SymStaccato, walk.ArticX, walk.StaccatoY);
}

void PlaceArticulations(PageWalk &walk, const model::ScoreNote &note, float x, float y,
                        const ArticulationOffsets &offsets)
{
    walk.ArticX = x;
    if (note.Accent == 1)
        walk.AccentY = y + ArticulationOffsetY(model::SymAccent) + offsets.Accent;
    if (note.Tenuto == 1)
        walk.TenutoY = y + ArticulationOffsetY(model::SymTenuto) + offsets.Tenuto;
    if (note.Staccato == 1) {
        walk.ArticX = x + 2.0f;
        walk.StaccatoY = y + ArticulationOffsetY(model::SymStaccato) + offsets.Staccato;
    }
    PrintArticulations(walk);
}

} // namespace tavrino::render
