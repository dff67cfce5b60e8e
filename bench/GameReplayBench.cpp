// GameReplayBench: what a whole game costs. Replays an autoplayed game headless (by default
// bench/data/autoplay.rec, recorded at 1080 x 1920), each replay in a fresh process and a fresh
// data folder (in /dev/shm when there is one, so that the disk's sync time on a settings write
// is not counted) so the game's random numbers and records start as they did when recorded:
// a few times drawing only the frames a screenshot needs (the logic), a few times drawing every
// frame. Prints each frame's cost against the 16.7 ms budget of a 60 Hz frame, the time from
// start to the first drawn frame and the peak memory. It measures; it never fails on a time.
//
//   GameReplayBench [--runs N] [--slowest N] [RECORDING]
//
// --slowest N also lists the N costliest frames of each kind of replay.
//
// Re-record the game after a change to the game's rules (the replay would diverge), in a fresh
// data folder as the replay uses one:
//   zellivan --headless --device 1080x1920 --data-dir "$(mktemp -d)" --autoplay --games 2
//            --record bench/data/autoplay.rec
// Two games: the first ends in level 1, the second in level 5 with six cats. A recording that
// no longer matches the game writes fewer screenshots than it has games.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "FinishDrawing.h"
#include "Options.h"
#include "Runner.h"
#include "engine/RenderContext.h"
#include "engine/ScreenCapture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kBudgetSeconds = 1.0 / 60.0;
constexpr double kLogicGoal = 0.01;
constexpr double kDrawingGoal = 0.5;
constexpr double kFirstFrameGoalSeconds = 0.3;
constexpr double kMemoryGoalMB = 150.0;

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --- The child: one replay ------------------------------------------------------------------

// What one replay measured; the frames are kept so that several replays can be combined.
struct Replay {
    std::vector<double> seconds;  // each frame's cost
    std::vector<char> captured;   // 1 for a frame that took or wrote some of a screenshot
    double firstDrawnAt = 0.0;    // monotonic seconds, 0 when nothing was drawn
    long peakKB = 0;
    int accelerated = 0;
    int exitCode = 0;
};

// The game writes its end-of-game screenshots as Capture<n>.png into the data folder; a name
// not seen before marks the frame that wrote it.
class CaptureWatch {
  public:
    explicit CaptureWatch(std::string dir) : dir_(std::move(dir)) {}
    bool newCapture() {
        bool found = false;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_, ec)) {
            std::string name = entry.path().filename().string();
            if (name.rfind("Capture", 0) == 0 && name.size() > 4 &&
                name.compare(name.size() - 4, 4, ".png") == 0) {
                found |= seen_.insert(name).second;
            }
        }
        return found;
    }

  private:
    std::string dir_;
    std::set<std::string> seen_;
};

int runChild(bool drawEveryFrame, const std::string& recording, const std::string& dataDir,
             const std::string& resultFile) {
    std::vector<std::string> args = {"zellivan", "--headless", "--replay",
                                     recording,  "--data-dir", dataDir};
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    runner::Options options;
    if (auto exitCode = runner::parseOptions(static_cast<int>(argv.size()), argv.data(), options))
        return *exitCode;

    Replay replay;
    CaptureWatch watch(dataDir);
    bool capturing = false;  // a screenshot under way when the last frame ended
    runner::Runner runner(options);
    runner.setDrawEveryFrame(drawEveryFrame);
    runner.setFrameObserver([&](const runner::FrameTiming& timing) {
        double cost = timing.seconds;
        if (timing.drawn) {
            // The wait counts as part of the frame.
            cost += finishDrawing();
            if (replay.firstDrawnAt == 0.0)
                replay.firstDrawnAt = monotonicSeconds();
        }
        if (const engine::RenderContext* context = engine::RenderContext::getInstalled())
            replay.accelerated = context->isAccelerated() ? 1 : 0;
        replay.seconds.push_back(cost);
        // A screenshot is compressed over the frames after the one it shows.
        const bool capturedBefore = capturing;
        capturing = engine::utils::capturesInProgress() > 0;
        const bool wrote = watch.newCapture();
        replay.captured.push_back(capturedBefore || capturing || wrote ? 1 : 0);
    });
    replay.exitCode =
        runner.run([](const runner::Options&) -> std::unique_ptr<engine::Application> {
            return std::make_unique<AppDelegate>();
        });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    replay.peakKB = usage.ru_maxrss;

    std::ofstream out(resultFile);
    out.precision(9);
    out << replay.firstDrawnAt << ' ' << replay.peakKB << ' ' << replay.accelerated << ' '
        << replay.exitCode << ' ' << replay.seconds.size() << '\n';
    for (std::size_t i = 0; i < replay.seconds.size(); ++i)
        out << replay.seconds[i] << ' ' << int(replay.captured[i]) << '\n';
    return out ? 0 : 1;
}

