// scoretool COMMAND ARGS...: the command table and the dispatch. Commands are
// added by files of their own (see ScoreTool.h).

#include "ScoreTool.h"

#include "model/ProgramSignals.h"
#include "model/ScoreFile.h"
#include "model/WriteErrors.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <new>

namespace scoretool {

namespace {

std::vector<Command> &Table()
{
    static std::vector<Command> table; // built before main by the registrations
    return table;
}

void PrintHelp(std::ostream &out)
{
    out << "usage: scoretool COMMAND ARGS...\n\ncommands:\n";
    for (const Command &c : Commands())
        out << "  " << c.Name << ' ' << c.Usage << "\n      " << c.Summary << '\n';
}

} // namespace

bool RegisterCommand(const Command &command)
{
    auto &t = Table();
    const auto at = std::lower_bound(t.begin(), t.end(), command,
                                     [](const Command &a, const Command &b) { return a.Name < b.Name; });
    t.insert(at, command);
    return true;
}

const std::vector<Command> &Commands()
{
    return Table();
}

int UsageError(std::string_view name)
{
    for (const Command &c : Commands())
        if (c.Name == name)
            std::cerr << "usage: scoretool " << c.Name << ' ' << c.Usage << '\n';
    return kExitUsage;
}

bool LoadScore(const std::string &path, tavrino::model::Score &score)
{
    const tavrino::model::ScoreFileResult r = tavrino::model::ReadScoreFile(path, score);
    if (!r.Ok())
        std::cerr << r.Message << '\n';
    return r.Ok();
}

} // namespace scoretool

int main(int argc, char **argv)
{
    using namespace scoretool;
    if (argc < 2) {
        PrintHelp(std::cerr);
        return kExitUsage;
    }
    // A write past a file-size limit or into a pipe whose reader left fails
    // with its message, and one stopped half-way leaves no temporary file
    // behind. A FIFO is waited for, as by any command-line writer.
    tavrino::model::SetUpProgramSignals();
    const std::string_view name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        PrintHelp(std::cout);
        return kExitOk;
    }
    for (const Command &c : Commands()) {
        if (c.Name != name)
            continue;
        // Memory that runs out where a command's writer does not say so
        // itself (reading, flowing the pages) ends it with its words, not the
        // program: what it was writing is dropped on the way out.
        try {
            return c.Run(Args(argv + 2, argv + argc));
        } catch (const std::bad_alloc &) {
            std::cerr << "scoretool: " << tavrino::model::SystemErrorText(ENOMEM) << '\n';
            return kExitFailed;
        }
    }
    std::cerr << "scoretool: unknown command '" << name << "'\n\n";
    PrintHelp(std::cerr);
    return kExitUsage;
}
