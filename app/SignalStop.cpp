// SignalStop: the sig_atomic_t flag written by the handler and read by the frame loop.
#include "SignalStop.h"

#include <csignal>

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
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() {
    return caughtSignal;
}

int exitCodeForSignal(int signal) {
    return 128 + signal;
}

}  // namespace runner
