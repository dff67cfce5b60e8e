// SceneDump: the scene graph as one JSON document, for scripts, bug reports and tests.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class Node;
}

namespace runner {

// type, tag, name, text, image, position, worldPosition, contentSize, scale {x, y}, rotation,
// opacity, visible, zOrder and children (in drawing order) of the node and its subtree.
nlohmann::json dumpNode(engine::Node* node);
// The running scene, or null when there is none.
nlohmann::json dumpRunningScene();

// Writes the running scene to the file (see OutputFile.h), or as one line to standard output
// for ""; false with the reason.
bool writeSceneDump(const std::string& path, std::string& whyNot);

}  // namespace runner
