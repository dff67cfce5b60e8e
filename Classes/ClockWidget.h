// ClockWidget: a countdown shown as minutes, a colon and two-digit seconds in yellow, counting
// down by the frame time while it runs; a "Full" caption can be shown in its place.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

class ClockWidget : public engine::Node {
  public:
    // Null when the node set-up fails.
    static ClockWidget* create(float seconds, const engine::Size& size);
    ~ClockWidget() override;

    void initWithSeconds(float seconds, const engine::Size& size);

    // Idempotent: a second start (or stop) does nothing.
    void start();
    void stop();
    // False again once removal with clean-up has stopped the update.
    bool isClockRunning() const;
    // Counts down by dt (past zero too) and shows the time.
    void update(float dt) override;

    // Shows the time and hides the "Full" caption.
    void updateDisplay();
    void clearDisplay();
    void showFull(bool show);
    // Takes effect at the next updateDisplay.
    void setSecondsDuration(float seconds) { secondsDuration = seconds; }
    float getSecondsDuration() const { return secondsDuration; }

    engine::Label* getMinutesLabel() const { return minutesLabel; }
    engine::Label* getColonLabel() const { return colonLabel; }
    engine::Label* getSecondsLabel() const { return secondsLabel; }
    engine::Label* getFullLabel() const { return fullLabel; }

  protected:
    ClockWidget() = default;

  private:
    engine::Label* minutesLabel = nullptr;  // children
    engine::Label* colonLabel = nullptr;
    engine::Label* secondsLabel = nullptr;
    engine::Label* fullLabel = nullptr;
    float secondsDuration = 0.f;
    bool clockRunning = false;
};
