// GameReplayBench: what a whole game costs. Replays autoplayed games headless (by default
// bench/data/autoplay.rec, autoplay-1440x2560.rec and autoplay-2160x3840.rec, recorded at
// 1080 x 1920, 1440 x 2560 and 2160 x 3840 in a fresh data folder, so the How to Play pages come
// first), each replay in a fresh process and a fresh data folder (in /dev/shm when there is one,
// so that the disk's sync time on a settings write is not counted) so the game's random numbers
// and records start as they did when recorded: a few times drawing only the frames a screenshot
// needs (the logic), a few times drawing every frame at each llvmpipe thread count. Prints each
// frame's cost (mean, 99th percentile, busiest, and the busiest frames with what they drew)
// against the goals, SDL2 alone on the same pictures (RawSceneBench, beside this program) as a
// floor, the time from start to the first drawn frame, and the peak memory: of the replays, and
// of three games autoplayed headless at 1080 x 1920 (and in a window under a private Xvfb with
// --window-memory). It measures; it never fails on a time.
//
//   GameReplayBench [--runs N] [--slowest N] [--threads 2,4] [--baseline OLD] [--window-memory]
//                   [RECORDING...]
//
// --threads: the LP_NUM_THREADS values to replay at (each child gets it in its environment
// before the GL driver loads). --baseline: an older build's GameReplayBench, whose replays run
// round by round with this build's, so that before and after meet the same load (its zellivan
// is looked for beside it, or in ../app). --slowest N lists the N costliest frames of each
// setting (default 5).
//
// Re-record the game after a change to the game's rules (the replay would diverge), in a fresh
// data folder as the replay uses one:
//   zellivan --headless --device 1080x1920 --data-dir "$(mktemp -d)" --autoplay --games 2
//            --record bench/data/autoplay.rec
// (autoplay-1440x2560.rec is one game, autoplay-2160x3840.rec two.) A recording that no longer
// matches the game writes fewer screenshots than it has games.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FinishDrawing.h"
#include "GameFrontEnd.h"
#include "Options.h"
#include "Runner.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/testing/Peek.h"

extern char** environ;

