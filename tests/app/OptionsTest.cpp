// Options: the command line, device sizes and the default folders.
#include "Options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "GameFrontEnd.h"
#include "support/Process.h"

namespace runner {
namespace {

// Builds the list as main would get it: the program's name goes in at place 0 and the count covers
// it. The list is taken by value, so the caller's stays as it was. An empty result lets the run go
// on; a value is the exit code.
std::optional<int> parse(std::vector<const char*> args, Options& options) {
    args.insert(args.begin(), "zellivan");
    return parseOptions(static_cast<int>(args.size()), args.data(), app::gameProgram(), options);
}

TEST(Options, DefaultsAndEveryOption) {
    Options defaults;
    ASSERT_FALSE(parse({}, defaults));
    EXPECT_FALSE(defaults.headless);
    EXPECT_EQ(defaults.device, engine::Size(750, 1334));
    EXPECT_EQ(defaults.frames, 600);
    EXPECT_FALSE(defaults.autoplay);
    EXPECT_EQ(defaults.games, 1);
    EXPECT_FALSE(defaults.assetsDir.empty());

    Options o;
    ASSERT_FALSE(parse({"--headless", "--device", "1536x2048", "--data-dir", "/tmp/d", "--assets",
                        "/tmp/a", "--mute", "--frames", "5", "--script", "s.txt", "--record",
                        "r.txt", "--dump", "d.json", "--verbose"},
                       o));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.device, engine::Size(1536, 2048));
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/tmp/a");
    EXPECT_TRUE(o.mute);
    EXPECT_EQ(o.frames, 5);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.recordFile, "r.txt");
    EXPECT_EQ(o.dumpFile, "d.json");
    EXPECT_TRUE(o.verbose);

    Options autoplay;
    // Zero games is a value autoplay accepts, while -1 is refused below. Recording goes with
    // autoplay, unlike a script or a replay, which would be a second source of input.
    ASSERT_FALSE(parse({"--autoplay", "--games", "0", "--record", "r.txt"}, autoplay));
    EXPECT_TRUE(autoplay.autoplay);
    EXPECT_EQ(autoplay.games, 0);
}

TEST(Options, BadCommandLinesExitWithTwo) {
    // Some rows hold values that are fine alone and wrong together: --games 3 needs --autoplay, a
    // script and a replay exclude each other, and --headless needs something that bounds the run,
    // such as --frames. The headless rows with an empty name carry --frames 1 for that reason, so
    // the empty name is what is left to refuse.
    const std::vector<std::vector<const char*>> bad = {
        {"--device", "750"},
        {"--device", "0x10"},
        {"--device", "10x-1"},
        {"--device", "10x10x10"},
        {"--device", "16384x1"},
        {"--headless"},
        {"--headless", "--mute", "--dump", "d.json"},
        {"--frames", "-1"},
        {"--frames", "many"},
        {"--no-such-option"},
        {"--script", "a", "--replay", "b"},
        {"--replay", "a", "--record", "a"},
        {"--games", "3"},
        {"--autoplay", "--games", "-1"},
        {"--autoplay", "--games", "lots"},
        {"--autoplay", "--script", "s.txt"},
        {"--autoplay", "--replay", "r.txt"},
        // An empty name ("$UNSET") is no file: the run would quietly record or dump nothing.
        {"--headless", "--frames", "1", "--record", ""},
        {"--headless", "--frames", "1", "--dump", ""},
        {"--headless", "--frames", "1", "--data-dir", ""},
        {"--headless", "--frames", "1", "--assets", ""},
        {"--replay", ""},
        {"--script", ""},
    };
    for (const auto& args : bad) {
        Options o;
        EXPECT_EQ(parse(args, o), 2) << args[0];
    }
}

TEST(Options, NoOutputMayReplaceAFileTheRunReadsOrWritesUnderAnotherName) {
    const std::string dir = apptest::makeTempDir("options-same-file");
    const std::string file = dir + "/bug.rec";
    apptest::writeFile(file, "zellivan-recording 2\n");
    // The target is a bare name, resolved from the link's own folder, so it leads to bug.rec
    // whatever folder the test runs in.
    ASSERT_EQ(::symlink("bug.rec", (dir + "/link.rec").c_str()), 0);
    // A hard link is a second name for the same file, with no target to follow. Making both paths
    // canonical still leaves two names; what they share is the file's identity, its device and
    // inode.
    ASSERT_EQ(::link(file.c_str(), (dir + "/hard.rec").c_str()), 0);
    const std::vector<std::pair<const char*, const char*>> pairs = {
        {"--replay", "--record"}, {"--replay", "--dump"}, {"--script", "--record"},
        {"--script", "--dump"},   {"--record", "--dump"},
    };
    for (const std::string& other : {dir + "/./bug.rec", dir + "/link.rec", dir + "/hard.rec"}) {
        for (const auto& [first, second] : pairs) {
            Options o;
            EXPECT_EQ(parse({"--headless", first, file.c_str(), second, other.c_str()}, o), 2)
                << first << " " << second << " " << other;
        }
    }
    // Neither file exists, so there is no inode to compare and the paths themselves must be
    // brought to one form. --frames 1 gives the headless run its length, which leaves the shared
    // file as the reason to refuse.
    Options notMadeYet;
    const std::string newFile = dir + "/new.rec";
    const std::string sameNewFile = dir + "/./new.rec";
    EXPECT_EQ(parse({"--headless", "--frames", "1", "--record", newFile.c_str(), "--dump",
                     sameNewFile.c_str()},
                    notMadeYet),
              2);
    Options relative;
    EXPECT_EQ(parse({"--headless", "--frames", "1", "--record", "new.rec", "--dump", "./new.rec"},
                    relative),
              2);
    Options elsewhere;
    const std::string json = dir + "/scene.json";
    EXPECT_FALSE(parse({"--replay", file.c_str(), "--dump", json.c_str()}, elsewhere));
    // A terminal or a pipe may be read and written at once.
    const std::string pipe = dir + "/pipe";
    // Both options get the same name, yet writing to a pipe replaces no stored content. A blocking
    // open to read it would wait for a writer, and this test has none.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Options piped;
    EXPECT_FALSE(parse({"--script", pipe.c_str(), "--dump", pipe.c_str()}, piped));
}

