// Application: remembers the one application object the runner drives.
#include "engine/director/Application.h"

namespace engine {

namespace {

Application* currentApplication = nullptr;

}  // namespace

Application::Application() {
    currentApplication = this;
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
