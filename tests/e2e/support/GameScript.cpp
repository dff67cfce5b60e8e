// GameScript: building and writing the steps.
#include "support/GameScript.h"

#include <cmath>

namespace e2e {

namespace {

// Whole pixels, so that the binary parses exactly the point the in-process game was given.
engine::Point wholePixels(engine::Point p) {
    // Halves round away from zero, so 100.5 becomes 101.
    return engine::Point(std::round(p.x), std::round(p.y));
}

std::string pointText(engine::Point p) {
    // The cast drops any fraction, which loses nothing here because down() and move() have already
    // rounded; an unrounded 99.7 would come out as 99.
    return std::to_string(static_cast<long>(p.x)) + " " + std::to_string(static_cast<long>(p.y));
}

}  // namespace

// Every builder method ends up here, so steps_ holds the steps in call order, and returning *this
// is what lets calls be chained.
GameScript& GameScript::add(ScriptStep step) {
    steps_.push_back(std::move(step));
    return *this;
}

GameScript& GameScript::frames(int count) {
    // A zero or negative count adds no step, so each Frames step stored holds at least one frame.
    if (count <= 0) {
        return *this;
    }
    ScriptStep step;
    step.frames = count;
    return add(step);
}

GameScript& GameScript::seconds(double seconds) {
    // The small subtraction keeps floating-point error from adding a frame when the product lands
    // just above a whole number. 0.5 s gives 30 frames, 0.51 s gives 30.6 and so 31, and 0 s adds
    // nothing.
    return frames(static_cast<int>(std::ceil(seconds * kFramesPerSecond - 1e-6)));
}

GameScript& GameScript::down(engine::Point view, int touchId) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Down;
    // Rounded when stored, not when written, so steps() and text() give the same point.
    step.point = wholePixels(view);
    step.touchId = touchId;
    return add(step);
}

GameScript& GameScript::move(engine::Point view, int touchId) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Move;
    step.point = wholePixels(view);
    step.touchId = touchId;
    return add(step);
}

GameScript& GameScript::up(int touchId) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Up;
    step.touchId = touchId;
    return add(step);
}

GameScript& GameScript::cancel(int touchId) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Cancel;
    step.touchId = touchId;
    return add(step);
}

GameScript& GameScript::tap(engine::Point view, int touchId) {
    // The frame between press and release keeps them out of the same frame. The closing frame
    // merges with frames that follow: tap(p).frames(30) ends in "frames 31".
    return down(view, touchId).frames(1).up(touchId).frames(1);
}

GameScript& GameScript::background() {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Background;
    return add(step);
}

GameScript& GameScript::foreground() {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Foreground;
    return add(step);
}

GameScript& GameScript::key(char key) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Key;
    step.key = key;
    return add(step);
}

GameScript& GameScript::screenshot(const std::string& file) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Screenshot;
    step.path = file;
    return add(step);
}

GameScript& GameScript::dump(const std::string& file) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Dump;
    step.path = file;
    return add(step);
}

std::string GameScript::text() const {
    std::string out;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const ScriptStep& step = steps_[i];
        // Consecutive frame steps are written as one, keeping scripts short.
        if (step.kind == ScriptStep::Kind::Frames) {
            int frames = step.frames;
            while (i + 1 < steps_.size() && steps_[i + 1].kind == ScriptStep::Kind::Frames) {
                // Advancing i here leaves it on the last merged step, so the outer loop goes on
                // with the first step that isn't Frames. steps_ itself stays unmerged.
                frames += steps_[++i].frames;
            }
            out += "frames " + std::to_string(frames) + "\n";
            // This line already has its line break, so the shared one below is skipped.
            continue;
        }
        const std::string id = " " + std::to_string(step.touchId);
        switch (step.kind) {
            // Not reached, since Frames steps are handled above; it keeps the switch naming every
            // kind.
            case ScriptStep::Kind::Frames:
                break;
            case ScriptStep::Kind::Down:
                out += "down " + pointText(step.point) + id;
                break;
            case ScriptStep::Kind::Move:
                out += "move " + pointText(step.point) + id;
                break;
            case ScriptStep::Kind::Up:
                out += "up" + id;
                break;
            case ScriptStep::Kind::Cancel:
                out += "cancel" + id;
                break;
            case ScriptStep::Kind::Background:
                out += "background";
                break;
            case ScriptStep::Kind::Foreground:
                out += "foreground";
                break;
            case ScriptStep::Kind::Key:
                // The std::string is needed: adding a char to a bare literal would move the
                // pointer instead of appending.
                out += std::string("key ") + step.key;
                break;
            case ScriptStep::Kind::Screenshot:
                out += "screenshot " + step.path;
                break;
            case ScriptStep::Kind::Dump:
                out += step.path.empty() ? "dump" : "dump " + step.path;
                break;
        }
        out += '\n';
    }
    return out;
}

}  // namespace e2e
