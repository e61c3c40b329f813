/*
 * Converts between a mixer element's volume and a position from 0 to 1, choosing the scale by what
 * the control reports. It uses raw steps when there is no usable dB range, and linear dB when the
 * dB range spans at most 2400 hundredths. Otherwise it uses a curve where position = 10^((dB -
 * max) / 60 dB). SetNormalized inverts exactly what Normalized computes, so a value read and
 * written back lands on the same step.
 */
#include "audio/mixer_volume_mapping.h"

#include <algorithm>
#include <cmath>

namespace lumora {
namespace {

constexpr long kMaxLinearDbRange = 24 * 100;  // hundredths of a dB
constexpr long kDbMute = -9999999;            // ALSA's "minimum is silence"

bool UseLinearDb(long min, long max) { return max - min <= kMaxLinearDbRange; }

// Directed rounding forgives the float noise of the position (36.9999997 is 37, not 36).
long RoundWith(double value, int rounding) {
    constexpr double kNoise = 1e-6;
    // Moving up, 36.2 becomes 37; moving down it becomes 36.
    if (rounding > 0) return static_cast<long>(std::ceil(value - kNoise));
    if (rounding < 0) return static_cast<long>(std::floor(value + kNoise));
    return std::lround(value);
}

}  // namespace

std::optional<double> MixerVolumeMapping::Normalized(AudioMixer& mixer, size_t element,
                                                     AudioMixer::Direction direction) {
    long min = 0, max = 0, value = 0;
    if (!mixer.DbRange(element, direction, &min, &max) || min >= max) {
        if (!mixer.VolumeRange(element, direction, &min, &max) || min >= max) return std::nullopt;
        if (!mixer.Volume(element, direction, &value)) return std::nullopt;
        return std::clamp(static_cast<double>(value - min) / static_cast<double>(max - min), 0.0, 1.0);
    }
    if (!mixer.Db(element, direction, &value)) return std::nullopt;
    if (UseLinearDb(min, max))
        return std::clamp(static_cast<double>(value - min) / static_cast<double>(max - min), 0.0, 1.0);
    // Example: max 0, min -4600, value -2000 gives 10^(-1/3) = 0.464, min_norm 0.171, and position
    // (0.464 - 0.171) / 0.829 = 0.354.
    double normalized = std::pow(10.0, static_cast<double>(value - max) / 6000.0);
    // When the minimum is not silence the curve is rescaled so that min maps to 0 rather than to
    // min_norm.
    if (min != kDbMute) {
        const double min_norm = std::pow(10.0, static_cast<double>(min - max) / 6000.0);
        normalized = (normalized - min_norm) / (1.0 - min_norm);
    }
    return std::clamp(normalized, 0.0, 1.0);
}

bool MixerVolumeMapping::SetNormalized(AudioMixer& mixer, size_t element, AudioMixer::Direction direction,
                                       double position, int rounding) {
    if (!std::isfinite(position)) return false;
    position = std::clamp(position, 0.0, 1.0);
    long min = 0, max = 0;
    if (!mixer.DbRange(element, direction, &min, &max) || min >= max) {
        if (!mixer.VolumeRange(element, direction, &min, &max) || min >= max) return false;
        return mixer.SetVolume(element, direction,
                               RoundWith(position * static_cast<double>(max - min), rounding) + min);
    }
    if (UseLinearDb(min, max))
        return mixer.SetDb(element, direction, RoundWith(position * static_cast<double>(max - min), rounding) + min,
                           rounding);
    if (min != kDbMute) {
        const double min_norm = std::pow(10.0, static_cast<double>(min - max) / 6000.0);
        position = position * (1.0 - min_norm) + min_norm;
    }
    // Only reachable when min is kDbMute, since otherwise position is at least min_norm, above 0.
    if (position <= 0) return mixer.SetDb(element, direction, min, rounding);  // silence: log10(0)
    // Inverse of the curve: 0.354 from the example becomes 0.464, and 6000 * log10(0.464) + 0 =
    // -2000.
    return mixer.SetDb(element, direction, RoundWith(6000.0 * std::log10(position), rounding) + max, rounding);
}

}  // namespace lumora
