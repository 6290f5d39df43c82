// The score window's score information, text font, printing and page
// picture operations.
#include "edit/ScoreInfo.h"
#include "layout/ImageExport.h"
#include "layout/PrintMusic.h"
#include "model/AppState.h"
#include "shell/CadrelleMain.h"
#include "shell/FileInfoForm.h"
#include "shell/FontForm.h"
#include "shell/MsgForm.h"
#include "shell/ScoreForm.h"

#include <QDialog>
#include <optional>

namespace tavrino::shell {

namespace {

// The wait message of one output, and the window's busy state from the
// moment the work begins: the dialogs and questions before it stay usable.
class BusyProgress : public layout::OutputProgress
{
public:
    // The message's parent is the window; the busy state is not entered until Open.
    explicit BusyProgress(ScoreForm *w) : w_(w), msg_(w) {}
    void Open() override
    {
        // Busy starts here and not in the constructor, so dialogs shown before the output's work
        // begins, such as choosing a printer or file, run while the window is not busy.
        busy_.emplace(w_);
        msg_.Open();
    }
    void Show(const std::string &utf8) override { msg_.Show(utf8); }
    void Close() override
    {
        // Teardown runs in the reverse order of Open. If Close is never called, destroying busy_
        // still ends the busy state.
        msg_.Close();
        busy_.reset();
    }

private:
    ScoreForm *w_;
    MsgFormProgress msg_;
    std::optional<BusyScope> busy_;
};

} // namespace

// Fills operations_ with the output operations, keyed by name; each entry receives the caller's
// integer argument list.
void ScoreForm::BuildOutputOperations()
{
    auto &ops = operations_;
    // Turns a member function with no parameters into an operation that ignores its argument list.
    auto none = [this](void (ScoreForm::*f)()) { return [this, f](const QList<int> &) { (this->*f)(); }; };
    ops[QStringLiteral("SetFileInfo")] = none(&ScoreForm::SetFileInfo);
    ops[QStringLiteral("SetFileInfoRestore")] = none(&ScoreForm::SetFileInfoRestore);
    ops[QStringLiteral("SetFileInfoData")] = none(&ScoreForm::SetFileInfoData);
    ops[QStringLiteral("SetMusicData")] = none(&ScoreForm::SetMusicData);
    ops[QStringLiteral("PrintMusic")] = none(&ScoreForm::PrintMusic);
    ops[QStringLiteral("SaveAsImageFile")] = none(&ScoreForm::SaveAsImageFile);
    // The first argument is the font index, and an empty list gives 0; for example {3} gives index
    // 3. Values are cut to int16_t, and since index is a local, changes made through
    // SetDefaultFont's reference do not reach the list.
    ops[QStringLiteral("SetDefaultFont")] = [this](const QList<int> &a) {
        int16_t index = a.isEmpty() ? int16_t(0) : int16_t(a[0]);
        SetDefaultFont(index);
    };
}

void ScoreForm::SetFileInfo()
{
    // Does nothing when no file info form is open.
    if (FileInfoForm *form = FileInfoForm::Current())
        form->Fill(edit::SetFileInfo(Score));
}

void ScoreForm::SetFileInfoRestore()
{
    // When the restore reports no change, the page is not redrawn.
    if (!edit::SetFileInfoRestore(Score, View, model::TheAppState()))
        return;
    // The relayout rewrote the page strip.
    ShowPageAfterRelayout(true);
}

void ScoreForm::SetDefaultFont(int16_t &index)
{
    // This window's own RunModal hook wins; the main window's hook is the fallback. If neither is
    // set, run is passed empty.
    std::function<int(QDialog &)> run = RunModal;
    if (!run && main_)
        run = main_->RunModal;
    RunSetDefaultFont(View, index, run, this);
}

void ScoreForm::SetFileInfoData()
{
    edit::SetFileInfoData(Score);
}

void ScoreForm::PrintMusic()
{
    // One output at a time; the busy state does not nest.
    if (Busy())
        return;
    // Both scopes last until the method returns, so they cover the whole print, and progress is
    // destroyed before loop.
    LoopScope loop(this);
    BusyProgress progress(this);
    layout::QPrinterJob job(layout::CurrentPrinter());
    layout::PrintMusic(Score, View, SymbolsWindow, job, progress, layout::FooterText().toStdString(), this);
}

void ScoreForm::SaveAsImageFile()
{
    if (Busy())
        return;
    LoopScope loop(this);
    BusyProgress progress(this);
    layout::ImageExportHooks hooks;
    hooks.Parent = this;
    // Asks for a save file starting at the suggested path, filtered to *.jpg, and returns the
    // choice as a std::string.
    hooks.ChooseFile = [this](const std::string &suggested) {
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Save;
        request.folder = QString::fromStdString(suggested);
        request.filter = QStringLiteral("*.jpg");
        request.title = QString::fromUtf8(layout::kImageSaveTitle);
        return AskFileDialog(request, this).toStdString();
    };
    // Lets the export repaint the score on screen, through RedrawScore, when it needs to.
    hooks.RedrawScreen = [this] { RedrawScore(); };
    layout::SaveAsImageFile(Score, View, SymbolsWindow, bgPic->Image, progress, ProgramFolder().toStdString(),
                            hooks);
}

} // namespace tavrino::shell
