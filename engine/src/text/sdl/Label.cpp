// Label: system-font text. Laid out once per change for the font size the game gave (content
// size), rendered at about the size it is shown (sharpness), drawn as one textured quad.
//
// Sections: helpers; creation; setters; layout; rendering; drawing.
#include "engine/text/Label.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneHost.h"
#include "text/sdl/FontRegistry.h"
#include "text/sdl/TextLayout.h"

namespace engine {

// --- Helpers --------------------------------------------------------------------------------

namespace {

// Shown this much larger than the last rendering, the text is rendered again.
constexpr float kGrowthBeforeRerender = 1.15f;
// Shown at less than this fraction of the last rendering, a change renders smaller again.
constexpr float kShrinkBeforeSmallerRender = 0.5f;
constexpr float kMinRenderScale = 0.5f;
constexpr float kMaxRenderScale = 8.f;
constexpr float kMaxTextureSide = 4096.f;

// Text is laid out with the font at this one pixel size, scaled to the label's font size:
// opening a font at a new size and loading its glyphs costs about a millisecond, too much for
// every label a screen builds; one size keeps its glyphs loaded.
constexpr int kLayoutPixels = 100;

float validFontSize(float size) {
    return std::isfinite(size) && size > 0.f ? size : 0.f;
}

int pixelSizeFor(float fontSize, float scale) {
    long px = std::lround(fontSize * scale);
    return int(std::clamp(px, 1L, long(FontRegistry::kMaxPixelSize)));
}

// A fractional outline rounds to the nearest pixel, but never vanishes.
int outlinePixels(float width, float pixelsPerUnit) {
    if (!(width > 0.f)) {
        return 0;
    }
    long px = std::lround(width * pixelsPerUnit);
    return int(std::clamp(px, 1L, long(FontRegistry::kMaxOutline)));
}

float shownScale(const AffineTransform& t) {
    float scale = std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
    return std::isfinite(scale) ? scale : 1.f;
}

float alignedOffset(TextHAlignment alignment, float space) {
    switch (alignment) {
        case TextHAlignment::CENTER:
            return space * 0.5f;
        case TextHAlignment::RIGHT:
            return space;
        case TextHAlignment::LEFT:
            break;
    }
    return 0.f;
}

float alignedOffset(TextVAlignment alignment, float space) {
    switch (alignment) {
        case TextVAlignment::CENTER:
            return space * 0.5f;
        case TextVAlignment::TOP:
            return space;
        case TextVAlignment::BOTTOM:
            break;
    }
    return 0.f;
}

// Every live label, for the frame's look at their shown sizes.
std::vector<Label*>& liveLabels() {
    // Never destroyed: labels may outlive static destruction at process exit.
    static auto* labels = new std::vector<Label*>();
    return *labels;
}

}  // namespace

// --- Creation -------------------------------------------------------------------------------

Label::Label() {
    liveLabels().push_back(this);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    Label* label = new Label();
    if (label->initWithSystemFont(text, font, fontSize, dimensions, hAlignment, vAlignment)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

// Font files and system names resolve the same way, so both factories share one set-up.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
    return createWithSystemFont(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
}

bool Label::initWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                               const Size& dimensions, TextHAlignment hAlignment,
                               TextVAlignment vAlignment) {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Point::ANCHOR_MIDDLE);
    text_ = text;
    font_ = font;
    fontPath_ = FontRegistry::getInstance().resolve(font_);
    fontSize_ = validFontSize(fontSize);
    dimensions_ = Size(std::max(0.f, dimensions.width), std::max(0.f, dimensions.height));
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    markDirty();
    return true;
}

Label::~Label() {
    auto& live = liveLabels();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (texture_) {
        texture_->release();
    }
}

// --- Setters --------------------------------------------------------------------------------

void Label::setString(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    markDirty();
}

void Label::setSystemFontName(const std::string& font) {
    if (font == font_) {
        return;
    }
    font_ = font;
    fontPath_ = FontRegistry::getInstance().resolve(font_);
    markDirty();
}

void Label::setSystemFontSize(float size) {
    size = validFontSize(size);
    if (size == fontSize_) {
        return;
    }
    fontSize_ = size;
    markDirty();
}

void Label::setDimensions(float width, float height) {
    Size box(std::isfinite(width) ? std::max(0.f, width) : 0.f,
             std::isfinite(height) ? std::max(0.f, height) : 0.f);
    if (box == dimensions_) {
        return;
    }
    dimensions_ = box;
    markDirty();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    if (alignment != hAlignment_) {
        hAlignment_ = alignment;
        dirty_ = true;
    }
}

void Label::setTextColor(const Color4B& color) {
    if (!(color == textColor_)) {
        textColor_ = color;
        dirty_ = true;
    }
}

void Label::enableStroke(const Color3B& color, float width) {
    if (!std::isfinite(width) || width <= 0.f) {
        disableStroke();
        return;
    }
    width = std::min(width, float(FontRegistry::kMaxOutline));
    if (color == strokeColor_ && width == strokeWidth_) {
        return;
    }
    bool widthChanged = width != strokeWidth_;
    strokeColor_ = color;
    strokeWidth_ = width;
    if (widthChanged) {
        markDirty();
    } else {
        dirty_ = true;
    }
}

void Label::disableStroke() {
    if (strokeWidth_ > 0.f) {
        strokeWidth_ = 0.f;
        markDirty();
    }
}

// --- Layout ---------------------------------------------------------------------------------

Size Label::measureText() const {
    return measureText(fontSize_);
}

Size Label::measureText(float fontSize) const {
    fontSize = validFontSize(fontSize);
    if (text_.empty() || fontSize == 0.f) {
        return Size::ZERO;
    }
    const int pixels = kLayoutPixels;
    FontMetrics* metrics = FontRegistry::getInstance().metrics(fontPath_, pixels, 0);
    if (!metrics) {
        return Size::ZERO;
    }
    float unitsPerPixel = fontSize / float(pixels);
    text::PixelSize block = text::measureLayout(*metrics, text::breakLines(*metrics, text_, 0));
    return Size(float(block.width) * unitsPerPixel + 2.f * strokeWidth_,
                float(block.height) * unitsPerPixel + 2.f * strokeWidth_);
}

// Lines are broken once, for the font size the game gave, so that the content size and the
// rendering at any scale agree on where lines end.
void Label::markDirty() {
    dirty_ = true;
    lines_.clear();
    textSize_ = Size::ZERO;
    FontMetrics* metrics = nullptr;
    const int pixels = kLayoutPixels;
    if (!text_.empty() && fontSize_ > 0.f) {
        metrics = FontRegistry::getInstance().metrics(fontPath_, pixels, 0);
    }
    if (metrics) {
        float unitsPerPixel = fontSize_ / float(pixels);
        int maxWidth = 0;
        if (dimensions_.width > 0.f) {
            float inner = (dimensions_.width - 2.f * strokeWidth_) / unitsPerPixel;
            maxWidth = std::max(1, int(std::floor(inner)));
        }
        lines_ = text::breakLines(*metrics, text_, maxWidth);
        text::PixelSize block = text::measureLayout(*metrics, lines_);
        textSize_ = Size(float(block.width) * unitsPerPixel + 2.f * strokeWidth_,
                         float(block.height) * unitsPerPixel + 2.f * strokeWidth_);
    }
    setContentSize(Size(dimensions_.width > 0.f ? dimensions_.width : textSize_.width,
                        dimensions_.height > 0.f ? dimensions_.height : textSize_.height));
}

// --- Rendering ------------------------------------------------------------------------------

float Label::scaleAfterChange(float shown) const {
    shown = std::clamp(shown, kMinRenderScale, kMaxRenderScale);
    if (renderedScale_ > 0.f && shown <= renderedScale_ &&
        shown >= renderedScale_ * kShrinkBeforeSmallerRender) {
        return renderedScale_;  // the largest recent size: a pulse does not render again
    }
    return shown;
}

void Label::updateContent() {
    // The layout (lines, content size) follows every change as it is made. The texture is left
    // to the next draw, which renders it at the size it is then shown: a label is often scaled
    // and placed after a change, so rendering now would cost a frame twice the work for a
    // texture about to be replaced.
}

void Label::settleRenderScale(float shown) {
    if (dirty_) {
        dirty_ = false;
        textureStale_ = true;
        renderedScale_ = scaleAfterChange(shown);
    } else if (shown > renderedScale_ * kGrowthBeforeRerender && renderedScale_ < kMaxRenderScale) {
        textureStale_ = true;
        renderedScale_ = std::clamp(shown, kMinRenderScale, kMaxRenderScale);
    }
}

bool Label::wouldBeDrawnIn(const Node* root) const {
    if (displayedOpacity_ == 0 || lines_.empty()) {
        return false;
    }
    const Node* node = this;
    for (; node->getParent(); node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return node == root && node->isVisible();
}

void Label::followShownSizes(const Node* runningScene, std::uint64_t frame) {
    if (!runningScene) {
        return;
    }
    // Settling renders nothing, so the list does not change while it is walked.
    for (Label* label : liveLabels()) {
        if (label->wouldBeDrawnIn(runningScene)) {
            label->settleRenderScale(shownScale(label->getNodeToWorldTransform()));
            label->settledInFrame_ = frame;
        }
    }
}

void Label::renderAt(float scale) {
    scale = std::clamp(scale, kMinRenderScale, kMaxRenderScale);
    dirty_ = false;
    textureStale_ = false;
    renderedScale_ = scale;
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    if (lines_.empty() || fontSize_ <= 0.f) {
        return;
    }
    float longest = std::max(textSize_.width, textSize_.height);
    if (longest * scale > kMaxTextureSide) {
        scale = kMaxTextureSide / longest;
    }
    int pixels = pixelSizeFor(fontSize_, scale);
    float pixelsPerUnit = float(pixels) / fontSize_;
    int outline = outlinePixels(strokeWidth_, pixelsPerUnit);

    FontRegistry& fonts = FontRegistry::getInstance();
    TTF_Font* font = fonts.font(fontPath_, pixels, 0);
    TTF_Font* outlineFont = outline > 0 ? fonts.font(fontPath_, pixels, outline) : nullptr;
    if (!font) {
        return;
    }
    ++renderCount_;
    SDL_Surface* surface = text::renderBlock(font, outlineFont, outline, lines_, hAlignment_,
                                             textColor_, strokeColor_);
    if (!surface) {
        return;
    }
    texture_ = Texture2D::createWithSurface(surface, "label:" + font_);
    if (texture_) {
        texture_->letPixelsGoOnceUploaded();
        texture_->retain();
        texturePixelsPerUnit_ = pixelsPerUnit;
    }
}

// --- Drawing --------------------------------------------------------------------------------

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    if (displayedOpacity_ == 0 || lines_.empty()) {
        return;
    }
    // Settled already this frame when the label is in the running scene; drawn elsewhere (into a
    // render texture), it settles as it is drawn.
    if (settledInFrame_ != SceneHost::get().getTotalFrames()) {
        settleRenderScale(shownScale(transform));
    }
    // A texture that lost its upload with its renderer (a driver reset) is rendered again.
    if (textureStale_ || (texture_ && !texture_->isUploaded() && !texture_->getSurface())) {
        renderAt(renderedScale_);
    }
    if (!texture_) {
        return;
    }
    // The rendered block in units, placed in the content box by the alignments.
    float w = float(texture_->getPixelsWide()) / texturePixelsPerUnit_;
    float h = float(texture_->getPixelsHigh()) / texturePixelsPerUnit_;
    float x = alignedOffset(hAlignment_, contentSize_.width - w);
    float y = alignedOffset(vAlignment_, contentSize_.height - h);

    AffineTransform t = transform;
    if (t.b == 0.f && t.c == 0.f) {
        // Unrotated: land on whole pixels so the glyphs are not resampled between two.
        Point origin = t.apply(Point(x, y));
        t.tx += std::round(origin.x) - origin.x;
        t.ty += std::round(origin.y) - origin.y;
    }
    QuadVertex corners[4] = {
        {t.apply(Point(x, y)), Point(0.f, 1.f)},
        {t.apply(Point(x + w, y)), Point(1.f, 1.f)},
        {t.apply(Point(x, y + h)), Point(0.f, 0.f)},
        {t.apply(Point(x + w, y + h)), Point(1.f, 0.f)},
    };
    renderer.drawQuad(texture_, corners, Color4B(displayedColor_, displayedOpacity_),
                      BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

void Label::describe(NodeDescription& out) const {
    Node::describe(out);
    out.type = "Label";
    out.text = text_;
}

}  // namespace engine
