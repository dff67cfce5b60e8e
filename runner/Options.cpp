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
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "HelpFormatter.h"
#include "Version.h"

#include "OutputFile.h"
#include "engine/base/Log.h"

namespace runner {

namespace {

// Options are declared through the group --help lists them under, a line each; an option
// gives its value's name (WxH, DIR, FILE, N) for --help and for CLI11's own error messages.
struct OptionGroup {
    // A reference: the App has to outlive the group, while the group itself may go once its
    // options are declared.
    CLI::App& cli;
    std::string name;

    // CLI11 keeps a reference to value and converts the argument to T during parse(), so value
    // must live until then. When the option is absent value is left alone, which is how the
    // defaults in Options survive.
    template <class T>
    CLI::Option* option(const std::string& names, T& value, const std::string& valueName,
                        const std::string& description) {
        return cli.add_option(names, value, description)
            ->type_name(valueName)
            ->option_text(valueName)
            ->group(name);
    }
    CLI::Option* flag(const std::string& names, bool& value, const std::string& description) {
        return cli.add_flag(names, value, description)->group(name);
    }
    // A file or folder: an empty name (an unset variable in a script) is refused, not taken for
    // the option's absence.
    CLI::Option* path(const std::string& names, std::string& value, const std::string& valueName,
                      const std::string& description) {
        // A CLI11 validator returns its complaint, and an empty string means the value passes.
        // Because of this check, an empty path field after parsing means that the option was not
        // given.
        const CLI::Validator named(
            [](std::string& text) { return text.empty() ? std::string("an empty name") : ""; }, "");
        return option(names, value, valueName, description)->check(named);
    }
};

// A range check that adds nothing to the value's name: CLI11 would otherwise call it
// "N:INT in [0 - 1000000]" in its messages.
CLI::Validator valueRange(int minimum, int maximum) {
    // Both ends are allowed, so --games 0 passes.
    CLI::Validator range = CLI::Range(minimum, maximum);
    range.description("");
    return range;
}

// "750x1334"
std::string deviceText(engine::Size size) {
    // The casts drop the fraction: std::to_string of a float would print "750.000000".
    return std::to_string(static_cast<int>(size.width)) + "x" +
           std::to_string(static_cast<int>(size.height));
}

// Declares the options and binds each to its variable; nothing is read until cli.parse(), so o,
// device and showTouches must still exist then. The last two are apart from o because they need
// work after the parse: device is text to be checked, and the default for showTouches depends on
// other options.
void addOptions(CLI::App& cli, const Program& program, Options& o, std::string& device,
                bool& showTouches) {
    OptionGroup playing{cli, "Playing"};
    playing.option("--device", device, "WxH",
                   "The phone screen to pretend to be, in pixels (default " +
                       deviceText(program.defaultDevice) + ")");
    playing.flag("--mute", o.mute, "No sound");
    playing.path("--data-dir", o.dataDir, "DIR",
                 program.dataHelp + " (default $XDG_DATA_HOME/" + program.name +
                     " or ~/.local/share/" + program.name + ")");
    playing.path("--assets", o.assetsDir, "DIR",
                 "Load the game's files from DIR (default: where the game is installed)");

    OptionGroup automation{cli, "Automation"};
    automation.flag("--autoplay", o.autoplay,
                    "A computer finger plays (headless: one line per game on stdout)");
    // The default of 1 is also a value the user may type, so validate() is told by count whether
    // the option was given.
    automation
        .option("--games", o.games, "N", "With --autoplay: games to play (default 1, 0 = for ever)")
        ->check(valueRange(0, 1000000));
    automation.flag("--headless", o.headless,
                    "No window: frames advance by 1/60 s as fast as they can; needs --script, "
                    "--replay, --autoplay or --frames");
    automation.path("--script", o.scriptFile, "FILE", "Run a script of timed input, then exit");
    automation
        .option("--frames", o.frames, "N",
                "Headless without a script, replay or autoplay: run N frames")
        ->check(valueRange(0, 100000000));
    automation.path("--dump", o.dumpFile, "FILE",
                    "Write the scene as JSON to FILE when the run ends");

    OptionGroup diagnostics{cli, "Diagnostics"};
    diagnostics.path("--record", o.recordFile, "FILE",
                     "Record every frame and all input to FILE, to report a bug");
    diagnostics.path("--replay", o.replayFile, "FILE",
                     "Play a recording back from the state it started in, in a private data "
                     "folder (or in --data-dir when given), then exit");
    // The "!" makes --hide-touches store false in the same variable. Both spellings are one
    // option, so a count of --show-touches is above zero for either of them.
    diagnostics.flag("--show-touches,!--hide-touches", showTouches,
                     "Mark where each finger is (default: shown in a window for --autoplay and "
                     "--replay)");
    diagnostics.flag("--verbose", o.verbose,
                     "Log input events, skipped host calls and the assets folder to stderr");
    diagnostics.flag("--plain-drawing", o.plainDrawing,
                     "Draw every frame whole, without the renderer's shortcuts: the same pixels, "
                     "slower (for drawing bugs)");
    diagnostics.flag("--draw-every-frame", o.drawEveryFrame,
                     "Draw every frame, also one nobody sees (headless) or one that repeats "
                     "the last (a window)");
    cli.set_version_flag("--version", versionLine(program.name), "Print the version and exit")
        ->group(diagnostics.name);
    // Replaces the help flag that CLI::App makes by itself, so that it is listed in this group.
    cli.set_help_flag("-h,--help", "Print this help and exit")->group(diagnostics.name);
}

// The game's keys first, wrapped as the options' lines are.
std::string keysFooter(const Program& program) {
    return wrapWords("Keys in the window: " + program.keysHelp + ", F11 full screen, Escape quit.",
                     HelpFormatter::kWidth);
}

// The line breaks and indents are part of the text. It is joined to the footer without
// wrapWords(), which would lay the words out afresh and lose the columns. Statuses 0, 1 and 2 can
// also come from parseOptions().
constexpr const char* kExitStatusHelp =
    "Exit status:\n"
    "  0    the run ended as it should: the window was closed, or the script, the\n"
    "       replay or the games came to their end\n"
    "  1    the replay went another way than the recording, output could not be\n"
    "       written, or the game could not start\n"
    "  2    a bad command line, or a script, recording, assets folder or output\n"
    "       file that cannot be used (outputs are checked before the first frame)\n"
    "  130  headless, stopped by SIGINT (Ctrl-C); 143 by SIGTERM; 129 by SIGHUP";

// The same name, or another name for the same regular file (./bug.rec, a link, a hard link).
// A terminal or a pipe may well be both input and output.
bool isSameFile(const std::string& a, const std::string& b) {
    // An empty name stands for an option not given, and two absent options are no clash.
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    // status() follows links, so a link to a regular file counts as regular. Devices, pipes and
    // folders leave here, even when both names are equal: /dev/tty may be read and written in one
    // run.
    const auto type = std::filesystem::status(a, ec).type();
    if (type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::not_found)
        return false;
    // equivalent() compares the files themselves, which catches hard links. If it fails, for
    // instance because a file is missing, it gives false through ec instead of throwing, and the
    // names are compared below.
    if (a == b || std::filesystem::equivalent(a, b, ec))
        return true;
    // Two names for a file not made yet.
    std::error_code ecA;
    std::error_code ecB;
    // Resolves the part of the path that exists and tidies the rest: in /tmp, "new.rec" and
    // "./new.rec" both become /tmp/new.rec. absolute() comes first so that a relative name can
    // match a full one.
    const auto pathA = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ecA), ecA);
    const auto pathB = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ecB), ecB);
    return !ecA && !ecB && pathA == pathB;
}

