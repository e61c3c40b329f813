/*
 * Hands each property read or write from the config library's caller to the provider routed for
 * the property's group, after checking that the endpoint is one set by SetMicrophone or
 * SetPlayback. Endpoints sit in a two-slot array indexed by flow, at most one per flow, so device
 * counts are 0 or 1.
 */
#include "audio/routed_conf_library.h"

#include <cstring>

namespace lumora {

void RoutedConfLibrary::Route(AudioPropertyGroup group, std::shared_ptr<AudioPropertyProvider> provider) {
    routes_[static_cast<size_t>(group)] = std::move(provider);
}

void RoutedConfLibrary::SetMicrophone(bool present) {
    // Clearing the slot makes GetDeviceCount report 0 and GetDeviceById fail for this flow.
    endpoints_[kCapture] = present ? std::optional<AudioEndpoint>({kMicrophoneId, 2, 0, 1}) : std::nullopt;
}

void RoutedConfLibrary::SetPlayback(bool present) {
    endpoints_[kPlayback] = present ? std::optional<AudioEndpoint>({kPlaybackId, 1, 0, 1}) : std::nullopt;
}

int32_t RoutedConfLibrary::CreateDeviceList() { return kOk; }

int32_t RoutedConfLibrary::GetDeviceCount(int32_t flow, int32_t* count) {
    // The flow is checked before it indexes the two-slot array.
    if (!count || (flow != kPlayback && flow != kCapture)) return kFailed;
    *count = endpoints_[flow] ? 1 : 0;
    return kOk;
}

int32_t RoutedConfLibrary::GetDeviceById(int32_t flow, int32_t index, AudioEndpoint* endpoint) {
    // Index 0 is the only one, since each flow holds at most one endpoint.
    if (!endpoint || (flow != kPlayback && flow != kCapture) || index != 0 || !endpoints_[flow]) return kFailed;
    *endpoint = *endpoints_[flow];
    return kOk;
}

int32_t RoutedConfLibrary::PropertyControl(const AudioEndpoint& endpoint, std::u16string_view name,
                                           std::span<std::byte> value, std::span<const std::byte> parameter,
                                           Direction direction) {
    const AudioProperty* property = AudioProperties::Find(name);
    if (!property) return kFailed;
    // "GetSupportFeature" is asked of both endpoints; every other name lives on one.
    const bool on_mic = endpoints_[kCapture] && endpoint.id == kMicrophoneId;
    const bool on_playback = endpoints_[kPlayback] && endpoint.id == kPlaybackId;
    // An id alone is not enough: a removed endpoint's id fails here too.
    const bool right_side = property->group == AudioPropertyGroup::kFeatures
                                ? on_mic || on_playback
                                : (property->side == AudioSide::kMicrophone ? on_mic : on_playback);
    if (!right_side) return kFailed;
    AudioPropertyProvider* provider = routes_[static_cast<size_t>(property->group)].get();
    // A known property on the right endpoint but with no provider gives kUnsupported rather than
    // kFailed.
    if (!provider) return kUnsupported;
    if (direction == Direction::kRead) return provider->Read(*property, value, parameter);
    // A write takes the first four bytes of value as its raw word; memcpy avoids an unaligned
    // read, and any further bytes are ignored.
    if (value.size() < sizeof(uint32_t)) return kFailed;
    uint32_t raw;
    std::memcpy(&raw, value.data(), sizeof raw);
    return provider->Write(*property, raw, parameter);
}

}  // namespace lumora
