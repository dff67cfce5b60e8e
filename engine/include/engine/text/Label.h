// Label: system-font text (SDL2_ttf). Fonts are named by asset file ("EditUndoBRK.ttf") or by
// system name ("Arial", "OCRAStd", ...), mapped to fonts bundled under assets/fonts.
//
// The text is measured and rendered once per change of text or style (never every frame), at
// about the size it appears on screen, so it stays sharp when scaled up. The content size is
// in the units the game gave (the box, or the measured text for a 0 x 0 box) and is up to
// date as soon as a setter returns. Labels are anchored at their middle unless told otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Texture2D;
namespace testing {
struct Peek;
}

class Label : public Node {
  public:
    static Label* createWithSystemFont(const std::string& text, const std::string& font,
                                       float fontSize, const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment);
    ~Label() override;

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return font_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // The text colour; the node colour (setColor) tints it further.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // The label's own outline, drawn around the glyphs.
    void enableStroke(const Color3B& color, float width);
    void disableStroke();
    bool isStrokeEnabled() const { return strokeWidth_ > 0.f; }
    float getStrokeWidth() const { return strokeWidth_; }
    const Color3B& getStrokeColor() const { return strokeColor_; }

    // Brings the label up to date with every change made so far: its content size already is;
    // its texture is rendered when next drawn, at the size it is shown.
    void updateContent();
    // The size the current text needs at the current font size, ignoring the box (outline
    // included). The second form measures at another font size without changing the label.
    Size measureText() const;
    Size measureText(float fontSize) const;

    // Called once a frame, whether it is drawn or not: every label of the running scene that
    // would be drawn settles the size its texture is rendered at from the size it is shown at
    // now. Its pixels then depend on the frames the game ran, not on which of them were drawn
    // (a headless run draws only those it captures, a window every one).
    static void followShownSizes(const Node* runningScene, std::uint64_t frame);

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    void describe(NodeDescription& out) const override;

  protected:
    friend struct testing::Peek;

    Label();
    // Lays the text out again (content size) and asks for a new rendering.
    void markDirty();
    // Renders the texture with about `scale` device pixels per unit.
    void renderAt(float scale);
    // The scale to render at after a change, given the scale the label is shown at now.
    float scaleAfterChange(float shownScale) const;
    // Settles the scale to render at, shown at `shown` now.
    void settleRenderScale(float shown);
    bool wouldBeDrawnIn(const Node* root) const;

    std::string text_;
    std::string font_;
    float fontSize_ = 12.f;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    Color4B textColor_{255, 255, 255, 255};
    Color3B strokeColor_{0, 0, 0};
    float strokeWidth_ = 0.f;
    bool dirty_ = true;         // changed since the render scale was settled
    bool textureStale_ = true;  // the texture is not rendered at renderedScale_
    float renderedScale_ = 0.f;
    std::uint64_t settledInFrame_ = ~std::uint64_t(0);
    int renderCount_ = 0;
    Texture2D* texture_ = nullptr;    // retained
    std::string fontPath_;            // resolved font file, "" when none exists
    std::vector<std::string> lines_;  // the text broken into lines at the box width
    Size textSize_;                   // the lines' block in units, outline included
    float texturePixelsPerUnit_ = 1.f;
};

}  // namespace engine