// Empty unless an output would replace a file the run reads, or the other output.
std::string overwrittenInput(const Options& o) {
    // The members refer to strings in o, so the table costs no copies and must not outlive o. The
    // last row pairs two outputs; its recordFile sits in the input column just to be compared.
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
        // The input goes first because isSameFile() looks at the type of its first argument: a
        // replay read from a pipe clashes with nothing.
        if (isSameFile(pair.input, pair.output))
            return pair.what;
    }
    return {};
}

// Empty when the combination makes sense.
std::string validate(const Options& o, bool gamesGiven, bool framesGiven, bool deviceGiven) {
    // o.frames starts at 600, so its value cannot tell whether --frames was typed; framesGiven
    // can.
    const bool somethingToRun =
        framesGiven || o.autoplay || !o.scriptFile.empty() || !o.replayFile.empty();
    // With a window there is no such demand, as a person can play.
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
    if (gamesGiven && !o.autoplay) {
        return "--games needs --autoplay";
    }
    if (!o.replayFile.empty() && !o.scriptFile.empty()) {
        return "--replay and --script cannot be combined";
    }
    // Before the run, not after it: a dump that cannot be written would waste the whole run.
    if (std::string whyNot; !o.dumpFile.empty() && !checkOutputFile(o.dumpFile, whyNot)) {
        return "--dump: " + whyNot;
    }
    // Comes last, so its empty result is also the answer that the whole combination is fine.
    return overwrittenInput(o);
}

