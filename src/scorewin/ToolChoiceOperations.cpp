// The score window's tool-choosing operations, called by name from the main
// window's palettes and menus; the scanned-notes import is the window's.
#include "dialogs/ControlEffectForm.h"
#include "dialogs/FastSymbolForm.h"
#include "dialogs/RepeatForm.h"
#include "model/SymbolCodes.h"
#include "scorewin/DocumentWindow.h"
#include "scorewin/OperationRegistry.h"
#include "scorewin/ScoreDocument.h"
#include "uibase/PaletteState.h"

namespace tavrino::shell {

namespace {

void ChooseTool(int16_t code)
{
    ThePaletteState().CurrentInputSymbol = code;
}

// The dynamics picker; a choice selects the dynamics tool with its glyph.
void ChooseDynamics(ScoreDocument &d, DocumentWindow &w)
{
    const std::optional<int32_t> glyph = FastSymbolForm::Ask(DialogRunner(w), w.DialogParent());
    if (!glyph)
        return;
    ThePaletteState().CurrentInputSymbol = model::SymDynamics;
    d.SetDynamicsGlyph(*glyph);
}

// The controller dialog; its OK selects the controller tool and keeps the
// number and value with it.
void ChooseController(ScoreDocument &, DocumentWindow &w)
{
    if (ControlEffectForm::Ask(DialogRunner(w), w.DialogParent()))
        ThePaletteState().CurrentInputSymbol = model::SymController;
}

// The repeat-sign dialog; its OK selects the repeat tool with the option and
// the first ending's length.
void ChooseRepeat(ScoreDocument &d, DocumentWindow &w)
{
    const std::optional<RepeatForm::Choice> choice = RepeatForm::Ask(DialogRunner(w), w.DialogParent());
    if (!choice)
        return;
    d.SetRepeatChoice(choice->Option);
    d.SetFirstEndingLength(choice->FirstEndingMeasures);
}

} // namespace

void RegisterToolOperations(OperationRegistry &r)
{
    auto tool = [](int16_t code) {
        return [code](ScoreDocument &, DocumentWindow &, const OperationArgs &) { ChooseTool(code); };
    };
    r.Add(QStringLiteral("점점세게"), tool(model::SymCrescendo));
    r.Add(QStringLiteral("점점여리게"), tool(model::SymDecrescendo));
    r.Add(QStringLiteral("InsertHighClerf"), tool(model::SymClefTreble));
    r.Add(QStringLiteral("InsertLowClerf"), tool(model::SymClefBass));
    r.Add(QStringLiteral("InsertMidClerf"), tool(model::SymClefAlto));
    r.AddCall(QStringLiteral("셈여림처리"), &ChooseDynamics);
    r.AddCall(QStringLiteral("SetControlEffect"), &ChooseController);
    r.AddCall(QStringLiteral("Insertrepeat"), &ChooseRepeat);
    r.AddCall(QStringLiteral("InsertOCRData"), &DocumentWindow::InsertScanNotes);
}

} // namespace tavrino::shell
