// DEVodeda: no platform work is done for these on this platform; the calls return at once.
#include "DEVodeda.h"

void DEVodeda::vibrate(int) {}

void DEVodeda::displayAlert(const std::string&, const std::string&, const std::string&,
                            const std::string&) {}

void DEVodeda::alertViewButtonPressed(int, const std::string&) {}