// --- The parent: fresh processes and the report ----------------------------------------------

// In memory where the machine offers it: a settings write ends with an fsync, which on this
// machine's disk waits about 2 ms for the device; that is the disk's time, not the game's.
fs::path dataFolderRoot() {
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
               ? fs::path("/dev/shm")
               : fs::temp_directory_path();
}

std::string makeTempDir() {
    std::string pattern = (dataFolderRoot() / "zellivan-bench-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

bool readReplay(const std::string& path, Replay& replay) {
    std::ifstream in(path);
    std::size_t frames = 0;
    in >> replay.firstDrawnAt >> replay.peakKB >> replay.accelerated >> replay.exitCode >> frames;
    if (!in || frames > 100000000)
        return false;
    replay.seconds.resize(frames);
    replay.captured.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        int captured = 0;
        in >> replay.seconds[i] >> captured;
        replay.captured[i] = captured ? 1 : 0;
    }
    return static_cast<bool>(in);
}

// One replay in a fresh process and a fresh data folder. The game's own lines (screenshots,
// popups) go to /dev/null; the numbers come back in a file. start: when it was spawned.
bool spawnReplay(const char* mode, const std::string& recording, Replay& replay, double& start) {
    std::string dir = makeTempDir();
    if (dir.empty()) {
        std::perror("mkdtemp");
        return false;
    }
    std::string resultFile = dir + "/result.txt";
    std::string dataDir = dir + "/data";
    std::vector<std::string> args = {"/proc/self/exe", "--child", mode,
                                     recording,        dataDir,   resultFile};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    start = monotonicSeconds();
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    bool ok = false;
    if (spawned == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && readReplay(resultFile, replay) &&
             replay.exitCode == 0;
        if (!ok)
            std::fprintf(stderr, "the %s replay failed (status %d)\n", mode, status);
    } else {
        std::fprintf(stderr, "posix_spawn: %s\n", std::strerror(spawned));
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ok;
}

// The costliest frames, for finding out what makes them so.
void printSlowest(const char* mode, const std::vector<double>& seconds,
                  const std::vector<char>& captured, int count) {
    std::vector<std::size_t> order(seconds.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const std::size_t shown = std::min(order.size(), static_cast<std::size_t>(count));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown),
                      order.end(),
                      [&](std::size_t a, std::size_t b) { return seconds[a] > seconds[b]; });
    for (std::size_t k = 0; k < shown; ++k) {
        const std::size_t i = order[k];
        std::printf("%s: frame %zu (%.2f s) %.3f ms%s\n", mode, i,
                    static_cast<double>(i) * kBudgetSeconds, seconds[i] * 1e3,
                    captured[i] ? " screenshot" : "");
    }
}

// Several replays of one mode. A replay is deterministic, so frame i is the same work every
// time: its cheapest run is its cost without the noise of other processes on the machine.
struct Summary {
    std::size_t frames = 0;
    double mean = 0.0;
    double first = 0.0;    // the first frame: the scene's textures and fonts meet the renderer
    double busiest = 0.0;  // after the first frame (screenshot frames aside in the logic replay)
    double busiestCapture = 0.0;
    int captures = 0;
    double firstDrawn = 0.0;  // seconds from spawning to the end of the first drawn frame
    double peakMB = 0.0;
    bool accelerated = false;
};

// The logic replay draws only the frames a screenshot needs: those are drawing, not logic, and
// are left out of its mean and busiest frame. The drawing replay counts every frame.
bool measure(const char* mode, const std::string& recording, int runs, int slowest,
             bool setCapturesAside, Summary& summary) {
    std::vector<double> cheapest;
    for (int run = 0; run < runs; ++run) {
        Replay replay;
        double start = 0.0;
        if (!spawnReplay(mode, recording, replay, start))
            return false;
        if (run == 0) {
            cheapest = replay.seconds;
            summary.firstDrawn = replay.firstDrawnAt - start;
            summary.peakMB = static_cast<double>(replay.peakKB) / 1024.0;
        } else if (replay.seconds.size() != cheapest.size()) {
            std::fprintf(stderr, "the replays differ in length: the recording diverges\n");
            return false;
        }
        for (std::size_t i = 0; i < cheapest.size(); ++i)
            cheapest[i] = std::min(cheapest[i], replay.seconds[i]);
        summary.firstDrawn = std::min(summary.firstDrawn, replay.firstDrawnAt - start);
        summary.peakMB = std::min(summary.peakMB, static_cast<double>(replay.peakKB) / 1024.0);
        summary.accelerated = replay.accelerated != 0;
        summary.captures = 0;
        for (char captured : replay.captured)
            summary.captures += captured;
        if (run == runs - 1) {
            double total = 0.0;
            std::size_t counted = 0;
            for (std::size_t i = 0; i < cheapest.size(); ++i) {
                if (replay.captured[i]) {
                    summary.busiestCapture = std::max(summary.busiestCapture, cheapest[i]);
                    if (setCapturesAside)
                        continue;
                }
                total += cheapest[i];
                ++counted;
                if (i == 0) {
                    summary.first = cheapest[i];
                } else {
                    summary.busiest = std::max(summary.busiest, cheapest[i]);
                }
            }
            summary.mean = counted == 0 ? 0.0 : total / static_cast<double>(counted);
            summary.frames = cheapest.size();
            printSlowest(mode, cheapest, replay.captured, slowest);
        }
    }
    return true;
}

std::string share(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%7.3f ms %6.2f %%", seconds * 1e3,
                  seconds / kBudgetSeconds * 100.0);
    return text;
}

