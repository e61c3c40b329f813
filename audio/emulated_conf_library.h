/*
 * Declares the library backend that HeadsetAudio can be given instead of the real library; the
 * chip is held by a shared pointer, so it stays alive after EmulatedAudioDevices::Remove as long
 * as this backend does.
 */
#pragma once
// The emulated backend: the library's calls answered by an emulated headset's audio chip.

#include <memory>

#include "audio/audio_config_library.h"
#include "audio/emulated_audio_device.h"

namespace lumora {

class EmulatedConfLibrary : public AudioConfigLibrary {
public:
    explicit EmulatedConfLibrary(std::shared_ptr<EmulatedAudioDevice> device);

    int32_t ConfLibInit() override;
    int32_t CreateDeviceList() override;
    int32_t GetDeviceCount(int32_t flow, int32_t* count) override;
    int32_t GetDeviceById(int32_t flow, int32_t index, AudioEndpoint* endpoint) override;
    int32_t PropertyControl(const AudioEndpoint& endpoint, std::u16string_view name, std::span<std::byte> value,
                            std::span<const std::byte> parameter, Direction direction) override;

private:
    // Bound once at construction and never reseated.
    const std::shared_ptr<EmulatedAudioDevice> device_;
};

}  // namespace lumora
