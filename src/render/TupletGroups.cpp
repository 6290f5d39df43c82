#include "render/TupletGroups.h"

namespace tavrino::render {

void DrawTupletMember(PageWalk &walk, const model::ScoreElement &, const model::ScoreNote &)
{
    walk.FinishElement();
}

} // namespace tavrino::render
