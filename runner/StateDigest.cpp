// StateDigest: walks the scene as the dump does and hashes each node's fields; reads the
// touches, the settings and the generators' states.
//
// Sections: hashing; node digests; the scene; the rest of the state.
#include "StateDigest.h"

#include <cstdio>
#include <cstdlib>

#include "TouchMarks.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/storage/SettingsStore.h"

namespace runner {

namespace {

// As deep as the dump goes.
constexpr int kMaxDepth = 256;
constexpr std::size_t kMaxPathLength = 2000;

// --- Hashing ------------------------------------------------------------------------------

class Hasher {
  public:
    explicit Hasher(DigestFormat format = DigestFormat::Version3) : format_(format) {}
    Hasher& add(const void* data, std::size_t size) {
        hash_ = fnv1a(hash_, data, size);
        return *this;
    }
    Hasher& add(float value) { return add(&value, sizeof value); }
    Hasher& add(std::int32_t value) { return add(&value, sizeof value); }
    Hasher& add(std::uint64_t value) { return add(&value, sizeof value); }
    Hasher& add(const std::string& text) {
        // The length first, so that "ab" + "c" and "a" + "bc" differ. Version 2 hashed it as
        // the platform's size_t; from version 3 it is 64 bits everywhere (the browser's is 32).
        if (format_ == DigestFormat::Version2) {
            const std::size_t size = text.size();
            add(&size, sizeof size);
        } else {
            add(static_cast<std::uint64_t>(text.size()));
        }
        return add(text.data(), text.size());
    }
    std::uint64_t full() const { return hash_; }
    std::uint32_t value() const { return static_cast<std::uint32_t>(hash_ ^ (hash_ >> 32)); }

  private:
    DigestFormat format_;
    std::uint64_t hash_ = kFnvOffset;
};

// --- Node digests -------------------------------------------------------------------------

// Spaces would split the recording's words and "#" starts a comment there.
std::string pathStep(const std::string& label) {
    std::string step = label.empty() ? "?" : label;
    for (char& c : step) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == '#' || u == '/' || u == 0x7f)
            c = '_';
    }
    return step;
}

NodeDigest digestOf(engine::Node* node, const engine::NodeDescription& description,
                    DigestFormat format) {
    NodeDigest digest;
    const engine::Point& at = node->getPosition();
    const engine::Size& size = node->getContentSize();
    Hasher position(format);
    position.add(at.x)
        .add(at.y)
        .add(size.width)
        .add(size.height)
        .add(node->getScaleX())
        .add(node->getScaleY())
        .add(node->getRotation());
    Hasher appearance(format);
    appearance.add(description.type)
        .add(description.image)
        .add(static_cast<std::int32_t>(node->getOpacity()))
        .add(static_cast<std::int32_t>(node->isVisible() ? 1 : 0))
        .add(static_cast<std::int32_t>(node->getLocalZOrder()))
        .add(static_cast<std::int32_t>(node->getTag()));
    if (format == DigestFormat::Version3) {
        // Fields version 2 left out: where the anchor is, the tint and a sprite's flips.
        position.add(node->getAnchorPoint().x).add(node->getAnchorPoint().y);
        const engine::Color3B& color = node->getColor();
        appearance.add(static_cast<std::int32_t>(color.r << 16 | color.g << 8 | color.b));
        if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
            appearance.add(static_cast<std::int32_t>((sprite->isFlippedX() ? 1 : 0) |
                                                     (sprite->isFlippedY() ? 2 : 0)));
        }
    }
    digest.position = position.value();
    digest.appearance = appearance.value();
    digest.text = Hasher(format).add(description.text).value();
    return digest;
}

// Calls visit(node, description, step, depth) for the node and every descendant, in drawing
// order, without the touch marks (a replay in a window shows them, the recording did not).
template <class Visit>
void walk(engine::Node* node, const engine::NodeDescription& description, const std::string& step,
          int depth, Visit& visit) {
    if (!visit(node, description, step, depth) || depth >= kMaxDepth)
        return;
    std::map<std::string, int> seen;
    for (engine::Node* child : node->getChildrenInDrawingOrder()) {
        if (isTouchMarks(child))
            continue;
        engine::NodeDescription childDescription;
        child->describe(childDescription);
        const std::string label =
            pathStep(child->getName().empty() ? childDescription.type : child->getName());
        const int rank = seen[label]++;
        walk(child, childDescription, label + "[" + std::to_string(rank) + "]", depth + 1, visit);
    }
}

template <class Visit>
void walkFrom(engine::Node* root, Visit& visit) {
    engine::NodeDescription description;
    root->describe(description);
    walk(root, description, pathStep(description.type), 0, visit);
}

// Every frame: the nodes in drawing order with their depths and names stand for the paths
// (a check builds those), and the walk makes no strings of its own.
void hashNode(engine::Node* node, const engine::NodeDescription& description, int depth,
              Hasher& scene) {
    const NodeDigest digest = digestOf(node, description, DigestFormat::Version3);
    scene.add(static_cast<std::int32_t>(depth)).add(node->getName()).add(&digest, sizeof digest);
    if (depth >= kMaxDepth)
        return;
    for (engine::Node* child : node->getChildrenInDrawingOrder()) {
        if (isTouchMarks(child))
            continue;
        engine::NodeDescription childDescription;
        child->describe(childDescription);
        hashNode(child, childDescription, depth + 1, scene);
    }
}

