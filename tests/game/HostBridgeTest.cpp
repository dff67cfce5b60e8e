// HostBridge without a Java VM (the desktop game): every host call is skipped and reported to
// the skip reporter; DEVodeda's services return at once. The calls through a real VM are
// tested in tests/jni.
#include "HostBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DEVodeda.h"

namespace {

class HostBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The bridge holds the reporter statically while the lambda points at this fixture.
        // TearDown has to take it off again, or a later skipped call would write into a destroyed
        // test.
        HostBridge::setSkipReporter([this](const std::string& method, const std::string& why) {
            skipped.emplace_back(method, why);
        });
    }
    void TearDown() override { HostBridge::setSkipReporter(nullptr); }

    // Method name first, then the reason, in the order of the calls.
    std::vector<std::pair<std::string, std::string>> skipped;
};

TEST_F(HostBridgeTest, HasNoJavaVMOnTheDesktop) {
    EXPECT_EQ(HostBridge::getJavaVM(), nullptr);
    // The class name uses slashes, the form JNI expects when it looks a class up.
    EXPECT_EQ(HostBridge::getActivityClassPath(), "com/zellivan/game/AppActivity");
}

TEST_F(HostBridgeTest, SkipsEveryCallWithoutAVM) {
    // The first three calls return nothing, so the reporter is the way to see that they were
    // skipped; the two generic ones also return false.
    HostBridge::cacheChartboostInterstitial();
    HostBridge::showChartboostInterstitial();
    HostBridge::shareFacebookPhoto("/tmp/Capture0.png");
    EXPECT_FALSE(HostBridge::callStaticVoidMethod("anything"));
    EXPECT_FALSE(HostBridge::callStaticVoidMethodWithString("anything", "text"));
    // Stops the test if entries are missing, since the lines below index into the list.
    ASSERT_EQ(skipped.size(), 5u);
    EXPECT_EQ(skipped[0].first, "cacheChartboostInterstitial");
    EXPECT_EQ(skipped[1].first, "showChartboostInterstitial");
    EXPECT_EQ(skipped[2].first, "shareFacebookPhoto");
    // A reason has to be given, but its wording is left open.
    for (const auto& [method, why] : skipped) {
        EXPECT_FALSE(why.empty()) << method;
    }
}

TEST_F(HostBridgeTest, SkipsSilentlyWithoutAReporter) {
    // Takes off the reporter that SetUp has just installed.
    HostBridge::setSkipReporter(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    HostBridge::cacheChartboostInterstitial();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(DEVodedaTest, ServicesReturnAtOnce) {
    testing::internal::CaptureStdout();
    DEVodeda::vibrate(1);
    DEVodeda::displayAlert("Title", "Message", "Ok", "Cancel");
    DEVodeda::alertViewButtonPressed(0, "Ok");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
