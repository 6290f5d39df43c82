// The main window's commands that address the active score window: every
// relay and menu handler with the operations it calls, in one table. Menus
// and palettes run these commands; the operations behind the names live in
// the score window's operation registry (OperationRegistry.h).
#include "dialogs/FileInfoForm.h"
#include "edit/MoveSelection.h"
#include "playback/PerformBuild.h"
#include "shell/CadrelleMain.h"
#include "shell/PaletteBar.h"

#include <QAction>
#include <QGuiApplication>
#include <memory>
#include <vector>

namespace tavrino::shell {

namespace {

using playback::kPlayFromCursor;
using playback::kPlayToEnd;
using playback::kPlayToPageEnd;

// "ShiftNote" takes its direction as the arrow key's code.
constexpr int ShiftArg(edit::MoveKey direction)
{
    return int(direction);
}

struct Call
{
    const char *operation;
    QList<int> args;
};

// What a command does besides its calls.
enum class Extra {
    None,
    ReleaseToolbar6OnError, // the hairpin relays: stop at the first error and pop the button out
    ReleasePlayOnError,     // the play buttons: a play that could not start shows released
    WaitPointer,            // the export commands: hourglass around the call, always taken off
    // The score-information dialog belongs between the two calls, whatever
    // happened to the first.
    FileInfoDialog,
};

struct Command
{
    const char *handler;
    std::vector<Call> calls;
    Extra extra = Extra::None;
};

const std::vector<Command> &Commands()
{
    static const std::vector<Command> table = {
        // Relays of the palettes.
        {"RelayStaffAdd", {{"보표추가처리", {}}}},
        {"RelayStaffDelete", {{"보표삭제처리", {}}}},
        {"RelayKeyChange", {{"조옮김처리", {}}}},
        {"RelayInstrumentChange", {{"악기변경", {}}}},
        {"RelayCrescendo", {{"점점세게", {}}}, Extra::ReleaseToolbar6OnError},
        {"RelayDecrescendo", {{"점점여리게", {}}}, Extra::ReleaseToolbar6OnError},
        {"FocusScoreCanvas", {{"bgPic.SetFocus", {}}}},
        {"RelayCopyReady", {{"CopyReady", {}}}},
        {"RelayDynamics", {{"셈여림처리", {}}}},
        {"RelayStaccato", {{"스타카토처리", {}}}},
        {"RelayTenuto", {{"테누토처리", {}}}},
        {"RelayAccent", {{"악센트처리", {}}}},
        {"RelayKeyInput", {{"KeyInput", {}}}},
        {"RelaySetDefaultFont", {{"SetDefaultFont", {0}}}},
        {"RelaySetControlEffect", {{"SetControlEffect", {}}}},
        {"RelayInsertHighClerf", {{"InsertHighClerf", {}}}},
        {"RelayInsertLowClerf", {{"InsertLowClerf", {}}}},
        {"RelayInsertMidClerf", {{"InsertMidClerf", {}}}},
        {"RelayInsertRepeat", {{"Insertrepeat", {}}}},
        {"RelayTuplet", {{"잇단음처리", {0}}, {"RedrawScore", {}}}},
        {"RelayTriplet", {{"잇단음처리", {1}}, {"RedrawScore", {}}}},
        {"RelayPlay", {{"PlayMusic", {kPlayToEnd, kPlayFromCursor}}}, Extra::ReleasePlayOnError},
        {"RelayPagePlay", {{"PlayMusic", {kPlayToPageEnd, kPlayFromCursor}}}, Extra::ReleasePlayOnError},
        {"RelayAddMeasure", {{"마디추가", {}}}},
        {"RelayInsertMeasure", {{"InsertMeasure", {0, 0, 0, 0}}}},
        {"RelayDeleteMeasure", {{"DeleteMeasure", {0, 0, 0, 0}}}},
        {"RelaySetMoveCursor", {{"SetMoveCursor", {}}}},
        {"RelayReleaseMoveCursor", {{"ReleaseMoveCursor", {}}}},
        // Menu handlers.
        {"mnu_save_Click", {{"SaveFile", {}}}},
        {"mnu_saveAs_Click", {{"파일명", {}}, {"SaveFile", {}}}},
        {"mnu_fileInfo_Click", {{"SetFileInfo", {}}, {"SetFileInfoRestore", {}}}, Extra::FileInfoDialog},
        {"mnu_savemidi_Click", {{"SaveAsMidiFile", {}}}, Extra::WaitPointer},
        {"mnu_Record_Midi_Click", {{"SaveAsMidiFile", {}}}, Extra::WaitPointer},
        {"mnu_saveImageFile_Click", {{"SaveAsImageFile", {}}}, Extra::WaitPointer},
        {"mnu_print_Click", {{"PrintMusic", {}}}},
        {"mnu_voidScore_Click", {{"PrintVoidScore", {}}}},
        {"mnu_Undo_Click", {{"Undo", {}}}},
        {"mnu_COpy_Click", {{"CopyData", {}}}},
        {"mnu_Paste_Click", {{"PasteData", {}}}},
        {"mnu_MusicCOpy_Click", {{"CopyData", {}}, {"CopyFromNote", {}}}},
        {"mnu_MusicPaste_Click", {{"PasteDataFromNote", {}}}},
        {"mnu_play_all_Click", {{"PlayMusic", {kPlayToEnd, kPlayFromCursor}}}},
        {"mnu_play_Page_Click", {{"PlayMusic", {kPlayToPageEnd, kPlayFromCursor}}}},
        {"mnu_Play_Stop_Click", {{"StopPlay", {}}}},
        {"mnu_StaffControl_Click", {{"악기변경", {}}}},
        {"mnu_Chord_Score_Click", {{"코드자동생성", {}}}},
        // The width commands flow the pages and redraw in their edit scope.
        {"mnu_measure_wide_Click", {{"ControlMeasureWidth", {1}}}},
        {"mnu_measure_narrow_Click", {{"ControlMeasureWidth", {-1}}}},
        {"mnu_measure_width_Click", {{"ReCalcMeasureWidth", {-1}}}},
        {"mnu_Move_left_Click", {{"ShiftNote", {ShiftArg(edit::MoveKey::Left)}}}},
        {"mnu_Move_right_Click", {{"ShiftNote", {ShiftArg(edit::MoveKey::Right)}}}},
        {"mnu_Move_up_Click", {{"ShiftNote", {ShiftArg(edit::MoveKey::Up)}}}},
        {"mnu_Move_down_Click", {{"ShiftNote", {ShiftArg(edit::MoveKey::Down)}}}},
        {"mnu_Stem_up_Click", {{"StemUp", {0}}}},
        {"mnu_Stem_Down_Click", {{"StemUp", {1}}}},
        {"mnu_stacato_Click", {{"음길이일괄조정", {0}}}},
        {"mnu_tenuto_Click", {{"음길이일괄조정", {1}}}},
        {"mnu_Duration_Click", {{"음길이일괄조정", {2}}}},
        {"mnu_Duration_Plus_Click", {{"음길이일괄조정", {3}}}},
        {"mnu_Timming_Click", {{"시작타이밍일괄조정", {0}}}},
        {"mnu_ResetTimming_Click", {{"시작타이밍일괄조정", {1}}}},
        {"mnu_Timming_D2_Click", {{"시작타이밍일괄조정", {2}}}},
        {"mnu_Accent_Click", {{"악센트일괄조정", {}}}},
        {"mnu_velocityControl_Click", {{"강약조정", {}}}},
        // The checkable item has toggled itself before its handler runs.
        {"mnu_Grid_Click", {{"SetGridline", {}}}},
        {"RelayRedrawScore", {{"RedrawScore", {}}}},
        // The transfer of the scanned-score window hands its notes over.
        {"ScanNotesTransfer", {{"InsertOCRData", {}}}},
    };
    return table;
}

const Command *FindCommand(const QString &handler)
{
    for (const Command &c : Commands())
        if (handler == QString::fromUtf8(c.handler))
            return &c;
    return nullptr;
}

} // namespace

QStringList CadrelleMain::CommandNames()
{
    QStringList names;
    for (const Command &c : Commands())
        names << QString::fromUtf8(c.handler);
    return names;
}

QStringList CadrelleMain::DispatchedOperationNames()
{
    QStringList names;
    for (const Command &c : Commands())
        for (const Call &call : c.calls)
            names << QString::fromUtf8(call.operation);
    names.removeDuplicates();
    return names;
}

bool CadrelleMain::RunCommand(const QString &handler)
{
    const Command *command = FindCommand(handler);
    if (!command)
        return false;
    // A command that would change a score while it plays is refused whole,
    // before any of its calls or its dialog (the window says why).
    if (ScoreWindow *w = ActiveScoreWindow()) {
        QStringList operations;
        for (const Call &call : command->calls)
            operations << QString::fromUtf8(call.operation);
        if (w->RefusedWhilePlaying(operations))
            return true;
    }
    if (command->extra == Extra::WaitPointer)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Loaded before the first call, which fills it.
    std::unique_ptr<FileInfoForm> infoForm;
    if (command->extra == Extra::FileInfoDialog)
        infoForm = std::make_unique<FileInfoForm>(this);
    for (std::size_t i = 0; i < command->calls.size(); ++i) {
        if (i == 1 && infoForm)
            Modal(*infoForm);
        const Call &call = command->calls[i];
        // Each call asks for the active window afresh and fails on its own.
        const bool ok = Dispatch(QString::fromUtf8(call.operation), call.args);
        if (!ok && command->extra == Extra::ReleaseToolbar6OnError) {
            ToolBarUNPress(Toolbar6);
            break;
        }
        if (!ok && command->extra == Extra::ReleasePlayOnError)
            ToolBarUNPress(Toolbar2);
    }
    if (command->extra == Extra::WaitPointer)
        QGuiApplication::restoreOverrideCursor();
    // A command may have chosen a tool (a dialog's OK) or ended one.
    ShowChosenTool();
    return true;
}

} // namespace tavrino::shell
