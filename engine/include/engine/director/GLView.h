// GLView: the rendering surface the application asks for. The back end (window or headless)
// shows it; the game only names it and reads its frame size.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

class GLView : public Ref {
  public:
    // The frame size is the device screen chosen by the runner (--device).
    static GLView* create(const std::string& viewName);
    static GLView* createWithRect(const std::string& viewName, const Rect& rect);

    const std::string& getViewName() const { return viewName_; }
    const Size& getFrameSize() const { return frameSize_; }

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
    // The device screen size the runner will give new views (default 750 x 1334).
    static void setDefaultFrameSize(const Size& size);
    static Size getDefaultFrameSize();

  private:
    GLView() = default;
    std::string viewName_;
    Size frameSize_;
};

}  // namespace engine
