// SignalStop: SIGINT, SIGTERM and SIGHUP ask a run to stop at the end of its frame, so that it
// finishes its captures and writes its dump and recording as at a normal end.
//
// The handler only sets a flag the frame loop reads. The first signal is the stop; more of them
// in the next kForceQuitAfterMs are the same stop arriving twice (timeout(1) and process
// managers signal the process and then its group) and are ignored. One that comes later is a
// second Ctrl-C for a stop whose clean-up hangs: the process then dies of it at once.
#pragma once

namespace runner {

inline constexpr long long kForceQuitAfterMs = 2000;

// Installs the handlers for SIGINT, SIGTERM and SIGHUP (except for one the process was started
// with ignored). A window hears SIGINT and SIGTERM as SDL's quit event instead: it passes
// withInterruptAndTerminate false, and only SIGHUP is installed.
void installStopSignals(bool withInterruptAndTerminate = true);
// The signal that asked the run to stop, or 0.
int stopSignal();
// The exit code of a run stopped by the signal: 128 + its number (129, 130, 143).
int exitCodeForSignal(int signal);

}  // namespace runner
