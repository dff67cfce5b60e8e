// ClockWidget: set-up of its four labels and the countdown display.
#include "ClockWidget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "UIBuilder.h"
#include "engine/director/Director.h"
#include "engine/scene/Scheduler.h"

namespace {

constexpr const char* kClockFont = "OCRAStd";
constexpr float kClockFontSize = 18.f;

// Truncated toward zero; NaN counts as 0 and the ends of int's range hold out-of-range times.
int wholeSeconds(float seconds) {
    if (std::isnan(seconds)) {
        return 0;
    }
    constexpr float kLimit = 2147483520.f;  // the largest float below 2^31
    return int(std::trunc(std::clamp(seconds, -kLimit, kLimit)));
}

}  // namespace

ClockWidget* ClockWidget::create(float seconds, const engine::Size& size) {
    auto* widget = new ClockWidget();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    widget->initWithSeconds(seconds, size);
    return widget;
}

ClockWidget::~ClockWidget() = default;

void ClockWidget::initWithSeconds(float seconds, const engine::Size& size) {
    secondsDuration = seconds;

    uibuilder::_LabelConfig config;
    config.hAlignment = engine::TextHAlignment::RIGHT;
    config.vAlignment = engine::TextVAlignment::CENTER;
    config.fontColor = engine::Color3B::YELLOW;
    config.dimensions = engine::Size(size.width / 2.f, size.height);
    config.relativeArea = size;
    config.anchorPoint = engine::Point::ANCHOR_MIDDLE;
    config.applyScale = false;
    config.squeezeToFit = true;
    minutesLabel = uibuilder::addLabel("", engine::Point(0.2f, 0.5f), kClockFontSize, kClockFont,
                                       this, config);

    config.hAlignment = engine::TextHAlignment::LEFT;
    secondsLabel = uibuilder::addLabel("", engine::Point(0.8f, 0.5f), kClockFontSize, kClockFont,
                                       this, config);

    config.hAlignment = engine::TextHAlignment::CENTER;
    colonLabel = uibuilder::addLabel("", engine::Point(0.5f, 0.5f), kClockFontSize, kClockFont,
                                     this, config);
    fullLabel = uibuilder::addLabel("Full", engine::Point(0.5f, 0.5f), kClockFontSize, kClockFont,
                                    this, config);
    if (fullLabel) {
        fullLabel->setVisible(false);
    }
}

// Removal with clean-up unschedules the update behind the widget's back; the flag follows the
// scheduler, so a clock taken off and put back can be started again.
void ClockWidget::start() {
    if (!isClockRunning()) {
        clockRunning = true;
        scheduleUpdate();
    }
}

bool ClockWidget::isClockRunning() const {
    return clockRunning && engine::Director::getInstance()->getScheduler()->isUpdateScheduled(this);
}

void ClockWidget::stop() {
    if (clockRunning) {
        clockRunning = false;
        unscheduleUpdate();
    }
}

void ClockWidget::update(float dt) {
    secondsDuration -= dt;
    updateDisplay();
}

// The remainder keeps the sign of the time, so a second past zero shows "0-1".
void ClockWidget::updateDisplay() {
    const int t = wholeSeconds(secondsDuration);
    const int seconds = t % 60;
    std::string secondsText = std::to_string(seconds);
    if (seconds <= 9) {
        secondsText = "0" + secondsText;
    }
    if (minutesLabel) {
        minutesLabel->setString(std::to_string(t / 60));
    }
    if (secondsLabel) {
        secondsLabel->setString(secondsText);
    }
    if (colonLabel) {
        colonLabel->setString(":");
    }
    showFull(false);
}

void ClockWidget::clearDisplay() {
    for (engine::Label* label : {minutesLabel, secondsLabel, colonLabel}) {
        if (label) {
            label->setString("");
        }
    }
}

void ClockWidget::showFull(bool show) {
    if (fullLabel) {
        fullLabel->setVisible(show);
    }
}
