// The command line as a reader meets it: --help in its groups, with each value named and no
// parser leftovers, --version and the commit it names, and the manual page and the README naming
// the same options.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "support/Zellivan.h"

namespace apptest {
namespace {

// Every option --help lists ("--show-touches, --hide-touches" is two, "-h, --help" too).
std::set<std::string> optionsInHelp(const std::string& help) {
    std::set<std::string> options;
    std::istringstream lines(help);
    static const std::regex name("(^  |, )(-[a-z]|--[a-z0-9-]+)");
    for (std::string line; std::getline(lines, line);) {
        for (auto it = std::sregex_iterator(line.begin(), line.end(), name);
             it != std::sregex_iterator(); ++it) {
            options.insert((*it)[2]);
        }
    }
    return options;
}

// The parser's own notation: types, ranges, flag defaults.
const std::regex kParserNotation("\\{|\\}|\\bTEXT\\b|\\bU?INT\\b|in \\[|:INT");

TEST(CommandLine, HelpGroupsTheOptionsAndNamesEachValue) {
    ProcessResult r = runZellivan({"--help"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string& help = r.out;
    // The groups in their order, then the exit statuses.
    std::size_t at = 0;
    for (const char* heading :
         {"\nPlaying:\n", "\nAutomation:\n", "\nDiagnostics:\n", "\nExit status:\n"}) {
        std::size_t found = help.find(heading, at);
        ASSERT_NE(found, std::string::npos) << heading << " (in order) in\n" << help;
        at = found;
    }
    const struct {
        const char* option;
        const char* group;
    } grouped[] = {
        {"  --device WxH ", "Playing"},
        {"  --data-dir DIR ", "Playing"},
        {"  --assets DIR ", "Playing"},
        {"  --mute ", "Playing"},
        {"  --games N ", "Automation"},
        {"  --frames N ", "Automation"},
        {"  --script FILE ", "Automation"},
        {"  --dump FILE ", "Automation"},
        {"  --autoplay ", "Automation"},
        {"  --headless ", "Automation"},
        {"  --record FILE ", "Diagnostics"},
        {"  --replay FILE ", "Diagnostics"},
        {"  --show-touches, --hide-touches\n", "Diagnostics"},
        {"  --verbose ", "Diagnostics"},
        {"  --version ", "Diagnostics"},
        {"  -h, --help ", "Diagnostics"},
    };
    for (const auto& entry : grouped) {
        std::size_t line = help.find("\n" + std::string(entry.option));
        ASSERT_NE(line, std::string::npos) << entry.option << " in\n" << help;
        // The nearest heading above the line is its group.
        std::size_t heading = help.rfind(":\n", line);
        std::size_t headingStart = help.rfind('\n', heading - 1) + 1;
        EXPECT_EQ(help.substr(headingStart, heading - headingStart), entry.group) << entry.option;
    }
    EXPECT_FALSE(std::regex_search(help, kParserNotation)) << help;
    for (const char* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  130 "})
        EXPECT_NE(help.find(status), std::string::npos) << "exit status" << status;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
}

// A refused command line names the value as --help does, and nothing of the parser's notation.
TEST(CommandLine, ErrorsNameTheValueAsHelpDoes) {
    const struct {
        std::vector<std::string> args;
        const char* shown;
    } cases[] = {
        {{"--games"}, "--games: 1 required N missing"},
        {{"--frames"}, "--frames: 1 required N missing"},
        {{"--device"}, "--device: 1 required WxH missing"},
        {{"--headless", "--frames", "-1"}, "--frames: "},
        {{"--autoplay", "--games", "many"}, "--games: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ProcessResult r = runZellivan(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.rfind(c.shown, 0), 0u) << r.err;
        EXPECT_FALSE(std::regex_search(r.err, kParserNotation)) << r.err;
    }
}

TEST(CommandLine, VersionIsTheProjectsOwn) {
    ProcessResult r = runZellivan({"--version"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    static const std::regex line("zellivan " ZELLIVAN_VERSION "( \\(commit [0-9a-f]{7,40}\\))?\n");
    EXPECT_TRUE(std::regex_match(r.out, line)) << r.out;
}

class VersionCommit : public FolderTest {
  protected:
    VersionCommit() : FolderTest("version") {}
    ProcessResult git(const std::string& folder, std::vector<std::string> args) {
        args.insert(args.begin(), {ZELLIVAN_GIT, "-C", folder, "-c", "user.name=Test", "-c",
                                   "user.email=test@example.org"});
        return runProcess(args);
    }
    // The commit the build's version script finds for a source tree in `folder`.
    std::string commitFoundFor(const std::string& folder) {
        writeFile(folder + "/CMakeLists.txt",
                  "cmake_minimum_required(VERSION 3.25)\n"
                  "project(probe LANGUAGES NONE)\n"
                  "include(\"" ZELLIVAN_SOURCE_DIR
                  "/cmake/Version.cmake\")\n"
                  "file(WRITE \"${CMAKE_BINARY_DIR}/commit\" \"${ZELLIVAN_COMMIT}\")\n");
        ProcessResult r = runProcess({ZELLIVAN_CMAKE, "-S", folder, "-B", folder + "/build"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readFile(folder + "/build/commit");
    }
};

// A source tree without a repository of its own (a release tarball) names no commit, even when
// it was unpacked inside another repository (a home folder kept in git, a packaging repository);
// a clone names its own.
TEST_F(VersionCommit, OnlyTheSourceTreesOwnRepositoryNamesACommit) {
    if (std::string(ZELLIVAN_GIT).empty())
        GTEST_SKIP() << "git was not found when the build was configured";
    ASSERT_EQ(git(dir_, {"init", "-q"}).exitCode, 0);
    ASSERT_EQ(git(dir_, {"commit", "-q", "--allow-empty", "-m", "outer"}).exitCode, 0);
    std::filesystem::create_directories(path("tarball"));
    EXPECT_EQ(commitFoundFor(path("tarball")), "") << "the enclosing repository's commit";

    ASSERT_EQ(git(dir_, {"init", "-q", "clone"}).exitCode, 0);
    ASSERT_EQ(git(path("clone"), {"commit", "-q", "--allow-empty", "-m", "own"}).exitCode, 0);
    const ProcessResult head = git(path("clone"), {"rev-parse", "--short=12", "HEAD"});
    ASSERT_EQ(head.exitCode, 0);
    EXPECT_EQ(commitFoundFor(path("clone")) + "\n", head.out);
}

// The manual page and the README's table name exactly the options --help lists.
TEST(CommandLine, TheManualPageAndTheReadmeNameEveryOption) {
    ProcessResult r = runZellivan({"--help"});
    ASSERT_EQ(r.exitCode, 0);
    const std::set<std::string> options = optionsInHelp(r.out);
    ASSERT_GT(options.size(), 10u) << r.out;
    const std::string manual = readFile(ZELLIVAN_SOURCE_DIR "/packaging/zellivan.6.in");
    const std::string readme = readFile(ZELLIVAN_SOURCE_DIR "/README.md");
    ASSERT_FALSE(manual.empty());
    for (const std::string& option : options) {
        // roff writes each '-' of an option as "\-".
        const std::string inRoff = std::regex_replace(option, std::regex("-"), "\\-");
        EXPECT_NE(manual.find(inRoff), std::string::npos) << option << " is not in the manual";
        // The README's table has the long names.
        if (option.rfind("--", 0) == 0) {
            EXPECT_NE(readme.find("`" + option), std::string::npos)
                << option << " is not in the README";
        }
    }
    // And the manual's OPTIONS section lists nothing else.
    const std::size_t start = manual.find(".SH OPTIONS");
    const std::size_t end = manual.find(".SH", start + 1);
    ASSERT_NE(start, std::string::npos);
    const std::string section = manual.substr(start, end - start);
    static const std::regex entry("\\n\\.(?:B|BI|BR) ((?:\\\\-){1,2}(?:[a-z0-9]|\\\\-)+)");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), entry);
         it != std::sregex_iterator(); ++it) {
        const std::string option = std::regex_replace((*it)[1].str(), std::regex("\\\\-"), "-");
        EXPECT_TRUE(options.count(option)) << option << " is in the manual but not in --help";
    }
}

}  // namespace
}  // namespace apptest
