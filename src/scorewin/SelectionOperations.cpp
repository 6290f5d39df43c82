// The score window's commands on the selection: stems, the articulation
// toggles and tuplet groups. Each runs in the window's edit scope.
#include "edit/SelectionCommands.h"
#include "edit/Tuplets.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreForm.h"

namespace tavrino::shell {

void ScoreForm::StemUp(int16_t index)
{
    RunEdit([this, index] { return edit::SetSelectedStems(Score, index); });
}

void ScoreForm::테누토처리()
{
    RunEdit([this] { return edit::ToggleSelectedArticulation(Score, edit::Articulation::Tenuto); });
}

void ScoreForm::스타카토처리()
{
    RunEdit([this] { return edit::ToggleSelectedArticulation(Score, edit::Articulation::Staccato); });
}

void ScoreForm::악센트처리()
{
    RunEdit([this] { return edit::ToggleSelectedArticulation(Score, edit::Articulation::Accent); });
}

void ScoreForm::잇단음처리(uint8_t &Gubun)
{
    const auto kind = Gubun == 1 ? edit::TupletKind::Triplet : edit::TupletKind::Tuplet;
    RunEdit([this, kind] { return edit::GroupTuplets(Score, View, kind); });
}

void RegisterSelectionOperations(OperationRegistry &r)
{
    r.Add(QStringLiteral("StemUp"), [](ScoreForm &w, const OperationArgs &a) { w.StemUp(Arg(a, 0)); });
    r.AddCall(QStringLiteral("테누토처리"), &ScoreForm::테누토처리);
    r.AddCall(QStringLiteral("스타카토처리"), &ScoreForm::스타카토처리);
    r.AddCall(QStringLiteral("악센트처리"), &ScoreForm::악센트처리);
    r.Add(QStringLiteral("잇단음처리"), [](ScoreForm &w, const OperationArgs &a) {
        auto gubun = uint8_t(Arg(a, 0));
        w.잇단음처리(gubun);
    });
}

} // namespace tavrino::shell
