// The measure commands of a score window: each one is an edit of
// src/edit/MeasureCommands run in the window's edit scope.
#include "edit/MeasureCommands.h"
#include "layout/MeasureWidth.h"
#include "model/StaffMeasureGrid.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreForm.h"

namespace tavrino::shell {

void RegisterMeasureOperations(OperationRegistry &r)
{
    r.AddEdit(QStringLiteral("마디추가"),
              [](ScoreForm &w, const OperationArgs &) { return edit::마디추가(w.Score, w.View); });
    r.AddEdit(QStringLiteral("AddMeasure"),
              [](ScoreForm &w, const OperationArgs &) { return edit::AddMeasure(w.Score, w.View); });
    // (Gubun, Stf, Msr, Crs): Stf and Crs are accepted and not used.
    r.AddEdit(QStringLiteral("InsertMeasure"), [](ScoreForm &w, const OperationArgs &a) {
        return edit::InsertMeasure(w.Score, w.View, Arg(a, 0), Arg(a, 2));
    });
    r.AddEdit(QStringLiteral("DeleteMeasure"), [](ScoreForm &w, const OperationArgs &a) {
        // The deletion of the measure's records runs in the busy state.
        BusyScope busy(&w);
        return edit::DeleteMeasure(w.Score, w.View, Arg(a, 0), Arg(a, 2), model::RebuildStaffMeasureData);
    });
    r.AddEdit(QStringLiteral("ControlMeasureWidth"), [](ScoreForm &w, const OperationArgs &a) {
        return edit::ControlMeasureWidth(w.Score, w.View, Arg(a, 0));
    });
    r.AddEdit(QStringLiteral("ReCalcMeasureWidth"), [](ScoreForm &w, const OperationArgs &a) {
        int16_t index = Arg(a, 0, -1);
        edit::EditResult result;
        edit::ReCalcMeasureWidth(w.Score, w.View, index, &result.Changed);
        return result;
    });
    r.AddEdit(QStringLiteral("CalcMeasureWidth"), [](ScoreForm &w, const OperationArgs &a) {
        int16_t m = Arg(a, 0);
        const std::vector<model::ScoreMeasure> before = w.Score.MeasureData;
        layout::CalcMeasureWidth(w.Score, w.View, m);
        edit::EditResult result;
        result.Changed = w.Score.MeasureData != before;
        return result;
    });
    r.Add(QStringLiteral("ResetMeasureInfo"), [](ScoreForm &w, const OperationArgs &) {
        w.ApplyMeasureScroll(edit::ResetMeasureInfo(w.Score, w.View));
    });
}

} // namespace tavrino::shell
