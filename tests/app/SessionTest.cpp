// Session: what a device hands the game is recorded as a replay can play it back.
#include "Session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "DemoApp.h"
#include "GameFrontEnd.h"
#include "Recording.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "support/Process.h"

namespace runner {
namespace {

using Kind = InputEvent::Kind;

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = apptest::makeTempDir("session");
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        std::string whyNot;
        ASSERT_TRUE(writer_.open(dir_ + "/r.rec", engine::Size(100, 100),
                                 StartState{std::nullopt, "0123456789abcdef"}, whyNot))
            << whyNot;
        session_.installInputHook();
        session_.setRecorder(&writer_);
    }
    void TearDown() override {
        session_.setRecorder(nullptr);
        engine::Director::destroyInstance();
        std::filesystem::remove_all(dir_);
    }
    // The input each frame was given, as the recording has it.
    std::vector<std::vector<Kind>> recorded() {
        writer_.writeEnd(session_.isInBackground());
        EXPECT_TRUE(writer_.close());
        RecordingParseResult r =
            parseRecording(apptest::readFile(dir_ + "/r.rec"), app::gameProgram());
        EXPECT_FALSE(r.error) << r.error->format("r.rec") << "\n"
                              << apptest::readFile(dir_ + "/r.rec");
        std::vector<std::vector<Kind>> frames;
        for (const RecordedFrame& frame : r.recording.frames) {
            frames.emplace_back();
            for (const InputEvent& event : frame.input)
                frames.back().push_back(event.kind);
        }
        return frames;
    }

    std::string dir_;
    DemoApp app_;
    Session session_{app_, false};
    RecordingWriter writer_;
};

TEST_F(SessionTest, InputTheGameWouldIgnoreStaysOutOfTheRecording) {
    session_.queueFromDevice({Kind::Down, 0, {10, 10}});
    session_.runFrame(1.f / 60.f);
    // The window lost the focus with the button down, then the button was let go.
    session_.queueFromDevice({Kind::Background, 0, {}});
    session_.queueFromDevice({Kind::Move, 0, {12, 10}});
    session_.queueFromDevice({Kind::Up, 0, {12, 10}});
    session_.queueFromDevice({Kind::Background, 0, {}});
    session_.runFrame(1.f / 60.f);
    session_.queueFromDevice({Kind::Foreground, 0, {}});
    session_.queueFromDevice({Kind::Down, 1, {10, 10}});
    // A lost end: the dispatcher cancels the first down before the second.
    session_.queueFromDevice({Kind::Down, 1, {20, 20}});
    session_.queueFromDevice({Kind::Cancel, 7, {}});
    session_.runFrame(1.f / 60.f);
    EXPECT_EQ(recorded(), (std::vector<std::vector<Kind>>{
                              {Kind::Down},
                              {Kind::Background},
                              {Kind::Foreground, Kind::Down, Kind::Cancel, Kind::Down}}));
}

TEST_F(SessionTest, AFingersMovesBetweenTwoFramesReachTheGameAsOne) {
    session_.queueFromDevice({Kind::Down, 0, {10, 10}});
    session_.queueFromDevice({Kind::Move, 0, {11, 10}});
    session_.queueFromDevice({Kind::Move, 0, {12, 10}});
    session_.queueFromDevice({Kind::Down, 2, {50, 50}});
    session_.queueFromDevice({Kind::Move, 2, {51, 50}});
    session_.queueFromDevice({Kind::Move, 2, {52, 50}});
    session_.queueFromDevice({Kind::Move, 0, {13, 10}});
    session_.runFrame(1.f / 60.f);
    EXPECT_EQ(recorded(), (std::vector<std::vector<Kind>>{
                              {Kind::Down, Kind::Move, Kind::Down, Kind::Move, Kind::Move}}));
}

// A replay refuses a frame given more input than this, so a frame is never given more: the
// rest waits, in order, for the next frames (and the recording of them replays).
TEST_F(SessionTest, AFrameIsGivenAtMostAHundredInputsAndTheRestFollowInOrder) {
    session_.queue({Kind::Down, 0, {0, 0}});
    for (int i = 1; i < 250; ++i)
        session_.queue({Kind::Move, 0, {static_cast<float>(i), 0}});
    session_.queue({Kind::Up, 0, {250, 0}});
    for (int frame = 0; frame < 4; ++frame)
        session_.runFrame(1.f / 60.f);
    EXPECT_FALSE(session_.hasPendingInput());
    const std::vector<std::vector<Kind>> frames = recorded();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].size(), 100u);
    EXPECT_EQ(frames[1].size(), 100u);
    ASSERT_EQ(frames[2].size(), 51u);
    EXPECT_TRUE(frames[3].empty());
    EXPECT_EQ(frames[0].front(), Kind::Down);
    EXPECT_EQ(frames[1].front(), Kind::Move);
    EXPECT_EQ(frames[2].back(), Kind::Up);
    RecordingParseResult r = parseRecording(apptest::readFile(dir_ + "/r.rec"), app::gameProgram());
    EXPECT_EQ(r.recording.frames[1].input.front().point, engine::Point(100, 0));
    EXPECT_EQ(r.recording.frames[2].input.front().point, engine::Point(200, 0));
}

}  // namespace
}  // namespace runner
