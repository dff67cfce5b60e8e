// SceneDump: walks the scene graph into nlohmann::json.
#include "SceneDump.h"

#include "OutputFile.h"
#include "TouchMarks.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace runner {

namespace {

// Far deeper than any real scene; a cycle or a runaway tree cannot exhaust the stack.
constexpr int kMaxDepth = 256;

nlohmann::json point(const engine::Point& p) {
    return {{"x", p.x}, {"y", p.y}};
}

nlohmann::json dumpNodeAtDepth(engine::Node* node, int depth) {
    engine::NodeDescription description;
    node->describe(description);
    engine::Point world = node->getParent()
                              ? node->getParent()->convertToWorldSpace(node->getPosition())
                              : node->getPosition();
    const engine::Size& size = node->getContentSize();
    nlohmann::json out = {
        {"type", description.type},
        {"tag", node->getTag()},
        {"name", node->getName()},
        {"text", description.text},
        {"image", description.image},
        {"position", point(node->getPosition())},
        {"worldPosition", point(world)},
        {"contentSize", {{"width", size.width}, {"height", size.height}}},
        {"scale", {{"x", node->getScaleX()}, {"y", node->getScaleY()}}},
        {"rotation", node->getRotation()},
        {"opacity", node->getOpacity()},
        {"visible", node->isVisible()},
        {"zOrder", node->getLocalZOrder()},
    };
    nlohmann::json children = nlohmann::json::array();
    if (depth < kMaxDepth) {
        node->sortAllChildren();
        for (engine::Node* child : node->getChildren()) {
            // The runner's own marks are not part of the game.
            if (!isTouchMarks(child))
                children.push_back(dumpNodeAtDepth(child, depth + 1));
        }
    } else if (node->getChildrenCount() > 0) {
        out["truncated"] = true;
    }
    out["children"] = std::move(children);
    return out;
}

}  // namespace

nlohmann::json dumpNode(engine::Node* node) {
    return node ? dumpNodeAtDepth(node, 0) : nlohmann::json();
}

nlohmann::json dumpRunningScene() {
    return dumpNode(engine::Director::getInstance()->getRunningScene());
}

bool writeSceneDump(const std::string& path, std::string& whyNot) {
    // On standard output the document is one line, so the game's own lines around it can
    // still be told apart; a file gets it indented. Invalid UTF-8 in a label must not abort
    // the dump: it is replaced.
    const nlohmann::json scene = dumpRunningScene();
    const int indent = path.empty() ? -1 : 2;
    std::string text = scene.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    if (path.empty())
        return writeStandardOutput(text, whyNot);
    return writeOutputFile(path, text, whyNot);
}

}  // namespace runner
