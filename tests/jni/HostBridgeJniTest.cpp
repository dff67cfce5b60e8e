// HostBridge through a real Java VM, run with -Xcheck:jni: the host activity's three methods
// are reached with their arguments, a host without them (or without the class) is skipped
// with no exception left pending, a throwing host is contained, and the VM prints no warning.
#include "HostBridge.h"

#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ScreenManager.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"

namespace {

// Each test drives HostBridge's static calls into small Java host classes, then reads those
// classes' static fields back through JNI to see what arrived. SetUp redirects the process output,
// creates or reuses the one VM, installs it and the default host path in HostBridge, and zeroes
// the Java counters. Tests pick another host with setActivityClassPath, while the skip reporter
// collects failed calls in skipped. TearDown takes the VM and the reporter out again, restores the
// output and searches the captured text for a VM warning, so a test can still fail there after its
// own checks have passed.
constexpr const char* kRecordingHost = "com/zellivan/game/AppActivity";
constexpr const char* kBareHost = "com/zellivan/test/BareActivity";
constexpr const char* kThrowingHost = "com/zellivan/test/ThrowingActivity";

// A process can create one VM only; it lives until the process ends.
struct JavaProcessVM {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
};

// The function-local static runs the lambda on the first call only, so later tests get the same
// VM. The stored env belongs to the thread that made that first call and must not be used on
// another. If creation fails, vm is null, which SetUp checks.
const JavaProcessVM& javaVM() {
    static const JavaProcessVM created = [] {
        JavaProcessVM result;
        // The option array points into this string's buffer, so it has to stay alive and unchanged
        // until JNI_CreateJavaVM returns.
        std::string classPath = std::string("-Djava.class.path=") + ZELLIVAN_JNI_CLASSES_DIR;
        JavaVMOption options[] = {
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {classPath.data(), nullptr},
            {const_cast<char*>("-Xmx64m"), nullptr},
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        // An option the VM does not know makes creation fail instead of being dropped, so the
        // tests cannot run without their JNI checks unnoticed.
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        if (JNI_CreateJavaVM(&result.vm, &env, &args) != JNI_OK) {
            result.vm = nullptr;
        }
        result.env = static_cast<JNIEnv*>(env);
        return result;
    }();
    return created;
}

// Sends standard output and standard error (where the VM's checks write) to a file.
class CapturedOutput {
  public:
    // Redirecting descriptors 1 and 2 catches what any library in the process writes to them, the
    // VM included. Flushing first keeps text buffered before the test out of the file.
    void start() {
        std::fflush(stdout);
        std::fflush(stderr);
        char name[] = "/tmp/zellivan-jni-output-XXXXXX";
        fd_ = mkstemp(name);
        ASSERT_GE(fd_, 0);
        path_ = name;
        // These duplicates keep the original destinations open, as the dup2 calls below replace
        // what 1 and 2 refer to; stop() copies them back.
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        dup2(fd_, 1);
        dup2(fd_, 2);
    }
    // Returns the captured text and removes the file. Without an active capture it returns an
    // empty string and leaves the descriptors alone.
    std::string stop() {
        if (fd_ < 0) {
            return "";
        }
        // Buffered text has to reach the file before the descriptors are switched back, or it
        // would go to the real output and be absent from the result.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
        close(fd_);
        fd_ = -1;
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        std::remove(path_.c_str());
        return text.str();
    }

  private:
    // -1 means that no capture is active.
    int fd_ = -1;
    int savedOut_ = -1;
    int savedErr_ = -1;
    std::string path_;
};

class HostBridgeJniTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The capture starts before the VM is created, so warnings from its start-up are checked
        // too.
        output.start();
        ASSERT_NE(javaVM().vm, nullptr) << "JNI_CreateJavaVM failed";
        env = javaVM().env;
        HostBridge::setJavaVM(javaVM().vm);
        // Tests that keep this path read their results from kRecordingHost, so both must name the
        // same class.
        HostBridge::setActivityClassPath(HostBridge::kDefaultActivityClass);
        HostBridge::setSkipReporter([this](const std::string& method, const std::string& why) {
            skipped.emplace_back(method, why);
        });
        // The Java classes live as long as the VM, so their counters would carry over from one
        // test to the next.
        for (const char* field : {"cacheCalls", "showCalls", "shareCalls"}) {
            setStaticInt(kRecordingHost, field, 0);
        }
        setStaticInt(kBareHost, "calls", 0);
        setStaticInt(kThrowingHost, "calls", 0);
    }
    void TearDown() override {
        // The reporter lambda holds a pointer to this fixture, so it must be taken out before the
        // fixture is destroyed. All clean-up comes before output.stop(), so that what the VM
        // prints during it is still captured.
        HostBridge::setJavaVM(nullptr);
        HostBridge::setSkipReporter(nullptr);
        ScreenManager::destroyInstance();
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance().drain();
        const std::string text = output.stop();
        // Passes the captured text on to the real standard error, so it is not lost from the test
        // log.
        std::fputs(text.c_str(), stderr);
        EXPECT_EQ(text.find("WARNING"), std::string::npos) << "the VM warned:\n" << text;
    }

