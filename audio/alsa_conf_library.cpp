/*
 * Builds the ALSA backend. The stored opener makes the mixer only when ConfLibInit runs, and
 * ConfLibInit wraps it in one MixerProperties shared by every group in MixerProperties::kGroups,
 * then reports which sides were found.
 */
#include "audio/alsa_conf_library.h"

#include "audio/alsa_mixer.h"
#include "audio/mixer_properties.h"
#include "platform/logger.h"

namespace lumora {

AlsaConfLibrary::AlsaConfLibrary(MixerOpener opener) : opener_(std::move(opener)) {}

std::unique_ptr<AlsaConfLibrary> AlsaConfLibrary::ForDevice(const std::string& alsa_device) {
    // The lambda captures the device name by value, so the opener keeps its own copy and can run
    // after the caller's string is gone.
    return std::make_unique<AlsaConfLibrary>(
        [alsa_device]() -> std::unique_ptr<AudioMixer> { return AlsaMixer::Open(alsa_device); });
}

int32_t AlsaConfLibrary::ConfLibInit() {
    std::unique_ptr<AudioMixer> mixer = opener_ ? opener_() : nullptr;
    if (!mixer) return kFailed;
    auto properties = std::make_shared<MixerProperties>(std::move(mixer));
    for (AudioPropertyGroup group : MixerProperties::kGroups) Route(group, properties);
    SetMicrophone(properties->HasMicrophone());
    SetPlayback(properties->HasPlayback());
    LOG_INFO("audio", "mixer: microphone %s, playback %s",
             properties->HasMicrophone() ? ("\"" + properties->MicrophoneName() + "\"").c_str() : "none",
             properties->HasPlayback() ? "yes" : "none");
    return kOk;
}

}  // namespace lumora
