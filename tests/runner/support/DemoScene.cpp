// DemoScene: nodes, a per-frame update and touch handling, nothing else.
#include "DemoScene.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

namespace runner {

namespace {

// A 1 x 1 white PNG, so the demo needs no asset files.
const std::vector<std::uint8_t> kWhitePixelPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0x0f, 0x04, 0x00, 0x09, 0xfb, 0x03, 0xfd, 0xfb, 0x5e, 0x6b, 0x2b,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// The cache key of the pixel texture, by which a later DemoScene finds it instead of decoding the
// PNG again.
constexpr const char* kWhiteKey = "demo-white-pixel";

// The time of one lap. update() wraps time_ at this value, so a lap is both a full circle and a
// full turn of the square.
constexpr float kOrbitSeconds = 4.f;
constexpr float kPi = 3.14159265f;

}  // namespace

engine::Scene* DemoScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    // If the layer cannot be created, the scene is still returned, just without it.
    if (DemoScene* layer = DemoScene::create())
        scene->addChild(layer);
    return scene;
}

DemoScene* DemoScene::create() {
    return engine::createAndInit<DemoScene>();
}

bool DemoScene::init() {
    if (!Layer::init())
        return false;
    setName("DemoScene");
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // The cache is asked first and given a newly made texture, since white_ is a plain pointer
    // that keeps nothing alive. If decoding fails, white_ stays null and makeBox uses sprites
    // without a texture.
    white_ = cache->getTextureForKey(kWhiteKey);
    if (!white_) {
        white_ = engine::Texture2D::createWithImageData(kWhitePixelPng, kWhiteKey);
        if (white_)
            cache->addTexture(white_, kWhiteKey);
    }
    engine::Size screen = engine::Director::getInstance()->getWinSize();

    engine::Sprite* background = makeBox(screen, engine::Color3B(24, 44, 84));
    // makeBox anchors at the middle; the background is never positioned, so it needs the
    // bottom-left anchor to cover the screen from the origin.
    background->setAnchorPoint(engine::Point::ANCHOR_BOTTOM_LEFT);
    background->setName("background");
    addChild(background, -1);

    engine::Label* title =
        engine::Label::createWithSystemFont("Zellivan engine demo", "Arial", screen.width / 14.f);
    title->setName("title");
    title->setAnchorPoint(engine::Point::ANCHOR_MIDDLE);
    title->setPosition(screen.width / 2.f, screen.height * 0.85f);
    addChild(title);

    tapsLabel_ = engine::Label::createWithSystemFont("", "Arial", screen.width / 20.f);
    tapsLabel_->setName("taps");
    tapsLabel_->setAnchorPoint(engine::Point::ANCHOR_MIDDLE);
    tapsLabel_->setPosition(screen.width / 2.f, screen.height * 0.15f);
    addChild(tapsLabel_);
    showTaps();

    spinner_ = makeBox(engine::Size(screen.width / 8.f, screen.width / 8.f),
                       engine::Color3B(240, 140, 40));
    spinner_->setName("spinner");
    addChild(spinner_);

    addResetButton(screen);

    marker_ = makeBox(engine::Size(screen.width / 12.f, screen.width / 12.f),
                      engine::Color3B(250, 230, 60));
    marker_->setName("marker");
    marker_->setVisible(false);
    addChild(marker_, 1);

    // Places the spinner before the first frame, at angle 0, to the right of the centre. update()
    // and the touch handlers use spinner_, marker_ and tapsLabel_ without null checks, so updates
    // and touches are switched on only after all three exist.
    update(0.f);
    scheduleUpdate();
    enableTouchHandlers();
    return true;
}

engine::Sprite* DemoScene::makeBox(const engine::Size& size, const engine::Color3B& color) {
    engine::Sprite* box =
        white_ ? engine::Sprite::createWithTexture(white_) : engine::Sprite::create();
    box->setAnchorPoint(engine::Point::ANCHOR_MIDDLE);
    // The texture is 1 x 1, so the scale equals the wanted size: on a screen 1080 wide the spinner
    // gets 1080 / 8 = 135. Children added to a box would be scaled as well.
    box->setScale(size.width, size.height);
    box->setColor(color);
    return box;
}

