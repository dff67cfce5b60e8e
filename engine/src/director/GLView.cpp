// GLView: the named rendering surface and the frame size the runner chose for it.
#include "engine/director/GLView.h"

namespace engine {

namespace {

GLContextAttrs contextAttrs;
Size defaultFrameSize(750.f, 1334.f);

}  // namespace

GLView* GLView::create(const std::string& viewName) {
    return createWithRect(viewName, Rect(Point::ZERO, defaultFrameSize));
}

GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect) {
    GLView* view = new GLView();
    view->viewName_ = viewName;
    view->frameSize_ = rect.size;
    view->autorelease();
    return view;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    contextAttrs = attrs;
}
GLContextAttrs GLView::getGLContextAttrs() {
    return contextAttrs;
}
void GLView::setDefaultFrameSize(const Size& size) {
    defaultFrameSize = size;
}
Size GLView::getDefaultFrameSize() {
    return defaultFrameSize;
}

}  // namespace engine
