#pragma once

// The new-score wizard: its first page (score information and time
// signature) and, once that is confirmed, its second (the staves).

#include "model/ScoreInfoHandOver.h"
#include "uibase/ModalRunner.h"

#include <optional>

class QWidget;

namespace tavrino::shell {

struct NewScoreWizard
{
    // Shows both pages through `run` and returns the new score's
    // information and staves (entries 1..StaffCount) as SetStaffInformation
    // takes them; nullopt when either page was cancelled.
    static std::optional<model::ScoreInfoHandOver> Ask(const ModalRunner &run, QWidget *parent = nullptr);
};

} // namespace tavrino::shell
