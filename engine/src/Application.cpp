// Application: remembers the one application object the runner drives.
#include "engine/Application.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {

Application* currentApplication = nullptr;

// glibc raises its threshold for mapping big blocks to the size of the last one freed, after
// which decoded pictures and frame strips come from the heap and stay resident once freed.
// A fixed threshold hands every big block back to the system when it is freed.
void handBigBlocksBackWhenFreed() {
#if defined(__GLIBC__)
    constexpr int kBigBlock = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, kBigBlock);
#endif
}

}  // namespace

Application::Application() {
    currentApplication = this;
    handBigBlocksBackWhenFreed();
}

Application::~Application() {
    if (currentApplication == this) {
        currentApplication = nullptr;
    }
}

Application* Application::getInstance() {
    return currentApplication;
}

}  // namespace engine
