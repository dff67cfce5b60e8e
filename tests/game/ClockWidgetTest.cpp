// ClockWidget: its four labels, the minutes-and-seconds display (negative times included) and
// the countdown.
#include "ClockWidget.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "support/UIToolkitFixture.h"

namespace {

// Checks a countdown widget through the text of its labels and its remaining seconds. clock() puts
// a new widget into the fixture's scene, where stepFrames() can tick it. Setting the duration and
// refreshing the labels are separate steps, so tests of the display call updateDisplay()
// themselves, while a running clock refreshes the labels as it ticks.
class ClockWidgetTest : public uitest::UIToolkitFixture {
  protected:
    ClockWidget* clock(float seconds) {
        ClockWidget* widget = ClockWidget::create(seconds, engine::Size(200.f, 50.f));
        scene()->addChild(widget);
        return widget;
    }
};

TEST_F(ClockWidgetTest, BuildsFourYellowLabelsInOCRAStd) {
    ClockWidget* widget = clock(30.f);
    struct Expected {
        engine::Label* label;
        engine::Point position;
        engine::TextHAlignment alignment;
        const char* text;
    };
    // The widget is 200 wide, so minutes, colon and seconds sit at a fifth, half and four fifths
    // of it. The three time labels stay empty despite the 30 s passed in, because creation does
    // not draw the time.
    const Expected labels[] = {
        {widget->getMinutesLabel(), {40.f, 25.f}, engine::TextHAlignment::RIGHT, ""},
        {widget->getSecondsLabel(), {160.f, 25.f}, engine::TextHAlignment::LEFT, ""},
        {widget->getColonLabel(), {100.f, 25.f}, engine::TextHAlignment::CENTER, ""},
        {widget->getFullLabel(), {100.f, 25.f}, engine::TextHAlignment::CENTER, "Full"},
    };
    for (const Expected& e : labels) {
        ASSERT_NE(e.label, nullptr);
        SCOPED_TRACE(e.text);
        EXPECT_EQ(e.label->getParent(), widget);
        EXPECT_EQ(e.label->getSystemFontName(), "OCRAStd");
        EXPECT_EQ(e.label->getSystemFontSize(), 18.f);
        EXPECT_EQ(e.label->getColor(), engine::Color3B(255, 255, 0));
        EXPECT_EQ(e.label->getPosition(), e.position);
        EXPECT_EQ(e.label->getHorizontalAlignment(), e.alignment);
        EXPECT_EQ(e.label->getVerticalAlignment(), engine::TextVAlignment::CENTER);
        EXPECT_EQ(e.label->getDimensions(), engine::Size(100.f, 50.f));
        EXPECT_EQ(e.label->getScale(), 1.f);
        EXPECT_EQ(e.label->getString(), e.text);
    }
    EXPECT_FALSE(widget->getFullLabel()->isVisible());
    EXPECT_FALSE(widget->isClockRunning());
}

TEST_F(ClockWidgetTest, ShowsMinutesAndTwoDigitSecondsEvenPastZero) {
    struct Case {
        float seconds;
        const char* minutes;
        const char* secondsText;
    };
    // The time is cut to a whole number towards zero, then split by 60. 125.7 gives 125, so 2 and
    // 5, shown as "05". Below ten a "0" is put in front even of a negative number: -1.5 gives -1,
    // hence "0-1", and -61 gives -1 minute and -1 second.
    const Case cases[] = {
        {125.7f, "2", "05"}, {59.99f, "0", "59"}, {9.5f, "0", "09"},
        {-0.5f, "0", "00"},  {-1.5f, "0", "0-1"}, {-61.f, "-1", "0-1"},
    };
    ClockWidget* widget = clock(0.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        widget->setSecondsDuration(c.seconds);
        widget->updateDisplay();
        EXPECT_EQ(widget->getMinutesLabel()->getString(), c.minutes);
        EXPECT_EQ(widget->getColonLabel()->getString(), ":");
        EXPECT_EQ(widget->getSecondsLabel()->getString(), c.secondsText);
    }
    widget->clearDisplay();
    EXPECT_EQ(widget->getMinutesLabel()->getString(), "");
    EXPECT_EQ(widget->getColonLabel()->getString(), "");
    EXPECT_EQ(widget->getSecondsLabel()->getString(), "");
}

TEST_F(ClockWidgetTest, CountsDownWhileRunningAndHidesTheFullCaption) {
    ClockWidget* widget = clock(10.f);
    widget->start();
    // A second start must not add a second countdown, or the half second below would take off 1.0
    // and leave 9.0.
    widget->start();
    widget->showFull(true);
    EXPECT_TRUE(widget->getFullLabel()->isVisible());
    // One tick takes off 0.5 s and hides the caption.
    stepFrames(1, 0.5f);
    EXPECT_FALSE(widget->getFullLabel()->isVisible());
    EXPECT_FLOAT_EQ(widget->getSecondsDuration(), 9.5f) << "one countdown, however many starts";
    EXPECT_EQ(widget->getSecondsLabel()->getString(), "09");

    widget->stop();
    widget->stop();
    stepFrames(3, 0.5f);
    EXPECT_FLOAT_EQ(widget->getSecondsDuration(), 9.5f);

    widget->start();
    // The scene holds the widget's reference, so without this removeFromParent() could free it
    // while the test still reads it.
    widget->retain();
    widget->removeFromParent();
    stepFrames(3, 0.5f);
    EXPECT_FLOAT_EQ(widget->getSecondsDuration(), 9.5f) << "removed: no more countdown";
    EXPECT_FALSE(widget->isClockRunning());

    // Put back, it starts again.
    scene()->addChild(widget);
    // Safe to give back only now that the scene owns the widget again.
    widget->release();
    widget->start();
    EXPECT_TRUE(widget->isClockRunning());
    stepFrames(1, 0.5f);
    // The countdown goes on from the 9.5 s left at removal; start() does not reset it.
    EXPECT_FLOAT_EQ(widget->getSecondsDuration(), 9.f);
    EXPECT_EQ(widget->getSecondsLabel()->getString(), "09");
}

TEST_F(ClockWidgetTest, AbsurdTimesShowSomethingFinite) {
    ClockWidget* widget = clock(1e30f);
    widget->updateDisplay();
    // The time is capped at 2147483520, the largest float below 2^31, so that it fits an int. That
    // is 35791392 minutes.
    EXPECT_EQ(widget->getMinutesLabel()->getString(), std::to_string(2147483520 / 60));
    widget->setSecondsDuration(std::numeric_limits<float>::quiet_NaN());
    widget->updateDisplay();
    // Not-a-number is shown as zero seconds.
    EXPECT_EQ(widget->getSecondsLabel()->getString(), "00");
}

}  // namespace
