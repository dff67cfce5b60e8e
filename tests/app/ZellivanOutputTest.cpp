// What a headless run leaves behind when it is stopped or cannot write: signals, standard output
// on a full device, --dump over special files and links, and the option errors.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "support/Zellivan.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// Starts the built program as a child process and checks what it leaves: exit code, error text,
// dumps, captures and recordings. The fixture holds helpers for the shell run onto a full device,
// for spotting half-written captures and for reading JSON. Most tests run the program to its end
// and then look at its output, while the signal test keeps it in the background, waits for
// captures to appear and then stops it. Files of a test share one folder, so a test that loops or
// counts entries depends on what its earlier steps left there.
class ZellivanOutput : public FolderTest {
  protected:
    ZellivanOutput() : FolderTest("output") {}
    // The demo headless, with its standard output sent to /dev/full by the shell.
    ProcessResult runIntoFullDevice(const std::string& args, const char* exe = ZELLIVAN_EXE) const {
        // The exec makes the program take the shell's place, so the exit code seen is its own. The
        // program and data paths are quoted here, but args is pasted as it stands, so a caller
        // must quote a path inside it.
        std::string command = std::string("exec '") + exe + "' --headless --data-dir '" +
                              path("data") + "' " + args + " >/dev/full";
        return runProcess({"/bin/sh", "-c", command},
                          {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
    }
    bool hasPartialFile(const std::string& folder) const {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".partial")
                return true;
        }
        return false;
    }
    // Broken text gives a discarded value instead of a parse error thrown from here.
    static json parse(const std::string& text) {
        return json::parse(text, nullptr, /*allow_exceptions=*/false);
    }
};

TEST_F(ZellivanOutput, ASignalStopsAHeadlessRunLikeItsEnd) {
    // A capture every frame: whenever the signal comes, some are being compressed.
    std::string shots;
    for (int i = 0; i < 3000; ++i)
        shots += "screenshot shot" + std::to_string(i) + ".png\n";
    const std::string scriptFile = script(shots + "wait 3600\n");
    // SIGHUP: the terminal it was started from was closed.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Left in place, the last pass's shot3.png would end the wait below at once, and its
        // end.json could pass for this run's dump.
        fs::remove_all(path("data"));
        fs::remove(path("end.json"));
        BackgroundProcess zellivan;
        ASSERT_TRUE(zellivan.start(
            {ZELLIVAN_DEMO_EXE, "--headless", "--data-dir", path("data"), "--script", scriptFile,
             "--dump", path("end.json"), "--record", path("run.rec")},
            {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}}, "", path("err")));
        auto deadline = std::chrono::steady_clock::now() + 60s;
        // Once the fourth capture exists the run is well past its start-up, so the signal meets it
        // at work. The deadline bounds the wait, and the check after it shows the error text of a
        // run that ended early.
        while (!fs::exists(path("data/shot3.png")) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(zellivan.isRunning()) << readFile(path("err"));
        // That is 130 for SIGINT (2), 143 for SIGTERM (15) and 129 for SIGHUP (1). A process
        // killed by the signal itself would give -1 from stop(), so a match also proves that the
        // program ended through its own exit.
        EXPECT_EQ(zellivan.stop(signal, 60s), 128 + signal) << readFile(path("err"));
        EXPECT_FALSE(hasPartialFile(path("data"))) << "a capture was left half written";
        json end = parse(readFile(path("end.json")));
        EXPECT_EQ(end["type"], "Scene") << "--dump is written at a signal too";
        std::string recording = readFile(path("run.rec"));
        EXPECT_EQ(recording.rfind("zellivan-recording", 0), 0u);
        // Searching from size - 2 steps over the final newline and finds the one before the last
        // line. In "a\nend 5\n", 8 characters long, the search starts at 6, finds the newline at 1
        // and takes the four characters from 2, "end ".
        EXPECT_EQ(recording.substr(recording.rfind('\n', recording.size() - 2) + 1, 4), "end ")
            << "the recording ends with its end line";
        // A recording cut off by a signal must still be complete enough to play back.
        ProcessResult replayed = runDemo({"--headless", "--replay", path("run.rec")});
        EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    }
}

TEST_F(ZellivanOutput, LostStandardOutputIsAFailure) {
    // The dump command stands on the script's second line, which is the line number the message
    // must give.
    ProcessResult dump =
        runIntoFullDevice("--script '" + script("frames 2\ndump\n") + "'", ZELLIVAN_DEMO_EXE);
    EXPECT_EQ(dump.exitCode, 1);
    EXPECT_NE(dump.err.find("dump (line 2): cannot write to standard output: No space left on "
                            "device"),
              std::string::npos)
        << dump.err;
    ProcessResult autoplay = runIntoFullDevice("--autoplay");
    EXPECT_EQ(autoplay.exitCode, 1);
    EXPECT_NE(autoplay.err.find("autoplay: cannot write to standard output: No space left on "
                                "device"),
              std::string::npos)
        << autoplay.err;
    ProcessResult help = runIntoFullDevice("--help");
    EXPECT_EQ(help.exitCode, 1);
    EXPECT_NE(help.err.find("--help: cannot write to standard output"), std::string::npos)
        << help.err;
}

