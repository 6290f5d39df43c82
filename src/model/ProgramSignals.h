#pragma once

// The signal policy of the programs (the editor, the login program and
// scoretool), set up once at each one's start:
//
// - SIGXFSZ and SIGPIPE are ignored. A write past a file-size limit (ulimit
//   -f) then fails with EFBIG, and one whose reader has gone with EPIPE,
//   which the writer says as it says any failed write (model/WriteErrors.h),
//   keeping the old file and leaving no temporary one; the program goes on.
// - Each stop signal (kStopSignals) removes the live temporary files before
//   it ends the program as by default (RemoveTemporaryFilesOnStop).
//
// A program started by one of these gets the two signals back at their
// default (RestoreDefaultSignals), as any program expects to start.

namespace tavrino::model {

void SetUpProgramSignals();

// SIGXFSZ and SIGPIPE at their default. Async-signal-safe: for a child
// between its fork and its exec.
void RestoreDefaultSignals() noexcept;

} // namespace tavrino::model
