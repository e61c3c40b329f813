#pragma once
// Turns the helper's spectra into the keyboard's 25 band levels. Each band level is
// the old level plus four changes of the spectrum since the last packet, divided by
// 4, so the levels follow changes in the sound and fade when it stays the same. The
// keyboard gets the levels after every third packet.
//
// Differences and sums are taken in 64 bits and a level saturates at the largest
// 32-bit value, whatever the helper sends. Plain state, no threads: the UI thread
// owns it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "lighting/audio_records.h"

namespace lumora {

class AudioSpectrumReducer {
public:
    static constexpr std::size_t kBands = 25;
    static constexpr std::size_t kBandWidth = 5;      // spectrum values per band; the last is not used
    static constexpr std::size_t kValuesPerBand = 4;
    static constexpr unsigned kPacketsPerLevels = 3;  // the keyboard sees every third packet
    // What the keyboard is told the levels were reduced from.
    static constexpr std::size_t kReducedFrom = AudioRecords::kSpectrumValues;

    using Levels = std::array<std::int32_t, kBands>;

    // Takes one spectrum; returns the levels when they are due for the keyboard.
    std::optional<Levels> Add(const AudioRecords::Spectrum& spectrum);

    const Levels& CurrentLevels() const { return levels_; }
    unsigned PacketCounter() const { return packets_; }
    void Reset();

private:
    AudioRecords::Spectrum previous_{};
    Levels levels_{};
    unsigned packets_ = 0;
};

}  // namespace lumora
