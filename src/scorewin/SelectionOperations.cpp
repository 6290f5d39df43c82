// The score window's commands on the selection: stems, the articulation
// toggles and tuplet groups. Each runs in the document's edit scope.
#include "edit/SelectionCommands.h"
#include "edit/Tuplets.h"
#include "scorewin/DocumentWindow.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreDocument.h"

namespace tavrino::shell {

namespace {

EditOperation ToggleArticulation(edit::Articulation articulation)
{
    return [articulation](ScoreDocument &d, DocumentWindow &, const OperationArgs &) {
        return edit::ToggleSelectedArticulation(d.Score(), articulation);
    };
}

} // namespace

void RegisterSelectionOperations(OperationRegistry &r)
{
    // (Index): 0 up, 1 down.
    r.AddEdit(QStringLiteral("StemUp"), [](ScoreDocument &d, DocumentWindow &, const OperationArgs &a) {
        return edit::SetSelectedStems(d.Score(), Arg(a, 0));
    });
    r.AddEdit(QStringLiteral("테누토처리"), ToggleArticulation(edit::Articulation::Tenuto));
    r.AddEdit(QStringLiteral("스타카토처리"), ToggleArticulation(edit::Articulation::Staccato));
    r.AddEdit(QStringLiteral("악센트처리"), ToggleArticulation(edit::Articulation::Accent));
    // (Gubun): 0 tuplet, 1 triplet.
    r.AddEdit(QStringLiteral("잇단음처리"), [](ScoreDocument &d, DocumentWindow &, const OperationArgs &a) {
        const auto kind = uint8_t(Arg(a, 0)) == 1 ? edit::TupletKind::Triplet : edit::TupletKind::Tuplet;
        return edit::GroupTuplets(d.Score(), d.View(), kind);
    });
}

} // namespace tavrino::shell
