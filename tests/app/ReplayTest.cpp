// Replays as a bug report needs them: from the state the recording started in, in a folder of
// their own, stopping with the frame and the node where the game went another way, and
// refusing damaged files. The binary is run headless on the real game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "GameFrontEnd.h"
#include "Options.h"
#include "Recording.h"
#include "support/Zellivan.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A player who has seen the How to Play pages and whose best score is 4.
const char* const kPlayedSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n"
    "\t<key>HighScore_RozeriRura</key>\n\t<integer>4</integer>\n"
    "\t<key>firstBootKey</key>\n\t<true/>\n"
    "</dict>\n</plist>\n";

class Replay : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeTempDir("replay");
        fs::create_directories(playerData());
        fs::create_directories(tmp());
    }
    void TearDown() override {
        if (!HasFailure())
            fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The player's own data folder, where the game keeps its records by default.
    std::string playerData() const { return path("home/.local/share/zellivan"); }
    std::string tmp() const { return path("tmp"); }

    // As the player runs it: their home, no --data-dir; temporary folders go to tmp().
    ProcessResult zellivan(const std::vector<std::string>& args) const {
        return runZellivan(
            args, {{"HOME", path("home")}, {"XDG_DATA_HOME", std::nullopt}, {"TMPDIR", tmp()}});
    }
    // One autoplayed game recorded in the player's folder, as it stood.
    std::string recordAGame(const std::string& dump) const {
        ProcessResult r = zellivan(
            {"--headless", "--autoplay", "--record", path("bug.rec"), "--dump", path(dump)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readFile(path("bug.rec"));
    }
    static json parse(const std::string& text) { return json::parse(text, nullptr, false); }
    bool tmpIsEmpty() const { return fs::is_empty(tmp()); }

    std::string dir_;
};

TEST_F(Replay, TheBugReportRecipePlaysTheSameGameAndLeavesThePlayersRecordsAlone) {
    writeFile(playerData() + "/settings.plist", kPlayedSettings);
    recordAGame("played.json");
    const std::string settingsAfterPlay = readFile(playerData() + "/settings.plist");
    ASSERT_NE(settingsAfterPlay, kPlayedSettings) << "the game played should change the records";

    ProcessResult replayed =
        zellivan({"--replay", path("bug.rec"), "--headless", "--dump", path("replayed.json")});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.err.find("replay:"), std::string::npos) << replayed.err;
    json played = parse(readFile(path("played.json")));
    ASSERT_FALSE(played.is_discarded());
    EXPECT_TRUE(findNode(played, "text", "Cats caught your finger")) << "a whole game";
    EXPECT_EQ(parse(readFile(path("replayed.json"))), played);
    // The replay ran in a folder of its own, gone now; the player's is as the game left it.
    EXPECT_EQ(readFile(playerData() + "/settings.plist"), settingsAfterPlay);
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(Replay, FromAnotherStartItStopsAtTheFirstFrameAndSaysWhatDiffers) {
    writeFile(playerData() + "/settings.plist", kPlayedSettings);
    std::string recording = recordAGame("played.json");
    // As if it had been recorded on a fresh start: the How to Play pages come first.
    std::string fresh = std::regex_replace(recording, std::regex("settings [0-9]+\n(data .*\n)+"),
                                           "settings none\n");
    ASSERT_NE(fresh, recording);
    writeFile(path("fresh.rec"), fresh);
    ProcessResult r = zellivan({"--replay", path("fresh.rec"), "--headless"});
    EXPECT_EQ(r.exitCode, 1);
    // The settings differ from the start; the check at frame 600 says which.
    EXPECT_TRUE(std::regex_search(
        r.err, std::regex("replay: the game differs from the recording at frame 1: the stored "
                          "settings( and [a-z' ]+)? differ\nreplay: at frame 600: setting \\S+ "
                          "differs: recorded \\S+, here \\S+\n")))
        << r.err;
}

// A frame's line starts with a digit or a capital, every other line with a small letter.
bool isFrameLine(const std::string& line) {
    return !line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) ||
                             std::isupper(static_cast<unsigned char>(line[0])));
}

