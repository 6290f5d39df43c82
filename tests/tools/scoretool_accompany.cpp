// scoretool accompany IN.tavr OUT.tavr: the automatic accompaniment of every
// measure that holds chord symbols, made as the editor's command makes it
// with the cursor in that measure and both dialogs confirmed as they open
// (a new staff as the add-staff dialog proposes it where no staff is marked
// for the accompaniment, the default note spacing, each chord's own pattern,
// beats and voicing); the score is then laid out and saved.

#include "ScoreTool.h"
#include "ScoreToolGui.h"
#include "edit/EditScope.h"
#include "edit/Tuplets.h"
#include "layout/PageFlow.h"
#include "model/CopyPaste.h"
#include "model/InstrumentNames.h"
#include "model/PitchTables.h"
#include "model/ScoreFile.h"
#include "render/RiseFlow.h"
#include "staves/AutoAccomp.h"
#include "staves/StaffEdit.h"

#include <iostream>
#include <string>

using namespace tavrino;

namespace {

int RunAccompany(const scoretool::Args &args);

} // namespace

SCORETOOL_COMMAND({"accompany", "IN.tavr OUT.tavr",
                   "runs the automatic accompaniment on the chord symbols of every measure and saves the "
                   "score",
                   &RunAccompany})

namespace {

int RunAccompany(const scoretool::Args &args)
{
    if (args.size() != 2)
        return scoretool::UsageError("accompany");
    scoretool::GuiSession gui;
    model::InitInstrumentNames();
    model::InitNaturalNoteTables();
    model::Score score;
    model::ScoreView view;
    if (!scoretool::OpenScoreWindow(args[0], score, view))
        return scoretool::kExitFailed;
    const std::vector<int16_t> measures = staves::ChordMeasures(score);
    if (measures.empty()) {
        std::cerr << "scoretool: " << args[0] << " has no chord symbols to accompany\n";
        return scoretool::kExitFailed;
    }

    // Without a device the program change of a new staff goes nowhere.
    const model::ShortMessageSink noDevice = [](uint32_t) {};
    std::string refusal;
    auto addStaff = [&] {
        const staves::AddStaffOutcome out =
            staves::AddStaff(score, staves::ProposedNewStaff(score), noDevice, view.HeaderClefPos);
        refusal = out.Message;
    };
    // Groups as the score window does, inside the one accompaniment pass.
    staves::AccompHooks hooks;
    hooks.GroupSelected = [&](bool triplet, model::ElementRun selected, int32_t &nextId) {
        edit::GroupTupletsWithin(score, view, triplet ? edit::TupletKind::Triplet : edit::TupletKind::Tuplet,
                                 selected, nextId);
    };
    const staves::AccompOptions options{staves::kDefaultAccompSpacing, -1};
    model::UnselectAll(score, view);
    const int16_t staff = staves::TakeAccompStaff(score, addStaff);
    if (staff == 0) {
        std::cerr << (refusal.empty() ? "scoretool: no staff for the accompaniment" : refusal) << '\n';
        return scoretool::kExitFailed;
    }
    staves::GenerateAccompaniments(score, view, measures, staff, options, hooks);
    render::FlowPages(score, view);

    const model::ScoreFileResult r = model::WriteScoreFile(score, args[1]);
    if (!r.Ok()) {
        std::cerr << r.Message << '\n';
        return scoretool::kExitFailed;
    }
    return scoretool::kExitOk;
}

} // namespace
