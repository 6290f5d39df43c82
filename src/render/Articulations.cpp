/*
 * Works out where a note's accent, tenuto and staccato marks go and prints them.
 * PlaceArticulations stores one shared x and each carried mark's y in the walk. PrintArticulations
 * then reads those values back and prints each mark of the walk's current note whose flag is
 * exactly 1.
 */
#include "render/Articulations.h"

#include "model/SymbolCodes.h"

namespace tavrino::render {

void PrintArticulations(PageWalk &walk)
{
    const model::ScoreNote *n = walk.Note();
    // With no current note nothing is printed.
    if (!n)
        return;
    if (n->Accent == 1)
        PrintRowChar(walk.Target, model::SymAccent, walk.ArticX, walk.AccentY);
    if (n->Tenuto == 1)
        PrintRowChar(walk.Target, model::SymTenuto, walk.ArticX, walk.TenutoY);
    if (n->Staccato == 1)
        PrintRowChar(walk.Target, model::SymStaccato, walk.ArticX, walk.StaccatoY);
}

void PlaceArticulations(PageWalk &walk, const model::ScoreNote &note, float x, float y,
                        const ArticulationOffsets &offsets)
{
    walk.ArticX = x;
    // A mark the note does not carry leaves its y in the walk unchanged.
    if (note.Accent == 1)
        walk.AccentY = y + RowOffsetY(model::SymAccent) + offsets.Accent;
    if (note.Tenuto == 1)
        walk.TenutoY = y + RowOffsetY(model::SymTenuto) + offsets.Tenuto;
    if (note.Staccato == 1) {
        // ArticX is shared, so for a head at x=100 a staccato moves all three marks to 102.
        walk.ArticX = x + 2.0f;
        walk.StaccatoY = y + RowOffsetY(model::SymStaccato) + offsets.Staccato;
    }
    PrintArticulations(walk);
}

} // namespace tavrino::render
