/*
 * Chains the score-information page and the staff page, stopping at the first cancel, and merges
 * both answers into one ScoreInfoHandOver.
 */
#include "dialogs/NewScoreWizard.h"

#include "dialogs/FileInformationForm.h"
#include "dialogs/SelectInstrumentForm.h"

#include <algorithm>

namespace tavrino::shell {

std::optional<model::ScoreInfoHandOver> NewScoreWizard::Ask(const ModalRunner &run, QWidget *parent)
{
    const std::optional<FileInformationForm::Choice> info = FileInformationForm::Ask(run, parent);
    if (!info)
        return std::nullopt;
    const std::optional<std::vector<model::ScoreStaff>> staves = SelectInstrumentForm::Ask(run, parent);
    if (!staves)
        return std::nullopt;
    model::ScoreInfoHandOver setup;
    info->WriteTo(setup);
    // Staves beyond kStaffTableLast are dropped. Copying starts at entry 1, so three staves fill
    // entries 1..3 and StaffCount becomes 3.
    const int count = std::min<int>(int(staves->size()), model::ScoreInfoHandOver::kStaffTableLast);
    std::copy_n(staves->begin(), count, setup.StaffTable.begin() + 1);
    setup.StaffCount = int16_t(count);
    return setup;
}

} // namespace tavrino::shell