namespace {

using engine::testing::Peek;

namespace fs = std::filesystem;

constexpr double kBudgetSeconds = 1.0 / 60.0;
constexpr double kLogicGoal = 0.01;
constexpr double kFirstFrameGoalSeconds = 0.3;
// Three games autoplayed at 1080 x 1920: headless, and in a window.
constexpr double kHeadlessMemoryGoalMB = 140.0;
constexpr double kWindowMemoryGoalMB = 150.0;

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The strings as a null-terminated array for exec (they must outlive it).
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts a program (looked for on PATH) with one of its outputs sent to /dev/null; 0 when it
// could not be started.
pid_t spawnSilenced(std::vector<std::string> args, char* const* envp, int silenced) {
    std::vector<char*> argv = pointersTo(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, silenced, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

// --- The child: one replay ------------------------------------------------------------------

// What one replay measured; the frames are kept so that several replays can be combined.
struct Replay {
    std::vector<double> seconds;  // each frame's cost
    std::vector<double> waits;    // of which waiting for llvmpipe (-1 when not known)
    std::vector<char> captured;   // 1 for a frame that took or wrote some of a screenshot
    std::vector<int> drawCalls;   // of a drawn frame (-1 when not known: an older build's child)
    std::vector<int> stillQuads;  // quads a drawn frame took from the renderer's still layer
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
    if (auto exitCode = runner::parseOptions(static_cast<int>(argv.size()), argv.data(),
                                             app::gameProgram(), options))
        return *exitCode;

    Replay replay;
    CaptureWatch watch(dataDir);
    bool capturing = false;  // a screenshot under way when the last frame ended
    runner::Runner runner(options);
    runner.setDrawEveryFrame(drawEveryFrame);
    runner.setFrameObserver([&](const runner::FrameTiming& timing) {
        double cost = timing.seconds;
        double wait = 0.0;
        if (timing.drawn) {
            // The wait counts as part of the frame.
            wait = finishDrawing();
            cost += wait;
            if (replay.firstDrawnAt == 0.0)
                replay.firstDrawnAt = monotonicSeconds();
        }
        int drawCalls = 0, stillQuads = 0;
        if (engine::RenderContext* context = engine::RenderContext::getInstalled()) {
            replay.accelerated = Peek::isAccelerated(*context) ? 1 : 0;
            if (timing.drawn) {
                drawCalls = Peek::drawCallsLastFrame(context->getRenderer());
                stillQuads = int(Peek::stillQuadsLastFrame(context->getRenderer()));
            }
        }
        replay.seconds.push_back(cost);
        replay.waits.push_back(wait);
        replay.drawCalls.push_back(drawCalls);
        replay.stillQuads.push_back(stillQuads);
        // A screenshot is compressed over the frames after the one it shows.
        const bool capturedBefore = capturing;
        capturing = Peek::capturesInProgress() > 0;
        const bool wrote = watch.newCapture();
        replay.captured.push_back(capturedBefore || capturing || wrote ? 1 : 0);
    });
    replay.exitCode = runner.run(app::makeGame());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    replay.peakKB = usage.ru_maxrss;

    std::ofstream out(resultFile);
    out.precision(9);
    out << replay.firstDrawnAt << ' ' << replay.peakKB << ' ' << replay.accelerated << ' '
        << replay.exitCode << ' ' << replay.seconds.size() << '\n';
    for (std::size_t i = 0; i < replay.seconds.size(); ++i)
        out << replay.seconds[i] << ' ' << int(replay.captured[i]) << ' ' << replay.drawCalls[i]
            << ' ' << replay.stillQuads[i] << ' ' << replay.waits[i] << '\n';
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

// The result file; an older build's child writes only each frame's cost and screenshot mark.
bool readReplay(const std::string& path, Replay& replay) {
    std::ifstream in(path);
    std::size_t frames = 0;
    in >> replay.firstDrawnAt >> replay.peakKB >> replay.accelerated >> replay.exitCode >> frames;
    if (!in || frames > 100000000)
        return false;
    std::string line;
    std::getline(in, line);
    replay.seconds.resize(frames);
    replay.captured.resize(frames);
    replay.drawCalls.assign(frames, -1);
    replay.stillQuads.assign(frames, -1);
    replay.waits.assign(frames, -1.0);
    for (std::size_t i = 0; i < frames; ++i) {
        if (!std::getline(in, line))
            return false;
        std::istringstream fields(line);
        int captured = 0;
        fields >> replay.seconds[i] >> captured;
        if (!fields)
            return false;
        replay.captured[i] = captured ? 1 : 0;
        fields >> replay.drawCalls[i] >> replay.stillQuads[i];
        double wait = 0.0;
        if (fields >> wait)  // older builds do not write it
            replay.waits[i] = wait;
    }
    return true;
}

// Runs a program with LP_NUM_THREADS set (llvmpipe reads it when the GL driver loads, so it has
// to be in the child's environment from the start) and standard output sent to `out`.
bool spawnWithThreads(const std::vector<std::string>& args, int threads, const char* out,
                      double* start = nullptr) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv = pointersTo(copy);
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    if (start)
        *start = monotonicSeconds();
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "posix_spawn %s: %s\n", argv[0], std::strerror(spawned));
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
        return false;
    }
    return true;
}

// One replay in a fresh process and a fresh data folder, by `program` (this one, or an older
// build's GameReplayBench, which takes the same --child arguments). The game's own lines
// (screenshots, popups) go to /dev/null; the numbers come back in a file.
bool spawnReplay(const std::string& program, const char* mode, const std::string& recording,
                 int threads, Replay& replay, double& start) {
    std::string dir = makeTempDir();
    if (dir.empty()) {
        std::perror("mkdtemp");
        return false;
    }
    std::string resultFile = dir + "/result.txt";
    std::string dataDir = dir + "/data";
    bool ok = spawnWithThreads({program, "--child", mode, recording, dataDir, resultFile}, threads,
                               "/dev/null", &start) &&
              readReplay(resultFile, replay) && replay.exitCode == 0;
    if (!ok)
        std::fprintf(stderr, "the %s replay of %s failed\n", mode, recording.c_str());
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ok;
}

// Several replays of one build in one mode. A replay is deterministic, so frame i is the same
// work every time: its cheapest run is its cost without the noise of other processes.
struct Series {
    std::string program;
    std::vector<double> cheapest;
    std::vector<double> cheapestWait;  // the wait for llvmpipe in the replay that gave cheapest
    Replay last;  // screenshot marks, draw calls and still quads (the same every run)
    double firstDrawn = 0.0;
    double peakMB = 0.0;
    int runs = 0;
    bool add(const char* mode, const std::string& recording, int threads) {
        Replay replay;
        double start = 0.0;
        if (!spawnReplay(program, mode, recording, threads, replay, start))
            return false;
        const double peak = static_cast<double>(replay.peakKB) / 1024.0;
        if (runs == 0) {
            cheapest = replay.seconds;
            cheapestWait = replay.waits;
            firstDrawn = replay.firstDrawnAt - start;
            peakMB = peak;
        } else if (replay.seconds.size() != cheapest.size()) {
            std::fprintf(stderr, "the replays differ in length: the recording diverges\n");
            return false;
        }
        for (std::size_t i = 0; i < cheapest.size(); ++i) {
            if (replay.seconds[i] < cheapest[i]) {
                cheapest[i] = replay.seconds[i];
                cheapestWait[i] = replay.waits[i];
            }
        }
        firstDrawn = std::min(firstDrawn, replay.firstDrawnAt - start);
        peakMB = std::min(peakMB, peak);
        last = std::move(replay);
        ++runs;
        return true;
    }
};

struct Summary {
    std::size_t frames = 0;
    double mean = 0.0;
    double p99 = 0.0;
    double first = 0.0;    // the first frame: the scene's textures and fonts meet the renderer
    double busiest = 0.0;  // after the first frame
    double busiestCapture = 0.0;
    int captures = 0;
};

// The logic replay draws only the frames a screenshot needs: those are drawing, not logic, and
// are left out of its mean and busiest frame. The drawing replay counts every frame.
Summary summarise(const Series& series, bool setCapturesAside) {
    Summary s;
    s.frames = series.cheapest.size();
    std::vector<double> counted;
    for (std::size_t i = 0; i < series.cheapest.size(); ++i) {
        const double cost = series.cheapest[i];
        if (series.last.captured[i]) {
            ++s.captures;
            s.busiestCapture = std::max(s.busiestCapture, cost);
            if (setCapturesAside)
                continue;
        }
        if (i == 0) {
            s.first = cost;
        } else {
            s.busiest = std::max(s.busiest, cost);
        }
        counted.push_back(cost);
    }
    if (counted.empty())
        return s;
    double total = 0.0;
    for (double c : counted)
        total += c;
    s.mean = total / static_cast<double>(counted.size());
    std::sort(counted.begin(), counted.end());
    s.p99 = counted[std::min(counted.size() - 1, counted.size() * 99 / 100)];
    return s;
}

// The costliest frames after the first, and what they drew.
void printSlowest(const char* who, const Series& series, int count) {
    const std::vector<double>& seconds = series.cheapest;
    std::vector<std::size_t> order;
    for (std::size_t i = 1; i < seconds.size(); ++i)
        order.push_back(i);
    const std::size_t shown = std::min(order.size(), static_cast<std::size_t>(count));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown),
                      order.end(),
                      [&](std::size_t a, std::size_t b) { return seconds[a] > seconds[b]; });
    for (std::size_t k = 0; k < shown; ++k) {
        const std::size_t i = order[k];
        std::printf("    %s: frame %zu (%.2f s) %.3f ms%s", who, i,
                    static_cast<double>(i) * kBudgetSeconds, seconds[i] * 1e3,
                    series.last.captured[i] ? ", screenshot" : "");
        if (series.cheapestWait[i] >= 0.0)
            std::printf(" (%.3f waiting for llvmpipe)", series.cheapestWait[i] * 1e3);
        if (series.last.drawCalls[i] >= 0) {
            std::printf(", %d draw calls, %s", series.last.drawCalls[i],
                        series.last.stillQuads[i] > 0 ? "starts from the still layer"
                                                      : "drawn whole (its start changed)");
        }
        std::printf("\n");
    }
}

