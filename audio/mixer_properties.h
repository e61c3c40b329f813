#pragma once
// The microphone and monitor properties served by a sound card's mixer. The microphone
// is the element with a capture volume (preferring one that also has a capture switch,
// then one that also has a playback volume: the sidetone of a USB headset's microphone);
// the monitor is that element's playback direction. Picked by what the controls can do,
// not by their names, which differ from one headset to the next.
//
// Volumes: "GetMaxVol"/"GetMinVol"/"GetVolStep" and "VolumeControl" in dB (raw steps
// when the control has no dB scale), "VolumeScalarControl" as alsamixer's position
// 0 to 1; "MuteControl" is the inverted capture switch. The same with "AA" for the
// monitor. A microphone without a playback volume has no monitor.

#include <cstddef>
#include <memory>
#include <optional>

#include "audio/audio_mixer.h"
#include "audio/audio_property_provider.h"

namespace lumora {

class MixerProperties : public AudioPropertyProvider {
public:
    static constexpr AudioPropertyGroup kGroups[] = {
        AudioPropertyGroup::kMicRange,     AudioPropertyGroup::kMicGain,       AudioPropertyGroup::kMicVolume,
        AudioPropertyGroup::kMicMute,      AudioPropertyGroup::kMonitorRange,  AudioPropertyGroup::kMonitorGain,
        AudioPropertyGroup::kMonitorVolume, AudioPropertyGroup::kMonitorMute,
    };

    explicit MixerProperties(std::unique_ptr<AudioMixer> mixer);

    bool HasMicrophone() const { return mic_.has_value(); }
    // Some other element plays: the card has a playback side.
    bool HasPlayback() const { return playback_; }
    // The microphone element's name, for logs.
    std::string MicrophoneName() const;

    int32_t Read(const AudioProperty& property, std::span<std::byte> value,
                 std::span<const std::byte> parameter) override;
    int32_t Write(const AudioProperty& property, uint32_t raw, std::span<const std::byte> parameter) override;

private:
    static bool IsMonitor(AudioPropertyGroup group);

    std::unique_ptr<AudioMixer> mixer_;
    std::optional<size_t> mic_;
    AudioMixer::Element mic_element_;
    bool playback_ = false;
};

}  // namespace lumora
