// Application: its destructor is defined here so the class's vtable has one home.
#include "engine/director/Application.h"

namespace engine {

Application::Application() = default;

Application::~Application() = default;

}  // namespace engine
