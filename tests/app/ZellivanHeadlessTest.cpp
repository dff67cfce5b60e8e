// The zellivan binary run headless: scripts, dumps, screenshots, recordings and options.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "support/Zellivan.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test runs the program as a child process and judges it by its exit code, its two output
// streams and the files it leaves. With run(), a bare file name inside a script lands under
// path("data"), while files named by options such as --dump or --record are given as full paths
// beside that folder.
class ZellivanHeadless : public FolderTest {
  protected:
    ZellivanHeadless() : FolderTest("headless") {}
    // Runs the runner's demo headless with the test's data folder.
    ProcessResult run(std::vector<std::string> args, EnvChanges env = {}) const {
        // The common options go in front, so the test's own keep their order after them. The list
        // was taken by value, so the caller's is untouched.
        args.insert(args.begin(), {"--headless", "--data-dir", path("data")});
        return runDemo(args, std::move(env));
    }
    static json parse(const std::string& text) {
        // Text that is not JSON gives a discarded value instead of an exception. Tests check
        // is_discarded() before reading members, because looking up a key in a discarded value
        // does throw.
        return json::parse(text, nullptr, /*allow_exceptions=*/false);
    }
};

TEST_F(ZellivanHeadless, ScriptDrivesTheDemoDumpsItAndTakesAScreenshot) {
    // The two dumps at the end have no frame between them, so the file and standard output must
    // describe the same moment. A dump without a name goes to standard output.
    ProcessResult r = run({"--script", script("wait 0.5\n"
                                              "down 300 400\n"
                                              "frames 2\n"
                                              "move 310 420\n"
                                              "up\n"
                                              "screenshot demo.png\n"
                                              "dump scene.json\n"
                                              "dump\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole of standard output is parsed as one document, so a single log line printed there
    // would fail the test.
    json scene = parse(r.out);
    ASSERT_FALSE(scene.is_discarded()) << r.out;
    EXPECT_EQ(scene["type"], "Scene");
    const json* title = findNode(scene, "text", "Zellivan engine demo");
    ASSERT_TRUE(title) << r.out;
    EXPECT_EQ((*title)["type"], "Label");
    EXPECT_TRUE((*title)["visible"]);
    EXPECT_GT((*title)["contentSize"]["width"].get<double>(), 0.0);
    ASSERT_TRUE(findNode(scene, "text", "Taps: 1")) << "the tap reached the scene";
    // The marker follows the touch: view (310, 420) is scene (310, 1334 - 420).
    const json* marker = findNode(scene, "name", "marker");
    ASSERT_TRUE(marker);
    // The finger has already been lifted here: an ended touch leaves the marker showing, whereas a
    // cancelled one hides it.
    EXPECT_TRUE((*marker)["visible"]);
    EXPECT_NEAR((*marker)["worldPosition"]["x"].get<double>(), 310.0, 0.01);
    EXPECT_NEAR((*marker)["worldPosition"]["y"].get<double>(), 914.0, 0.01);
    for (const char* key : {"tag", "name", "image", "position", "scale", "rotation", "opacity",
                            "zOrder", "children"}) {
        EXPECT_TRUE(marker->contains(key)) << key;
    }
    // The dump written to a file is the same document.
    EXPECT_EQ(parse(readFile(path("data/scene.json"))), scene);
    // No --device was given, so this is also the check on the default screen size.
    EXPECT_EQ(pngSize(path("data/demo.png")), std::make_pair(750, 1334));
}

TEST_F(ZellivanHeadless, AMalformedLineStopsTheRunBeforeAnythingHappens) {
    ProcessResult r = run({"--script", script("dump first.json\n"
                                              "wait 1\n"
                                              "\n"
                                              "down 10 nope\n"
                                              "dump last.json\n")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("script.txt:4:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("down 10 nope"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("data/first.json"))) << "the first line must not have run";
    EXPECT_TRUE(r.out.empty());
}

TEST_F(ZellivanHeadless, HelpListsEveryOption) {
    ProcessResult r = runZellivan({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option :
         {"--headless", "--device", "--data-dir", "--assets", "--mute", "--frames", "--script",
          "--record", "--replay", "--dump", "--verbose"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
    // A size has the form 600x900; a word in its place is refused with exit code 2, the code for
    // bad input throughout these tests.
    EXPECT_EQ(runZellivan({"--device", "big"}).exitCode, 2);
}

TEST_F(ZellivanHeadless, ARecordingReplaysToTheSameScene) {
    // The script covers what a recording has to carry: touches with and without an id, a move, a
    // cancel, and a trip to the background. The first touch is lifted before the background comes,
    // so that trip cancels nothing.
    ProcessResult recorded = run({"--device", "600x900", "--record", path("run.rec"), "--dump",
                                  path("a.json"), "--script",
                                  script("wait 0.3\ndown 100 200\nwait 0.25\nmove 400 700\n"
                                         "frames 3\nup\nbackground\nwait 0.5\nforeground\n"
                                         "down 50 60 2\nwait 0.1\ncancel 2\nwait 0.2\n")});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    std::string recording = readFile(path("run.rec"));
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the file begins with the header.
    EXPECT_EQ(recording.rfind("zellivan-recording 3\ndevice 600 900\n", 0), 0u) << recording;
    // Touch 0 is recorded without its id. The last character class wants a digit or a capital
    // next, so the line that follows cannot be another event word such as "move" or "up".
    EXPECT_TRUE(std::regex_search(recording, std::regex("\ndown 100 200\n[0-9A-Z]"))) << recording;
    EXPECT_NE(recording.find("background\n"), std::string::npos);

    // The recording's device is the one played on; another is refused.
    ProcessResult otherDevice = run({"--replay", path("run.rec"), "--device", "750x1334"});
    EXPECT_EQ(otherDevice.exitCode, 2);
    EXPECT_NE(otherDevice.err.find("--device cannot be combined with --replay"), std::string::npos)
        << otherDevice.err;
    ProcessResult replayed = run({"--replay", path("run.rec"), "--dump", path("b.json")});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    json a = parse(readFile(path("a.json")));
    json b = parse(readFile(path("b.json")));
    ASSERT_FALSE(a.is_discarded());
    // The whole scenes are compared, moving spinner included, so the replay has to repeat the
    // recorded frame times and not just the touches.
    EXPECT_EQ(a, b);
    // Two touches went down and only one was lifted, so a cancelled touch counts as a tap too.
    ASSERT_TRUE(findNode(a, "text", "Taps: 2"));
    // The width is 600 and not the default 750. The replay was given no --device, so its equal
    // scene got the size from the recording.
    EXPECT_EQ(a["contentSize"]["width"], 600);
}

TEST_F(ZellivanHeadless, ABadRecordingIsRefusedWithItsLineNumber) {
    writeFile(path("bad.rec"),
              "zellivan-recording 1\ndevice 750 1334\nframe 0.016\n"
              "move 1 2 0\nframe 0.016\n");
    ProcessResult r = run({"--replay", path("bad.rec")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("bad.rec:4:"), std::string::npos) << r.err;
}

TEST_F(ZellivanHeadless, WithoutAScriptItRunsTheFramesAskedForAndTheDemoMoves) {
    // The first frame starts the scene; the next ones move it.
    ProcessResult still = run({"--frames", "1", "--dump", path("0.json")});
    ProcessResult moved = run({"--frames", "30", "--dump", path("30.json")});
    ASSERT_EQ(still.exitCode, 0) << still.err;
    ASSERT_EQ(moved.exitCode, 0) << moved.err;
    json first = parse(readFile(path("0.json")));
    json last = parse(readFile(path("30.json")));
    const json* before = findNode(first, "name", "spinner");
    const json* after = findNode(last, "name", "spinner");
    // findNode gives a null pointer when nothing matches, so both are checked before they are
    // read.
    ASSERT_TRUE(before && after);
    EXPECT_NE((*before)["position"], (*after)["position"]);
}

TEST_F(ZellivanHeadless, TheBackgroundCancelsTheTouchAndStopsTheClock) {
    // The finger is never lifted, so only the background can end its touch. The first two dumps
    // lie a second apart in the background and must agree on the spinner; half a second in the
    // foreground must move it again.
    ProcessResult r = run({"--script", script("down 300 300\nframes 2\nbackground\nframes 1\n"
                                              "dump in.json\nwait 1\ndump later.json\n"
                                              "foreground\nwait 0.5\ndump back.json\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    json in = parse(readFile(path("data/in.json")));
    json later = parse(readFile(path("data/later.json")));
    json back = parse(readFile(path("data/back.json")));
    EXPECT_FALSE((*findNode(in, "name", "marker"))["visible"]) << "the touch was cancelled";
    EXPECT_EQ((*findNode(in, "name", "spinner"))["position"],
              (*findNode(later, "name", "spinner"))["position"]);
    EXPECT_NE((*findNode(later, "name", "spinner"))["position"],
              (*findNode(back, "name", "spinner"))["position"]);
}

TEST_F(ZellivanHeadless, TheDataFolderFollowsXdgAndAFolderThatCannotBeMadeIsNoStopper) {
    // These runs go through runZellivan, because run() would pass --data-dir and the environment
    // would not decide the folder.
    std::string shot = script("screenshot s.png\n");
    // An absolute XDG_DATA_HOME is used, a relative one ignored.
    ProcessResult xdg = runZellivan({"--headless", "--script", shot},
                                    {{"XDG_DATA_HOME", path("xdg")}, {"HOME", path("home")}});
    ASSERT_EQ(xdg.exitCode, 0) << xdg.err;
    EXPECT_TRUE(fs::exists(path("xdg/zellivan/s.png")));
    ProcessResult home = runZellivan({"--headless", "--script", shot},
                                     {{"XDG_DATA_HOME", "rel"}, {"HOME", path("home")}});
    ASSERT_EQ(home.exitCode, 0) << home.err;
    EXPECT_TRUE(fs::exists(path("home/.local/share/zellivan/s.png")));

    // A file where the folder should be: the game runs on, saying so once.
    writeFile(path("blocker"), "");
    // A folder cannot be made beneath a regular file, whatever the user's rights, so this fails
    // for root as well.
    ProcessResult blocked =
        runZellivan({"--headless", "--frames", "3", "--data-dir", path("blocker/data")});
    EXPECT_EQ(blocked.exitCode, 0) << blocked.err;
    EXPECT_NE(blocked.err.find("nothing will be saved"), std::string::npos) << blocked.err;

    // Without a writable folder, a dump or screenshot to a bare name is refused before the
    // first frame (exit 2, each line named) and never lands on standard output instead.
    ProcessResult nowhere =
        runZellivan({"--headless", "--data-dir", path("blocker/data"), "--script",
                     script("dump d.json\nscreenshot s.png\ndump ../escape.json\n")});
    EXPECT_EQ(nowhere.exitCode, 2);
    EXPECT_TRUE(nowhere.out.empty()) << nowhere.out;
    // All three lines must be named in the one run, not just the first. The third name is not a
    // bare one, but it is relative and is refused too.
    for (const char* line : {"script.txt:1: ", "script.txt:2: ", "script.txt:3: "})
        EXPECT_NE(nowhere.err.find(line), std::string::npos) << nowhere.err;
}

TEST_F(ZellivanHeadless, AnAssetsFolderThatIsNotThereStopsTheRun) {
    writeFile(path("file"), "");
    for (const std::string& assets : {path("missing"), path("file")}) {
        ProcessResult r = run({"--frames", "1", "--assets", assets, "--dump", path("scene.json")});
        EXPECT_EQ(r.exitCode, 2) << assets;
        // The comparison is exact, so this message must be all that reaches standard error.
        EXPECT_EQ(r.err, "--assets: " + assets + " is not a folder\n");
        EXPECT_FALSE(fs::exists(path("scene.json"))) << "nothing ran";
    }
}

TEST_F(ZellivanHeadless, VerboseLogsTheInput) {
    ProcessResult r = run({"--verbose", "--script", script("down 1 2 5\nup 5\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("input: down 1 2 5"), std::string::npos) << r.err;
    // The script's "up 5" gives no position; the log fills in 1 2, where touch 5 was last.
    EXPECT_NE(r.err.find("input: up 1 2 5"), std::string::npos) << r.err;
}

// A headless run ended by SIGTERM reports 128 + 15 = 143, unlike the window runs, which are
// expected to return 0.
TEST_F(ZellivanHeadless, SigtermStopsALongHeadlessRun) {
    BackgroundProcess zellivan;
    // Even at a million frames a second this many would take 100 seconds, so the run cannot end by
    // itself before the signal.
    ASSERT_TRUE(zellivan.start(
        {ZELLIVAN_EXE, "--headless", "--data-dir", path("data"), "--frames", "100000000"},
        {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}, "", path("err")));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Without this check, a program that had failed at startup would show up only as a wrong exit
    // code below.
    ASSERT_TRUE(zellivan.isRunning()) << readFile(path("err"));
    // Stopped at the end of its frame, like a run that ended (-1 means SIGKILL was needed).
    EXPECT_EQ(zellivan.stop(SIGTERM, std::chrono::seconds(30)), 128 + SIGTERM);
}

}  // namespace
}  // namespace apptest
