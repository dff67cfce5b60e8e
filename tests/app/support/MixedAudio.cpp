// MixedAudio: reading and measuring the disk audio driver's output.
#include "support/MixedAudio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace apptest {

namespace {

// Loads raw samples once in read() and computes every figure from that array without changing it.
// windowLevels cuts off the silence at both ends and turns the rest into a list of levels, which
// median and loudestOfEachRunAbove can then condense. Levels are relative to 32768, the magnitude
// of the lowest 16-bit sample, so -32768 is exactly 0 dB.
constexpr double kFullScale = 32768.0;
// Below this a sample is silence (dither and decoder noise never reach it).
constexpr int kSilence = 2;

// The input is already squared, hence 10 and not 20: 0.25 gives about -6 dB. The floor turns zero
// into -240 dB instead of minus infinity.
double decibels(double meanSquare) {
    return 10.0 * std::log10(std::max(meanSquare, 1e-24));
}

}  // namespace

MixedAudio MixedAudio::read(const std::string& path) {
    MixedAudio audio;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Drops an incomplete frame at the end: 10 bytes are 2 whole frames of 4 bytes, so 4 samples.
    audio.samples_.resize(bytes.size() / (sizeof(std::int16_t) * kChannels) * kChannels);
    for (std::size_t i = 0; i < audio.samples_.size(); ++i) {
        // Low byte first on any host. The unsigned casts prevent sign extension: 0x00 0x80 becomes
        // 0x8000, which is -32768.
        auto lo = static_cast<std::uint8_t>(bytes[2 * i]);
        auto hi = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        audio.samples_[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    return audio;
}

double MixedAudio::seconds() const {
    return static_cast<double>(samples_.size()) / kChannels / kRate;
}

std::size_t MixedAudio::clippedSamples() const {
    return static_cast<std::size_t>(std::count_if(samples_.begin(), samples_.end(), [](auto s) {
        return s >= std::numeric_limits<std::int16_t>::max() ||
               s <= -std::numeric_limits<std::int16_t>::max();
    }));
}

double MixedAudio::peakDb() const {
    int peak = 0;
    for (std::int16_t s : samples_)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    // Silence or no samples at all counts as a peak of 1, about -90.3 dB.
    return 20.0 * std::log10(std::max(peak, 1) / kFullScale);
}

std::vector<double> MixedAudio::windowLevels(double seconds, double hop) const {
    const auto loud = [](std::int16_t s) { return std::abs(static_cast<int>(s)) > kSilence; };
    const auto first = std::find_if(samples_.begin(), samples_.end(), loud);
    const auto last = std::find_if(samples_.rbegin(), samples_.rend(), loud).base();
    // Without a loud sample, first is the end and last the beginning.
    if (first >= last)
        return {};
    // Whole frames (left and right) from the first sounding one.
    const std::size_t begin = static_cast<std::size_t>(first - samples_.begin()) / kChannels;
    // Rounds up to a whole frame: with the last loud sample at index 6, (7 + 1) / 2 gives 4, so
    // its right neighbour is included.
    const std::size_t end = (static_cast<std::size_t>(last - samples_.begin()) + 1) / kChannels;
    const auto length = static_cast<std::size_t>(seconds * kRate);
    const auto step = std::max<std::size_t>(1, static_cast<std::size_t>(hop * kRate));
    // Running sums of squares per frame make every window one subtraction.
    std::vector<double> sums(end - begin + 1, 0.0);
    for (std::size_t f = begin; f < end; ++f) {
        double square = 0.0;
        for (int c = 0; c < kChannels; ++c) {
            const double v = samples_[f * kChannels + c] / kFullScale;
            square += v * v;
        }
        sums[f - begin + 1] = sums[f - begin] + square / kChannels;
    }
    std::vector<double> levels;
    // Only whole windows count: 10 frames with length 4 and step 3 give windows at 0, 3 and 6.
    for (std::size_t at = 0; at + length <= end - begin; at += step)
        levels.push_back(decibels((sums[at + length] - sums[at]) / length));
    return levels;
}

// Takes a copy because nth_element reorders it. An even count yields the upper middle value, 3 for
// 1, 2, 3, 4.
double median(std::vector<double> values) {
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// A value equal to the threshold ends a run. With threshold -20, the values -50, -10, -5, -50, -8
// give -5 and -8.
std::vector<double> loudestOfEachRunAbove(const std::vector<double>& values, double threshold) {
    std::vector<double> loudest;
    bool inRun = false;
    for (double v : values) {
        if (v <= threshold) {
            inRun = false;
        } else if (!inRun) {
            loudest.push_back(v);
            inRun = true;
        } else {
            loudest.back() = std::max(loudest.back(), v);
        }
    }
    return loudest;
}

}  // namespace apptest