// Where each frame's line starts in the recording.
std::vector<std::size_t> frameLineStarts(const std::string& recording) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < recording.size(); at = recording.find('\n', at) + 1) {
        if (isFrameLine(recording.substr(at, 1)))
            starts.push_back(at);
        if (recording.find('\n', at) == std::string::npos)
            break;
    }
    return starts;
}

// The frame (from 1) whose input holds the line, and the recording with that line replaced.
struct Edit {
    std::size_t frame = 0;
    std::string text;
};
Edit replaceLine(const std::string& recording, const std::regex& line, int occurrence,
                 const std::function<std::string(const std::string&)>& with) {
    Edit edit;
    std::istringstream in(recording);
    std::size_t frames = 0;
    int seen = 0;
    for (std::string text; std::getline(in, text);) {
        if (isFrameLine(text))
            ++frames;
        if (std::regex_match(text, line) && seen++ == occurrence) {
            edit.frame = frames + 1;
            text = with(text);
        }
        edit.text += text + "\n";
    }
    return edit;
}

// "down 375.5 667" -> "down 376.5 667": one pixel to the right (or down with dy).
std::string movedByOnePixel(const std::string& line, int dx, int dy) {
    std::istringstream words(line);
    std::string kind;
    float x = 0.f;
    float y = 0.f;
    words >> kind >> x >> y;
    std::ostringstream out;
    out.precision(9);
    out << (kind.rfind("m", 0) == 0 ? "move" : kind) << " " << x + static_cast<float>(dx) << " "
        << y + static_cast<float>(dy);
    return out.str();
}

TEST_F(Replay, AnEditedInputEventIsReportedAtItsOwnFrame) {
    const std::string recording = recordAGame("played.json");
    const std::regex up("up [0-9.]+ [0-9.]+");
    // Lifting the finger of a tap becomes a cancel: the tap never happened.
    for (int occurrence : {0, 3}) {
        Edit edit = replaceLine(recording, up, occurrence, [](auto&) { return "cancel"; });
        ASSERT_GT(edit.frame, 0u);
        writeFile(path("edited.rec"), edit.text);
        ProcessResult r = zellivan({"--replay", path("edited.rec"), "--headless"});
        EXPECT_EQ(r.exitCode, 1) << "tap " << occurrence;
        EXPECT_NE(
            r.err.find("differs from the recording at frame " + std::to_string(edit.frame) + ": "),
            std::string::npos)
            << "tap " << occurrence << " in frame " << edit.frame << ": " << r.err;
    }
}

