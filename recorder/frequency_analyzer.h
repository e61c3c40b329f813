#pragma once
// The helper's spectrum: the sound cut into frames of 1024 samples, each weighted
// with a Hann window and transformed with kissfft's real FFT. Value i of a spectrum
// is the level of FFT bin i (i × rate / 1024 Hz) on a decibel scale: 0 at or below
// -90 dBFS, 2000 for a full-scale sine, 22.2 per dB in between. Only the first 500
// of the 513 bins are sent; at 48 kHz they reach 23.4 kHz.
//
// One analyser per stream; not thread-safe.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "lighting/audio_records.h"

namespace lumora {

class FrequencyAnalyzer {
public:
    static constexpr std::size_t kFrameSize = 1024;
    static constexpr double kFloorDb = -90.0;
    static constexpr std::int32_t kFullScale = 2000;

    using Sink = std::function<void(const AudioRecords::Spectrum&)>;

    FrequencyAnalyzer();
    ~FrequencyAnalyzer();
    FrequencyAnalyzer(const FrequencyAnalyzer&) = delete;
    FrequencyAnalyzer& operator=(const FrequencyAnalyzer&) = delete;

    // Adds mono samples (-1..1; anything not finite counts as 0) and hands every
    // spectrum completed by them to `sink`.
    void Push(std::span<const float> samples, const Sink& sink);
    // Drops a partly filled frame.
    void Reset() { filled_ = 0; }

    // The bin a frequency falls into at a sample rate.
    static std::size_t BinOf(double frequency, unsigned rate);

private:
    void Analyse(const Sink& sink);

    struct Fft;
    std::unique_ptr<Fft> fft_;
    std::vector<float> window_;
    std::vector<float> frame_;
    std::size_t filled_ = 0;
    double windowSum_ = 0;
};

}  // namespace lumora
