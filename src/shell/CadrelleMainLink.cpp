// The main window's side of MainWindowLink: the boxes, palette keys, copy
// buffers and menus the other windows ask for, by what they mean rather
// than by widget.
#include "model/CopyPaste.h"
#include "platform/DataFolder.h"
#include "scorewin/ScoreForm.h"
#include "shell/CadrelleMain.h"
#include "shell/PaletteBar.h"
#include "uibase/OpenFileState.h"
#include "uibase/PaletteState.h"
#include "uibase/TextValue.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace tavrino::shell {

double CadrelleMain::NoteVelocity() const
{
    // Reads the velocity box's text through NumericValue on every call, so callers always get
    // whatever the box shows at that moment rather than a cached number.
    return NumericValue(VelocityText->text());
}

double CadrelleMain::NoteDuration() const
{
    return NumericValue(DurationText->text());
}

double CadrelleMain::NoteStartTiming() const
{
    return NumericValue(TimmingText->text());
}

// Writes all three boxes at once through QString::number's default format of six significant
// digits, so a duration of 0.1234567 comes back from NoteDuration as 0.123457.
void CadrelleMain::SetNoteBoxes(double velocity, double duration, double startTiming)
{
    VelocityText->setText(QString::number(velocity));
    DurationText->setText(QString::number(duration));
    TimmingText->setText(QString::number(startTiming));
}

void CadrelleMain::ShowGraceNote(bool on)
{
    // Check1 may not exist, and then the request is dropped quietly; the same holds for Check2
    // below.
    if (Check1)
        Check1->setChecked(on);
}

void CadrelleMain::ShowAddedNote(bool on)
{
    if (Check2)
        Check2->setChecked(on);
}

// Maps each palette the other windows name onto its toolbar field. Toolbar4 is never returned, and
// a value outside the listed enumerators falls through to nullptr.
PaletteBar *CadrelleMain::PaletteOf(Palette palette) const
{
    switch (palette) {
    case Palette::Main:
        return Toolbar1;
    case Palette::PlayRecord:
        return Toolbar2;
    case Palette::Accidentals:
        return Toolbar3;
    case Palette::Measures:
        return Toolbar5;
    case Palette::Graphics:
        return Toolbar6;
    case Palette::Symbols:
        return SymbolToolbar;
    }
    return nullptr;
}

void CadrelleMain::ShowKeyPressed(Palette palette, const QString &key)
{
    ToolBarPress(PaletteOf(palette), key, 1);
}

void CadrelleMain::ReleasePalette(Palette palette)
{
    ToolBarUNPress(PaletteOf(palette));
}

void CadrelleMain::ShowArrowPressed()
{
    if (!Toolbar1)
        return;
    // A palette without the arrow key shows its seventh button pressed instead.
    if (SearchButton(Toolbar1, QStringLiteral("화살표"))) {
        // The input symbol is cleared to -1 before ShowChosenTool runs, because that call redraws
        // the chosen-tool display from the shared palette state.
        ThePaletteState().CurrentInputSymbol = -1;
        ShowChosenTool();
    } else if (PaletteButton *seventh = Toolbar1->Button(7))
        Toolbar1->SetValue(seventh, 1);
}

void CadrelleMain::ReleaseDotKeys()
{
    if (!Toolbar1)
        return;
    // The dotted and double-dotted buttons, by position.
    for (int i : {23, 24})
        if (PaletteButton *b = Toolbar1->Button(i))
            Toolbar1->SetValue(b, 0);
}

void CadrelleMain::ReleasePlayKeys()
{
    if (!Toolbar2)
        return;
    // Buttons 1 and 2 of the play palette are released by position; a button the palette lacks is
    // skipped.
    for (int i : {1, 2})
        if (PaletteButton *b = Toolbar2->Button(i))
            Toolbar2->SetValue(b, 0);
}

int CadrelleMain::RunDialog(QDialog &dialog)
{
    return Modal(dialog);
}

// The copy operations work on a buffer record of their own, so the main
// window's buffers are moved across for each call and back afterwards.
void CadrelleMain::LendCopyBuffers(model::InterScoreCopyBuffers &b)
{
    // After the move, the main window's own CopyBuffers stays in a moved-from state until
    // ReturnCopyBuffers hands the record back, so each lend must be paired with a return.
    b = std::move(CopyBuffers);
}

void CadrelleMain::ReturnCopyBuffers(model::InterScoreCopyBuffers &b)
{
    CopyBuffers = std::move(b);
    // Each array that comes back empty is given one element, so later readers of the main window's
    // copy buffers never meet an empty array.
    CopyBuffers.Copy.ForEachArray([](auto &buffer) {
        if (buffer.empty())
            buffer.resize(1);
    });
}

void CadrelleMain::ShowRecentFiles()
{
    const auto &recent = TheOpenFileState().RecentFiles;
    // Walks the shared recent-file list in order, with entry i going to history item i; an entry
    // whose item cannot be had is skipped.
    for (std::size_t i = 0; i < recent.size(); ++i) {
        QAction *item = mnu_history(int(i));
        if (!item)
            continue;
        const QString entry = QString::fromStdString(recent[i]);
        // A blank entry hides its item and clears its data, so a stale path cannot be opened from
        // a hidden slot.
        if (entry.trimmed().isEmpty()) {
            item->setVisible(false);
            item->setData(QString());
        } else {
            item->setData(entry.trimmed());
            // The data keeps the trimmed path, but the caption doubles each '&' so Qt does not
            // take it as a mnemonic: "R&B.mid" shows as written.
            item->setText(QString(entry).replace(u'&', QStringLiteral("&&")));
            item->setVisible(true);
        }
    }
}

QString CadrelleMain::ProgramFolderPath() const
{
    return ProgramFolder;
}

bool CadrelleMain::ShowWindowOfFile(const QString &path)
{
    // Paths are compared in canonical form so that different spellings of one file match.
    // canonicalFilePath is empty for a file that does not exist, and such a path is refused at
    // once.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    for (QMdiSubWindow *sw : mdiArea_->subWindowList()) {
        const auto *w = qobject_cast<ScoreWindow *>(sw->widget());
        const QString held = w ? w->ScoreFilePath() : QString();
        if (held.isEmpty() || QFileInfo(held).canonicalFilePath() != wanted)
            continue;
        // A minimized window is restored before it is activated and raised, so the score the user
        // asked for actually appears.
        if (sw->isMinimized())
            sw->showNormal();
        mdiArea_->setActiveSubWindow(sw);
        sw->raise();
        return true;
    }
    return false;
}

void CadrelleMain::TransferScanNotes()
{
    // The window's next release on its canvas is the user's own again.
    if (auto *form = qobject_cast<ScoreForm *>(ActiveScoreWindow()))
        form->View().MouseFlag = true;
    // Runs the table's ScanNotesTransfer entry, which sends InsertOCRData to the active score
    // window.
    RunCommand(QStringLiteral("ScanNotesTransfer"));
}

} // namespace tavrino::shell
