// Reading a script or a recording from a pipe: the wait for its writer ends at a stop signal,
// whenever the signal comes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <thread>

#include "SignalStop.h"
#include "TextLines.h"
#include "support/Process.h"

namespace runner {
namespace {

using namespace std::chrono_literals;

// The exit status of a child, or -1 when it had not ended within the time (it is killed then).
int waitFor(pid_t child, std::chrono::seconds within) {
    for (auto deadline = std::chrono::steady_clock::now() + within;
         std::chrono::steady_clock::now() < deadline;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

// Ctrl-C pressed while the pipe was being opened, before the wait on it began: the wait must
// not start (nothing would end it but a writer that never writes).
TEST(TextLines, AStopThatCameBeforeTheWaitForAPipeEndsIt) {
    const std::string dir = apptest::makeTempDir("text-lines");
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // a writer, silent
    ASSERT_GE(writer, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        installStopSignals();
        ::raise(SIGINT);
        std::string whyNot;
        const bool read = readTextFile(fifo, 1024, whyNot).has_value();
        ::_exit(!read && whyNot == "stopped while reading " + fifo ? 0 : 1);
    }
    EXPECT_EQ(waitFor(child, 30s), 0) << "the wait for the pipe went on after the stop";
    ::close(writer);
    ::unlink(fifo.c_str());
    ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace runner
