/*
 * Forwards each library call unchanged to the shared emulated chip and returns its result code; it
 * holds no state of its own, so libraries built on the same chip see and change the same
 * endpoints, values and write log.
 */
#include "audio/emulated_conf_library.h"

namespace lumora {

// The device must not be null: every call below dereferences it without checking.
EmulatedConfLibrary::EmulatedConfLibrary(std::shared_ptr<EmulatedAudioDevice> device) : device_(std::move(device)) {}

int32_t EmulatedConfLibrary::ConfLibInit() { return device_->ConfLibInit(); }

int32_t EmulatedConfLibrary::CreateDeviceList() { return device_->CreateDeviceList(); }

int32_t EmulatedConfLibrary::GetDeviceCount(int32_t flow, int32_t* count) { return device_->GetDeviceCount(flow, count); }

int32_t EmulatedConfLibrary::GetDeviceById(int32_t flow, int32_t index, AudioEndpoint* endpoint) {
    return device_->GetDeviceById(flow, index, endpoint);
}

int32_t EmulatedConfLibrary::PropertyControl(const AudioEndpoint& endpoint, std::u16string_view name,
                                             std::span<std::byte> value, std::span<const std::byte> parameter,
                                             Direction direction) {
    return device_->PropertyControl(endpoint, name, value, parameter, direction);
}

}  // namespace lumora
