// SignalStop: the sig_atomic_t flag written by the handler and read by the frame loop.
#include "SignalStop.h"

#include <time.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace runner {

namespace {

volatile std::sig_atomic_t caughtSignal = 0;
// Written and read by the handler alone, which never interrupts itself (its mask holds every
// stop signal).
struct timespec firstSignalAt {};

long long millisecondsSince(const struct timespec& then) {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - then.tv_sec) * 1000LL + (now.tv_nsec - then.tv_nsec) / 1000000LL;
}

void onStopSignal(int signal) {
    const int savedErrno = errno;
    if (caughtSignal == 0) {
        clock_gettime(CLOCK_MONOTONIC, &firstSignalAt);
        caughtSignal = signal;
    } else if (millisecondsSince(firstSignalAt) >= kForceQuitAfterMs) {
        // The default action: the signal, blocked while we are here, ends the process as we
        // return.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        sigaction(signal, &byDefault, nullptr);
        raise(signal);
    }
    errno = savedErrno;
}

}  // namespace

void installStopSignals(bool withInterruptAndTerminate) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, signal);
    // Interrupted reads and writes carry on; nothing the run waits on blocks for ever (pipes
    // and FIFOs are opened without blocking, and input is read with poll).
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (!withInterruptAndTerminate && signal != SIGHUP)
            continue;
        struct sigaction previous {};
        sigaction(signal, &action, &previous);
        // A signal ignored when we started (SIGINT of a shell's background job, SIGHUP under
        // nohup) stays ignored.
        if (previous.sa_handler == SIG_IGN)
            sigaction(signal, &previous, nullptr);
    }
}

int stopSignal() {
    return caughtSignal;
}

int exitCodeForSignal(int signal) {
    return 128 + signal;
}

}  // namespace runner