void DemoScene::update(float dt) {
    // Keeping only the remainder stops time_ from growing and losing float precision. On a 1080 x
    // 1920 screen the radius is 324; one second in, a quarter of the lap is done, so the spinner
    // is at (540, 1284), turned by 90 degrees.
    time_ = std::fmod(time_ + dt, kOrbitSeconds);
    engine::Size screen = engine::Director::getInstance()->getWinSize();
    float angle = time_ / kOrbitSeconds * 2.f * kPi;
    float radius = screen.width * 0.3f;
    spinner_->setPosition(screen.width / 2.f + radius * std::cos(angle),
                          screen.height / 2.f + radius * std::sin(angle));
    spinner_->setRotation(time_ / kOrbitSeconds * 360.f);
}

bool DemoScene::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // A tap counts as soon as the finger lands, so a drag is one tap and a cancelled touch stays
    // counted.
    ++taps_;
    showTaps();
    // The marker is a child of this layer, so the touch has to be converted into the layer's own
    // coordinates.
    marker_->setPosition(convertTouchToNodeSpace(touch));
    marker_->setVisible(true);
    // The previous touch left the marker half transparent when it ended.
    marker_->setOpacity(255);
    return true;
}

void DemoScene::onTouchMoved(engine::Touch* touch, engine::Event*) {
    marker_->setPosition(convertTouchToNodeSpace(touch));
}

void DemoScene::onTouchEnded(engine::Touch* touch, engine::Event*) {
    marker_->setPosition(convertTouchToNodeSpace(touch));
    // The marker stays, dimmed, where the finger was lifted.
    marker_->setOpacity(128);
}

void DemoScene::onTouchCancelled(engine::Touch*, engine::Event*) {
    marker_->setVisible(false);
}

// A button on top of the layer: its menu claims the touch, so pressing it is not a tap.
void DemoScene::addResetButton(const engine::Size& screen) {
    engine::Size size(screen.width * 0.3f, screen.height * 0.06f);
    engine::MenuItemSprite* button = engine::MenuItemSprite::create(
        makePanel(size, engine::Color3B(70, 120, 200)),
        makePanel(size, engine::Color3B(40, 80, 150)), this, &DemoScene::onReset);
    button->setName("reset");
    button->setPosition(screen.width / 2.f, screen.height * 0.27f);
    engine::Label* caption =
        engine::Label::createWithSystemFont("Reset", "Arial", screen.width / 22.f);
    caption->setAnchorPoint(engine::Point::ANCHOR_MIDDLE);
    // The caption is a child of the button, so half the button's size centres it there, wherever
    // the button stands.
    caption->setPosition(size.width / 2.f, size.height / 2.f);
    button->addChild(caption, 1);
    // The menu lies over the whole layer; its items are placed in the layer's coordinates.
    engine::Menu* menu = engine::Menu::createWithItem(button);
    menu->setName("menu");
    // Order 2 puts the menu above the marker at 1 and the background at -1.
    addChild(menu, 2);
}

// A button image: a node of the button's size holding a box that fills it.
engine::Node* DemoScene::makePanel(const engine::Size& size, const engine::Color3B& color) {
    // The box reaches its size by scaling one pixel, so this unscaled outer node is what carries
    // the button's real size.
    engine::Node* panel = engine::Node::create();
    panel->setContentSize(size);
    engine::Sprite* box = makeBox(size, color);
    box->setAnchorPoint(engine::Point::ANCHOR_BOTTOM_LEFT);
    panel->addChild(box);
    return panel;
}

void DemoScene::onReset(engine::Node*) {
    // Only the count and the marker are reset; time_ is left alone, so the spinner carries on
    // without a jump.
    taps_ = 0;
    showTaps();
    marker_->setVisible(false);
}

void DemoScene::showTaps() {
    // The label holds finished text, not a link to taps_, so each change of taps_ must be followed
    // by this call.
    tapsLabel_->setString("Taps: " + std::to_string(taps_));
}

}  // namespace runner
