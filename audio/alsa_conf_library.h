#pragma once
// The ALSA backend: the headset's sound card's mixer serves the microphone and monitor
// properties; the equaliser, room effect, surround, voice changer, echo and noise
// cancelling are effects of the host's sound server, not mixer controls, and answer
// "unsupported" until a provider for them is routed in. The mixer opens at init.

#include <functional>
#include <memory>
#include <string>

#include "audio/audio_mixer.h"
#include "audio/routed_conf_library.h"

namespace lumora {

class AlsaConfLibrary : public RoutedConfLibrary {
public:
    using MixerOpener = std::function<std::unique_ptr<AudioMixer>()>;

    // Tests hand in a fake mixer; the program uses ForDevice.
    explicit AlsaConfLibrary(MixerOpener opener);
    // The card's mixer through libasound ("hw:CARD=<id>").
    static std::unique_ptr<AlsaConfLibrary> ForDevice(const std::string& alsa_device);

    // Opens the mixer; fails when it cannot be opened.
    int32_t ConfLibInit() override;

private:
    MixerOpener opener_;
};

}  // namespace lumora