// SDL2 alone on the same machine at the same moment: RawSceneBench's scenes, best of the runs.
struct RawFigures {
    std::vector<std::pair<std::string, double>> meanMs;
    void add(const std::string& output) {
        std::ifstream in(output);
        std::string name;
        double mean = 0.0, best = 0.0, first = 0.0;
        while (in >> name >> mean >> best >> first) {
            auto it = std::find_if(meanMs.begin(), meanMs.end(),
                                   [&](const auto& e) { return e.first == name; });
            if (it == meanMs.end())
                meanMs.emplace_back(name, mean);
            else
                it->second = std::min(it->second, mean);
        }
    }
    double of(const std::string& name) const {
        for (const auto& e : meanMs)
            if (e.first == name)
                return e.second;
        return 0.0;
    }
};

const char* verdict(bool met) {
    return met ? "goal met" : "GOAL MISSED";
}

std::string ms(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%8.3f", seconds * 1e3);
    return text;
}

// What one device size at one thread count is to reach, where the goals name it (0: no goal).
struct FrameGoal {
    int width, height, threads;
    double p99Ms, busiestMs;
};
constexpr FrameGoal kFrameGoals[] = {{1080, 1920, 2, 0.0, 12.0},
                                     {1080, 1920, 4, 0.0, 8.0},
                                     {1440, 2560, 2, 10.0, 16.7},
                                     {2160, 3840, 2, 16.7, 33.0}};

