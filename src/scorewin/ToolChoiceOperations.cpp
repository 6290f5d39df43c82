// The score window's tool-choosing operations, called by name from the main
// window's palettes and menus, and the scanned-notes import.
#include "dialogs/ControlEffectForm.h"
#include "dialogs/FastSymbolForm.h"
#include "dialogs/RepeatForm.h"
#include "model/SymbolCodes.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScanImport.h"
#include "scorewin/ScoreForm.h"
#include "scorewin/ToolInsertions.h"
#include "uibase/PaletteState.h"

namespace tavrino::shell {

namespace {

void ChooseTool(int16_t code)
{
    ThePaletteState().CurrentInputSymbol = code;
}

// The dynamics picker; a choice selects the dynamics tool with its glyph.
void ChooseDynamics(ScoreForm &form)
{
    const std::optional<int32_t> glyph = FastSymbolForm::Ask(WindowDialogRunner(form), &form);
    if (!glyph)
        return;
    ThePaletteState().CurrentInputSymbol = model::SymDynamics;
    form.DynamicsGlyph = *glyph;
}

// The controller dialog; its OK selects the controller tool and keeps the
// number and value with it.
void ChooseController(ScoreForm &form)
{
    if (ControlEffectForm::Ask(WindowDialogRunner(form), &form))
        ThePaletteState().CurrentInputSymbol = model::SymController;
}

// The repeat-sign dialog; its OK selects the repeat tool with the option and
// the first ending's length.
void ChooseRepeat(ScoreForm &form)
{
    const std::optional<RepeatForm::Choice> choice = RepeatForm::Ask(WindowDialogRunner(form), &form);
    if (!choice)
        return;
    form.RepeatChoice = choice->Option;
    form.Insertion.FirstEndingLength = choice->FirstEndingMeasures;
}

} // namespace

void RegisterToolOperations(OperationRegistry &r)
{
    auto tool = [](int16_t code) { return [code](ScoreForm &, const OperationArgs &) { ChooseTool(code); }; };
    r.Add(QStringLiteral("점점세게"), tool(model::SymCrescendo));
    r.Add(QStringLiteral("점점여리게"), tool(model::SymDecrescendo));
    r.Add(QStringLiteral("InsertHighClerf"), tool(model::SymClefTreble));
    r.Add(QStringLiteral("InsertLowClerf"), tool(model::SymClefBass));
    r.Add(QStringLiteral("InsertMidClerf"), tool(model::SymClefAlto));
    r.Add(QStringLiteral("셈여림처리"), [](ScoreForm &w, const OperationArgs &) { ChooseDynamics(w); });
    r.Add(QStringLiteral("SetControlEffect"),
          [](ScoreForm &w, const OperationArgs &) { ChooseController(w); });
    r.Add(QStringLiteral("Insertrepeat"), [](ScoreForm &w, const OperationArgs &) { ChooseRepeat(w); });
    r.Add(QStringLiteral("InsertOCRData"), [](ScoreForm &w, const OperationArgs &) {
        InsertOCRData(w, scan::TheScanNotes(),
                      [](ScoreForm &form, float x, float y) { form.bgPic_MouseUp(1, 0, x, y); });
    });
}

} // namespace tavrino::shell
