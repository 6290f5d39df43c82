#pragma once

// The one registry of the operations a score window offers by name
// ("InsertMeasure", "악기변경" ...). Each feature file registers its own
// operations in its Register...Operations function; menus, palettes, keys and
// other windows reach them only through CadrelleMain::RunCommand / Dispatch,
// which end in ScoreForm::CallOperation and this registry.

#include "edit/EditScope.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>

namespace tavrino::shell {

class DocumentWindow;
class ScoreDocument;

using OperationArgs = QList<int>;
// An operation on a document and the window that shows it: window work
// (dialogs, files, drawing, tool state) goes through the window interface.
using Operation = std::function<void(ScoreDocument &, DocumentWindow &, const OperationArgs &)>;
// A change of the score, run inside the document's edit scope (undo
// snapshot, modified flag, one page flow); the window shows the outcome.
using EditOperation =
    std::function<edit::EditResult(ScoreDocument &, DocumentWindow &, const OperationArgs &)>;

class OperationRegistry
{
public:
    // A name registered twice is a programming error and throws.
    void Add(const QString &name, Operation op);
    void AddEdit(const QString &name, EditOperation op);
    // A function of the window, or of the document and its window, that
    // takes no arguments.
    void AddCall(const QString &name, void (DocumentWindow::*f)());
    void AddCall(const QString &name, void (*f)(ScoreDocument &, DocumentWindow &));

    const Operation *Find(const QString &name) const;
    bool Has(const QString &name) const { return Find(name) != nullptr; }
    QStringList Names() const;

private:
    std::map<QString, Operation> ops_;
};

// Every feature's operations, registered on first use.
const OperationRegistry &Operations();

// False for the operations that may change the score; true for those that
// only read it (playing, printing, exporting, saving) or the window's view of
// it (drawing the page again, the grid, choosing a tool).
bool ReadsOnly(const QString &name);

// What a command that would change a score while it plays is told.
inline constexpr const char *kChangeWhilePlaying =
    "연주 중에는 악보를 고칠 수 없습니다\r\n연주를 중지한 다음 다시 하세요";

// While `window` plays its score, a command of `names` of which any may
// change the score is refused as a whole: the window says why and true is
// returned; the caller then runs none of them. The box over the playing
// measure stands on the layout the playback began with, which a change would
// move under it.
bool RefusedWhilePlaying(DocumentWindow &window, const QStringList &names);

// Runs the registered operation `name` on the document shown by `window`
// (or refuses it, RefusedWhilePlaying). False when none has that name; an
// error of the operation itself reaches the caller.
bool CallOperation(ScoreDocument &document, DocumentWindow &window, const QString &name,
                   const OperationArgs &args);

// Runs an edit of the document and shows its outcome in the window.
void RunEdit(ScoreDocument &document, DocumentWindow &window, const std::function<edit::EditResult()> &op);

// Argument i of a call, or fallback when the caller passed fewer.
int16_t Arg(const OperationArgs &args, int i, int16_t fallback = 0);

// The features' registration functions, called once by Operations().
void RegisterScoreOperations(OperationRegistry &registry);   // ScoreFormOperations.cpp
void RegisterMeasureOperations(OperationRegistry &registry); // MeasureOperations.cpp
void RegisterFileOperations(OperationRegistry &registry);    // ScoreFormFiles.cpp
void RegisterOutputOperations(OperationRegistry &registry);  // ScoreFormOutput.cpp
void RegisterMidiOperations(OperationRegistry &registry);    // MidiOperations.cpp
void RegisterPlayOperations(OperationRegistry &registry);    // ScoreFormPlay.cpp
// PerformanceOperations.cpp
void RegisterPerformanceOperations(OperationRegistry &registry);
void RegisterToolOperations(OperationRegistry &registry);  // ToolChoiceOperations.cpp
void RegisterStaffOperations(OperationRegistry &registry); // StaffOperations.cpp
// SelectionOperations.cpp
void RegisterSelectionOperations(OperationRegistry &registry);
void RegisterKeyboardOperations(OperationRegistry &registry); // ScoreFormKeys.cpp

} // namespace tavrino::shell
