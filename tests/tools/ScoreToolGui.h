#pragma once

// What the drawing commands of scoretool share: the Qt application with the
// program's fonts, and a score opened on the canvas of a new score window.

#include "ScoreTool.h"
#include "edit/EditScope.h"
#include "edit/NewScore.h"
#include "layout/PageFlow.h"
#include "layout/ScaleUnits.h"
#include "model/AddressRoom.h"
#include "model/Score.h"
#include "model/ScoreView.h"
#include "model/StaffMeasureGrid.h"
#include "model/SymbolTable.h"
#include "output/OutputProgress.h"
#include "platform/AppFonts.h"
#include "render/RiseFlow.h"

#include <QGuiApplication>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace scoretool {

// The screen resolution the tool draws for; the editor asks the screen.
constexpr double kScreenDpi = 96.0;

// The Qt application with the program's fonts, for the length of a command
// (it must be gone before the program's static objects are).
class GuiSession
{
public:
    GuiSession() : app_(Prepare(), argv_)
    {
        if (!tavrino::platform::InstallAppFonts())
            std::cerr << "scoretool: the music font could not be loaded; glyphs will be missing\n";
    }

private:
    // The toolkit ends the program where it cannot load its platform plugin
    // or fonts for want of address space: short of the room they take, the
    // command fails with its words instead.
    static constexpr std::size_t kToolkitRoom = std::size_t(32) << 20;

    static int &Prepare()
    {
        if (tavrino::model::AddressSpaceLimit() != 0 && !tavrino::model::AddressRoom(kToolkitRoom).Held())
            throw std::bad_alloc();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        return argc;
    }

    static inline char name_[] = "scoretool";
    static inline char *argv_[] = {name_, nullptr};
    QGuiApplication app_;
};

// Reads a score and sets it up as a score window opening it does (canvas at
// zoom 1, the printer probe, the title area of its title block, pages
// flowed from the key table rebuilt as the page draws it). Prints the
// reason and returns false when the file is refused.
// Without `askPrinter` the system's printers are not asked and the view
// gets no print scale: for commands that never print, as asking can take
// longer than reading the score.
inline bool OpenScoreWindow(const std::string &path, tavrino::model::Score &score,
                            tavrino::model::ScoreView &view, bool askPrinter = true)
{
    using namespace tavrino;
    model::InitSymbolTable();
    if (!LoadScore(path, score))
        return false;
    layout::PrinterProbe kept;
    if (!askPrinter)
        kept = layout::SetPrinterProbe([] { return std::optional<layout::PrinterPage>(); });
    layout::InitScoreCanvas(score, view, 1.0, kScreenDpi);
    if (!askPrinter)
        layout::SetPrinterProbe(std::move(kept));
    view.CurrentPage = 1;
    edit::SetTitleArea(score, view);
    layout::ResizeBgPic(score, view);
    model::RebuildStaffMeasureData(score);
    render::FlowPages(score, view);
    return true;
}

// The tool shows no wait message while it prints or exports.
struct SilentProgress : tavrino::output::OutputProgress
{
    void Open() override {}
    void Show(const std::string &) override {}
    void Close() override {}
};

} // namespace scoretool