const char* verdict(bool met) {
    return met ? "goal met" : "GOAL MISSED";
}

void report(const std::string& recording, int runs, const Summary& logic, const Summary& drawing) {
    std::printf("GameReplayBench: %s, best of %d replays per frame, data folder in %s\n",
                recording.c_str(), runs, dataFolderRoot().c_str());
    std::printf(
        "%zu frames (%.1f s of play), %d frame(s) taking or writing a screenshot, %s "
        "renderer\n",
        logic.frames, static_cast<double>(logic.frames) * kBudgetSeconds, logic.captures,
        drawing.accelerated ? "accelerated" : "software");
    std::printf(
        "frame cost against the 16.7 ms budget (busiest: after the first frame; the logic "
        "replay draws the screenshot frames, so its mean and busiest leave them aside):\n");
    std::printf("  %-16s %-19s  %-19s  %-19s  %-19s\n", "", "mean", "busiest", "first frame",
                "screenshot frame");
    auto row = [](const char* name, const Summary& s) {
        std::printf("  %-16s %s  %s  %s  %s\n", name, share(s.mean).c_str(),
                    share(s.busiest).c_str(), share(s.first).c_str(),
                    share(s.busiestCapture).c_str());
    };
    row("logic", logic);
    row("logic + drawing", drawing);
    std::printf("logic, busiest frame under 1 %% of the budget: %s\n",
                verdict(logic.busiest < kLogicGoal * kBudgetSeconds));
    std::printf("logic + drawing, busiest frame under 50 %% of the budget: %s\n",
                verdict(drawing.busiest < kDrawingGoal * kBudgetSeconds));
    std::printf("start to first drawn frame: %.3f s (%s: %.1f s)\n", drawing.firstDrawn,
                verdict(drawing.firstDrawn <= kFirstFrameGoalSeconds), kFirstFrameGoalSeconds);
    std::printf("peak memory: %.1f MB logic, %.1f MB drawing (%s: %.0f MB)\n", logic.peakMB,
                drawing.peakMB, verdict(std::max(logic.peakMB, drawing.peakMB) < kMemoryGoalMB),
                kMemoryGoalMB);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
        return runChild(std::strcmp(argv[2], "draw") == 0, argv[3], argv[4], argv[5]);
    }
    int runs = 3;
    int slowest = 0;
    std::string recording = ZELLIVAN_SOURCE_DIR "/bench/data/autoplay.rec";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::clamp(std::atoi(argv[++i]), 1, 100);
        } else if (std::strcmp(argv[i], "--slowest") == 0 && i + 1 < argc) {
            slowest = std::clamp(std::atoi(argv[++i]), 0, 1000);
        } else {
            recording = argv[i];
        }
    }
    std::error_code ec;
    recording = fs::absolute(recording, ec).string();
    Summary logic, drawing;
    if (!measure("logic", recording, runs, slowest, true, logic) ||
        !measure("draw", recording, runs, slowest, false, drawing))
        return 1;
    report(recording, runs, logic, drawing);
    return 0;
}
