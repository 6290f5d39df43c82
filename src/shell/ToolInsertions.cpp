#include "shell/ToolInsertions.h"

// Until the insertion tools land a click with a tool changes nothing.

namespace tavrino::shell {

bool InsertTwoAnchorGraphic(ScoreForm &, const edit::ToolClick &)
{
    return false;
}
bool StartTextEntry(ScoreForm &, const edit::ToolClick &)
{
    return false;
}
bool InsertMark(ScoreForm &, const edit::ToolClick &)
{
    return false;
}
bool IsDuplicateAtPoint(const ScoreForm &, const edit::ToolClick &)
{
    return false;
}
bool InsertClefRepeatOrKey(ScoreForm &, const edit::ToolClick &)
{
    return false;
}
bool InsertDefaultElement(ScoreForm &, const edit::ToolClick &)
{
    return false;
}

} // namespace tavrino::shell
