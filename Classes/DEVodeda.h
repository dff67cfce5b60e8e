// DEVodeda: the native bridge's small platform services. On Android they do nothing.
#pragma once

#include <string>

class DEVodeda {
  public:
    static void vibrate(int pattern);
    static void displayAlert(const std::string& title, const std::string& message,
                             const std::string& firstButton, const std::string& secondButton);
    static void alertViewButtonPressed(int buttonIndex, const std::string& text);

    DEVodeda() = delete;
};
