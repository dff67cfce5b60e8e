// Options: CLI11 set-up, checks and the default folders.
#include "Options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace runner {

namespace {

// Binds each option to the variable CLI11 fills during the parse, so everything passed in must
// outlive that parse. The device and the touch marks go to the caller's locals, because both need
// more work before they can become options.
void addOptions(CLI::App& cli, Options& o, std::string& device, bool& showTouches) {
    cli.add_flag("--headless", o.headless, "No window: frames advance by 1/60 s, audio recorded");
    cli.add_option("--device", device, "Virtual device screen in pixels, WxH (default 750x1334)");
    cli.add_option("--data-dir", o.dataDir,
                   "Writable folder (default $XDG_DATA_HOME/zellivan or "
                   "~/.local/share/zellivan)");
    cli.add_option("--assets", o.assetsDir, "Assets folder (default: beside the executable)");
    cli.add_flag("--mute", o.mute, "No sound (audio calls are recorded instead)");
    cli.add_option("--frames", o.frames, "Headless without a script or replay: frames to run")
        ->check(CLI::Range(0, 100000000));
    cli.add_option("--script", o.scriptFile, "Run a script of timed input, then exit");
    cli.add_option("--record", o.recordFile, "Record every frame's delta and input to FILE");
    cli.add_option("--replay", o.replayFile,
                   "Play a recording back from the state it started in, in a private data "
                   "folder (or in --data-dir when given), then exit; exit 1 when it plays "
                   "another game");
    cli.add_option("--dump", o.dumpFile, "Write the scene as JSON to FILE when the run ends");
    cli.add_flag("--verbose", o.verbose, "Log input events and skipped host calls to stderr");
    cli.add_flag("--autoplay", o.autoplay,
                 "A computer finger plays (headless: one line per game on stdout)");
    // Both names belong to one option: the one after the exclamation mark stores false. Counting
    // "--show-touches" therefore also counts "--hide-touches", which is how parseOptions tells an
    // explicit choice from the default.
    cli.add_flag("--show-touches,!--hide-touches", showTouches,
                 "Mark where each finger is (default: shown in a window for --autoplay and "
                 "--replay)");
    cli.add_option("--games", o.games, "With --autoplay: games to play (default 1, 0 = for ever)")
        ->check(CLI::Range(0, 1000000));
    cli.add_flag("--plain-drawing", o.plainDrawing,
                 "Draw every frame whole, without the renderer's shortcuts (for drawing bugs)");
    cli.add_flag("--draw-every-frame", o.drawEveryFrame,
                 "Headless: draw every frame, as a window does, not only those captured");
    // Hidden: the runner's tests drive its small demo instead of the game.
    cli.add_flag("--demo", o.demo, "Run the runner's demo instead of the game")->group("");
}

// The same name, or another name for the same regular file (./bug.rec, a link, a hard link).
// A terminal or a pipe may well be both input and output.
bool isSameFile(const std::string& a, const std::string& b) {
    // An empty path means the option was not given, so it clashes with nothing.
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    // The type follows links and is taken from the first path only, which is the input in
    // overwrittenInput's calls. A missing file goes on to the checks below; one whose type cannot
    // be found out counts as different.
    const auto type = std::filesystem::status(a, ec).type();
    if (type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::not_found)
        return false;
    // With an error code, equivalent returns false instead of throwing when a file is missing, so
    // that case falls through to the comparison of names.
    if (a == b || std::filesystem::equivalent(a, b, ec))
        return true;
    // Two names for a file not made yet.
    std::error_code ecA;
    std::error_code ecB;
    // The path is made absolute first, since weakly_canonical may leave a relative path relative
    // when no part of it exists. In /tmp, "new.rec" and "./new.rec" both become /tmp/new.rec.
    const auto pathA = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ecA), ecA);
    const auto pathB = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ecB), ecB);
    return !ecA && !ecB && pathA == pathB;
}

// Empty unless an output would replace a file the run reads, or the other output.
std::string overwrittenInput(const Options& o) {
    // The pairs hold references into the options, not copies. In the last pair both files are
    // outputs, as two writers to one file would also lose data.
    const struct {
        const std::string& output;
        const std::string& input;
        const char* what;
    } pairs[] = {
        {o.recordFile, o.replayFile, "--record would overwrite the recording being replayed"},
        {o.dumpFile, o.replayFile, "--dump would overwrite the recording being replayed"},
        {o.recordFile, o.scriptFile, "--record would overwrite the script"},
        {o.dumpFile, o.scriptFile, "--dump would overwrite the script"},
        {o.dumpFile, o.recordFile, "--dump and --record would write the same file"},
    };
    for (const auto& pair : pairs) {
        if (isSameFile(pair.input, pair.output))
            return pair.what;
    }
    return {};
}

// Empty when the combination makes sense.
std::string validate(const Options& o, bool gamesGiven, bool framesGiven, bool deviceGiven) {
    // What counts is that --frames was given, not its value, so "--frames 0" is enough for a
    // headless run.
    const bool somethingToRun =
        framesGiven || o.autoplay || !o.scriptFile.empty() || !o.replayFile.empty();
    if (o.headless && !somethingToRun) {
        return "--headless needs something to run: --script FILE, --replay FILE, --autoplay or "
               "--frames N";
    }
    if (o.autoplay && !o.replayFile.empty()) {
        return "--autoplay cannot be combined with --replay: a replay plays the recorded input";
    }
    if (deviceGiven && !o.replayFile.empty()) {
        return "--device cannot be combined with --replay: a replay plays on the screen it was "
               "recorded on";
    }
    if (o.autoplay && !o.scriptFile.empty()) {
        return "--autoplay cannot be combined with --script";
    }
    // The number of games has a default, so its value cannot show whether the user asked for it;
    // the caller passes the parser's count instead.
    if (gamesGiven && !o.autoplay) {
        return "--games needs --autoplay";
    }
    if (!o.replayFile.empty() && !o.scriptFile.empty()) {
        return "--replay and --script cannot be combined";
    }
    // Comes last because it looks at the file system, while the checks above need only the
    // options.
    return overwrittenInput(o);
}

