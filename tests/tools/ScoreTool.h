#pragma once

// scoretool: inspects score files without the window. Each command lives in a
// file of its own (scoretool_<name>.cpp) and registers itself with
// SCORETOOL_COMMAND; scoretool.cpp only dispatches on the first argument.

#include "model/Score.h"

#include <string>
#include <string_view>
#include <vector>

namespace scoretool {

// The arguments after the command name.
using Args = std::vector<std::string>;

struct Command
{
    std::string_view Name;
    std::string_view Usage;   // arguments, e.g. "IN.tavr OUT.tavr"
    std::string_view Summary; // one line for the help text
    int (*Run)(const Args &args);
};

// Adds a command to the table; returns true so it can initialise a static.
bool RegisterCommand(const Command &command);
const std::vector<Command> &Commands();

// Exit codes shared by the commands.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1; // the file was refused or could not be written
constexpr int kExitUsage = 2;

// Prints "usage: scoretool <name> <usage>" for the named command to stderr
// and returns kExitUsage.
int UsageError(std::string_view name);

// Reads a score file, printing the reader's message to stderr on failure.
bool LoadScore(const std::string &path, tavrino::model::Score &score);

// Runs an entry of the audio module (audio/AudioCommands.h) with the args.
int RunAudioCommand(const char *entry, const Args &args);

} // namespace scoretool

#define SCORETOOL_CONCAT2(a, b) a##b
#define SCORETOOL_CONCAT(a, b) SCORETOOL_CONCAT2(a, b)
// Registers a command at start-up (a name unique in the compiled file, which
// may hold several sources): SCORETOOL_COMMAND({"dump", "FILE", "...", &RunDump});
#define SCORETOOL_COMMAND(...)                                                                               \
    namespace {                                                                                              \
    [[maybe_unused]] const bool SCORETOOL_CONCAT(registered_, __COUNTER__) =                                 \
        ::scoretool::RegisterCommand(::scoretool::Command __VA_ARGS__);                                      \
    }