TEST_F(Replay, ATouchMovedByOnePixelIsReportedAtItsFrame) {
    const std::string recording = recordAGame("played.json");
    // A later move repeats the moved point, so the finger is off by a pixel from then on.
    const std::regex down("down [0-9.]+ [0-9.]+");
    const std::regex move("m[-+].*");
    struct Case {
        const std::regex& line;
        int occurrence;
        int dx;
        int dy;
    };
    const Case cases[] = {{down, 0, 1, 0}, {down, 2, 0, -1}, {move, 0, 1, 0}, {move, 40, 0, 1}};
    for (const Case& c : cases) {
        std::string edited;
        Edit edit = replaceLine(recording, c.line, c.occurrence, [&](const std::string& line) {
            // A move is written as the change from the point before; given whole, it reads the
            // same way.
            if (line[0] != 'm')
                return movedByOnePixel(line, c.dx, c.dy);
            runner::RecordingParseResult parsed =
                runner::parseRecording(recording, app::gameProgram());
            std::size_t moves = 0;
            for (const auto& frame : parsed.recording.frames) {
                for (const auto& event : frame.input) {
                    if (event.kind == runner::InputEvent::Kind::Move &&
                        moves++ == static_cast<std::size_t>(c.occurrence)) {
                        std::ostringstream out;
                        out.precision(9);
                        out << "move " << event.point.x + static_cast<float>(c.dx) << " "
                            << event.point.y + static_cast<float>(c.dy);
                        return out.str();
                    }
                }
            }
            return line;
        });
        ASSERT_GT(edit.frame, 0u);
        writeFile(path("edited.rec"), edit.text);
        ProcessResult r = zellivan({"--replay", path("edited.rec"), "--headless"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("replay: the game differs from the recording at frame " +
                             std::to_string(edit.frame) + ": the touches differ (here: touch 0 at"),
                  std::string::npos)
            << "frame " << edit.frame << ": " << r.err;
    }
}

TEST_F(Replay, AKeyPressedNearTheEndIsCaughtAtItsFrame) {
    const std::string recording = recordAGame("played.json");
    const std::vector<std::size_t> frameLines = frameLineStarts(recording);
    ASSERT_GT(frameLines.size(), 100u);
    // Before the frame 20 from the end; M switches the music, a stored setting, and says so.
    const std::size_t frame = frameLines.size() - 19;
    std::string edited = recording;
    edited.insert(frameLines[frame - 1], "key M\n");
    writeFile(path("edited.rec"), edited);
    ProcessResult r = zellivan({"--replay", path("edited.rec"), "--headless"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(
        r.err.find("replay: the game differs from the recording at frame " + std::to_string(frame) +
                   ": the stored settings and the scene differ\n" + "replay: at frame " +
                   std::to_string(frameLines.size()) + ": setting saveMusicKey differs"),
        std::string::npos)
        << r.err;
}

TEST_F(Replay, ACutRecordingIsRefusedBeforeAFrameIsPlayed) {
    const std::string recording = recordAGame("played.json");
    const std::size_t lines =
        static_cast<std::size_t>(std::count(recording.begin(), recording.end(), '\n'));
    const std::vector<std::size_t> frameLines = frameLineStarts(recording);
    const std::size_t middle = frameLines[frameLines.size() / 2];
    struct Case {
        std::string text;
        std::size_t line;
    };
    const Case cases[] = {
        {recording.substr(0, recording.size() - 1), lines},     // the end line's newline
        {recording.substr(0, recording.rfind("end ")), lines},  // the end line
        {recording.substr(0, middle + 3),
         static_cast<std::size_t>(std::count(
             recording.begin(), recording.begin() + static_cast<std::ptrdiff_t>(middle), '\n')) +
             1},  // a frame line
        {recording.substr(0, middle),
         static_cast<std::size_t>(std::count(
             recording.begin(), recording.begin() + static_cast<std::ptrdiff_t>(middle), '\n')) +
             1},  // between lines
        // A version 2 file cut in its last frame: "frame 0." is no frame of no time.
        {"zellivan-recording 2\ndevice 750 1334\nassets 0123456789abcdef\nsettings none\n"
         "frame 0.0166666675\nframe 0.",
         6},
    };
    for (const Case& c : cases) {
        writeFile(path("cut.rec"), c.text);
        fs::remove(path("cut.json"));
        ProcessResult r =
            zellivan({"--replay", path("cut.rec"), "--headless", "--dump", path("cut.json")});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("cut.rec:" + std::to_string(c.line) + ": the recording is cut short"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(path("cut.json"))) << "nothing was played";
        EXPECT_EQ(r.out.find("Taking Screenshot"), std::string::npos);
    }
    EXPECT_TRUE(tmpIsEmpty());
}

// Every input of a frame is delivered inside it, where no stop signal is heard: 200,000 key
// presses before one frame saved the settings for minutes, deaf to both of timeout's SIGTERMs.
TEST_F(Replay, AFrameWithMoreInputThanAGameIsGivenIsRefusedBeforeAFrameIsPlayed) {
    const std::string recording = recordAGame("played.json");
    const std::vector<std::size_t> frameLines = frameLineStarts(recording);
    const std::size_t frame = frameLines[10];
    std::string keys;
    for (int i = 0; i < 200'000; ++i)
        keys += "key M\n";
    std::string edited = recording;
    edited.insert(frame, keys);
    writeFile(path("keys.rec"), edited);
    ProcessResult r =
        zellivan({"--replay", path("keys.rec"), "--headless", "--dump", path("keys.json")});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    const std::size_t line = static_cast<std::size_t>(std::count(
        recording.begin(), recording.begin() + static_cast<std::ptrdiff_t>(frame), '\n'));
    EXPECT_NE(r.err.find("keys.rec:" + std::to_string(line + 101) +
                         ": more than 100 inputs before one frame"),
              std::string::npos)
        << r.err.substr(0, 500);
    EXPECT_FALSE(fs::exists(path("keys.json"))) << "nothing was played";
}

// One minute of play records in at most 60 kB; headless frames are the fixed 1/60 s, and a
// window's steady step adds a delta only now and then (bench/recording-size measures both).
TEST_F(Replay, AMinuteOfPlayRecordsInAFewTensOfKilobytes) {
    ProcessResult r =
        zellivan({"--headless", "--autoplay", "--games", "3", "--record", path("three.rec")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string recording = readFile(path("three.rec"));
    const double minutes = static_cast<double>(frameLineStarts(recording).size()) / 3600.0;
    ASSERT_GT(minutes, 1.0) << "three games last longer than this";
    EXPECT_LE(static_cast<double>(recording.size()) / minutes, 50'000.0);
}

TEST_F(Replay, ARecordingLargerThanTheOldLimitPlays) {
    const std::string recording = recordAGame("played.json");
    // Replays used to refuse files over 64 MiB, a minute of headless autoplay. Comment lines
    // make one that large quickly; the replay reads it as it plays.
    const std::size_t body = frameLineStarts(recording).front();
    std::string padded = recording.substr(0, body);
    const std::string comment = "#" + std::string(4000, '.') + "\n";
    while (padded.size() < (65u << 20))
        padded += comment;
    padded += recording.substr(body);
    writeFile(path("large.rec"), padded);
    ProcessResult r =
        zellivan({"--replay", path("large.rec"), "--headless", "--dump", path("large.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(path("large.json")), readFile(path("played.json")));
    fs::remove(path("large.rec"));
}

TEST_F(Replay, ADamagedRecordingIsAnErrorNamingTheLine) {
    const std::string v2 =
        "zellivan-recording 2\ndevice 750 1334\nassets 0123456789abcdef\nsettings none\n";
    struct Case {
        std::string text;
        const char* where;
    };
    const Case cases[] = {
        {std::string("\x7f"
                     "ELF\x02\x01\x01",
                     7) +
             std::string(64, '\0'),
         "bad.rec:1:"},
        {v2, "bad.rec:5:"},  // a header and no frame
        {"zellivan-recording 1\ndevice 750 1334\n", "bad.rec:3:"},
        {v2.substr(0, v2.size() - 14) + "settings 999999999999\nframe 0.1\n", "bad.rec:4:"},
        {v2.substr(0, v2.size() - 14) + "settings 40\ndata 41\nframe 0.1\n", "bad.rec:6:"},
        {v2 + "frame 0.1\ncheck 1\nnode 99 x 00000000 00000000 00000000\n", "bad.rec:7:"},
        {v2 + "frame 0.1\nnode 0 x 00000000 00000000 00000000\n", "bad.rec:6:"},
    };
    for (const Case& c : cases) {
        writeFile(path("bad.rec"), c.text);
        ProcessResult r = zellivan({"--replay", path("bad.rec"), "--headless"});
        EXPECT_EQ(r.exitCode, 2) << c.where << " " << r.err;
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    }
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(Replay, AnOlderRecordingStillPlaysAndSaysItsStartIsUnknown) {
    ProcessResult r = zellivan({"--replay", ZELLIVAN_SOURCE_DIR "/bench/data/autoplay.rec",
                                "--headless", "--dump", path("end.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("replay: this recording does not hold the state it started from"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(findNode(parse(readFile(path("end.json"))), "text", "Cats caught your finger"));
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(Replay, ARecordingMadeWithOtherAssetsSaysSoFirst) {
    recordAGame("played.json");
    fs::copy(ZELLIVAN_ASSETS_DIR, path("assets"), fs::copy_options::recursive);
    writeFile(path("assets/unused.txt"), "one more file");
    ProcessResult r = zellivan({"--replay", path("bug.rec"), "--headless", "--assets",
                                path("assets"), "--dump", path("replayed.json")});
    EXPECT_NE(r.err.find("replay: this recording was made with other assets"), std::string::npos)
        << r.err;
    // Nothing the game reads changed, so it plays the same game.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(path("replayed.json")), readFile(path("played.json")));
}

TEST_F(Replay, IntoAGivenDataFolderWithTheRecordedSettings) {
    writeFile(playerData() + "/settings.plist", kPlayedSettings);
    recordAGame("played.json");
    const std::string given = path("given");
    fs::create_directories(given);
    writeFile(given + "/settings.plist", "not the recorded settings");
    ProcessResult r = zellivan({"--replay", path("bug.rec"), "--headless", "--data-dir", given,
                                "--dump", path("replayed.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(path("replayed.json")), readFile(path("played.json")));
    // The game played on from the recorded records: they end as the player's did.
    EXPECT_EQ(readFile(given + "/settings.plist"), readFile(playerData() + "/settings.plist"));
}

TEST_F(Replay, OptionsAReplayWouldOverrideAreRefused) {
    for (const char* option : {"--device", "--autoplay"}) {
        std::vector<std::string> args = {"--headless", "--replay", path("bug.rec"), option};
        if (std::string(option) == "--device")
            args.push_back("750x1334");
        ProcessResult r = zellivan(args);
        EXPECT_EQ(r.exitCode, 2) << option;
        EXPECT_NE(r.err.find(std::string(option) + " cannot be combined with --replay: "),
                  std::string::npos)
            << r.err;
    }
}

}  // namespace
}  // namespace apptest

namespace runner {
namespace {

Options parsed(std::vector<const char*> args) {
    args.insert(args.begin(), "zellivan");
    Options options;
    EXPECT_FALSE(
        parseOptions(static_cast<int>(args.size()), args.data(), app::gameProgram(), options));
    return options;
}

TEST(WatchedOptions, AWatchedDemoOrReplayShowsTheTouchesAndLeavesThePopupUp) {
    struct Case {
        std::vector<const char*> args;
        bool touches;
        float popupSeconds;
    };
    const Case cases[] = {
        {{}, false, 0.f},
        {{"--autoplay"}, true, kWatchedPopupSeconds},
        {{"--replay", "r.rec"}, true, 0.f},
        {{"--headless", "--autoplay"}, false, 0.f},
        {{"--headless", "--replay", "r.rec"}, false, 0.f},
        {{"--show-touches"}, true, 0.f},
        {{"--headless", "--show-touches", "--frames", "1"}, true, 0.f},
        {{"--autoplay", "--hide-touches"}, false, kWatchedPopupSeconds},
    };
    for (const Case& c : cases) {
        Options o = parsed(c.args);
        std::string shown;
        for (const char* arg : c.args)
            shown += std::string(arg) + " ";
        EXPECT_EQ(o.showTouches, c.touches) << shown;
        EXPECT_EQ(o.popupReadingSeconds, c.popupSeconds) << shown;
    }
    EXPECT_FALSE(parsed({}).dataDirGiven);
    EXPECT_TRUE(parsed({"--data-dir", "d"}).dataDirGiven);
}

}  // namespace
}  // namespace runner
