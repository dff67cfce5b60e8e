// SignalStop: the sig_atomic_t flag written by the handler and read by the frame loop.
#include "SignalStop.h"

#include <csignal>
#include <initializer_list>

namespace runner {

namespace {

volatile std::sig_atomic_t caughtSignal = 0;

void rememberStopSignal(int signal) {
    caughtSignal = signal;
}

}  // namespace

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = rememberStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction previous {};
        sigaction(signal, &action, &previous);
        // A signal ignored when we started (SIGINT of a shell's background job) stays ignored.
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