bool isDirectory(const std::string& path) {
    // The error code overload turns a failed lookup into false rather than an exception.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

std::string executableDir() {
    std::error_code ec;
    // Linux keeps a link to the running binary here. Where it cannot be read the result is empty,
    // and defaultAssetsDir uses the built-in folder.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// --help on a full disk or a closed pipe is a failure like any other lost output.
bool helpWasWritten() {
    // Buffered text can seem written until it is flushed, so both the C++ stream and C's stdout
    // are flushed before their state is judged.
    std::cout.flush();
    if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::cerr << "--help: cannot write to standard output\n";
    return false;
}

}  // namespace

// Splits at the first x: "750x1334" gives 750 and 1334. A second x stays in the height and makes
// it fail.
std::optional<engine::Size> parseDeviceSize(const std::string& text) {
    std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    auto number = [](const char* begin, const char* end) -> std::optional<int> {
        int value = 0;
        auto [ptr, ec] = std::from_chars(begin, end, value);
        // The whole side must be digits: "1334px" stops before the end, an empty side gives an
        // error, and so does a number too big for int.
        if (ec != std::errc() || ptr != end || begin == end || value < kMinDeviceSide ||
            value > kMaxDeviceSide) {
            return std::nullopt;
        }
        return value;
    };
    auto width = number(text.data(), text.data() + x);
    auto height = number(text.data() + x + 1, text.data() + text.size());
    if (!width || !height)
        return std::nullopt;
    // A screen far longer than wide leaves cats that can never reach the finger.
    if (std::max(*width, *height) > kMaxDeviceAspect * std::min(*width, *height))
        return std::nullopt;
    return engine::Size(static_cast<float>(*width), static_cast<float>(*height));
}

// Null stands for an unset variable. With XDG_DATA_HOME "data" and HOME "/home/me" the result is
// /home/me/.local/share/zellivan; with neither usable it is empty.
std::string defaultDataDir(const char* xdgDataHome, const char* home) {
    // Relative values of XDG variables are to be ignored.
    if (xdgDataHome && xdgDataHome[0] == '/')
        return std::string(xdgDataHome) + "/zellivan";
    if (home && home[0] != '\0')
        return std::string(home) + "/.local/share/zellivan";
    return {};
}

std::string defaultAssetsDir() {
    std::string beside = executableDir() + "/assets";
    // Without the first test, an unknown executable folder would make this look for "/assets" at
    // the root.
    if (!executableDir().empty() && isDirectory(beside))
        return beside;
    return ZELLIVAN_ASSETS_DIR;
}

// Returns nothing when the run should go on, otherwise the exit code: 0 after help, 1 when the
// help could not be written, 2 for bad arguments. The options may be partly filled when a code is
// returned.
std::optional<int> parseOptions(int argc, const char* const* argv, Options& options) {
    CLI::App cli{"Zellivan: hold your finger on the screen while the cats hunt it.", "zellivan"};
    std::string device;
    bool showTouches = false;
    addOptions(cli, options, device, showTouches);
    // CLI11 reports through exceptions; they stay inside this function.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help arrives as an exception too; exit prints the help or the error, and its code is 0
        // only when nothing was wrong. CLI11's various error codes all become 2.
        int code = cli.exit(e);
        if (code == 0 && !helpWasWritten())
            return 1;
        return code == 0 ? 0 : 2;
    }
    if (!device.empty()) {
        auto size = parseDeviceSize(device);
        if (!size) {
            std::cerr << "--device: expected WIDTHxHEIGHT, each side " << kMinDeviceSide << " to "
                      << kMaxDeviceSide << " pixels and the longer at most " << kMaxDeviceAspect
                      << " times the shorter, got '" << device << "'\n";
            return 2;
        }
        options.device = *size;
    }
    std::string problem = validate(options, cli.count("--games") > 0, cli.count("--frames") > 0,
                                   cli.count("--device") > 0);
    if (!problem.empty()) {
        std::cerr << problem << "\n";
        return 2;
    }
    // Must be noted before the default folder is filled in below, after which a given folder and a
    // default one look alike.
    options.dataDirGiven = !options.dataDir.empty();
    const bool watched = !options.headless && (options.autoplay || !options.replayFile.empty());
    // An explicit choice wins either way. Otherwise a windowed --autoplay shows the marks and a
    // headless one does not.
    options.showTouches = cli.count("--show-touches") > 0 ? showTouches : watched;
    // A replay gets no reading time even in a window, since its frames and input come from the
    // recording.
    options.popupReadingSeconds =
        options.autoplay && !options.headless ? kWatchedPopupSeconds : 0.f;
    if (options.dataDir.empty()) {
        options.dataDir = defaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    }
    if (options.assetsDir.empty())
        options.assetsDir = defaultAssetsDir();
    return std::nullopt;
}

}  // namespace runner
