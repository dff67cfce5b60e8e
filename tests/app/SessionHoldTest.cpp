// Session: while input is held (the game's files still on their way) frames run on, touches
// and keys wait in order for the first frame after the hold, and leaving and coming back to the
// screen are delivered at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Session.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"

namespace {

using runner::InputEvent;
using runner::Session;
using Kind = InputEvent::Kind;

class LoggingApp : public engine::Application {
  public:
    explicit LoggingApp(std::vector<std::string>& log) : log_(log) {}
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { log_.push_back("background"); }
    void applicationWillEnterForeground() override { log_.push_back("foreground"); }

  private:
    std::vector<std::string>& log_;
};

class SessionHoldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session_.installInputHook();
        session_.setKeyHandler([this](char key) { log_.push_back(std::string("key ") + key); });
    }
    void TearDown() override { engine::Director::destroyInstance(); }
    static InputEvent event(Kind kind, char key = 0) {
        InputEvent e;
        e.kind = kind;
        e.key = key;
        return e;
    }
    // What one frame delivered.
    std::vector<std::string> frame() {
        log_.clear();
        session_.runFrame(1.f / 60.f);
        return log_;
    }

    std::vector<std::string> log_;
    LoggingApp app_{log_};
    Session session_{app_, false};
};

TEST_F(SessionHoldTest, HeldKeysWaitInOrderWhileLeavingAndComingBackGoAtOnce) {
    using Log = std::vector<std::string>;
    session_.setInputHeld(true);
    session_.queue(event(Kind::Key, 'M'));
    session_.queue(event(Kind::Background));
    session_.queue(event(Kind::Key, 'S'));
    EXPECT_EQ(frame(), Log{"background"});
    EXPECT_TRUE(session_.hasPendingInput());
    session_.queue(event(Kind::Foreground));
    EXPECT_EQ(frame(), Log{"foreground"});
    EXPECT_EQ(frame(), Log{}) << "still held";

    session_.setInputHeld(false);
    session_.queue(event(Kind::Key, 'M'));
    EXPECT_EQ(frame(), (Log{"key M", "key S", "key M"})) << "the held ones first, in order";
    EXPECT_FALSE(session_.hasPendingInput());

    session_.queue(event(Kind::Key, 'S'));
    EXPECT_EQ(frame(), Log{"key S"}) << "nothing held: delivered at the next frame";
}

}  // namespace
