// Screen capture: the next drawn frame, read back at once and compressed into a PNG file a few
// rows at a time over the frames that follow.
#include "engine/render/ScreenCapture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/RenderContext.h"
#include "engine/scene/SceneHost.h"
#include "engine/storage/FileUtils.h"
#include "image/PngWriter.h"
#include "render/CapturesInProgress.h"

namespace engine::utils {

namespace {

using Callback = std::function<void(bool succeeded, const std::string& fullPath)>;
using Clock = std::chrono::steady_clock;

// Rows compressed between two looks at the clock: about a tenth of a millisecond of work at a
// width of 1080.
constexpr int kRowsPerStep = 8;

// Names tried for the file being written when something not ours holds the usual one.
constexpr int kPartialNamesTried = 8;

// A frame read back, on its way into its file.
struct PendingCapture {
    std::string fullPath;
    std::string partialPath;
    Callback callback;
    FramePixels pixels;
    PngWriter writer;
    int rowsWritten = 0;
};

std::deque<std::unique_ptr<PendingCapture>>& pendingCaptures() {
    static std::deque<std::unique_ptr<PendingCapture>> pending;
    return pending;
}

// Requests whose frame has not been drawn yet: the token lives as long as the request does,
// whether it runs or the director drops it.
int requestsWaiting = 0;
struct RequestToken {
    RequestToken() { ++requestsWaiting; }
    ~RequestToken() { --requestsWaiting; }
    RequestToken(const RequestToken&) = delete;
    RequestToken& operator=(const RequestToken&) = delete;
};

// "<name>.png.partial", then "<name>.png.partial-1", -2...: FileUtils knows them all as
// pictures on their way, and removes those a crash left.
std::string partialPathOf(const std::string& fullPath, int attempt) {
    return fullPath + ".partial" + (attempt == 0 ? "" : "-" + std::to_string(attempt));
}

// Removes the file being written, unless someone else's file has taken its name since.
void removePartialFile(const PendingCapture& capture) {
    if (capture.writer.isFileAt(capture.partialPath)) {
        std::remove(capture.partialPath.c_str());
    }
}

// Creates the file the picture is written into. Something that is not ours under its name (a
// link, a folder, another process's capture) is left alone: the next name is tried.
bool openPartialFile(PendingCapture& capture) {
    for (int attempt = 0; attempt < kPartialNamesTried; ++attempt) {
        capture.partialPath = partialPathOf(capture.fullPath, attempt);
        if (capture.writer.open(capture.partialPath, capture.pixels.width, capture.pixels.height)) {
            return true;
        }
        if (errno != EEXIST && errno != EBUSY) {
            removePartialFile(capture);
            break;
        }
    }
    logError("captureScreen: cannot write '%s': %s", capture.partialPath.c_str(),
             capture.writer.getError().c_str());
    return false;
}

// The picture takes the place of a file, or of a link (never what it points to); a device, a
// pipe or a folder under its name is never replaced (a script may name any path).
bool mayReplace(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return errno == ENOENT;
    }
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

void logNotReplaced(const std::string& path) {
    logError("captureScreen: '%s' is not a regular file; not replacing it", path.c_str());
}

// Reads the drawn frame back and opens its file; false (reported) when either fails.
bool startCapture(PendingCapture& capture) {
    RenderContext* context = RenderContext::getInstalled();
    if (!context || !SceneHost::get().getRenderer()) {
        logError("captureScreen: nothing is drawn; '%s' not written", capture.fullPath.c_str());
        return false;
    }
    if (capture.fullPath.empty()) {
        logError("captureScreen: no writable folder for the capture");
        return false;
    }
    if (!mayReplace(capture.fullPath)) {
        logNotReplaced(capture.fullPath);
        return false;
    }
    if (!context->readLastFrame(capture.pixels)) {
        logError("captureScreen: '%s' not written", capture.fullPath.c_str());
        return false;
    }
    return openPartialFile(capture);
}

// Compresses the next rows (never past the end of a strip), and lets a strip go once it is
// all written; false (reported) when writing fails.
bool writeStep(PendingCapture& capture) {
    FramePixels& pixels = capture.pixels;
    const int first = capture.rowsWritten;
    const int stripEnd = std::min(
        pixels.height, (first / FramePixels::kRowsPerStrip + 1) * FramePixels::kRowsPerStrip);
    const int count = std::min(kRowsPerStep, stripEnd - first);
    const std::ptrdiff_t pitch = std::ptrdiff_t(pixels.width) * 3;
    if (!capture.writer.writeRows(pixels.row(first), count, pitch)) {
        logError("captureScreen: cannot write '%s': %s", capture.fullPath.c_str(),
                 capture.writer.getError().c_str());
        return false;
    }
    capture.rowsWritten += count;
    if (capture.rowsWritten == stripEnd) {
        pixels.strips[std::size_t(first / FramePixels::kRowsPerStrip)].reset();
    }
    return true;
}

bool isWritten(const PendingCapture& capture) {
    return capture.rowsWritten == capture.pixels.height;
}

// Ends the file and gives it its real name; false (reported, nothing left) when that fails.
bool finishFile(PendingCapture& capture) {
    const std::string& partial = capture.partialPath;
    if (!capture.writer.finish()) {
        logError("captureScreen: cannot write '%s': %s", capture.fullPath.c_str(),
                 capture.writer.getError().c_str());
        removePartialFile(capture);
        return false;
    }
    // Only our own picture goes under the real name.
    if (!capture.writer.isFileAt(partial)) {
        logError("captureScreen: '%s' was replaced while written", partial.c_str());
        return false;
    }
    if (!mayReplace(capture.fullPath)) {
        logNotReplaced(capture.fullPath);
        removePartialFile(capture);
        return false;
    }
    if (std::rename(partial.c_str(), capture.fullPath.c_str()) != 0) {
        logError("captureScreen: cannot rename '%s' to '%s'", partial.c_str(),
                 capture.fullPath.c_str());
        removePartialFile(capture);
        return false;
    }
    return true;
}

// Rows the frames after the captured one write even when their time is up, so that a picture
// is done within kCaptureFramesAtMost of them.
int rowsOwedEachFrame(const PendingCapture& capture) {
    return (capture.pixels.height + kCaptureFramesAtMost - 1) / kCaptureFramesAtMost;
}

// Works on the oldest captures until `deadline`, and on until `rowsOwed` rows are written. A
// callback may ask for another capture: it joins the queue's end, so the finished one leaves it
// first.
void advanceCaptures(Clock::time_point deadline, int rowsOwed) {
    std::deque<std::unique_ptr<PendingCapture>>& pending = pendingCaptures();
    int rowsWritten = 0;
    while (!pending.empty() && (rowsWritten < rowsOwed || Clock::now() < deadline)) {
        PendingCapture& oldest = *pending.front();
        const int rowsBefore = oldest.rowsWritten;
        const bool wrote = writeStep(oldest);
        rowsWritten += oldest.rowsWritten - rowsBefore;
        if (wrote && !isWritten(oldest)) {
            continue;
        }
        std::unique_ptr<PendingCapture> done = std::move(pending.front());
        pending.pop_front();
        bool succeeded = false;
        if (wrote) {
            succeeded = finishFile(*done);
        } else {
            // The writer has closed the file already.
            removePartialFile(*done);
        }
        if (done->callback) {
            done->callback(succeeded, done->fullPath);
        }
    }
}

// Each frame's share, after it is drawn, for as long as captures are under way.
void scheduleAdvance() {
    SceneHost::get().addAfterDrawCallback([] {
        const std::deque<std::unique_ptr<PendingCapture>>& pending = pendingCaptures();
        const int rowsOwed = pending.empty() ? 0 : rowsOwedEachFrame(*pending.front());
        advanceCaptures(Clock::now() + kCaptureTimePerFrame, rowsOwed);
        if (!pendingCaptures().empty()) {
            scheduleAdvance();
        }
    });
}

void beginCapture(std::string fullPath, Callback callback) {
    // The read-back counts against this frame's share: a small screen is done in it.
    const Clock::time_point deadline = Clock::now() + kCaptureTimePerFrame;
    auto capture = std::make_unique<PendingCapture>();
    capture->fullPath = std::move(fullPath);
    capture->callback = std::move(callback);
    if (!startCapture(*capture)) {
        if (capture->callback) {
            capture->callback(false, capture->fullPath);
        }
        return;
    }
    std::deque<std::unique_ptr<PendingCapture>>& pending = pendingCaptures();
    const bool advancing = !pending.empty();
    pending.push_back(std::move(capture));
    advanceCaptures(deadline, 0);
    if (!advancing && !pending.empty()) {
        scheduleAdvance();
    }
}

}  // namespace

void captureScreen(Callback callback, const std::string& filename) {
    std::string fullPath = FileUtils::getInstance()->writablePathFor(filename);
    if (RenderContext* context = RenderContext::getInstalled()) {
        // A context that skips unseen frames must draw this one.
        context->requestDraw();
    }
    // Success or failure is told after the frame, on the main thread, never from inside the
    // caller's own call.
    auto token = std::make_shared<RequestToken>();
    SceneHost::get().addAfterDrawCallback(
        [callback = std::move(callback), fullPath = std::move(fullPath), token]() mutable {
            beginCapture(std::move(fullPath), std::move(callback));
        });
}

void finishPendingCaptures() {
    advanceCaptures(Clock::time_point::max(), 0);
}

int capturesInProgress() {
    return requestsWaiting + int(pendingCaptures().size());
}

}  // namespace engine::utils
