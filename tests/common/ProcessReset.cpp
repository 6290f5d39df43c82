/*
 * Puts the process-wide objects of the program under test back to their start-up values. Objects
 * reached through accessor functions are overwritten with a default-constructed value, while
 * hooks, devices and caches go through their own setters. The core layers are always reset. Every
 * other layer is reset only when its TAVRINO_TEST_LINKS_ definition is set, so a test program that
 * does not link a layer never names its symbols.
 */
#include "common/ProcessReset.h"

#include "model/DialogHandOver.h"
#include "model/FileReplace.h"
#include "model/ScoreInfoHandOver.h"
#include "playback/PlaybackState.h"
#include "uibase/ChosenToolValues.h"
#include "uibase/OpenFileState.h"
#include "uibase/PaletteState.h"
#include "uibase/ServerState.h"

// The layers with objects behind functions are reset only where the program
// links them (the definitions come from tavrino_tests in cmake/Tavrino.cmake).
#ifdef TAVRINO_TEST_LINKS_PLATFORM
#include "platform/MessageBox.h"
#include "platform/MidiOut.h"
#endif
#ifdef TAVRINO_TEST_LINKS_LAYOUT
#include "layout/ScaleUnits.h"
#endif
#ifdef TAVRINO_TEST_LINKS_RENDER
#include "render/MusicGlyphs.h"
#endif
#ifdef TAVRINO_TEST_LINKS_EDIT
#include "edit/ScoreInfo.h"
#endif
#ifdef TAVRINO_TEST_LINKS_OUTPUT
#include "output/PrintMusic.h"
#endif
#ifdef TAVRINO_TEST_LINKS_SCAN
#include "scan/ScanNotes.h"
#endif
#ifdef TAVRINO_TEST_LINKS_ONLINE
#include "online/OnlineSession.h"
#endif
#ifdef TAVRINO_TEST_LINKS_UIBASE
#include "uibase/FileDialogHook.h"
#endif
#ifdef TAVRINO_TEST_LINKS_SCOREWIN
#include "scorewin/ScanImport.h"
#include "scorewin/ScoreOperations.h"
#endif

namespace tavrino::test {

// The listener calls this both when a test starts and when it ends, so it also runs on state that
// is already reset.
void ResetProcessState()
{
    model::TheDialogHandOver() = {};
    model::TheScoreInfoHandOver() = {};
    model::TheFileReplaceHooks() = {};
    model::WaitForFifoReaders(true);
    playback::ThePlaybackState() = {};
    shell::ThePaletteState() = {};
    shell::TheServerState() = {};
    shell::TheOpenFileState() = {};
    shell::TheChosenToolValues() = {};
#ifdef TAVRINO_TEST_LINKS_PLATFORM
    // Null pointers drop the hooks and devices a test installed, which may point into a fixture
    // that is already gone when the test ends.
    platform::ClearMidiOutDevices();
    platform::SetMidiMapperDevice(nullptr);
    platform::SetMsgHook(nullptr);
#endif
#ifdef TAVRINO_TEST_LINKS_LAYOUT
    layout::SetPrinterProbe({});
#endif
#ifdef TAVRINO_TEST_LINKS_RENDER
    // Turns caching back on, undoing any test that switched it off.
    render::MusicGlyphs::SetCacheEnabled(true);
#endif
#ifdef TAVRINO_TEST_LINKS_EDIT
    edit::FileInfoExport() = {};
#endif
#ifdef TAVRINO_TEST_LINKS_OUTPUT
    output::ForgetPrintFile();
#endif
#ifdef TAVRINO_TEST_LINKS_SCAN
    scan::TheScanNotes() = {};
#endif
#ifdef TAVRINO_TEST_LINKS_ONLINE
    online::TheOnlineSession() = {};
#endif
#ifdef TAVRINO_TEST_LINKS_UIBASE
    shell::SetFileDialogHook(nullptr);
#endif
#ifdef TAVRINO_TEST_LINKS_SCOREWIN
    shell::ResetLooseNoteBoxes();
    shell::ResetLooseCopyBuffers();
#endif
}

} // namespace tavrino::test
