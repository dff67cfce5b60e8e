// Pictures: two PNG files compared pixel by pixel.
#pragma once

#include <cstddef>
#include <string>

namespace e2e {

struct PictureDifference {
    bool readable = false;   // both files are pictures of the same size
    std::size_t pixels = 0;  // pixels whose colour differs in any channel
    int most = 0;            // the largest difference of a channel
};

PictureDifference comparePictures(const std::string& a, const std::string& b);

}  // namespace e2e
