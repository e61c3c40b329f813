#pragma once
// Serves some groups of the library's properties for a routed backend (the ALSA mixer
// serves the microphone and monitor; host effects would come from another provider).

#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/audio_properties.h"

namespace lumora {

class AudioPropertyProvider {
public:
    virtual ~AudioPropertyProvider() = default;
    // Answers as the library does: text in `value` (ended by a 0 unit), or a result code.
    virtual int32_t Read(const AudioProperty& property, std::span<std::byte> value,
                         std::span<const std::byte> parameter) = 0;
    // `raw`: the 32-bit value (integer or float as the property's kind says).
    virtual int32_t Write(const AudioProperty& property, uint32_t raw, std::span<const std::byte> parameter) = 0;
};

}  // namespace lumora
