// SignalStop: SIGINT and SIGTERM ask a headless run to stop at the end of its frame, so that it
// finishes its captures and writes its dump and recording as at a normal end.
//
// The handler only sets a flag the frame loop reads. It goes back to the default action at
// once (SA_RESETHAND): a second Ctrl-C stops a run whose clean-up hangs.
#pragma once

namespace runner {

// Installs the handlers for SIGINT and SIGTERM (except for one the process was started with
// ignored).
void installStopSignals();
// The signal that asked the run to stop, or 0.
int stopSignal();
// The exit code of a run stopped by the signal: 128 + its number (130, 143).
int exitCodeForSignal(int signal);

}  // namespace runner
