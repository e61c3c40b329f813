/*
 * Turns each spectrum into band levels. Each band's level is its old level plus the absolute
 * changes of its values since the previous packet, divided by kValuesPerBand. Levels are returned
 * only on every kPacketsPerLevels-th packet.
 */
#include "lighting/audio_spectrum_reducer.h"

#include <algorithm>
#include <limits>

namespace lumora {

std::optional<AudioSpectrumReducer::Levels> AudioSpectrumReducer::Add(const AudioRecords::Spectrum& spectrum) {
    ++packets_;
    for (std::size_t band = 0; band < kBands; ++band) {
        // A level is never negative and each difference is below 2^32, so five of them
        // cannot overflow 64 bits.
        std::uint64_t sum = static_cast<std::uint64_t>(levels_[band]);
        for (std::size_t k = 0; k < kValuesPerBand; ++k) {
            // Bands are kBandWidth apart, and only the first kValuesPerBand values of each are
            // read.
            const std::size_t i = band * kBandWidth + k;
            const std::int64_t d = static_cast<std::int64_t>(spectrum[i]) - static_cast<std::int64_t>(previous_[i]);
            sum += static_cast<std::uint64_t>(d < 0 ? -d : d);
        }
        // With five values, an old level of 10 and changes summing to 20 give (10+20)/5 = 6; the
        // result is capped at the int32 maximum.
        levels_[band] = static_cast<std::int32_t>(
            std::min<std::uint64_t>(sum / kValuesPerBand, std::numeric_limits<std::int32_t>::max()));
    }
    previous_ = spectrum;
    // Packets in between still update levels_ and previous_.
    if (packets_ < kPacketsPerLevels) return std::nullopt;
    packets_ = 0;
    return levels_;
}

void AudioSpectrumReducer::Reset() {
    // After a reset, the next packet's changes are measured against zero.
    previous_.fill(0);
    levels_.fill(0);
    packets_ = 0;
}

}  // namespace lumora
