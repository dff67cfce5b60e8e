// Process: fork/exec helpers for the tests that run the zellivan binary.
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Runs child programs for the tests and collects how they ended. Both the run-to-the-end helper
// and the background class start a child through spawn(), which forks, rewires the standard
// descriptors and execs, and both then poll waitpid with a deadline. The system hands out an exit
// status just once, so the background class keeps it in status_, and a set status_ means that the
// pid must no longer be waited for or signalled. The remaining helpers read and write files, find
// programs and make temporary folders.
extern char** environ;

namespace apptest {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's own tracer crashes at the exit of some runs of the binary, on a dynamic-TLS
// slot it misreads (a fault of the sanitizer runtime on this C library, not of the game), and
// the run then fails for no fault of ours. The binary's children keep the address and
// undefined-behaviour checks; leaks are checked in the in-process suites, which run the same
// engine and game code. A test that sets LSAN_OPTIONS itself keeps its own choice.
constexpr bool kChildrenSkipLeakCheck = true;
#else
constexpr bool kChildrenSkipLeakCheck = false;
#endif

// A change with a value sets the variable, and one without a value removes it. Inherited entries
// named in changes are skipped first, so that no name appears twice in the result.
std::vector<std::string> childEnvironment(const EnvChanges& changes) {
    std::vector<std::string> env;
    if (kChildrenSkipLeakCheck && changes.count("LSAN_OPTIONS") == 0) {
        env.push_back("LSAN_OPTIONS=detect_leaks=0");
    }
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        if (changes.count(name) == 0 && !(kChildrenSkipLeakCheck && name == "LSAN_OPTIONS"))
            env.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value)
            env.push_back(name + "=" + *value);
    }
    return env;
}

// The pointers lead into the given strings, which must outlive them unchanged. The closing null is
// how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Forks and execs; stdout/stderr to the given file descriptors. -1 on failure.
int spawn(std::vector<std::string> argv, const EnvChanges& changes, int outFd, int errFd,
          int keepFd, bool ownGroup = false) {
    // These lists are built before the fork because a test may have other threads. The child gets
    // only the forking thread, and allocating there could wait forever on a lock that another
    // thread held.
    std::vector<std::string> env = childEnvironment(changes);
    std::vector<char*> args = pointers(argv);
    std::vector<char*> envp = pointers(env);
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (ownGroup)
        setpgid(0, 0);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(outFd >= 0 ? outFd : devNull, 1);
    dup2(errFd >= 0 ? errFd : devNull, 2);
    // An inherited copy of a pipe's write end would keep its reader from ever seeing the end. A
    // keepFd of -1 matches nothing, so everything in this range is closed.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd)
            close(fd);
    }
    execve(args[0], args.data(), envp.data());
    // Reached only when execve fails; 127 is also the shell's code for a command not found. Unlike
    // exit, _exit does not flush output buffers copied from the test process.
    _exit(127);
}

// A child ended by a signal has no exit code and gives -1; terminatingSignal() tells which signal
// it was.
int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const EnvChanges& env,
                         std::chrono::seconds timeout) {
    ProcessResult result;
    std::string dir = makeTempDir("process");
    std::string outPath = dir + "/out";
    std::string errPath = dir + "/err";
    // Output goes to files rather than pipes, so a child that prints a lot cannot block on a full
    // pipe while this side only polls.
    int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int pid = spawn(argv, env, outFd, errFd, -1);
    close(outFd);
    close(errFd);
    if (pid < 0)
        return result;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            // SIGKILL cannot be caught, so the wait without a deadline that follows is short, and
            // it reaps the child.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.exitCode = result.timedOut ? -1 : exitCodeOf(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    std::filesystem::remove_all(dir);
    return result;
}

// A child still running when a test leaves early is asked to end, and killed after three seconds,
// so that it does not outlive the test.
BackgroundProcess::~BackgroundProcess() {
    if (pid_ > 0 && !status_)
        stop(SIGTERM, std::chrono::milliseconds(3000));
}

// An empty file name sends that stream to /dev/null. True means only that the fork worked: a
// program that cannot be executed shows up later as exit code 127.
bool BackgroundProcess::start(const std::vector<std::string>& argv, const EnvChanges& env,
                              const std::string& outFile, const std::string& errFile, int keepFd) {
    auto openOut = [](const std::string& path) {
        return path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    };
    int outFd = openOut(outFile);
    int errFd = openOut(errFile);
    pid_ = spawn(argv, env, outFd, errFd, keepFd, ownGroup_);
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
    status_.reset();
    return pid_ > 0;
}

// Asking also reaps: the call that finds the child ended stores its status, which stop() and
// terminatingSignal() then use.
bool BackgroundProcess::isRunning() {
    if (pid_ <= 0 || status_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

// Signal 0 sends nothing, so stop(0, timeout) just waits for the end. A child that has already
// ended gives its stored exit code, while -1 stands for never started, killed by a signal or out
// of time.
int BackgroundProcess::stop(int signal, std::chrono::milliseconds timeout) {
    if (pid_ <= 0)
        return -1;
    if (isRunning())
        kill(pid_, signal);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (isRunning()) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            status_ = status;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exitCodeOf(*status_);
}

void BackgroundProcess::send(int signal) {
    if (isRunning())
        kill(pid_, signal);
}

bool BackgroundProcess::waitUntilStopped(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0 && !status_ && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WUNTRACED also reports a child that was suspended. That is not an end, so status_ stays
        // empty and the child can still be signalled.
        if (waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_) {
            if (WIFSTOPPED(status))
                return true;
            status_ = status;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Pending signals are the hexadecimal masks SigPnd (the thread) and ShdPnd (the process) of
// /proc/PID/status.
bool BackgroundProcess::waitUntilDelivered(int signal, std::chrono::milliseconds timeout) {
    // Signal 1 is the lowest bit of the mask, so SIGTERM (15) is bit 14, 0x4000.
    const unsigned long long bit = 1ull << (signal - 1);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (isRunning() && std::chrono::steady_clock::now() < deadline) {
        std::istringstream status(readFile("/proc/" + std::to_string(pid_) + "/status"));
        bool pending = false;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
                pending |= (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
        }
        // A standard signal sent again while still pending merges with the first, so a caller that
        // wants two to arrive must wait for this in between.
        if (!pending)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A file that does not exist yet reads as empty, so this also waits for its creation.
bool waitForText(const std::string& path, const std::string& text,
                 std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (readFile(path).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int BackgroundProcess::terminatingSignal() const {
    return status_ && WIFSIGNALED(*status_) ? WTERMSIG(*status_) : 0;
}

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// A file that cannot be opened gives an empty string. Reading to the end of the stream, not by
// size, suits pipes and /proc files too.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    // The unnamed stream is closed at the end of this statement, so a child started next finds the
    // full text.
    std::ofstream(path, std::ios::binary) << text;
}

std::string makeTempDir(const std::string& label) {
    std::string base = std::string(ZELLIVAN_BINARY_DIR) + "/tests/app/tmp";
    std::filesystem::create_directories(base);
    std::string pattern = base + "/" + label + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
    // terminating null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : base;
}

}  // namespace apptest
