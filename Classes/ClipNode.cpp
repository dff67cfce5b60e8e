// ClipNode: the clipping region, its scaled copy and the clip while the children draw.
#include "ClipNode.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

ClipNode* ClipNode::create() {
    auto* node = new ClipNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

void ClipNode::setClippingRegion(const engine::Rect& region) {
    clippingRegion = region;
    setContentSize(region.size);
    scaledClippingRegion =
        engine::Rect(region.origin.x * getScaleX(), region.origin.y * getScaleY(),
                     region.size.width * getScaleX(), region.size.height * getScaleY());
}

void ClipNode::setScale(float scale) {
    engine::log("ClipNode::setScale %f", scale);
    engine::Node::setScale(scale);
    setClippingRegion(clippingRegion);
}

// The scaled region is measured from the node's origin in its parent's space, then taken to
// the screen through the parent's transform (a rotated parent clips to the region's bounds).
void ClipNode::visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform) {
    if (!clipsToBounds || !isVisible()) {
        engine::Node::visit(renderer, parentTransform);
        return;
    }
    const engine::Point origin = getNodeToParentTransform().apply(engine::Point::ZERO);
    const engine::Rect inParent(origin + scaledClippingRegion.origin, scaledClippingRegion.size);
    renderer.pushClipRect(parentTransform.applyToRect(inParent));
    engine::Node::visit(renderer, parentTransform);
    renderer.popClipRect();
}
