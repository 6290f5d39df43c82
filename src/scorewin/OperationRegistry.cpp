#include "scorewin/OperationRegistry.h"

#include "scorewin/DocumentWindow.h"
#include "scorewin/ScoreDocument.h"

#include <stdexcept>

namespace tavrino::shell {

void OperationRegistry::Add(const QString &name, Operation op)
{
    if (!ops_.emplace(name, std::move(op)).second)
        throw std::logic_error("operation registered twice: " + name.toStdString());
}

void OperationRegistry::AddEdit(const QString &name, EditOperation op)
{
    Add(name, [op = std::move(op)](ScoreDocument &d, DocumentWindow &w, const OperationArgs &args) {
        RunEdit(d, w, [&] { return op(d, w, args); });
    });
}

void OperationRegistry::AddCall(const QString &name, void (DocumentWindow::*f)())
{
    Add(name, [f](ScoreDocument &, DocumentWindow &w, const OperationArgs &) { (w.*f)(); });
}

void OperationRegistry::AddCall(const QString &name, void (*f)(ScoreDocument &, DocumentWindow &))
{
    Add(name, [f](ScoreDocument &d, DocumentWindow &w, const OperationArgs &) { f(d, w); });
}

const Operation *OperationRegistry::Find(const QString &name) const
{
    const auto it = ops_.find(name);
    return it == ops_.end() ? nullptr : &it->second;
}

QStringList OperationRegistry::Names() const
{
    QStringList names;
    for (const auto &entry : ops_)
        names << entry.first;
    return names;
}

const OperationRegistry &Operations()
{
    // Registration functions rather than static registrars: the score window
    // is a static library, and the linker drops an object file nobody refers
    // to.
    static const OperationRegistry registry = [] {
        OperationRegistry r;
        RegisterScoreOperations(r);
        RegisterMeasureOperations(r);
        RegisterFileOperations(r);
        RegisterOutputOperations(r);
        RegisterMidiOperations(r);
        RegisterPlayOperations(r);
        RegisterPerformanceOperations(r);
        RegisterToolOperations(r);
        RegisterStaffOperations(r);
        RegisterSelectionOperations(r);
        RegisterKeyboardOperations(r);
        return r;
    }();
    return registry;
}

bool CallOperation(ScoreDocument &document, DocumentWindow &window, const QString &name,
                   const OperationArgs &args)
{
    const Operation *op = Operations().Find(name);
    if (!op)
        return false;
    (*op)(document, window, args);
    return true;
}

void RunEdit(ScoreDocument &document, DocumentWindow &window, const std::function<edit::EditResult()> &op)
{
    window.ShowEdit(document.RunEdit(op));
}

int16_t Arg(const OperationArgs &args, int i, int16_t fallback)
{
    return i < args.size() ? int16_t(args[i]) : fallback;
}

} // namespace tavrino::shell
