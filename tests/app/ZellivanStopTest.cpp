// What stops a headless run and what can never hold it up: two stop signals at once, a pipe
// nobody reads or writes given to a file option, an output checked before the first frame, and
// file text or names that would drive the terminal when they are quoted in an error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/Zellivan.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

const EnvChanges kHeadless = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};

class ZellivanStop : public FolderTest {
  protected:
    ZellivanStop() : FolderTest("stop") {}
};

// Bytes below 0x20 other than the line ends: what a terminal would act on.
std::size_t rawControlBytes(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x20 && ch != '\n';
    }));
}

// A pipe's reader: open from the start, so that writing to the pipe never fails, and small, so
// that a dump fills it and its writer waits until it is read.
class SlowReader {
  public:
    explicit SlowReader(const std::string& fifo)
        : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        if (fd_ >= 0)
            ::fcntl(fd_, F_SETPIPE_SZ, 4096);
    }
    ~SlowReader() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    // Everything the writer writes, once it has come, until it closes (or dies).
    std::string readToEnd() {
        std::string text;
        char buffer[4096];
        for (auto deadline = std::chrono::steady_clock::now() + 60s;
             std::chrono::steady_clock::now() < deadline;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 && !text.empty()) {
                break;  // the writer closed
            } else {
                // No writer yet (0), or nothing written yet (EAGAIN).
                pollfd ready{fd_, POLLIN, 0};
                ::poll(&ready, 1, 5);
            }
        }
        return text;
    }

  private:
    int fd_ = -1;
};

// timeout(1) and process managers signal the process and then its group: the second signal
// comes while the first stop is being made (here, while its dump waits for a slow reader) and
// must not cut it short.
TEST_F(ZellivanStop, ASecondSignalWithTheFirstDoesNotCutTheCleanStopShort) {
    ASSERT_EQ(mkfifo(path("dump").c_str(), 0600), 0);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(path("run.rec"));
        SlowReader reader(path("dump"));
        ASSERT_TRUE(reader.isOpen());
        BackgroundProcess run;
        ASSERT_TRUE(
            run.start({ZELLIVAN_DEMO_EXE, "--headless", "--data-dir", path("data"), "--frames",
                       "216000", "--dump", path("dump"), "--record", path("run.rec")},
                      kHeadless, "", path("err")));
        // Under way: its recording holds frames (and the check after its 600th).
        ASSERT_TRUE(waitForText(path("run.rec"), "\ncheck 600\n", 60s)) << readFile(path("err"));
        run.send(signal);
        ASSERT_TRUE(run.waitUntilDelivered(signal, 30s)) << readFile(path("err"));
        run.send(signal);
        ASSERT_TRUE(run.waitUntilDelivered(signal, 30s)) << readFile(path("err"));
        const std::string dump = reader.readToEnd();
        EXPECT_EQ(run.stop(0, 60s), 128 + signal) << readFile(path("err"));
        EXPECT_EQ(run.terminatingSignal(), 0) << "killed by the second signal";
        EXPECT_EQ(json::parse(dump, nullptr, false)["type"], "Scene") << "--dump is written whole";
    }
}

// Each file option given a FIFO that no other process has open: nothing waits in open(2).
TEST_F(ZellivanStop, APipeThatNothingReadsOrWritesNeverHoldsTheRun) {
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"--frames", "2", "--record", path("pipe")},
         2,
         "--record: " + path("pipe") + " is a pipe that nothing reads\n"},
        {{"--frames", "2", "--dump", path("pipe")},
         1,
         "--dump: " + path("pipe") + " is a pipe that nothing reads\n"},
        {{"--replay", path("pipe")}, 2, ""},
        // Nothing was written to it: an empty script, which runs no frame.
        {{"--script", path("pipe")}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 2]);
        std::vector<std::string> args = {"--headless", "--data-dir", path("data")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.begin(), ZELLIVAN_DEMO_EXE);
        ProcessResult r = runProcess(args, kHeadless, 60s);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_fifo(path("pipe")));
    }
}

