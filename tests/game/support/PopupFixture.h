// PopupFixture: a running headless scene for the popup dispatcher's tests, with the main sprite
// sheet loaded, a fresh settings store and the screen, scale and window sizes registered; plus
// the scene-tree queries and taps the tests use to look at popups as a player would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PopupDispatcher.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/support/HeadlessFixture.h"
#include "engine/text/Label.h"
#include "engine/ui/Menu.h"

namespace popuptest {

// Positions computed through transforms differ from hand arithmetic in the last bits.
::testing::AssertionResult pointNear(const engine::Point& actual, const engine::Point& expected,
                                     float tolerance = 0.01f);

// A delegate scene like the gameplay scene: member-function callbacks and a Help handler.
class DelegateScene : public engine::Scene {
  public:
    static DelegateScene* create();

    struct Call {
        std::string callback;
        engine::Node* node = nullptr;
        void* data = nullptr;
        bool popupShowingThen = false;
    };

    void onFirst(engine::Node* node, void* data);
    void onSecond(engine::Node* node, void* data);
    void showHowToPlayTutorial(engine::Node* sender);

    std::vector<Call> calls;
    std::vector<engine::Node*> helpSenders;
    // Runs inside onFirst, after the call is recorded.
    std::function<void()> whenFirstRuns;

  private:
    void record(const std::string& callback, engine::Node* node, void* data);
};

// A scene whose class has no Help handler.
class PlainScene : public engine::Scene {
  public:
    static PlainScene* create();
    void onFirst(engine::Node* node, void* data);
    int firstCalls = 0;
};

class PopupFixture : public enginetest::HeadlessFixture {
  protected:
    explicit PopupFixture(const engine::Size& screen = engine::Size(750.f, 1334.f));

    void SetUp() override;
    void TearDown() override;

    PopupDispatcher* popups() const { return PopupDispatcher::getInstance(); }
    DelegateScene* scene() const { return scene_.get(); }
    // Runs another scene in place of the delegate scene and steps a frame so it is running.
    void runScene(engine::Scene* scene);
    void stepSeconds(float seconds);
    // A touch down and up at the middle of the node, in view coordinates.
    void tap(engine::Node* node);

    // Scene-tree queries (depth first, in drawing order).
    static std::vector<engine::Node*> descendants(engine::Node* root);
    static std::string imageOf(const engine::Node* node);
    static engine::Label* findLabel(engine::Node* root, const std::string& text);
    static std::vector<engine::Sprite*> spritesShowing(engine::Node* root,
                                                       const std::string& image);
    // The sprite child of `parent` showing the image, or null.
    static engine::Sprite* childSprite(engine::Node* parent, const std::string& image);
    // The button whose caption reads `caption`, or null.
    static engine::MenuItem* buttonCaptioned(engine::Node* root, const std::string& caption);
    static int countOfType(engine::Node* root, const std::string& type);

  private:
    engine::RefPtr<DelegateScene> scene_;
};

}  // namespace popuptest
