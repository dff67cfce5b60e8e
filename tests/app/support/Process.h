// Process: runs a program with arguments and extra environment, capturing its output.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

struct ProcessResult {
    int exitCode = -1;  // -1 when it was killed (timeout) or died from a signal
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Environment changes for the child: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

ProcessResult runProcess(const std::vector<std::string>& argv, const EnvChanges& env = {},
                         std::chrono::seconds timeout = std::chrono::seconds(120));

// A child left running (Xvfb, the window build); stopped (SIGTERM, then SIGKILL) when
// destroyed.
class BackgroundProcess {
  public:
    BackgroundProcess() = default;
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // stdout/stderr go to the files (empty = /dev/null). keepFd stays open in the child.
    bool start(const std::vector<std::string>& argv, const EnvChanges& env,
               const std::string& outFile, const std::string& errFile, int keepFd = -1);
    // The next start puts the child in a process group of its own. A child that is to be
    // stopped needs one: if the test's own group is orphaned (its shell went), the kernel wakes
    // every stopped process of that group with SIGHUP and SIGCONT whenever one of it exits.
    void useOwnProcessGroup() { ownGroup_ = true; }
    bool isRunning();
    // Sends the signal; then waits up to timeout for the exit code (-1 on timeout or signal).
    int stop(int signal, std::chrono::milliseconds timeout);
    // Sends the signal and returns at once.
    void send(int signal);
    // Waits until the child is stopped (SIGSTOP, or it stopped itself); false when it ended or
    // the time ran out.
    bool waitUntilStopped(std::chrono::milliseconds timeout);
    // Waits until a signal sent to the child has been delivered (it is no longer pending).
    bool waitUntilDelivered(int signal, std::chrono::milliseconds timeout);
    int pid() const { return pid_; }
    // The signal that ended the child, 0 if it exited (or still runs).
    int terminatingSignal() const;

  private:
    int pid_ = -1;
    bool ownGroup_ = false;
    std::optional<int> status_;
};

// Waits until the file holds the text; false when the time runs out.
bool waitForText(const std::string& path, const std::string& text,
                 std::chrono::milliseconds timeout);

// The program's path when it can be run from PATH, else "".
std::string findProgram(const std::string& name);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
// A fresh, empty folder under the build tree's test area.
std::string makeTempDir(const std::string& label);

}  // namespace apptest
