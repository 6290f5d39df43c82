#include "model/ProgramSignals.h"

#include "model/FileReplace.h"

#include <csignal>

namespace tavrino::model {

namespace {

// The signals a write raises that the programs take as the write's failure.
constexpr int kWriteSignals[] = {SIGXFSZ, SIGPIPE};

void SetAll(void (*handler)(int)) noexcept
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int sig : kWriteSignals)
        ::sigaction(sig, &action, nullptr);
}

} // namespace

void SetUpProgramSignals()
{
    SetAll(SIG_IGN);
    RemoveTemporaryFilesOnStop();
}

void RestoreDefaultSignals() noexcept
{
    SetAll(SIG_DFL);
}

} // namespace tavrino::model
