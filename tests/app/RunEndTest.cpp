// The run's end as a host learns it (the page shows a refused replay's reason by it).
#include <gtest/gtest.h>

#include <filesystem>

#include "GameFrontEnd.h"
#include "Options.h"
#include "Runner.h"
#include "support/Zellivan.h"

namespace apptest {
namespace {

// Told once, with the exit code run() returns: for a replay refused before its first frame as
// for a run that played.
TEST(RunEnd, TheObserverHearsEveryEndOnce) {
    const std::string dir = makeTempDir("runend");
    writeFile(dir + "/cut.rec", "zellivan-recording 3\ndevice 750 1334\nassets 0123456789abcdef\n");
    writeFile(dir + "/script.txt", "frames 3\n");
    const std::string data = dir + "/data";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"--headless", "--replay", dir + "/cut.rec"}, 2},
        {{"--headless", "--script", dir + "/script.txt", "--data-dir", data}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2]);
        std::vector<const char*> args = {"zellivan"};
        for (const std::string& a : c.args)
            args.push_back(a.c_str());
        runner::Options options;
        ASSERT_FALSE(runner::parseOptions(static_cast<int>(args.size()), args.data(),
                                          app::gameProgram(), options));
        runner::Runner runner(options);
        std::vector<int> told;
        runner.setRunEndObserver([&](int exitCode) { told.push_back(exitCode); });
        const int exitCode = runner.run(app::makeGame());
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(told, std::vector<int>{c.exitCode});
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace apptest
