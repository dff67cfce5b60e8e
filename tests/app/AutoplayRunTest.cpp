// The computer finger playing the real game through the binary, headless: many games in a row
// without a crash, each reported with the level it reached, the game's own score and records
// agreeing with the report, and a recording of autoplayed games replaying exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "support/Zellivan.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

class AutoplayRun : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = makeTempDir("autoplay"); }
    void TearDown() override {
        if (!HasFailure())
            fs::remove_all(dir_);
    }
    ProcessResult run(const std::string& data, std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--data-dir", dir_ + "/" + data});
        return runZellivan(args);
    }

    struct Game {
        int number, level, score;
        std::string explanation;
    };
    static std::vector<Game> games(const std::string& out) {
        static const std::regex line("^game ([0-9]+): level ([0-9]+), score ([0-9]+), (.+)$");
        std::vector<Game> found;
        std::istringstream in(out);
        for (std::string text; std::getline(in, text);) {
            std::smatch m;
            if (std::regex_match(text, m, line))
                found.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), m[4]});
        }
        return found;
    }
    std::vector<std::string> captures(const std::string& data) {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_ + "/" + data)) {
            std::string name = entry.path().filename().string();
            if (name.rfind("Capture", 0) == 0)
                names.push_back(name);
        }
        return names;
    }

    std::string dir_;
};

TEST_F(AutoplayRun, TwentyGamesEachReportedWithItsLevel) {
    ProcessResult r = run("data", {"--autoplay", "--games", "20"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<Game> played = games(r.out);
    ASSERT_EQ(played.size(), 20u) << r.out;
    int best = 0;
    int beyondFirst = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        const Game& g = played[i];
        EXPECT_EQ(g.number, static_cast<int>(i) + 1);
        EXPECT_GE(g.level, 1);
        // The game's score is its own count of the last level's cats: one more than the level.
        EXPECT_EQ(g.score, g.level + 1) << "game " << g.number;
        // The finger is never lifted during play, so only a cat ends a game.
        EXPECT_EQ(g.explanation, "Cats caught your finger");
        best = std::max(best, g.score);
        beyondFirst += g.level > 1;
    }
    EXPECT_GT(beyondFirst, 0) << "the finger should survive a level now and then";
    // The best score is stored; each new game deleted the last one's screenshot.
    std::string settings = readFile(dir_ + "/data/settings.plist");
    EXPECT_TRUE(std::regex_search(settings, std::regex("<key>HighScore_RozeriRura</key>\\s*"
                                                       "<integer>" +
                                                       std::to_string(best) + "</integer>")))
        << settings;
    EXPECT_EQ(captures("data").size(), 1u);
}

TEST_F(AutoplayRun, ARecordingOfAutoplayedGamesReplaysExactly) {
    const std::string recording = dir_ + "/games.rec";
    ProcessResult played = run("played", {"--autoplay", "--games", "2", "--device", "1080x1920",
                                          "--record", recording, "--dump", dir_ + "/played.json"});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    ASSERT_EQ(games(played.out).size(), 2u);
    // A fresh data folder, as when it was recorded; the device comes from the recording.
    ProcessResult replayed =
        run("replayed", {"--replay", recording, "--dump", dir_ + "/replayed.json"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(readFile(dir_ + "/replayed.json"), readFile(dir_ + "/played.json"));
    EXPECT_EQ(readFile(dir_ + "/replayed/settings.plist"),
              readFile(dir_ + "/played/settings.plist"));
    EXPECT_EQ(captures("replayed"), captures("played"));
}

TEST_F(AutoplayRun, AFreshDataFolderIsToldHowToPlayFirst) {
    // The welcome pages are tapped through before the first game: the flag is stored.
    ProcessResult r = run("data", {"--autoplay"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(games(r.out).size(), 1u) << r.out;
    EXPECT_TRUE(std::regex_search(readFile(dir_ + "/data/settings.plist"),
                                  std::regex("<key>firstBootKey</key>\\s*<true/>")));
}

TEST_F(AutoplayRun, TheBenchmarkRecordingStillPlaysItsTwoGames) {
    // GameReplayBench measures this recording; once the game's rules change it must be made
    // again (see bench/GameReplayBench.cpp), or the replay taps beside the buttons.
    ProcessResult r = run("data", {"--replay", ZELLIVAN_SOURCE_DIR "/bench/data/autoplay.rec",
                                   "--dump", dir_ + "/end.json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json scene = nlohmann::json::parse(readFile(dir_ + "/end.json"), nullptr, false);
    EXPECT_TRUE(findNode(scene, "text", "Cats caught your finger")) << "no popup at the end";
    EXPECT_EQ(captures("data"), std::vector<std::string>{"Capture1.png"})
        << "the second game's screenshot";
    EXPECT_TRUE(std::regex_search(readFile(dir_ + "/data/settings.plist"),
                                  std::regex("<key>HighScore_RozeriRura</key>\\s*<integer>6<")));
}

TEST_F(AutoplayRun, AGameThatGetsNowhereFailsTheRun) {
    // The runner's demo has a button but no levels: tapping it forever is no progress.
    ProcessResult r = runDemo({"--headless", "--data-dir", dir_ + "/data", "--autoplay"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("autoplay: no level started and no game ended"), std::string::npos)
        << r.err;
    EXPECT_TRUE(games(r.out).empty());
}

}  // namespace
}  // namespace apptest
