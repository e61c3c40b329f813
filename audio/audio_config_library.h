#pragma once
// The audio chip's configuration library as the headset logic sees it: the five calls
// of the plug-in contract (conf_lib_abi.h), with the exchange buffers passed as spans
// whose sizes are the contract's hard limits. Backends: the emulated chip (demo and
// tests), a plug-in from the "SDK" folder, and the ALSA mixer of the headset's card.
//
// Called from one thread at a time (the UI thread); an implementation that shares
// state with other threads locks it itself.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "audio/conf_lib_abi.h"

namespace lumora {

using AudioEndpoint = LumoraConfEndpoint;

class AudioConfigLibrary {
public:
    static constexpr int32_t kOk = LUMORA_CONF_OK;
    static constexpr int32_t kFailed = LUMORA_CONF_FAILED;
    static constexpr int32_t kUnsupported = LUMORA_CONF_UNSUPPORTED;
    static constexpr int32_t kPlayback = LUMORA_CONF_FLOW_PLAYBACK;
    static constexpr int32_t kCapture = LUMORA_CONF_FLOW_CAPTURE;
    static constexpr size_t kValueBytes = LUMORA_CONF_VALUE_BYTES;
    static constexpr size_t kParameterBytes = LUMORA_CONF_PARAMETER_BYTES;
    static constexpr size_t kFeatureBytes = LUMORA_CONF_FEATURE_BYTES;
    static constexpr size_t kNameUnits = LUMORA_CONF_NAME_UNITS;

    enum class Direction : int32_t { kRead = LUMORA_CONF_READ, kWrite = LUMORA_CONF_WRITE };

    virtual ~AudioConfigLibrary() = default;

    virtual int32_t ConfLibInit() = 0;
    virtual int32_t CreateDeviceList() = 0;
    virtual int32_t GetDeviceCount(int32_t flow, int32_t* count) = 0;
    virtual int32_t GetDeviceById(int32_t flow, int32_t index, AudioEndpoint* endpoint) = 0;
    // `value` is kValueBytes long (kFeatureBytes for "GetSupportFeature"); `parameter`
    // is kParameterBytes long, or empty when the property takes none. Names longer than
    // kNameUnits - 1 units are refused by the caller.
    virtual int32_t PropertyControl(const AudioEndpoint& endpoint, std::u16string_view name,
                                    std::span<std::byte> value, std::span<const std::byte> parameter,
                                    Direction direction) = 0;
};

}  // namespace lumora