// Accepted sizes sit on the limits: 64x256 has the smallest side and exactly four times it,
// 8192x2048 the largest side at the same ratio. Among the refused, 64x257 is over 4 * 64 = 256,
// and 2047x8192 is over 4 * 2047 = 8188.
TEST(Options, DeviceSizes) {
    EXPECT_EQ(parseDeviceSize("750x1334"), engine::Size(750, 1334));
    EXPECT_EQ(parseDeviceSize("64X256"), engine::Size(64, 256));
    EXPECT_EQ(parseDeviceSize("8192x2048"), engine::Size(8192, 2048));
    EXPECT_EQ(parseDeviceSize("8192x8192"), engine::Size(8192, 8192));
    // Each side 64 to 8192, the longer at most four times the shorter.
    for (const char* bad :
         {"", "x", "750x", "x1334", "750*1334", "16385x10", "1.5x2", " 1x2", "1x2", "63x100",
          "100x63", "8193x8192", "16384x1", "64x257", "2047x8192"}) {
        EXPECT_FALSE(parseDeviceSize(bad)) << bad;
    }
}

TEST(Options, DataFolderFollowsTheXdgRules) {
    EXPECT_EQ(defaultDataDir("zellivan", "/xdg", "/home/u"), "/xdg/zellivan");
    // A relative XDG_DATA_HOME is ignored.
    EXPECT_EQ(defaultDataDir("zellivan", "relative/dir", "/home/u"),
              "/home/u/.local/share/zellivan");
    // An empty variable counts as unset. With neither variable there is no folder to name, and the
    // result is empty.
    EXPECT_EQ(defaultDataDir("zellivan", "", "/home/u"), "/home/u/.local/share/zellivan");
    EXPECT_EQ(defaultDataDir("zellivan", nullptr, "/home/u"), "/home/u/.local/share/zellivan");
    EXPECT_EQ(defaultDataDir("zellivan", nullptr, nullptr), "");
}

// Each way the program can be laid out, and the folder of the game's files it then finds.
TEST(Options, TheGamesFilesAreFoundFromWhereTheProgramIs) {
    namespace fs = std::filesystem;
    const std::string root = apptest::makeTempDir("layouts");
    // The installed files' place relative to the program (games/../share/games/zellivan).
    const fs::path installed = ZELLIVAN_INSTALLED_ASSETS;
    // Joins the installed place to a program folder and takes the dots out by text alone, so
    // nothing has to exist yet: usr/games with ../share/games/zellivan becomes
    // usr/share/games/zellivan.
    auto under = [&](const fs::path& dir) { return (dir / installed).lexically_normal().string(); };
    struct Case {
        const char* layout;
        std::string programDir;            // "" when the program cannot tell where it is
        std::vector<std::string> folders;  // made under the case's own root
        std::vector<std::string> files;
        std::string sourceAssets;  // the source tree's, "" for none
        std::string expected;      // "" when nothing is found
    };
    // Together the rows fix the order of the search: the installed place, then assets beside the
    // program, then the source tree. A source folder that is named but not made is not returned,
    // and a plain file at the installed place does not count as the folder.
    const Case cases[] = {
        {"installed into /usr",
         "usr/games",
         {"usr/games", under("usr/games")},
         {},
         "",
         under("usr/games")},
        {"installed tree moved to another prefix",
         "opt/z/games",
         {"opt/z/games", under("opt/z/games")},
         {},
         "src/assets",
         under("opt/z/games")},
        {"a build tree", "build/app", {"build/app/assets"}, {}, "", "build/app/assets"},
        {"installed beats a folder beside",
         "usr/games",
         {"usr/games/assets", under("usr/games")},
         {},
         "",
         under("usr/games")},
        {"only the source tree",
         "build/app",
         {"build/app", "src/assets"},
         {},
         "src/assets",
         "src/assets"},
        {"a file where the folder belongs",
         "usr/games",
         {"usr/games", fs::path(under("usr/games")).parent_path().string()},
         {under("usr/games")},
         "src/assets",
         ""},
        {"nowhere known", "", {"src/assets"}, {}, "src/assets", "src/assets"},
        {"nothing at all", "bin", {"bin"}, {}, "src/assets", ""},
    };
    for (const Case& c : cases) {
        const fs::path caseRoot = fs::path(root) / c.layout;
        // Folders come first, since the row with a file writes it into a parent made here.
        for (const std::string& folder : c.folders)
            fs::create_directories(caseRoot / folder);
        for (const std::string& file : c.files)
            apptest::writeFile((caseRoot / file).string(), "not a folder");
        // Keeps an empty name empty. Joined as it is, it would give the case's root itself, a
        // folder that exists, and a program that cannot tell where it is would seem to have a
        // place.
        auto inRoot = [&](const std::string& relative) {
            return relative.empty() ? std::string() : (caseRoot / relative).string();
        };
        const std::string found =
            findAssetsDir(inRoot(c.programDir), installed.string(), inRoot(c.sourceAssets));
        EXPECT_EQ(found, inRoot(c.expected)) << c.layout;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace runner
