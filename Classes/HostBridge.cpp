// HostBridge: JNI static calls into the host activity, skipped when they cannot be made.
#include "HostBridge.h"

#include <cstdint>
#include <vector>

#ifdef ZELLIVAN_HAVE_JNI
#include <jni.h>
#endif

namespace {

struct BridgeState {
    JavaVM_* vm = nullptr;
    std::string classPath = HostBridge::kDefaultActivityClass;
    HostBridge::SkipReporter reporter;
};

BridgeState& state() {
    static BridgeState bridge;
    return bridge;
}

bool skip(const std::string& method, const char* why) {
    if (state().reporter) {
        state().reporter(method, why);
    }
    return false;
}

#ifdef ZELLIVAN_HAVE_JNI

// Decodes one UTF-8 sequence at bytes[i]; returns its length. Malformed input yields U+FFFD
// and a length of 1, so decoding resumes at the next byte.
std::size_t decodeUtf8(const unsigned char* bytes, std::size_t size, std::size_t i,
                       std::uint32_t& codePoint) {
    const unsigned char lead = bytes[i];
    codePoint = 0xFFFD;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    struct Form {
        unsigned char mask, pattern;
        std::size_t length;
        std::uint32_t smallest;
    };
    static constexpr Form kForms[] = {
        {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
    const Form* form = nullptr;
    for (const Form& f : kForms) {
        if ((lead & f.mask) == f.pattern) {
            form = &f;
        }
    }
    if (!form) {
        return 1;  // A stray continuation byte or an invalid lead byte.
    }
    const std::size_t length = form->length;
    std::uint32_t value = lead & static_cast<unsigned char>(~form->mask);
    if (i + length > size) {
        return 1;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80) {
            return 1;
        }
        value = (value << 6) | (bytes[i + k] & 0x3Fu);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < form->smallest || value > 0x10FFFF || surrogate) {
        return 1;  // Overlong, out of range or an encoded surrogate.
    }
    codePoint = value;
    return length;
}

// Java strings are UTF-16. NewStringUTF would want modified UTF-8, which has no four-byte
// sequences (Android's CheckJNI aborts on them), so the text is converted here instead.
std::vector<jchar> utf8ToUtf16(const std::string& text) {
    std::vector<jchar> out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = 0;
        i += decodeUtf8(bytes, text.size(), i, cp);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<jchar>(cp));
        }
    }
    return out;
}

// True (and the exception cleared) when the last JNI call threw.
bool clearedException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return true;
    }
    return false;
}

JNIEnv* currentEnv() {
    JavaVM* vm = state().vm;
    if (!vm) {
        return nullptr;
    }
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

// Looks the method up and calls it; the class reference is released on every path.
bool callStatic(const std::string& method, const char* signature, const std::string* argument) {
    JNIEnv* env = currentEnv();
    if (!env) {
        return skip(method, state().vm ? "thread not attached to the Java VM" : "no Java VM");
    }
    jclass hostClass = env->FindClass(state().classPath.c_str());
    if (clearedException(env) || !hostClass) {
        return skip(method, "host activity class not found");
    }
    jmethodID id = env->GetStaticMethodID(hostClass, method.c_str(), signature);
    if (clearedException(env) || !id) {
        env->DeleteLocalRef(hostClass);
        return skip(method, "method not found on the host activity");
    }
    bool threw = false;
    if (argument) {
        const std::vector<jchar> chars = utf8ToUtf16(*argument);
        if (chars.size() > static_cast<std::size_t>(INT32_MAX)) {
            env->DeleteLocalRef(hostClass);
            return skip(method, "text too long for a Java string");
        }
        jstring text = env->NewString(chars.data(), static_cast<jsize>(chars.size()));
        if (clearedException(env) || !text) {
            env->DeleteLocalRef(hostClass);
            return skip(method, "could not make the Java string");
        }
        env->CallStaticVoidMethod(hostClass, id, text);
        threw = clearedException(env);
        env->DeleteLocalRef(text);
    } else {
        env->CallStaticVoidMethod(hostClass, id);
        threw = clearedException(env);
    }
    env->DeleteLocalRef(hostClass);
    if (threw) {
        // The host's own failure; it must not leak into later JNI calls.
        skip(method, "the host method threw; exception cleared");
    }
    return true;
}

#else

bool callStatic(const std::string& method, const char*, const std::string*) {
    return skip(method, "built without JNI");
}

#endif

}  // namespace

void HostBridge::setJavaVM(JavaVM_* vm) {
    state().vm = vm;
}

JavaVM_* HostBridge::getJavaVM() {
    return state().vm;
}

void HostBridge::setActivityClassPath(const std::string& classPath) {
    state().classPath = classPath;
}

const std::string& HostBridge::getActivityClassPath() {
    return state().classPath;
}

void HostBridge::setSkipReporter(SkipReporter reporter) {
    state().reporter = std::move(reporter);
}

bool HostBridge::callStaticVoidMethod(const std::string& method) {
    return callStatic(method, "()V", nullptr);
}

bool HostBridge::callStaticVoidMethodWithString(const std::string& method,
                                                const std::string& utf8Argument) {
    return callStatic(method, "(Ljava/lang/String;)V", &utf8Argument);
}

void HostBridge::cacheChartboostInterstitial() {
    callStaticVoidMethod("cacheChartboostInterstitial");
}

void HostBridge::showChartboostInterstitial() {
    callStaticVoidMethod("showChartboostInterstitial");
}

void HostBridge::shareFacebookPhoto(const std::string& path) {
    callStaticVoidMethodWithString("shareFacebookPhoto", path);
}
