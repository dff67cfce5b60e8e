// MixedAudio: the file SDL's disk audio driver writes, which is the mixer's output itself
// (signed 16-bit stereo at 44.1 kHz, the format the window build opens), measured the way the
// sound tests need: samples at full scale, and RMS levels of windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace apptest {

class MixedAudio {
  public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    // The file's samples; empty when it cannot be read.
    static MixedAudio read(const std::string& path);

    // Seconds of audio in the file.
    double seconds() const;
    // Samples (of either channel) at full scale, where the mixer clamps a sum that went over.
    std::size_t clippedSamples() const;
    // The largest sample in dBFS.
    double peakDb() const;
    // RMS in dBFS of every window of the given length, stepping by hop, over the part from the
    // first to the last sample that is not silent (the device runs before the game makes sound
    // and after it has stopped).
    std::vector<double> windowLevels(double seconds, double hop) const;

  private:
    std::vector<std::int16_t> samples_;  // interleaved left, right
};

double median(std::vector<double> values);

// Runs of consecutive values above the threshold; each run's largest value.
std::vector<double> loudestOfEachRunAbove(const std::vector<double>& values, double threshold);

}  // namespace apptest