// An error, such as a missing path or a folder that may not be searched, counts as "no" and does
// not throw.
bool isDirectory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

std::string executableDir() {
    std::error_code ec;
    // Linux's link to the running binary, which holds whatever the current folder or PATH is.
    // Where it cannot be read the result is "", and findAssetsDir() then skips the places beside
    // the program.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// The parser's messages quote the arguments they refuse: escaped, line by line, so that one
// holding a terminal's escape sequence is shown rather than obeyed.
std::string printableLines(const std::string& text) {
    // Splitting first keeps the message's own line breaks out of the escaping. Each line gets its
    // "\n" back, the last one too if it had none; empty text stays empty.
    std::string shown;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        shown += engine::printableText(line) + "\n";
    return shown;
}

// --help on a full disk or a closed pipe is a failure like any other lost output.
bool helpWasWritten() {
    // Two layers are flushed in order, the C++ stream and then stdio's buffer, because a full disk
    // may show up only when the bytes leave. ferror() also catches a failure from an earlier
    // write.
    std::cout.flush();
    if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::cerr << "--help: cannot write to standard output\n";
    return false;
}

}  // namespace

// Splits at the first x and checks each side, then the shape. For "750x1334" the x is at 3, giving
// "750" and "1334". 100x400 passes, while 100x401 is refused because 401 is more than 4 * 100.
std::optional<engine::Size> parseDeviceSize(const std::string& text) {
    std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    // from_chars takes no leading space or "+" and reports overflow through ec. The ptr != end
    // test refuses leftovers: "1x2x3" fails since "2x3" stops after the 2.
    auto number = [](const char* begin, const char* end) -> std::optional<int> {
        int value = 0;
        auto [ptr, ec] = std::from_chars(begin, end, value);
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
    // Exact: a float holds every whole number up to the limit of 8192.
    return engine::Size(static_cast<float>(*width), static_cast<float>(*height));
}

// Takes the variables' values as arguments instead of calling getenv, so the result depends on
// nothing but the parameters. An empty XDG_DATA_HOME does not start with "/" and falls through to
// home.
std::string defaultDataDir(const std::string& programName, const char* xdgDataHome,
                           const char* home) {
    // Relative values of XDG variables are to be ignored.
    if (xdgDataHome && xdgDataHome[0] == '/')
        return std::string(xdgDataHome) + "/" + programName;
    if (home && home[0] != '\0')
        return std::string(home) + "/.local/share/" + programName;
    return {};
}

std::string findAssetsDir(const std::string& executableDir, const std::string& installedAssets,
                          const std::string& sourceAssets) {
    // In order of preference, as the first folder found wins: an installed copy goes before a
    // build tree, and that before the sources.
    std::vector<std::string> candidates;
    if (!executableDir.empty()) {
        // lexically_normal() folds ".." by text alone: /usr/games with ../share/games/x gives
        // /usr/share/games/x. An absolute installedAssets replaces executableDir altogether, as
        // path's "/" does.
        candidates.push_back(
            (std::filesystem::path(executableDir) / installedAssets).lexically_normal());
        candidates.push_back(executableDir + "/assets");
    }
    candidates.push_back(sourceAssets);
    for (const std::string& candidate : candidates) {
        // The empty test lets a program leave sourceAssets blank.
        if (!candidate.empty() && isDirectory(candidate))
            return candidate;
    }
    return {};
}

std::string defaultAssetsDir(const Program& program) {
    return findAssetsDir(executableDir(), program.installedAssets, program.sourceAssets);
}

// Declares, parses, checks the combination, then fills in what was left open. That order matters:
// the checks and the later defaults depend on which options were typed. On an early return options
// may be partly filled.
std::optional<int> parseOptions(int argc, const char* const* argv, const Program& program,
                                Options& options) {
    CLI::App cli{program.summary, program.name};
    cli.formatter(std::make_shared<HelpFormatter>());
    cli.footer(keysFooter(program) + "\n\n" + kExitStatusHelp);
    // Set before parsing and replaced further down if --device names a valid size.
    options.device = program.defaultDevice;
    std::string device;
    bool showTouches = false;
    addOptions(cli, program, options, device, showTouches);
    // CLI11 reports through exceptions; they stay inside this function.
    try {
        // --help and --version also leave parse() as exceptions derived from ParseError, with exit
        // code 0.
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream errors;
        // Help and version text goes straight to std::cout; error text is caught in a string so
        // that it can be escaped before it is shown.
        int code = cli.exit(e, std::cout, errors);
        std::cerr << printableLines(errors.str());
        if (code == 0 && !helpWasWritten())
            return 1;
        // CLI11 has a code of its own for each kind of error; all of them become 2, the status the
        // help text promises for a bad command line.
        return code == 0 ? 0 : 2;
    }
    if (!device.empty()) {
        auto size = parseDeviceSize(device);
        if (!size) {
            std::cerr << "--device: expected WIDTHxHEIGHT, each side " << kMinDeviceSide << " to "
                      << kMaxDeviceSide << " pixels and the longer at most " << kMaxDeviceAspect
                      << " times the shorter, got '" << engine::printableText(device) << "'\n";
            return 2;
        }
        options.device = *size;
    }
    // count() tells whether an option was typed, even with its default value: --games 1 without
    // --autoplay is still refused.
    std::string problem = validate(options, cli.count("--games") > 0, cli.count("--frames") > 0,
                                   cli.count("--device") > 0);
    if (!problem.empty()) {
        std::cerr << problem << "\n";
        return 2;
    }
    // Has to come before the default folder is filled in below, after which dataDir no longer
    // tells whether the user chose it.
    options.dataDirGiven = !options.dataDir.empty();
    const bool watched = !options.headless && (options.autoplay || !options.replayFile.empty());
    // An explicit flag wins in either direction: --autoplay in a window shows touches, and adding
    // --hide-touches turns them off.
    options.showTouches = cli.count("--show-touches") > 0 ? showTouches : watched;
    // A replay gets no pause here, even in a window; the 3 seconds are for a windowed --autoplay.
    options.popupReadingSeconds =
        options.autoplay && !options.headless ? kWatchedPopupSeconds : 0.f;
    if (options.dataDir.empty()) {
        options.dataDir =
            defaultDataDir(program.name, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    }
    // Looks for the folder just when --assets is absent; a folder given by the user is passed on
    // without a check here.
    if (options.assetsDir.empty())
        options.assetsDir = defaultAssetsDir(program);
    // No exit code: the caller goes on to run the game.
    return std::nullopt;
}

}  // namespace runner
