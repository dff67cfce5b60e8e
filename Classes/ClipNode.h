// ClipNode: a container with a clipping rectangle for its children. While clipsToBounds is
// set its children are drawn only inside the rectangle, as scaled by the node's own scale.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

class ClipNode : public engine::Node {
  public:
    static ClipNode* create();

    virtual bool getClipsToBounds() const { return clipsToBounds; }
    virtual void setClipsToBounds(bool clips) { clipsToBounds = clips; }

    // Stores the region (node units), takes its size as the content size and keeps a copy
    // scaled by the node's present X and Y scales.
    void setClippingRegion(const engine::Rect& region);
    const engine::Rect& getClippingRegion() const { return clippingRegion; }
    // As of the last setClippingRegion or uniform setScale; a per-axis scale change alone
    // does not update it.
    const engine::Rect& getScaledClippingRegion() const { return scaledClippingRegion; }

    // Logs "ClipNode::setScale <s>", scales, and rescales the clipping region.
    void setScale(float scale) override;
    using engine::Node::setScale;

    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform) override;

  protected:
    ClipNode() = default;

  private:
    engine::Rect scaledClippingRegion;
    engine::Rect clippingRegion;
    bool clipsToBounds = false;
};
