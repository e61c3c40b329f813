#pragma once
// A backend assembled from providers: each group of properties goes to the provider
// routed for it, and a group without one answers "unsupported". Endpoints are one
// microphone and one playback record at most, set by the backend at init.

#include <array>
#include <memory>
#include <optional>

#include "audio/audio_config_library.h"
#include "audio/audio_property_provider.h"

namespace lumora {

class RoutedConfLibrary : public AudioConfigLibrary {
public:
    static constexpr int32_t kMicrophoneId = 1;
    static constexpr int32_t kPlaybackId = 2;

    void Route(AudioPropertyGroup group, std::shared_ptr<AudioPropertyProvider> provider);
    void SetMicrophone(bool present);
    void SetPlayback(bool present);

    int32_t CreateDeviceList() override;
    int32_t GetDeviceCount(int32_t flow, int32_t* count) override;
    int32_t GetDeviceById(int32_t flow, int32_t index, AudioEndpoint* endpoint) override;
    int32_t PropertyControl(const AudioEndpoint& endpoint, std::u16string_view name, std::span<std::byte> value,
                            std::span<const std::byte> parameter, Direction direction) override;

private:
    std::optional<AudioEndpoint> endpoints_[2];  // by flow
    std::array<std::shared_ptr<AudioPropertyProvider>, kAudioPropertyGroups> routes_{};
};

}  // namespace lumora
