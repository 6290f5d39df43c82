#pragma once

// The one registry of the operations a score window offers by name
// ("InsertMeasure", "악기변경" ...). Each feature file registers its own
// operations in its Register...Operations function; menus, palettes, keys and
// other windows reach them only through CadrelleMain::RunCommand / Dispatch,
// which end in ScoreForm::CallOperation and this registry.

#include "edit/EditResult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>

namespace tavrino::shell {

class ScoreForm;

using OperationArgs = QList<int>;
// Window work: dialogs, files, drawing, tool state.
using WindowOperation = std::function<void(ScoreForm &, const OperationArgs &)>;
// A change of the score, run inside the window's edit scope (undo snapshot,
// modified flag, one page flow, one redraw).
using EditOperation = std::function<edit::EditResult(ScoreForm &, const OperationArgs &)>;

class OperationRegistry
{
public:
    // A name registered twice is a programming error and throws.
    void Add(const QString &name, WindowOperation op);
    void AddEdit(const QString &name, EditOperation op);
    // A member function of the window that takes no arguments.
    void AddCall(const QString &name, void (ScoreForm::*f)());

    const WindowOperation *Find(const QString &name) const;
    bool Has(const QString &name) const { return Find(name) != nullptr; }
    QStringList Names() const;

private:
    std::map<QString, WindowOperation> ops_;
};

// Every feature's operations, registered on first use.
const OperationRegistry &Operations();

// Names the main window dispatches that no feature serves yet. A dispatch
// of one of them does nothing. The list only shrinks: a test fails for a
// name here that is registered or that nobody dispatches any more.
const QStringList &PendingOperations();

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
