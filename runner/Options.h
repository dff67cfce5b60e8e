// Options: the command line of the runner, in the words of the game's Program (Game.h).
//
// Adding an option: a field here, one add_option/add_flag line in its group in Options.cpp's
// addOptions(), (when it needs checking) a line in validate(), and its entry in the man page
// (packaging/) and the README's table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Game.h"
#include "engine/base/Types.h"

namespace runner {

// What a watched demo leaves a game's result up for.
inline constexpr float kWatchedPopupSeconds = 3.f;

struct Options {
    bool headless = false;
    engine::Size device;        // the program's default device unless --device or a replay says
    std::string dataDir;        // resolved: never empty after parseOptions
    bool dataDirGiven = false;  // a replay uses a private folder unless one was given
    std::string assetsDir;      // resolved; "" when no folder of the game's files was found
    // The fingerprint of the game's own folder, given by a front end whose files are repacked
    // from it with the same content for the game (the browser's); "" = hashed from assetsDir.
    std::string assetsFingerprint;
    bool mute = false;
    int frames = 600;
    std::string scriptFile;
    std::string recordFile;
    std::string replayFile;
    std::string dumpFile;  // the scene when the run ends
    bool verbose = false;
    bool autoplay = false;
    int games = 1;  // autoplay: games to play, 0 = for ever
    // Marks where the fingers are; on by default for a watched autoplay or replay.
    bool showTouches = false;
    // Autoplay: how long each game's popup stays up once still (someone watching reads it).
    float popupReadingSeconds = 0.f;
    // Every frame drawn whole, without the renderer's shortcuts (drawing bug reports).
    bool plainDrawing = false;
    // Benchmarks: every frame drawn, one nobody sees (headless) or one that repeats the last.
    bool drawEveryFrame = false;
};

// Fills options from the command line. Returns an exit code when the program should stop
// right away (0 after --help, 2 for a bad command line, with the message already printed).
std::optional<int> parseOptions(int argc, const char* const* argv, const Program& program,
                                Options& options);

// The screens a device could have: each side 64 to 8192 pixels, the longer at most four times
// the shorter.
inline constexpr int kMinDeviceSide = 64;
inline constexpr int kMaxDeviceSide = 8192;
inline constexpr int kMaxDeviceAspect = 4;

// "750x1334" -> 750 x 1334; nullopt for anything else, sizes outside the limits above included.
std::optional<engine::Size> parseDeviceSize(const std::string& text);

// $XDG_DATA_HOME/<name> when XDG_DATA_HOME is absolute, else $HOME/.local/share/<name>;
// "" when neither is known. The last two are the variables' values (null when unset).
std::string defaultDataDir(const std::string& programName, const char* xdgDataHome,
                           const char* home);

// Where the game's files are when --assets does not say: installed beside the program's own
// folder (installedAssets from there, games/../share/games/<name> by default), else a folder
// "assets" beside the program (a build tree), else the source tree the program was built
// from. The first that is a folder; "" when none is.
std::string findAssetsDir(const std::string& executableDir, const std::string& installedAssets,
                          const std::string& sourceAssets);
std::string defaultAssetsDir(const Program& program);

}  // namespace runner