const char* fieldThatDiffers(const NodeDigest& a, const NodeDigest& b) {
    if (a.position != b.position)
        return "position";
    if (a.appearance != b.appearance)
        return "appearance";
    return "text";
}

engine::Node* runningScene() {
    engine::Director* director = engine::Director::getInstanceIfCreated();
    return director ? director->getRunningScene() : nullptr;
}

// --- The rest of the state ----------------------------------------------------------------

// seed48 hands back the state it replaces; putting that straight back leaves the sequence
// as it was (and the multiplier and increment at their defaults, where the game leaves them).
std::uint64_t readGameRandomState() {
    unsigned short probe[3] = {0, 0, 0};
    const unsigned short* previous = ::seed48(probe);
    unsigned short state[3] = {previous[0], previous[1], previous[2]};
    ::seed48(state);
    return static_cast<std::uint64_t>(state[0]) | static_cast<std::uint64_t>(state[1]) << 16 |
           static_cast<std::uint64_t>(state[2]) << 32;
}

std::string decimal(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

}  // namespace

std::uint64_t fnv1a(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// --- The scene ----------------------------------------------------------------------------

SceneDigest digestNode(engine::Node* root, DigestFormat format) {
    SceneDigest digest;
    if (!root)
        return digest;
    std::vector<std::string> path;
    auto visit = [&](engine::Node* node, const engine::NodeDescription& description,
                     const std::string& step, int depth) {
        path.resize(static_cast<std::size_t>(depth));
        path.push_back(step);
        std::string name = path[0];
        for (std::size_t i = 1; i < path.size(); ++i)
            name += "/" + path[i];
        digest[name] = digestOf(node, description, format);
        // A path must fit on one line of a recording.
        return name.size() <= kMaxPathLength;
    };
    walkFrom(root, visit);
    return digest;
}

SceneDigest digestRunningScene(DigestFormat format) {
    return digestNode(runningScene(), format);
}

std::string firstDifference(const SceneDigest& recorded, const SceneDigest& replayed) {
    auto a = recorded.begin();
    auto b = replayed.begin();
    while (a != recorded.end() || b != replayed.end()) {
        if (b == replayed.end() || (a != recorded.end() && a->first < b->first))
            return "node " + a->first + " is missing";
        if (a == recorded.end() || b->first < a->first)
            return "node " + b->first + " was not in the recording";
        if (!(a->second == b->second))
            return "node " + a->first + ": " + fieldThatDiffers(a->second, b->second) + " differs";
        ++a;
        ++b;
    }
    return {};
}

StateDetail readStateDetail(bool background) {
    StateDetail detail;
    detail.background = background;
    if (engine::Director* director = engine::Director::getInstanceIfCreated())
        detail.touches = director->getEventDispatcher()->getTouchesDown();
    // Keys are words of a recording's line, as node names are.
    for (const auto& [key, value] : engine::SettingsStore::getInstance()->describeValues())
        detail.settings[pathStep(key)] = pathStep(value);
    detail.gameRandom = readGameRandomState();
    detail.engineRandom = engine::Random::engineGenerator().getState();
    return detail;
}

std::string describeTouches(const StateDetail& detail) {
    if (detail.background)
        return "in the background";
    if (detail.touches.empty())
        return "none down";
    std::string text;
    for (const auto& [id, at] : detail.touches) {
        text += text.empty() ? "" : ", ";
        text += "touch " + std::to_string(id) + " at " + decimal(at.x) + " " + decimal(at.y);
    }
    return text;
}

std::string firstDifference(const StateDetail& recorded, const StateDetail& replayed) {
    if (recorded.background != replayed.background || recorded.touches != replayed.touches) {
        return "the touches differ: recorded " + describeTouches(recorded) + ", here " +
               describeTouches(replayed);
    }
    for (const auto& [key, value] : recorded.settings) {
        auto here = replayed.settings.find(key);
        const std::string other = here == replayed.settings.end() ? "unset" : here->second;
        if (other != value)
            return "setting " + key + " differs: recorded " + value + ", here " + other;
    }
    for (const auto& [key, value] : replayed.settings) {
        if (!recorded.settings.count(key))
            return "setting " + key + " differs: recorded unset, here " + value;
    }
    if (recorded.gameRandom != replayed.gameRandom)
        return "the game's random numbers differ";
    if (recorded.engineRandom != replayed.engineRandom)
        return "the engine's random numbers differ";
    return {};
}

StateParts digestRunningState(const StateDetail& detail) {
    StateParts parts;
    Hasher scene;
    if (engine::Node* root = runningScene()) {
        engine::NodeDescription description;
        root->describe(description);
        hashNode(root, description, 0, scene);
        // A paused app runs no actions: the same nodes, another state.
        scene.add(static_cast<std::int32_t>(engine::Director::getInstance()->isAnimating()));
    }
    parts.scene = scene.full();

    Hasher touches;
    touches.add(static_cast<std::int32_t>(detail.background));
    for (const auto& [id, at] : detail.touches)
        touches.add(static_cast<std::int32_t>(id)).add(at.x).add(at.y);
    parts.touches = touches.full();

    Hasher settings;
    for (const auto& [key, value] : detail.settings)
        settings.add(key).add(value);
    parts.settings = settings.full();

    parts.gameRandom = Hasher().add(detail.gameRandom).full();
    parts.engineRandom = Hasher().add(detail.engineRandom).full();
    return parts;
}

}  // namespace runner