    // Test-side JNI access; it releases its own references and checks for exceptions too.
    jclass findClass(const char* name) {
        // FindClass gives a new local reference, which the caller must delete: this thread is not
        // inside a Java method whose return would free it.
        jclass found = env->FindClass(name);
        EXPECT_FALSE(env->ExceptionCheck()) << name;
        return found;
    }
    void setStaticInt(const char* className, const char* field, int value) {
        jclass cls = findClass(className);
        // "I" is the JNI signature of a Java int; a wrong field name or type would leave a
        // NoSuchFieldError pending.
        jfieldID id = env->GetStaticFieldID(cls, field, "I");
        EXPECT_FALSE(env->ExceptionCheck());
        env->SetStaticIntField(cls, id, value);
        env->DeleteLocalRef(cls);
    }
    int staticInt(const char* className, const char* field) {
        jclass cls = findClass(className);
        jfieldID id = env->GetStaticFieldID(cls, field, "I");
        EXPECT_FALSE(env->ExceptionCheck());
        const int value = env->GetStaticIntField(cls, id);
        env->DeleteLocalRef(cls);
        return value;
    }
    // The last path the recording host received, as UTF-16.
    std::u16string lastSharedPath() {
        jclass cls = findClass(kRecordingHost);
        jfieldID id = env->GetStaticFieldID(cls, "lastSharedPath", "Ljava/lang/String;");
        EXPECT_FALSE(env->ExceptionCheck());
        auto text = static_cast<jstring>(env->GetStaticObjectField(cls, id));
        std::u16string result;
        if (text) {
            // Copies UTF-16 units directly, so no UTF-8 conversion can blur the comparison. A
            // character outside the BMP takes two units: U+1F408 arrives as D83D DC08. A null
            // field leaves the result empty, just like an empty string.
            const jsize length = env->GetStringLength(text);
            result.resize(static_cast<std::size_t>(length));
            env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(result.data()));
            EXPECT_FALSE(env->ExceptionCheck());
            env->DeleteLocalRef(text);
        }
        env->DeleteLocalRef(cls);
        return result;
    }
    int recorded(const char* field) { return staticInt(kRecordingHost, field); }

    CapturedOutput output;
    JNIEnv* env = nullptr;
    std::vector<std::pair<std::string, std::string>> skipped;
};

TEST_F(HostBridgeJniTest, ReachesTheHostActivity) {
    HostBridge::cacheChartboostInterstitial();
    HostBridge::showChartboostInterstitial();
    HostBridge::shareFacebookPhoto("/data/files/Capture0.png");
    EXPECT_EQ(recorded("cacheCalls"), 1);
    EXPECT_EQ(recorded("showCalls"), 1);
    EXPECT_EQ(recorded("shareCalls"), 1);
    EXPECT_EQ(lastSharedPath(), u"/data/files/Capture0.png");
    EXPECT_TRUE(skipped.empty());
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(HostBridgeJniTest, ReleasesItsLocalReferences) {
    // -Xcheck:jni warns once the thread's local references outgrow their capacity.
    constexpr int kCalls = 200;
    // One reference leaked per call would add up to 400 by the end of the loop. The warning itself
    // is looked for in TearDown.
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_TRUE(HostBridge::callStaticVoidMethod("cacheChartboostInterstitial"));
        EXPECT_TRUE(HostBridge::callStaticVoidMethodWithString("shareFacebookPhoto", "p"));
    }
    EXPECT_EQ(recorded("cacheCalls"), kCalls);
    EXPECT_EQ(recorded("shareCalls"), kCalls);
}

TEST_F(HostBridgeJniTest, PassesTheTextAsAJavaString) {
    const struct {
        std::string utf8;
        std::u16string java;
    } cases[] = {
        {"", u""},
        {"/sdcard/Capture12.png", u"/sdcard/Capture12.png"},
        {"/files/caf\xC3\xA9/Capture0.png", u"/files/caf\u00E9/Capture0.png"},
        {"/files/\xF0\x9F\x90\x88/x.png", u"/files/\U0001F408/x.png"},  // Outside the BMP.
        {"a\xFF"
         "b",
         u"a\uFFFDb"},                  // Malformed byte.
        {"\xE2\x82", u"\uFFFD\uFFFD"},  // Cut short.
        {"\xC0\xAF", u"\uFFFD\uFFFD"},  // Overlong.
    };
    // Each byte that cannot be decoded becomes its own U+FFFD while valid neighbours survive: E2
    // 82 gives two replacements, and FF between "a" and "b" gives one with both letters kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        HostBridge::shareFacebookPhoto(c.utf8);
        EXPECT_EQ(lastSharedPath(), c.java);
    }
}