TEST_F(ZellivanOutput, ADumpToStandardOutputIsOneLine) {
    ProcessResult r = runDemo({"--headless", "--data-dir", path("data"), "--script",
                               script("frames 2\ndump\nframes 1\ndump\n")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int documents = 0;
    // A document spread over several lines would fail here, since its first line alone is not
    // valid JSON. The count afterwards catches a missing dump, which this loop would not notice.
    while (std::getline(lines, line)) {
        EXPECT_EQ(parse(line)["type"], "Scene") << line.substr(0, 200);
        ++documents;
    }
    EXPECT_EQ(documents, 2);
}

TEST_F(ZellivanOutput, DumpWritesSpecialFilesAndLinksInPlaceAndReplacesRegularFiles) {
    auto dumpTo = [&](const std::string& target) {
        return runDemo(
            {"--headless", "--data-dir", path("data"), "--frames", "2", "--dump", target});
    };
    // Standard output (a pipe here) through its /dev link: written, and the link is untouched.
    ProcessResult out = dumpTo("/dev/stdout");
    ASSERT_EQ(out.exitCode, 0) << out.err;
    EXPECT_EQ(parse(out.out)["type"], "Scene");
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));

    // A pipe: read while it is written, and still a pipe afterwards.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    std::string piped;
    // Opening a pipe to read blocks until a writer opens it, so the read needs its own thread,
    // started before the run. It ends when the writer closes, and piped may be looked at only
    // after the join.
    std::thread reader([&] { piped = readFile(path("pipe")); });
    ProcessResult fifo = dumpTo(path("pipe"));
    reader.join();
    EXPECT_EQ(fifo.exitCode, 0) << fifo.err;
    EXPECT_EQ(parse(piped)["type"], "Scene");
    EXPECT_TRUE(fs::is_fifo(path("pipe")));

    // A link given by the user is written through and stays a link.
    writeFile(path("target.json"), "old");
    fs::create_symlink(path("target.json"), path("link.json"));
    ProcessResult link = dumpTo(path("link.json"));
    EXPECT_EQ(link.exitCode, 0) << link.err;
    EXPECT_TRUE(fs::is_symlink(path("link.json")));
    EXPECT_EQ(parse(readFile(path("target.json")))["type"], "Scene");

    // A link to nothing is not followed to create a file elsewhere, and is refused before the run.
    fs::create_symlink(path("nowhere/file.json"), path("dangling.json"));
    ProcessResult dangling = dumpTo(path("dangling.json"));
    EXPECT_EQ(dangling.exitCode, 2);
    EXPECT_NE(dangling.err.find("--dump: " + path("dangling.json") + " is a link to nothing"),
              std::string::npos)
        << dangling.err;
    // Both halves matter: the link was not replaced by a file, and no folder was made to give it a
    // target.
    EXPECT_TRUE(fs::is_symlink(path("dangling.json")));
    EXPECT_FALSE(fs::exists(path("nowhere")));

    // A regular file is replaced whole, keeping its mode, and no temporary file stays.
    writeFile(path("plain.json"), "old");
    // With the usual umask of 022 a newly created file would get 0644, so 0640 shows that the old
    // mode was carried over.
    fs::permissions(path("plain.json"), fs::perms(0640));
    ProcessResult plain = dumpTo(path("plain.json"));
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(parse(readFile(path("plain.json")))["type"], "Scene");
    EXPECT_EQ(fs::status(path("plain.json")).permissions(), fs::perms(0640));
    int files = 0;
    // The iterator does not go down into folders, so data counts as one entry whatever it holds,
    // and a link counts even if it leads nowhere.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_))
        ++files;
    EXPECT_EQ(files, 6) << "data, pipe, target, link, dangling, plain and no temporary";
}

TEST_F(ZellivanOutput, OptionErrorsNameTheOptionAndTheReason) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The size 16384x1 breaks each limit at once: one side is over 8192, the other under 64, and
    // the ratio is far above 4.
    const std::vector<Case> cases = {
        {{"--headless", "--script", "missing.txt"},
         "--script: cannot open missing.txt: No such file or directory\n"},
        {{"--headless", "--replay", "missing.rec"},
         "--replay: cannot open missing.rec: No such file or directory\n"},
        {{"--headless"},
         "--headless needs something to run: --script FILE, --replay FILE, --autoplay or "
         "--frames N\n"},
        {{"--device", "16384x1"},
         "--device: expected WIDTHxHEIGHT, each side 64 to 8192 pixels and the longer at most 4 "
         "times the shorter, got '16384x1'\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", path("data")});
        ProcessResult r = runZellivan(args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0];
        // The whole error text is compared, so an extra line of output fails as well as a wrong
        // reason.
        EXPECT_EQ(r.err, c.message);
    }
}

TEST_F(ZellivanOutput, ARecordingIsCreatedWithoutFollowingAPlantedLink) {
    auto recordTo = [&](const std::string& target) {
        return runDemo(
            {"--headless", "--data-dir", path("data"), "--frames", "2", "--record", target});
    };
    // A link to nothing is refused rather than followed to create a file elsewhere.
    fs::create_symlink(path("nowhere.rec"), path("planted.rec"));
    ProcessResult planted = recordTo(path("planted.rec"));
    EXPECT_NE(planted.exitCode, 0);
    EXPECT_NE(planted.err.find("is a link to nothing"), std::string::npos) << planted.err;
    EXPECT_FALSE(fs::exists(path("nowhere.rec")));

    // A regular file is emptied and written; a new one is created.
    writeFile(path("old.rec"), std::string(100000, 'x'));
    ProcessResult old = recordTo(path("old.rec"));
    EXPECT_EQ(old.exitCode, 0) << old.err;
    EXPECT_EQ(readFile(path("old.rec")).rfind("zellivan-recording", 0), 0u);
    // The size proves the emptying. Two frames written over the start of the old file would pass
    // the prefix check but leave its length at 100000.
    EXPECT_LT(fs::file_size(path("old.rec")), 100000u);
    ProcessResult fresh = recordTo(path("new.rec"));
    EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
    EXPECT_TRUE(fs::is_regular_file(path("new.rec")));
}

}  // namespace
}  // namespace apptest
