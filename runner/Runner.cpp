// Runner: start-up, the frame loop and shutdown of the game's executable.
//
// Sections: start-up (files, audio, display), the loop, shutdown.
#include "Runner.h"

#include <cstdio>
#include <filesystem>
#include <limits>

#include "FrameDriver.h"
#include "FramePacer.h"
#include "FrontEnd.h"
#include "Recording.h"
#include "ReplayFrames.h"
#include "SceneDump.h"
#include "Script.h"
#include "ScriptPlayer.h"
#include "Session.h"
#include "SignalStop.h"
#include "TextLines.h"
#include "TouchMarks.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/PortableMath.h"
#include "engine/base/Ref.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Texture2D.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

namespace runner {

namespace {

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

int runMain(int argc, const char* const* argv, const Game& game) {
    Options options;
    if (auto exitCode = parseOptions(argc, argv, game.program, options))
        return *exitCode;
    Runner runner(std::move(options));
    return runner.run(game);
}

Runner::Runner(Options options) : options_(std::move(options)) {}

Runner::~Runner() {
    shutDown();
}

// --- Start-up ---------------------------------------------------------------------------

int Runner::run(const Game& game) {
    program_ = game.program;
    const int exitCode = startAndRun(game);
    // A run refused before its first frame is over too: the page learns of a refused replay
    // as of any other end, or it would say nothing at all.
    if (!runEndTold_ && onRunEnd_) {
        runEndTold_ = true;
        onRunEnd_(exitCode);
    }
    return exitCode;
}

int Runner::startAndRun(const Game& game) {
    // A window hears Ctrl-C and SIGTERM as SDL's quit event; headless, nobody reads that. SDL
    // leaves SIGHUP (a closed terminal) alone, so a window stops on it like a headless run.
    frontEnd_ = makeFrontEnd(options_, program_);
    installStopSignals(!frontEnd_->hearsStopAsQuit());
    // Scripts and recordings are checked whole before anything runs.
    int exitCode = 0;
    std::unique_ptr<FrameDriver> driver = loadDriver(game, exitCode);
    if (!driver)
        return stopSignal() != 0 ? exitCodeForSignal(stopSignal()) : exitCode;
    // Without its files the game would run on a black screen and still exit 0.
    if (options_.assetsDir.empty()) {
        std::fprintf(stderr,
                     "%s: cannot find the game's files; name their folder with --assets DIR\n",
                     program_.name.c_str());
        return 2;
    }
    if (!isDirectory(options_.assetsDir)) {
        std::fprintf(stderr, "--assets: %s is not a folder\n",
                     engine::printableText(options_.assetsDir).c_str());
        return 2;
    }
    if (options_.verbose)
        std::fprintf(stderr, "assets: %s\n", engine::printableText(options_.assetsDir).c_str());
    if (!options_.replayFile.empty() &&
        !replayStart_.prepare(recordedStart_, options_, program_.name))
        return 1;
    configureFiles();
    // Before the first frame, as --dump is: a day of frames must not end in a refused output.
    if (const std::string why = driver->refusedOutput(); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    if (!options_.recordFile.empty()) {
        recorder_ = std::make_unique<RecordingWriter>();
        std::string whyNot;
        // Read before the game reads (and perhaps rewrites) its settings.
        const StartState start = readStartState(options_);
        if (!recorder_->open(options_.recordFile, options_.device, start, whyNot)) {
            std::fprintf(stderr, "--record: %s\n", whyNot.c_str());
            return 2;
        }
    }
    engine::GLView::setDefaultFrameSize(options_.device);

    std::unique_ptr<engine::Application> app = game.makeApp(options_);
    if (!app) {
        std::fprintf(stderr, "%s: the application could not be created\n", program_.name.c_str());
        return 1;
    }
    app->initGLContextAttrs();
    if (!frontEnd_->open(options_, drawEveryFrame_))
        return 1;
    frontEnd_->configureAudio(options_);

    int result = runSession(*app, *driver, game);
    // The scene and its textures go before the renderer they were made with.
    shutDown();
    app.reset();
    return result;
}

int Runner::runSession(engine::Application& app, FrameDriver& driver, const Game& game) {
    Session session(app, options_.verbose);
    session.installInputHook();
    session.setRecorder(recorder_.get());
    session.setKeyHandler(game.onKey);
    engine::RefPtr<TouchMarks> marks;
    if (options_.showTouches) {
        marks = engine::RefPtr<TouchMarks>(TouchMarks::create());
        session.setTouchMarks(marks.get());
    }
    // A replay plays what was recorded, and the computer finger plays alone: the live mouse
    // must not add to either.
    const bool live = options_.replayFile.empty();
    frontEnd_->connect(session, options_.verbose, live, live && !options_.autoplay);
    int result = 1;
    if (app.applicationDidFinishLaunching()) {
        engine::Director* director = engine::Director::getInstance();
        if (!director->getOpenGLView()) {
            director->setOpenGLView(engine::GLView::create(program_.title));
        }
        frontEnd_->retitle();
        session_ = &session;
        result = loop(driver, session);
        session_ = nullptr;
    } else {
        std::fprintf(stderr, "%s: the application failed to launch\n", program_.name.c_str());
    }
    // Closed at the run's end, with its end line; again here for a run that never began.
    if (recorder_)
        recorder_->close();
    // A settings change still waiting for another process's lock gets a bounded wait.
    if (engine::SettingsStore* settings = engine::SettingsStore::getInstanceIfCreated())
        settings->finishPendingSave();
    frontEnd_->disconnect();
    return result;
}

std::unique_ptr<FrameDriver> Runner::loadDriver(const Game& game, int& exitCode) {
    exitCode = 2;
    // "--script: cannot open missing.txt: No such file or directory"
    auto read = [](const char* option, const std::string& path,
                   std::size_t maxBytes) -> std::optional<std::string> {
        std::string whyNot;
        auto text = readTextFile(path, maxBytes, whyNot);
        if (!text)
            std::fprintf(stderr, "%s: %s\n", option, whyNot.c_str());
        return text;
    };
    if (!options_.scriptFile.empty()) {
        auto text = read("--script", options_.scriptFile, kMaxScriptBytes);
        if (!text)
            return nullptr;
        ScriptParseResult parsed = parseScript(*text, program_.keys);
        if (parsed.error) {
            std::fprintf(stderr, "%s\n", parsed.error->format(options_.scriptFile).c_str());
            return nullptr;
        }
        return std::make_unique<ScriptPlayer>(std::move(parsed.script), options_.scriptFile);
    }
    if (!options_.replayFile.empty())
        return loadReplay();
    if (options_.autoplay) {
        std::unique_ptr<FrameDriver> clock = frontEnd_->endlessClock();
        exitCode = 0;
        return game.makeAutoplay ? game.makeAutoplay(std::move(clock), options_) : std::move(clock);
    }
    return frontEnd_->clock(options_);
}

// The file is read through once before anything plays, so that a damaged or cut one is refused
// now, then again as the frames play: memory does not grow with the file.
std::unique_ptr<FrameDriver> Runner::loadReplay() {
    const std::string& path = options_.replayFile;
    std::string whyNot;
    std::unique_ptr<RecordingReader> check = RecordingReader::open(path, program_, whyNot);
    if (!check) {
        std::fprintf(stderr, "--replay: %s\n", engine::printableText(whyNot).c_str());
        return nullptr;
    }
    // A long file takes a while to read through: a stop signal ends that too.
    auto stopped = [] { return stopSignal() != 0; };
    check->setStopRequest(stopped);
    if (!checkRecording(*check, path))
        return nullptr;
    const RecordingHeader header = check->header();
    check.reset();
    std::unique_ptr<RecordingReader> player = RecordingReader::open(path, program_, whyNot);
    if (player)
        player->setStopRequest(stopped);
    if (!player || !player->readHeader()) {
        if (player && player->stopped())
            return nullptr;
        std::fprintf(
            stderr, "--replay: %s\n",
            player ? "the file changed while it was read" : engine::printableText(whyNot).c_str());
        return nullptr;
    }
    if (header.version < 3) {
        std::fprintf(stderr,
                     "replay: this recording was made before recordings marked their end, so it "
                     "cannot be checked for cuts\n");
    }
    // An older one was made with the C library's arithmetic, and plays the same game with it.
    engine::math::useCLibraryFunctions(header.version < 3);
    // The game must see the screen it was recorded on, and start from the records it had.
    options_.device = header.device;
    recordedStart_ = header.start;
    return std::make_unique<ReplayFrames>(std::move(player), path);
}

void Runner::configureFiles() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->addSearchPath(options_.assetsDir, true);
    // Without a writable folder the game is still playable; it just remembers nothing.
    if (!options_.dataDir.empty() && files->createDirectories(options_.dataDir)) {
        files->setWritablePath(options_.dataDir);
    } else {
        std::fprintf(stderr, "--data-dir: cannot create %s; nothing will be saved\n",
                     engine::printableText(options_.dataDir).c_str());
        files->setWritablePath("");
    }
}

// --- The loop ---------------------------------------------------------------------------

int Runner::loop(FrameDriver& driver, Session& session) {
    // The run ends inside the last step, so that a front end whose loop never returns (the
    // browser's) still sees the dump and the recording's end written.
    std::optional<int> result;
    auto step = [this, &driver, &session, &result] {
        if (result)
            return false;
        if (stepFrame(driver, session))
            return true;
        result = finishRun(driver, session);
        return false;
    };
    frontEnd_->runLoop(step);
    return result ? *result : finishRun(driver, session);
}

int Runner::finishRun(FrameDriver& driver, Session& session) {
    // A screenshot asked for in the last frames is still being written.
    engine::utils::finishPendingCaptures();
    int result = driver.exitCode();
    if (int signal = stopSignal())
        result = exitCodeForSignal(signal);
    if (!writeFinalDump() && result == 0)
        result = 1;
    if (recorder_) {
        recorder_->writeEnd(session.isInBackground());
        if (!recorder_->close()) {
            std::fprintf(stderr, "--record: writing %s failed\n",
                         engine::printableText(options_.recordFile).c_str());
            if (result == 0)
                result = 1;
        }
    }
    if (onRunEnd_ && !runEndTold_) {
        runEndTold_ = true;
        onRunEnd_(result);
    }
    return result;
}

std::string Runner::recordingSoFar() const {
    if (!recorder_)
        return {};
    std::string whyNot;
    std::optional<std::string> text =
        readTextFile(recorder_->path(), std::numeric_limits<std::size_t>::max(), whyNot);
    if (!text)
        return {};
    return *text + recorder_->endText(session_ && session_->isInBackground());
}

bool Runner::stepFrame(FrameDriver& driver, Session& session) {
    if (stopSignal() != 0)
        return false;
    // The first screen plays on while the rest of the game's files arrive (in a browser), but
    // what the player does waits for them: it would lead to pictures and sounds not there yet.
    session.setInputHeld(engine::FileUtils::getInstance()->hasArrivingFiles());
    if (!frontEnd_->pumpEvents())
        return false;
    std::optional<float> delta = driver.nextFrame(session);
    if (!delta)
        return false;
    if (observer_) {
        runObservedFrame(session, *delta);
    } else {
        session.runFrame(*delta);
    }
    return true;
}

void Runner::runObservedFrame(Session& session, float delta) {
    engine::RenderContext& context = frontEnd_->context();
    const std::uint64_t drawnBefore = context.getFramesDrawn();
    const double start = steadySeconds();
    session.runFrame(delta);
    FrameTiming timing;
    timing.seconds = steadySeconds() - start;
    timing.frame = observedFrames_++;
    timing.drawn = context.getFramesDrawn() != drawnBefore;
    observer_(timing);
}

// --- Shutdown ---------------------------------------------------------------------------

bool Runner::writeFinalDump() {
    if (options_.dumpFile.empty())
        return true;
    std::string whyNot;
    if (writeSceneDump(options_.dumpFile, whyNot))
        return true;
    std::fprintf(stderr, "--dump: %s\n", whyNot.c_str());
    return false;
}

void Runner::shutDown() {
    if (!frontEnd_ || !frontEnd_->opened())
        return;
    engine::Director::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::AudioEngine::destroyInstance();
    engine::AutoreleasePool::getInstance().drain();
    frontEnd_->close();
}

}  // namespace runner
