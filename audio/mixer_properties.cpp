/*
 * Serves the microphone and monitor properties from one mixer element chosen once at construction.
 * Read maps the property's group to a mixer direction (playback for the monitor groups, capture
 * otherwise), queries the mixer and answers as text in the caller's buffer. Write takes the 32-bit
 * raw value as an integer for mutes and as a float's bits for gains and volumes. Both answer
 * kFailed when no microphone element was found, and volume positions go through MixerVolumeMapping
 * in both directions.
 */
#include "audio/mixer_properties.h"

#include <bit>
#include <cmath>
#include <string>

#include "audio/audio_config_library.h"
#include "audio/mixer_volume_mapping.h"
#include "audio/property_text.h"

namespace lumora {
namespace {

using Lib = AudioConfigLibrary;
using G = AudioPropertyGroup;

// Answers kFailed when the text with its terminator does not fit, so a short buffer never gets a
// partial value.
int32_t Answer(const std::string& text, std::span<std::byte> value) {
    return PropertyText::Write(text, value) ? Lib::kOk : Lib::kFailed;
}

}  // namespace

MixerProperties::MixerProperties(std::unique_ptr<AudioMixer> mixer) : mixer_(std::move(mixer)) {
    const auto elements = mixer_->Elements();
    // Starts below any score, so the first element with a capture volume is always taken; only a
    // strictly higher score replaces it, so among equal scores the earliest wins. E.g. an element
    // scoring 1 (playback volume) followed by one scoring 2 (capture switch) ends on the second.
    int best = -1;
    for (size_t i = 0; i < elements.size(); ++i) {
        const AudioMixer::Element& e = elements[i];
        if (!e.capture_volume) continue;
        const int score = (e.capture_switch ? 2 : 0) + (e.playback_volume ? 1 : 0);
        if (score > best) {
            best = score;
            mic_ = i;
            mic_element_ = e;
        }
    }
    // With no microphone, mic_ compares unequal to every index, so any element that plays counts.
    for (size_t i = 0; i < elements.size(); ++i)
        if (i != mic_ && (elements[i].playback_volume || elements[i].playback_switch)) playback_ = true;
}

std::string MixerProperties::MicrophoneName() const { return mic_ ? mic_element_.name : std::string(); }

bool MixerProperties::IsMonitor(AudioPropertyGroup group) {
    return group == G::kMonitorRange || group == G::kMonitorGain || group == G::kMonitorVolume ||
           group == G::kMonitorMute;
}

int32_t MixerProperties::Read(const AudioProperty& property, std::span<std::byte> value, std::span<const std::byte>) {
    if (!mic_) return Lib::kFailed;
    const size_t e = *mic_;
    const auto dir = IsMonitor(property.group) ? AudioMixer::Direction::kPlayback : AudioMixer::Direction::kCapture;
    // The switch is on when sound passes, so the answer is inverted: a switch that is off reads
    // "1", muted.
    if (property.group == G::kMicMute || property.group == G::kMonitorMute) {
        if (!mic_element_.HasSwitch(dir)) return Lib::kUnsupported;
        bool on = false;
        if (!mixer_->Switch(e, dir, &on)) return Lib::kFailed;
        return Answer(PropertyText::FormatInteger(on ? 0 : 1), value);
    }
    if (!mic_element_.HasVolume(dir)) return Lib::kFailed;
    long raw_min = 0, raw_max = 0, db_min = 0, db_max = 0;
    if (!mixer_->VolumeRange(e, dir, &raw_min, &raw_max) || raw_min >= raw_max) return Lib::kFailed;
    const bool db = mixer_->DbRange(e, dir, &db_min, &db_max) && db_min < db_max;
    double number = 0;
    switch (property.group) {
        case G::kMicRange:
        case G::kMonitorRange:
            // The mixer gives dB in hundredths: a range of -4600 to 0 over raw steps 0 to 46
            // answers -46.000000, 0.000000 and a step of 46 / 46 = 1 dB. Without a dB scale the
            // step is 1 raw unit. Any name ending in neither suffix gets the step.
            if (property.ascii.ends_with("MaxVol")) number = db ? db_max / 100.0 : static_cast<double>(raw_max);
            else if (property.ascii.ends_with("MinVol")) number = db ? db_min / 100.0 : static_cast<double>(raw_min);
            else number = db ? (db_max - db_min) / 100.0 / static_cast<double>(raw_max - raw_min) : 1.0;
            break;
        case G::kMicGain:
        case G::kMonitorGain: {
            long current = 0;
            if (!(db ? mixer_->Db(e, dir, &current) : mixer_->Volume(e, dir, &current))) return Lib::kFailed;
            number = db ? current / 100.0 : static_cast<double>(current);
            break;
        }
        case G::kMicVolume:
        case G::kMonitorVolume: {
            const auto position = MixerVolumeMapping::Normalized(*mixer_, e, dir);
            if (!position) return Lib::kFailed;
            number = *position;
            break;
        }
        default:
            return Lib::kUnsupported;
    }
    return Answer(PropertyText::FormatFloat(number), value);
}

int32_t MixerProperties::Write(const AudioProperty& property, uint32_t raw, std::span<const std::byte>) {
    if (!mic_) return Lib::kFailed;
    const size_t e = *mic_;
    const auto dir = IsMonitor(property.group) ? AudioMixer::Direction::kPlayback : AudioMixer::Direction::kCapture;
    switch (property.group) {
        case G::kMicMute:
        case G::kMonitorMute:
            if (!mic_element_.HasSwitch(dir)) return Lib::kUnsupported;
            // Any nonzero value mutes; 0 turns the switch on.
            return mixer_->SetSwitch(e, dir, std::bit_cast<int32_t>(raw) == 0) ? Lib::kOk : Lib::kFailed;
        case G::kMicGain:
        case G::kMonitorGain: {
            const float gain = std::bit_cast<float>(raw);
            // The magnitude limit keeps gain * 100 well within a long before lround.
            if (!mic_element_.HasVolume(dir) || !std::isfinite(gain) || std::fabs(gain) > 1e6f) return Lib::kFailed;
            long db_min = 0, db_max = 0;
            // With a dB scale the gain is in dB: -12.5 becomes SetDb(-1250) with rounding 0, to
            // the nearest step.
            if (mixer_->DbRange(e, dir, &db_min, &db_max) && db_min < db_max)
                return mixer_->SetDb(e, dir, std::lround(gain * 100.0), 0) ? Lib::kOk : Lib::kFailed;
            return mixer_->SetVolume(e, dir, std::lround(gain)) ? Lib::kOk : Lib::kFailed;
        }
        case G::kMicVolume:
        case G::kMonitorVolume: {
            const float position = std::bit_cast<float>(raw);
            if (!mic_element_.HasVolume(dir) || !std::isfinite(position)) return Lib::kFailed;
            // Round towards the move, as alsamixer does, so a small move still changes a step.
            const double current = MixerVolumeMapping::Normalized(*mixer_, e, dir).value_or(position);
            const int rounding = position > current + 1e-6 ? 1 : position < current - 1e-6 ? -1 : 0;
            return MixerVolumeMapping::SetNormalized(*mixer_, e, dir, position, rounding) ? Lib::kOk : Lib::kFailed;
        }
        default:
            return Lib::kFailed;  // the ranges are read-only
    }
}

}  // namespace lumora
