// HostBridge: static calls into the host activity (the app's Java side) through JNI.
//
// A call looks the static method up by name and signature on the host activity class and
// skips silently when the lookup fails, when no Java VM is attached (the desktop game) or when
// the build has no JNI at all. Skips can be observed through a reporter (the runner's verbose
// mode shows them). Main thread only.
#pragma once

#include <functional>
#include <string>

struct JavaVM_;

class HostBridge {
  public:
    static constexpr const char* kDefaultActivityClass = "com/zellivan/game/AppActivity";

    // The VM the calls go through; null (the default) skips every call.
    static void setJavaVM(JavaVM_* vm);
    static JavaVM_* getJavaVM();

    // The host activity class, in JNI form ("com/zellivan/game/AppActivity").
    static void setActivityClassPath(const std::string& classPath);
    static const std::string& getActivityClassPath();

    // Told the method name and why, whenever a call is skipped.
    using SkipReporter = std::function<void(const std::string& method, const std::string& why)>;
    static void setSkipReporter(SkipReporter reporter);

    // "()V" methods. True when the method was found and called.
    static bool callStaticVoidMethod(const std::string& method);
    // "(Ljava/lang/String;)V" methods; the text is UTF-8.
    static bool callStaticVoidMethodWithString(const std::string& method,
                                               const std::string& utf8Argument);

    // The host activity's services.
    static void cacheChartboostInterstitial();
    static void showChartboostInterstitial();
    static void shareFacebookPhoto(const std::string& path);

    HostBridge() = delete;
};
