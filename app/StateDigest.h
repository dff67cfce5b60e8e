// StateDigest: a small fingerprint of the running scene, node by node, so that a replay can
// tell the frame where it stopped playing the recorded game, and which node went astray.
//
// Nodes are named by their path from the scene: each step is the node's name, or its type
// when it has none, and its rank among the siblings named alike ("Scene/Node[0]/HunterBot[3]").
// Each node has three digests: where it is (position, size, scale, rotation), how it looks
// (type, image, opacity, visibility, z-order, tag) and its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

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

SceneDigest digestNode(engine::Node* root);
// Empty when there is no running scene.
SceneDigest digestRunningScene();

// "" when both are the same; else the first difference in path order, e.g.
// "node Scene/Node[0]/HunterBot[3]: position differs".
std::string firstDifference(const SceneDigest& recorded, const SceneDigest& replayed);

// 64-bit FNV-1a: cheap, and plenty to tell one state (or one set of files) from another.
inline constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
std::uint64_t fnv1a(std::uint64_t hash, const void* data, std::size_t size);

}  // namespace runner
