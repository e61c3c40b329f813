/*
 * Turns a stream of mono samples into decibel spectra. Push fills a 1024-sample frame, and each
 * time the frame is full, Analyse windows it, runs kissfft's real FFT and hands the scaled levels
 * to the sink. The window, its sum and the FFT state are built once in the constructor and reused
 * for every frame; frames do not overlap.
 */
#include "recorder/frequency_analyzer.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumora {

struct FrequencyAnalyzer::Fft {
    // A real FFT of kFrameSize points yields kFrameSize/2+1 complex bins, 513 for 1024.
    kiss_fftr_cfg cfg = kiss_fftr_alloc(static_cast<int>(kFrameSize), 0, nullptr, nullptr);
    std::vector<kiss_fft_cpx> bins = std::vector<kiss_fft_cpx>(kFrameSize / 2 + 1);
    std::vector<kiss_fft_scalar> input = std::vector<kiss_fft_scalar>(kFrameSize);
    ~Fft() { kiss_fftr_free(cfg); }
};

FrequencyAnalyzer::FrequencyAnalyzer() : fft_(std::make_unique<Fft>()), window_(kFrameSize), frame_(kFrameSize) {
    for (std::size_t i = 0; i < kFrameSize; ++i) {
        // Periodic Hann: i=0 gives 0 and i=512 gives 1; the sum over 1024 points is 512, and
        // Analyse scales by it.
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                                              static_cast<double>(kFrameSize)));
        windowSum_ += window_[i];
    }
}

FrequencyAnalyzer::~FrequencyAnalyzer() = default;

void FrequencyAnalyzer::Push(std::span<const float> samples, const Sink& sink) {
    for (float sample : samples) {
        frame_[filled_++] = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
        if (filled_ == kFrameSize) {
            Analyse(sink);
            // Frames sit back to back: 2500 samples pushed into an empty frame yield two spectra
            // and leave 452 samples waiting.
            filled_ = 0;
        }
    }
}

void FrequencyAnalyzer::Analyse(const Sink& sink) {
    for (std::size_t i = 0; i < kFrameSize; ++i) fft_->input[i] = frame_[i] * window_[i];
    kiss_fftr(fft_->cfg, fft_->input.data(), fft_->bins.data());
    AudioRecords::Spectrum spectrum{};
    // A full-scale sine centred on a bin reads 1 after this scaling, i.e. 0 dBFS.
    const double scale = 2.0 / windowSum_;
    // 2000/90 ≈ 22.2 per dB, so -45 dBFS maps to (−45+90)×22.2 = 1000.
    const double perDb = kFullScale / -kFloorDb;
    for (std::size_t i = 0; i < spectrum.size(); ++i) {
        const double re = fft_->bins[i].r;
        const double im = fft_->bins[i].i;
        const double magnitude = std::sqrt(re * re + im * im) * scale;
        // A zero bin has no logarithm; it keeps the floor value 0.
        if (magnitude <= 0) continue;
        const double db = 20.0 * std::log10(magnitude);
        spectrum[i] = static_cast<std::int32_t>(std::lround(std::clamp((db - kFloorDb) * perDb, 0.0, double(kFullScale))));
    }
    if (sink) sink(spectrum);
}

std::size_t FrequencyAnalyzer::BinOf(double frequency, unsigned rate) {
    if (rate == 0 || frequency <= 0) return 0;
    // Rounds to the nearest bin: 1000 Hz at 48000 Hz gives 1000×1024/48000 ≈ 21.3, so bin 21.
    return static_cast<std::size_t>(std::lround(frequency * static_cast<double>(kFrameSize) / rate));
}

}  // namespace lumora