TEST_F(HostBridgeJniTest, SkipsAHostWithoutTheMethods) {
    HostBridge::setActivityClassPath(kBareHost);
    HostBridge::cacheChartboostInterstitial();
    HostBridge::showChartboostInterstitial();
    HostBridge::shareFacebookPhoto("/data/files/Capture0.png");
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(staticInt(kBareHost, "calls"), 0);
    EXPECT_EQ(recorded("cacheCalls") + recorded("showCalls") + recorded("shareCalls"), 0);
    // Asserted rather than expected, because the indexing below would run past the end of a
    // shorter vector.
    ASSERT_EQ(skipped.size(), 3u);
    EXPECT_EQ(skipped[0].first, "cacheChartboostInterstitial");
    EXPECT_EQ(skipped[1].first, "showChartboostInterstitial");
    EXPECT_EQ(skipped[2].first, "shareFacebookPhoto");
}

TEST_F(HostBridgeJniTest, SkipsAMissingHostClass) {
    // A failed JNI class lookup leaves a Java exception pending, so the ExceptionCheck below shows
    // that the bridge cleared it.
    HostBridge::setActivityClassPath("com/zellivan/test/NoSuchActivity");
    EXPECT_FALSE(HostBridge::callStaticVoidMethod("cacheChartboostInterstitial"));
    EXPECT_FALSE(HostBridge::callStaticVoidMethodWithString("shareFacebookPhoto", "x"));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(skipped.size(), 2u);
}

TEST_F(HostBridgeJniTest, ContainsAnExceptionTheHostThrows) {
    HostBridge::setActivityClassPath(kThrowingHost);
    // True means that the method was found and invoked, not that it finished normally; the same
    // call also ends up in skipped.
    EXPECT_TRUE(HostBridge::callStaticVoidMethod("cacheChartboostInterstitial"));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(HostBridge::callStaticVoidMethodWithString("shareFacebookPhoto", "x"));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(staticInt(kThrowingHost, "calls"), 2);
    EXPECT_EQ(skipped.size(), 2u);  // Reported, as the calls had no effect.
}

TEST_F(HostBridgeJniTest, SkipsCallsFromAThreadTheVMDoesNotKnow) {
    // Starts as true, so that only a false from the bridge can pass. The new thread is not
    // attached to the VM, and join() makes its writes visible before the checks.
    bool called = true;
    std::thread([&called] {
        called = HostBridge::callStaticVoidMethod("cacheChartboostInterstitial");
    }).join();
    EXPECT_FALSE(called);
    EXPECT_EQ(recorded("cacheCalls"), 0);
    EXPECT_EQ(skipped.size(), 1u);
}

TEST_F(HostBridgeJniTest, WithoutAVMNothingReachesTheHost) {
    // Only the bridge loses the VM; the fixture's own env still works and reads the counters
    // below.
    HostBridge::setJavaVM(nullptr);
    HostBridge::cacheChartboostInterstitial();
    HostBridge::showChartboostInterstitial();
    HostBridge::shareFacebookPhoto("/x");
    EXPECT_EQ(recorded("cacheCalls") + recorded("showCalls") + recorded("shareCalls"), 0);
    EXPECT_EQ(skipped.size(), 3u);
}

TEST_F(HostBridgeJniTest, TheScreenManagerSharesTheLastScreenshot) {
    ScreenManager* screen = ScreenManager::getInstance();
    screen->shareLastScreenshotToFacebook();  // Nothing captured yet: no call.
    EXPECT_EQ(recorded("shareCalls"), 0);

    // Reports a finished screenshot directly, without taking one. The share is expected to pass
    // this path on although no file exists there.
    screen->screenshotComplete(true, "/nonexistent-zellivan/Capture0.png");
    screen->shareLastScreenshotToFacebook();
    EXPECT_EQ(recorded("shareCalls"), 1);
    EXPECT_EQ(lastSharedPath(), u"/nonexistent-zellivan/Capture0.png");

    // Once the file is removed the path is empty, but a screenshot was available.
    screen->removeCaptureFileIfExists();
    screen->shareLastScreenshotToFacebook();
    EXPECT_EQ(recorded("shareCalls"), 2);
    EXPECT_EQ(lastSharedPath(), u"");
}

}  // namespace
