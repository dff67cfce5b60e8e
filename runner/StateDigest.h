// StateDigest: small fingerprints of everything input can change (the scene node by node, the
// touches, the stored settings, the random generators), so that a replay can tell the frame
// where it stopped playing the recorded game, and what went astray.
//
// Nodes are named by their path from the scene: each step is the node's name, or its type
// when it has none, and its rank among the siblings named alike ("Scene/Node[0]/HunterBot[3]").
// Each node has three digests: where it is (position, size, scale, rotation), how it looks
// (type, image, opacity, visibility, z-order, tag) and its text. Digests are the same on every
// machine and in the browser: fixed-size integers and float bits, nothing of the platform's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

namespace runner {

struct NodeDigest {
    std::uint32_t position = 0;
    std::uint32_t appearance = 0;
    std::uint32_t text = 0;
    bool operator==(const NodeDigest&) const = default;
};

// Node paths to their digests.
using SceneDigest = std::map<std::string, NodeDigest>;

// Version 2 recordings hold digests of fewer fields, hashed as that version did.
enum class DigestFormat { Version2, Version3 };

SceneDigest digestNode(engine::Node* root, DigestFormat format);
// Empty when there is no running scene.
SceneDigest digestRunningScene(DigestFormat format);

// "" when both are the same; else the first difference in path order, e.g.
// "node Scene/Node[0]/HunterBot[3]: position differs".
std::string firstDifference(const SceneDigest& recorded, const SceneDigest& replayed);

// What the game holds besides its scene, read without changing it.
struct StateDetail {
    bool background = false;                             // the app is off the screen
    std::vector<std::pair<int, engine::Point>> touches;  // down, in order, where (view)
    std::map<std::string, std::string> settings;         // as the settings store has them
    std::uint64_t gameRandom = 0;                        // lrand48's 48-bit state (the game's own)
    std::uint64_t engineRandom = 0;                      // the engine's generator (particles)
    bool operator==(const StateDetail&) const = default;
};
StateDetail readStateDetail(bool background);

// "" when both are the same; else what differs first: "touches differ: recorded 0 at 10 20,
// here none", "setting saveMusicKey differs: recorded false, here true", ...
std::string firstDifference(const StateDetail& recorded, const StateDetail& replayed);
// "touch 0 at 10 20", "none", "in the background": for messages.
std::string describeTouches(const StateDetail& detail);

// One frame's state as five digests, compared by a replay after every frame.
struct StateParts {
    std::uint64_t scene = 0;
    std::uint64_t touches = 0;
    std::uint64_t settings = 0;
    std::uint64_t gameRandom = 0;
    std::uint64_t engineRandom = 0;
};
StateParts digestRunningState(const StateDetail& detail);

// 64-bit FNV-1a: cheap, and plenty to tell one state (or one set of files) from another.
inline constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
std::uint64_t fnv1a(std::uint64_t hash, const void* data, std::size_t size);

}  // namespace runner
