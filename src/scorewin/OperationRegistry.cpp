#include "scorewin/OperationRegistry.h"

#include "scorewin/DocumentWindow.h"
#include "scorewin/ScoreDocument.h"

#include <QSet>
#include <algorithm>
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

bool ReadsOnly(const QString &name)
{
    // Every other operation counts as a change, so that one added later is
    // refused during playback until it is known to leave the score alone.
    static const QSet<QString> reading = {
        // Playing, printing, exporting, saving.
        QStringLiteral("PlayMusic"), QStringLiteral("StopPlay"), QStringLiteral("PrintMusic"),
        QStringLiteral("PrintVoidScore"), QStringLiteral("SaveAsImageFile"), QStringLiteral("SaveAsMidiFile"),
        QStringLiteral("SaveFile"), QStringLiteral("파일명"),
        // Copying marks what is copied and fills the copy buffers: the music
        // and its layout stay as they are.
        QStringLiteral("CopyData"), QStringLiteral("CopyReady"), QStringLiteral("CopyFromNote"),
        // The window's view and state.
        QStringLiteral("RedrawScore"), QStringLiteral("SetGridline"), QStringLiteral("bgPic.SetFocus"),
        QStringLiteral("IngON"), QStringLiteral("IngOff"), QStringLiteral("SetMoveCursor"),
        QStringLiteral("ReleaseMoveCursor"), QStringLiteral("KeyInput"),
        // Choosing a tool: only its click changes the score.
        QStringLiteral("ArrowPress"), QStringLiteral("점점세게"), QStringLiteral("점점여리게"),
        QStringLiteral("InsertHighClerf"), QStringLiteral("InsertLowClerf"), QStringLiteral("InsertMidClerf"),
        QStringLiteral("셈여림처리"), QStringLiteral("SetControlEffect"), QStringLiteral("Insertrepeat"),
        QStringLiteral("SetDefaultFont")};
    return reading.contains(name);
}

bool RefusedWhilePlaying(DocumentWindow &window, const QStringList &names)
{
    if (!window.ScorePlays() || std::all_of(names.begin(), names.end(), ReadsOnly))
        return false;
    window.Say({QString::fromUtf8(kChangeWhilePlaying), QString(), platform::MsgButtons::Ok,
                platform::MsgIcon::Information});
    return true;
}

bool CallOperation(ScoreDocument &document, DocumentWindow &window, const QString &name,
                   const OperationArgs &args)
{
    const Operation *op = Operations().Find(name);
    if (!op)
        return false;
    if (RefusedWhilePlaying(window, {name}))
        return true;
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
