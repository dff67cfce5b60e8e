// StateDigest: walks the scene as the dump does and hashes each node's fields.
#include "StateDigest.h"

#include <vector>

#include "TouchMarks.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace runner {

namespace {

// As deep as the dump goes.
constexpr int kMaxDepth = 256;
// In bytes, and tested on a parent before its child's step is added, so a stored path can exceed
// this by one step. The node at the limit is still digested; its children are not.
constexpr std::size_t kMaxPathLength = 2000;

// Chains fields into one running hash. The order of the add calls is part of the result, so
// reordering them changes the digest.
class Hasher {
  public:
    Hasher& add(const void* data, std::size_t size) {
        hash_ = fnv1a(hash_, data, size);
        return *this;
    }
    // Hashes the raw bytes, with no tolerance: the smallest change in a float counts, and 0.0
    // differs from -0.0.
    Hasher& add(float value) { return add(&value, sizeof value); }
    Hasher& add(int value) { return add(&value, sizeof value); }
    Hasher& add(const std::string& text) {
        // The length first, so that "ab" + "c" and "a" + "bc" differ.
        const std::size_t size = text.size();
        add(&size, sizeof size);
        return add(text.data(), text.size());
    }
    // Folds the upper half into the lower so that both affect the result: 0x0000000100000003 gives
    // 3 ^ 1 = 2.
    std::uint32_t value() const { return static_cast<std::uint32_t>(hash_ ^ (hash_ >> 32)); }

  private:
    std::uint64_t hash_ = kFnvOffset;
};

// Spaces would split the recording's words and "#" starts a comment there.
std::string pathStep(const std::string& label) {
    // "Big Boss#2" becomes "Big_Boss_2". A slash is replaced too, since it separates the steps of
    // a path.
    std::string step = label.empty() ? "?" : label;
    for (char& c : step) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below a space;
        // unsigned, UTF-8 letters stay as they are.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == '#' || u == '/' || u == 0x7f)
            c = '_';
    }
    return step;
}

NodeDigest digestOf(engine::Node* node, const engine::NodeDescription& description) {
    NodeDigest digest;
    const engine::Point& at = node->getPosition();
    const engine::Size& size = node->getContentSize();
    digest.position = Hasher()
                          .add(at.x)
                          .add(at.y)
                          .add(size.width)
                          .add(size.height)
                          .add(node->getScaleX())
                          .add(node->getScaleY())
                          .add(node->getRotation())
                          .value();
    digest.appearance = Hasher()
                            .add(description.type)
                            .add(description.image)
                            .add(static_cast<int>(node->getOpacity()))
                            .add(node->isVisible() ? 1 : 0)
                            .add(node->getLocalZOrder())
                            .add(node->getTag())
                            .value();
    digest.text = Hasher().add(description.text).value();
    return digest;
}

// Stores the node before its children, then recurses with the path extended by one step. Paths
// must be unique within the map, as a repeated one would overwrite the earlier node.
void digestInto(engine::Node* node, const std::string& path, int depth, SceneDigest& out) {
    engine::NodeDescription description;
    node->describe(description);
    out[path] = digestOf(node, description);
    // A path must fit on one line of a recording.
    if (depth >= kMaxDepth || path.size() > kMaxPathLength)
        return;
    std::map<std::string, int> seen;
    for (engine::Node* child : node->getChildrenInDrawingOrder()) {
        // Skipped before ranks are counted, so showing touch marks changes no other node's path.
        if (isTouchMarks(child))
            continue;
        engine::NodeDescription childDescription;
        child->describe(childDescription);
        const std::string step =
            pathStep(child->getName().empty() ? childDescription.type : child->getName());
        // Siblings Bot, Bot, Coin become Bot[0], Bot[1], Coin[0]. Counting the cleaned step, not
        // the raw name, keeps "a b" and "a_b" apart as a_b[0] and a_b[1].
        const int rank = seen[step]++;
        digestInto(child, path + "/" + step + "[" + std::to_string(rank) + "]", depth + 1, out);
    }
}

// Expects two digests that differ: "text" is the answer by elimination, and a position change
// hides the others.
const char* fieldThatDiffers(const NodeDigest& a, const NodeDigest& b) {
    if (a.position != b.position)
        return "position";
    if (a.appearance != b.appearance)
        return "appearance";
    return "text";
}

}  // namespace

// Feed the returned value back in as hash to continue over more data; start from kFnvOffset. A
// size of zero returns the hash unchanged.
std::uint64_t fnv1a(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The root's step is its type even when it has a name, and carries no rank. A null root gives an
// empty digest.
SceneDigest digestNode(engine::Node* root) {
    SceneDigest digest;
    if (!root)
        return digest;
    engine::NodeDescription description;
    root->describe(description);
    digestInto(root, pathStep(description.type), 0, digest);
    return digest;
}

SceneDigest digestRunningScene() {
    return digestNode(engine::Director::getInstance()->getRunningScene());
}

// Walks both sorted maps in step; the smaller key is the one the other side lacks. With A, B, D
// recorded and A, C, D replayed, A matches, then B < C reports B as missing. The end tests come
// first so that no end iterator is read.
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

}  // namespace runner