struct Setting {
    std::string recording;
    int width = 0;
    int height = 0;
    int threads = 0;
    Series after;
    Series before;  // empty without --baseline
    RawFigures raw;
};

bool readDeviceSize(const std::string& recording, int& width, int& height) {
    std::ifstream in(recording);
    std::string magic, word;
    int version = 0;
    return static_cast<bool>(in >> magic >> version >> word >> width >> height) && word == "device";
}

void reportSetting(const Setting& s, int slowest) {
    const Summary after = summarise(s.after, false);
    std::printf(
        "\n%d x %d, LP_NUM_THREADS=%d: %zu frames (%.1f s of play), %d taking or writing "
        "a screenshot, best of %d replays per frame\n",
        s.width, s.height, s.threads, after.frames,
        static_cast<double>(after.frames) * kBudgetSeconds, after.captures, s.after.runs);
    std::printf("  %-18s %8s %8s %8s %8s %12s %9s\n", "logic + drawing", "mean", "p99", "busiest",
                "first", "screenshot", "peak MB");
    auto row = [](const char* name, const Summary& m, double peak) {
        std::printf("  %-18s %s %s %s %s %s     %7.1f\n", name, ms(m.mean).c_str(),
                    ms(m.p99).c_str(), ms(m.busiest).c_str(), ms(m.first).c_str(),
                    ms(m.busiestCapture).c_str(), peak);
    };
    Summary before;
    if (s.before.runs > 0) {
        before = summarise(s.before, false);
        row("before", before, s.before.peakMB);
    }
    row(s.before.runs > 0 ? "after" : "this build", after, s.after.peakMB);
    if (s.before.runs > 0 && before.mean > 0.0 && before.busiest > 0.0) {
        std::printf("  %-18s %8.3f %8.3f %8.3f\n", "after / before", after.mean / before.mean,
                    before.p99 > 0.0 ? after.p99 / before.p99 : 0.0,
                    after.busiest / before.busiest);
    }
    if (!s.raw.meanMs.empty()) {
        std::printf("  SDL2 alone, mean ms a frame:");
        for (const auto& [name, mean] : s.raw.meanMs)
            std::printf(" %s %.3f", name.c_str(), mean);
        std::printf(
            "\n  (floor: one opaque screen-size picture copied 1:1; plain: the room scaled "
            "every frame, and under a popup's plate and backing; first-page: the first How to "
            "Play page's backing and picture over the room already scaled, art a first start's "
            "first frame cannot do without; popup-coming: the plate and the popup's backing "
            "alone, what a frame of the popup fading in cannot do without)\n");
    }
    for (const FrameGoal& goal : kFrameGoals) {
        if (goal.width == s.width && goal.height == s.height && goal.threads == s.threads) {
            std::printf(" ");
            if (goal.p99Ms > 0.0)
                std::printf(" p99 <= %.1f ms: %s (%.3f ms);", goal.p99Ms,
                            verdict(after.p99 * 1e3 <= goal.p99Ms), after.p99 * 1e3);
            std::printf(" busiest <= %.1f ms: %s (%.3f ms)", goal.busiestMs,
                        verdict(after.busiest * 1e3 <= goal.busiestMs), after.busiest * 1e3);
            if (s.raw.of("floor") > 0.0)
                std::printf("; floor %.3f ms", s.raw.of("floor"));
            if (s.raw.of("popup-coming") > 0.0)
                std::printf(", popup coming in alone %.3f ms", s.raw.of("popup-coming"));
            std::printf("\n");
        }
    }
    if (slowest > 0) {
        std::printf("  busiest frames:\n");
        if (s.before.runs > 0)
            printSlowest("before", s.before, slowest);
        printSlowest(s.before.runs > 0 ? "after" : "this build", s.after, slowest);
    }
}

