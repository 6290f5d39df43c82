// The measure commands of a score window: each one is an edit of
// src/edit/MeasureCommands run in the document's edit scope.
#include "edit/MeasureCommands.h"
#include "model/StaffMeasureGrid.h"
#include "scorewin/DocumentWindow.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreDocument.h"

namespace tavrino::shell {

void RegisterMeasureOperations(OperationRegistry &r)
{
    r.AddEdit(QStringLiteral("마디추가"), [](ScoreDocument &d, DocumentWindow &, const OperationArgs &) {
        return edit::마디추가(d.Score(), d.View());
    });
    r.AddEdit(QStringLiteral("AddMeasure"), [](ScoreDocument &d, DocumentWindow &, const OperationArgs &) {
        return edit::AddMeasure(d.Score(), d.View());
    });
    // (Gubun, Stf, Msr, Crs): Stf and Crs are accepted and not used.
    r.AddEdit(QStringLiteral("InsertMeasure"),
              [](ScoreDocument &d, DocumentWindow &, const OperationArgs &a) {
                  return edit::InsertMeasure(d.Score(), d.View(), Arg(a, 0), Arg(a, 2));
              });
    r.AddEdit(QStringLiteral("DeleteMeasure"), [](ScoreDocument &d, DocumentWindow &w,
                                                  const OperationArgs &a) {
        // The deletion of the measure's records runs in the busy state.
        const auto busy = w.HoldBusy();
        return edit::DeleteMeasure(d.Score(), d.View(), Arg(a, 0), Arg(a, 2), model::RebuildStaffMeasureData);
    });
    r.AddEdit(QStringLiteral("ControlMeasureWidth"),
              [](ScoreDocument &d, DocumentWindow &, const OperationArgs &a) {
                  return edit::ControlMeasureWidth(d.Score(), d.View(), Arg(a, 0));
              });
    r.AddEdit(QStringLiteral("ReCalcMeasureWidth"),
              [](ScoreDocument &d, DocumentWindow &, const OperationArgs &a) {
                  int16_t index = Arg(a, 0, -1);
                  edit::EditResult result;
                  edit::ReCalcMeasureWidth(d.Score(), d.View(), index, &result.Changed);
                  return result;
              });
}

} // namespace tavrino::shell
