// Shared pieces of the engine-core tests: a fixture that tears the director down, a scene
// runner, a recording test action and a node that logs its lifecycle.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace enginetest {

inline constexpr float kFrame = 1.f / 60.f;

// Every test starts with a fresh 750 x 1334 director and leaves nothing alive behind it.
class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Director::getInstance()->setWinSize(engine::Size(750.f, 1334.f));
    }
    void TearDown() override { engine::Director::destroyInstance(); }

    engine::Director* director() { return engine::Director::getInstance(); }

    // Outlives TearDown, so nodes that log may still be running when the director goes.
    std::vector<std::string> log_;

    // Runs a fresh scene and steps the frame that makes it the running scene.
    engine::Scene* runScene() {
        engine::Scene* scene = engine::Scene::create();
        director()->runWithScene(scene);
        director()->mainLoop(0.f);
        return scene;
    }

    void stepFrames(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) {
            director()->mainLoop(dt);
        }
    }
};

// An action that lasts `duration` seconds and records what the manager does to it.
class ProbeAction : public engine::Action {
  public:
    static ProbeAction* create(float duration, std::vector<std::string>* log = nullptr) {
        auto* action = new ProbeAction();
        action->duration_ = duration;
        action->log_ = log;
        action->autorelease();
        return action;
    }
    ProbeAction* clone() const override { return create(duration_, log_); }
    void startWithTarget(engine::Node* target) override {
        Action::startWithTarget(target);
        record("start");
    }
    void step(float dt) override {
        elapsed_ += dt;
        ++steps_;
        if (onStep) {
            onStep();
        }
    }
    void stop() override {
        record("stop");
        Action::stop();
    }
    bool isDone() const override { return elapsed_ >= duration_; }

    int steps() const { return steps_; }
    float elapsed() const { return elapsed_; }
    std::function<void()> onStep;

  private:
    void record(const char* what) {
        if (log_) {
            log_->push_back(what);
        }
    }
    float duration_ = 0.f;
    float elapsed_ = 0.f;
    int steps_ = 0;
    std::vector<std::string>* log_ = nullptr;
};

// A node whose lifecycle calls and timer firings are written to a shared log.
class LoggingNode : public engine::Node {
  public:
    static LoggingNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* node = engine::createAndInit<LoggingNode>();
        node->setName(name);
        node->log_ = log;
        return node;
    }
    void onEnter() override {
        Node::onEnter();
        record("enter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        record("entered");
    }
    void onExit() override {
        record("exit");
        if (onExitHook) {
            onExitHook();
        }
        Node::onExit();
    }
    void cleanup() override {
        record("cleanup");
        Node::cleanup();
    }
    void update(float dt) override {
        updates.push_back(dt);
        if (onUpdate) {
            onUpdate();
        }
    }
    void tick(float dt) {
        ticks.push_back(dt);
        if (onTick) {
            onTick();
        }
    }
    void other(float dt) { others.push_back(dt); }

    std::vector<float> updates;
    std::vector<float> ticks;
    std::vector<float> others;
    std::function<void()> onTick;
    std::function<void()> onUpdate;
    std::function<void()> onExitHook;

  private:
    void record(const char* what) {
        if (log_) {
            log_->push_back(getName() + " " + what);
        }
    }
    std::vector<std::string>* log_ = nullptr;
};

}  // namespace enginetest
