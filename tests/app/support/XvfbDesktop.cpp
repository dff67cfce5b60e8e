// XvfbDesktop: starting a private Xvfb and asking xdotool about its windows.
#include "support/XvfbDesktop.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

namespace apptest {

using namespace std::chrono_literals;

namespace {
// Starts a private X server and then questions it through short-lived xdotool processes. findTools
// has to succeed first, because it fills in the program paths that start and xdotool put at the
// front of their argument lists. start then records the display string, which xdotool and
// windowEnv pass on as DISPLAY. The window queries parse xdotool's plain text and return an empty
// string or {0, 0} when it holds nothing usable. One time limit serves both the server's start and
// the wait for a window.
constexpr auto kStartTimeout = 60s;
}

bool XvfbDesktop::findTools() {
    xvfb_ = findProgram("Xvfb");
    xdotool_ = findProgram("xdotool");
    return !xvfb_.empty() && !xdotool_.empty();
}

// Xvfb picks a free display itself and writes its number once it accepts clients.
bool XvfbDesktop::start(const std::string& errFile) {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    bool started = server_.start({xvfb_, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                  "1280x1024x24", "-nolisten", "tcp"},
                                 {}, "", errFile, fds[1]);
    // The parent must drop its own copy of the write end. While that stays open, a server that
    // dies early gives no end of file, and the loop below could only run out its time.
    close(fds[1]);
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (started && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        // A newline, end of file or a read error ends the number; '9', '9' and a newline give
        // ":99".
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
        return false;
    display_ = ":" + number;
    return true;
}

void XvfbDesktop::stop() {
    server_.stop(SIGTERM, 10s);
}

EnvChanges XvfbDesktop::windowEnv() const {
    return {{"DISPLAY", display_},
            {"SDL_VIDEODRIVER", "x11"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"LSAN_OPTIONS", "print_suppressions=0:suppressions=" ZELLIVAN_SOURCE_DIR
                             "/tests/app/window-lsan.supp"}};
}

std::string XvfbDesktop::xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), xdotool_);
    return runProcess(args, {{"DISPLAY", display_}}, 20s).out;
}

std::string XvfbDesktop::waitForWindow(const std::string& title, BackgroundProcess& game) {
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline && game.isRunning()) {
        std::string out = xdotool({"search", "--onlyvisible", "--name", title});
        if (!out.empty())
            return out.substr(0, out.find('\n'));
        std::this_thread::sleep_for(200ms);
    }
    return {};
}

std::string XvfbDesktop::rootWindow() {
    const std::string out = xdotool({"search", "--maxdepth", "0", ""});
    return out.substr(0, out.find('\n'));
}

std::pair<int, int> XvfbDesktop::windowSize(const std::string& window) {
    std::smatch m;
    std::string out = xdotool({"getwindowgeometry", window});
    static const std::regex geometry("Geometry: ([0-9]+)x([0-9]+)");
    if (!std::regex_search(out, m, geometry))
        return {0, 0};
    return {std::stoi(m[1]), std::stoi(m[2])};
}

}  // namespace apptest