// The logic replay, as issue-9's goals name it: logic alone, start to first frame, memory.
void reportLogic(const Series& logic, const Series& drawing, const char* who) {
    const Summary l = summarise(logic, true);
    std::printf(
        "  %-10s logic mean %s ms, busiest %s ms (%s: 1 %% of the budget); start to "
        "first drawn frame %.3f s (%s: 0.3 s); peak memory %.1f MB logic, %.1f MB "
        "drawing every frame\n",
        who, ms(l.mean).c_str(), ms(l.busiest).c_str(),
        verdict(l.busiest < kLogicGoal * kBudgetSeconds), drawing.firstDrawn,
        verdict(drawing.firstDrawn <= kFirstFrameGoalSeconds), logic.peakMB, drawing.peakMB);
}

std::vector<int> parseThreads(const char* list) {
    std::vector<int> threads;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (int t = std::atoi(item.c_str()); t > 0 && t <= 64)
            threads.push_back(t);
    return threads;
}

// --- Peak memory of autoplayed games ------------------------------------------------------------

// The zellivan beside a GameReplayBench, or in ../app of a build tree; "" when neither is there.
std::string zellivanBeside(const std::string& bench) {
    const fs::path dir = fs::path(bench).parent_path();
    for (const fs::path& candidate : {dir / "zellivan", dir / ".." / "app" / "zellivan"}) {
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// Max RSS in MB of zellivan autoplaying three games at 1080 x 1920 in a fresh data folder:
// headless, or in a window on the X display given. 0 when it failed.
double autoplayPeakMB(const std::string& zellivan, const std::string& display) {
    const std::string dir = makeTempDir();
    if (dir.empty() || zellivan.empty())
        return 0.0;
    std::vector<std::string> args = {zellivan,   "--autoplay", "--games",    "3",
                                     "--device", "1080x1920",  "--data-dir", dir + "/data"};
    args.push_back(display.empty() ? "--headless" : "--mute");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("SDL_AUDIODRIVER=dummy");
    if (!display.empty()) {
        env.push_back("DISPLAY=" + display);
        env.push_back("SDL_VIDEODRIVER=x11");
    }
    std::vector<char*> envp = pointersTo(env);
    const pid_t pid = spawnSilenced(args, envp.data(), STDOUT_FILENO);
    double peak = 0.0;
    if (pid > 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            peak = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (peak == 0.0)
        std::fprintf(stderr, "the autoplay of %s %s failed\n", zellivan.c_str(),
                     display.empty() ? "headless" : "in a window");
    return peak;
}

// A private X server for the window's figure, on a display it picks itself; "" when there is no
// Xvfb. The server goes with the pid when killed.
std::string startXvfb(pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const std::string fd = std::to_string(fds[1]);
    pid = spawnSilenced(
        {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, environ,
        STDERR_FILENO);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

struct MemoryFigures {
    double headless = 0.0;
    double window = 0.0;
    void addHeadless(double mb) { headless = headless == 0.0 ? mb : std::min(headless, mb); }
};

void reportMemory(const char* who, const MemoryFigures& m, bool window) {
    std::printf("  %-10s headless %.1f MB (%s: %.0f MB)", who, m.headless,
                verdict(m.headless > 0.0 && m.headless <= kHeadlessMemoryGoalMB),
                kHeadlessMemoryGoalMB);
    if (window)
        std::printf(", window %.1f MB (%s: %.0f MB)", m.window,
                    verdict(m.window > 0.0 && m.window <= kWindowMemoryGoalMB),
                    kWindowMemoryGoalMB);
    std::printf("\n");
}

double loadAverage() {
    double load = 0.0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
        return runChild(std::strcmp(argv[2], "draw") == 0, argv[3], argv[4], argv[5]);
    }
    int runs = 3;
    int slowest = 5;
    std::vector<int> threads = {2, 4};
    std::string baseline;
    bool windowMemory = false;
    std::vector<std::string> recordings;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::clamp(std::atoi(argv[++i]), 1, 100);
        } else if (std::strcmp(argv[i], "--slowest") == 0 && i + 1 < argc) {
            slowest = std::clamp(std::atoi(argv[++i]), 0, 1000);
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = parseThreads(argv[++i]);
        } else if (std::strcmp(argv[i], "--baseline") == 0 && i + 1 < argc) {
            baseline = fs::absolute(argv[++i]).string();
        } else if (std::strcmp(argv[i], "--window-memory") == 0) {
            windowMemory = true;
        } else {
            recordings.push_back(fs::absolute(argv[i]).string());
        }
    }
    if (recordings.empty()) {
        recordings = {ZELLIVAN_SOURCE_DIR "/bench/data/autoplay.rec",
                      ZELLIVAN_SOURCE_DIR "/bench/data/autoplay-1440x2560.rec",
                      ZELLIVAN_SOURCE_DIR "/bench/data/autoplay-2160x3840.rec"};
    }
    if (threads.empty()) {
        std::fprintf(stderr, "--threads: expected a list such as 2,4\n");
        return 2;
    }
    std::error_code ec;
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
    const std::string rawBench = (fs::path(self).parent_path() / "RawSceneBench").string();
    const bool haveRaw = access(rawBench.c_str(), X_OK) == 0;

    std::vector<Setting> settings;
    for (const std::string& recording : recordings) {
        for (int t : threads) {
            Setting s;
            s.recording = recording;
            s.threads = t;
            if (!readDeviceSize(recording, s.width, s.height)) {
                std::fprintf(stderr, "%s: not a recording\n", recording.c_str());
                return 1;
            }
            s.after.program = self;
            s.before.program = baseline;
            settings.push_back(std::move(s));
        }
    }
    // Logic replays (they draw only screenshot frames), at the first thread count.
    std::vector<Series> logicAfter(recordings.size()), logicBefore(recordings.size());
    MemoryFigures memoryAfter, memoryBefore;
    const double loadAtStart = loadAverage();
    // Round by round, every build and setting once, so a change in the machine's load falls
    // on all of them alike.
    for (int run = 0; run < runs; ++run) {
        for (std::size_t r = 0; r < recordings.size(); ++r) {
            logicAfter[r].program = self;
            if (!logicAfter[r].add("logic", recordings[r], threads[0]))
                return 1;
            if (!baseline.empty()) {
                logicBefore[r].program = baseline;
                if (!logicBefore[r].add("logic", recordings[r], threads[0]))
                    return 1;
            }
        }
        for (Setting& s : settings) {
            if (!baseline.empty() && !s.before.add("draw", s.recording, s.threads))
                return 1;
            if (!s.after.add("draw", s.recording, s.threads))
                return 1;
            if (haveRaw) {
                const std::string out = makeTempDir() + "/raw.txt";
                const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
                if (spawnWithThreads({rawBench, "--size", size, "--frames", "120"}, s.threads,
                                     out.c_str()))
                    s.raw.add(out);
                fs::remove_all(fs::path(out).parent_path(), ec);
            }
        }
        memoryAfter.addHeadless(autoplayPeakMB(zellivanBeside(self), ""));
        if (!baseline.empty())
            memoryBefore.addHeadless(autoplayPeakMB(zellivanBeside(baseline), ""));
        std::fprintf(stderr, "GameReplayBench: round %d of %d done (load average %.1f)\n", run + 1,
                     runs, loadAverage());
    }
    // A window plays in real time, three minutes a game: once for each build.
    if (windowMemory) {
        pid_t xvfb = 0;
        const std::string display = startXvfb(xvfb);
        if (display.empty()) {
            std::fprintf(stderr, "--window-memory: no Xvfb\n");
        } else {
            if (!baseline.empty())
                memoryBefore.window = autoplayPeakMB(zellivanBeside(baseline), display);
            memoryAfter.window = autoplayPeakMB(zellivanBeside(self), display);
        }
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
    }

    std::printf(
        "GameReplayBench: best of %d replays per frame, data folder in %s; load average "
        "%.1f at the start, %.1f at the end, %u cores\n",
        runs, dataFolderRoot().c_str(), loadAtStart, loadAverage(),
        std::thread::hardware_concurrency());
    if (!baseline.empty())
        std::printf("before: %s\nafter: %s\n", baseline.c_str(), self.c_str());
    std::printf(
        "each frame's cost includes the wait for llvmpipe; screenshot frames are counted\n");
    for (const Setting& s : settings)
        reportSetting(s, slowest);
    std::printf("\nlogic replays (LP_NUM_THREADS=%d):\n", threads[0]);
    for (std::size_t r = 0; r < recordings.size(); ++r) {
        const Setting* drawn = nullptr;
        for (const Setting& s : settings)
            if (s.recording == recordings[r] && !drawn)
                drawn = &s;
        std::printf(" %s (%d x %d)\n", recordings[r].c_str(), drawn->width, drawn->height);
        if (!baseline.empty())
            reportLogic(logicBefore[r], drawn->before, "before");
        reportLogic(logicAfter[r], drawn->after, baseline.empty() ? "this build" : "after");
    }
    std::printf("\npeak memory of three games autoplayed at 1080 x 1920 (best of the rounds):\n");
    if (!baseline.empty())
        reportMemory("before", memoryBefore, windowMemory);
    reportMemory(baseline.empty() ? "this build" : "after", memoryAfter, windowMemory);
    return 0;
}
