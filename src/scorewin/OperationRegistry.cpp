#include "scorewin/OperationRegistry.h"

#include "scorewin/ScoreForm.h"

#include <stdexcept>

namespace tavrino::shell {

void OperationRegistry::Add(const QString &name, WindowOperation op)
{
    if (!ops_.emplace(name, std::move(op)).second)
        throw std::logic_error("operation registered twice: " + name.toStdString());
}

void OperationRegistry::AddEdit(const QString &name, EditOperation op)
{
    Add(name, [op = std::move(op)](ScoreForm &w, const OperationArgs &args) {
        w.RunEdit([&] { return op(w, args); });
    });
}

void OperationRegistry::AddCall(const QString &name, void (ScoreForm::*f)())
{
    Add(name, [f](ScoreForm &w, const OperationArgs &) { (w.*f)(); });
}

const WindowOperation *OperationRegistry::Find(const QString &name) const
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

int16_t Arg(const OperationArgs &args, int i, int16_t fallback)
{
    return i < args.size() ? int16_t(args[i]) : fallback;
}

} // namespace tavrino::shell