// A script read from a pipe whose writer never writes: the first Ctrl-C stops the wait.
TEST_F(ZellivanStop, TheFirstSignalStopsAWaitForInput) {
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    const int writer = ::open(path("pipe").c_str(), O_RDWR | O_CLOEXEC);  // a writer, silent
    ASSERT_GE(writer, 0);
    BackgroundProcess run;
    ASSERT_TRUE(run.start(
        {ZELLIVAN_DEMO_EXE, "--headless", "--data-dir", path("data"), "--script", path("pipe")},
        kHeadless, "", path("err")));
    // Its handlers are in place once it has opened the pipe (itself: not a copy of the
    // test's own descriptors before the exec).
    const std::string proc = "/proc/" + std::to_string(run.pid());
    auto hasOpened = [&] {
        std::error_code ec;
        if (fs::read_symlink(proc + "/exe", ec) != fs::path(ZELLIVAN_EXE))
            return false;
        for (const auto& entry : fs::directory_iterator(proc + "/fd", ec)) {
            if (fs::read_symlink(entry.path(), ec) == fs::path(path("pipe")))
                return true;
        }
        return false;
    };
    for (auto deadline = std::chrono::steady_clock::now() + 60s;
         !hasOpened() && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(run.stop(SIGINT, 30s), 128 + SIGINT) << readFile(path("err"));
    ::close(writer);
}

TEST_F(ZellivanStop, ADumpThatCannotBeWrittenIsRefusedBeforeTheFirstFrame) {
    fs::create_directory(path("folder"));
    writeFile(path("file"), "");
    const struct {
        std::string dump;
        std::string message;
    } cases[] = {
        {path("missing/end.json"),
         "--dump: cannot write " + path("missing/end.json") + ": No such file or directory\n"},
        {path("folder"), "--dump: " + path("folder") + " is a folder\n"},
        {path("file/end.json"),
         "--dump: cannot write " + path("file/end.json") + ": Not a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        ProcessResult r = runZellivan({"--headless", "--autoplay", "--games", "100", "--data-dir",
                                       path("data"), "--dump", c.dump});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "") << "no game was played";
    }
}

// So is each file a script writes, a dump's or a screenshot's: a day of frames is not run to
// fail at its last line. A bare name goes into the data folder, made before the check.
TEST_F(ZellivanStop, AScriptsOutputThatCannotBeWrittenIsRefusedBeforeTheFirstFrame) {
    const std::string missing = path("missing");
    const struct {
        std::string last;
        int exitCode;
        std::string err;
    } cases[] = {
        {"dump " + missing + "/end.json", 2,
         "script.txt:3: cannot write " + missing +
             "/end.json: No such file or directory in 'dump " + missing + "/end.json'\n"},
        {"screenshot " + missing + "/end.png", 2,
         "script.txt:3: cannot write " + missing +
             "/end.png: No such file or directory in 'screenshot " + missing + "/end.png'\n"},
        {"dump end.json\nscreenshot end.png", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        fs::remove_all(path("data"));
        ProcessResult r = runDemo({"--headless", "--data-dir", path("data"), "--script",
                                   script("dump\nframes 600\n" + c.last + "\n")});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
        EXPECT_EQ(r.out.empty(), c.exitCode != 0)
            << "the first line's dump is written only in a run";
    }
    EXPECT_TRUE(fs::exists(path("data/end.json")));
}

// A line holding ESC ]0;... (retitles the terminal) or ESC [2J (clears it) is shown escaped, and
// once.
TEST_F(ZellivanStop, ControlBytesInAFileAreShownEscapedAndOnce) {
    const std::string title = "\x1b]0;owned\x07";
    const std::string clear = "\x1b[2J";
    writeFile(path("bad.txt"), "wait 1\n" + title + " 1\n");
    writeFile(path("bad.rec"), "zellivan-recording 2\ndevice 750 1334\n" + clear + "\n");
    const struct {
        const char* option;
        std::string file;
        std::string shown;
    } cases[] = {
        {"--script", path("bad.txt"), "bad.txt:2: control character in '\\x1b]0;owned\\x07 1'\n"},
        {"--replay", path("bad.rec"), "bad.rec:3: control character in '\\x1b[2J'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ProcessResult r = runDemo({"--headless", "--data-dir", path("data"), c.option, c.file});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.ends_with(c.shown)) << r.err;
        EXPECT_EQ(rawControlBytes(r.err), 0u) << "a raw control byte reached the terminal";
        EXPECT_EQ(r.err.find("\\x1b"), r.err.rfind("\\x1b")) << "shown twice: " << r.err;
    }
}

// A name that holds them (a received file's, a glob's match) is shown escaped too, whichever
// option or message quotes it.
TEST_F(ZellivanStop, ControlBytesInANameAreShownEscaped) {
    const std::string name = path("x\x1b]0;owned\x07");
    const std::string shown = "x\\x1b]0;owned\\x07";
    writeFile(path("plain"), "");
    // A data folder whose settings cannot be saved: its file links into a folder not there.
    const std::string data = name + ".data";
    fs::create_directory(data);
    fs::create_symlink("missing/settings.plist", data + "/settings.plist");
    const std::string pressM = script("key M\nframes 1\n");
    const std::vector<std::string> cases[] = {
        {"--headless", "--script", name},
        {"--headless", "--replay", name},
        {"--headless", "--frames", "1", "--dump", name + "/end.json"},
        {"--headless", "--frames", "1", "--record", name + "/run.rec"},
        {"--headless", "--frames", "1", "--assets", name},
        {"--headless", "--frames", "1", "--data-dir", path("plain") + "/" + name},
        {"--headless", "--frames", "1", "--device", name},
        {"--headless", "--script", pressM, "--data-dir", data},
        {"--headless", "--frames", "1", name},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[args.size() - 2]);
        ProcessResult r = runZellivan(args);
        EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
        EXPECT_EQ(rawControlBytes(r.err), 0u) << "a raw control byte reached the terminal";
    }
}

}  // namespace
}  // namespace apptest
