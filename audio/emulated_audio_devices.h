#pragma once
// Where the emulator puts its headsets' audio chips so the headset page finds the one
// behind its HID node at connect ("sim:headset" for the demo's headset). Process-wide,
// like the HID layer's backend list; thread-safe.

#include <memory>
#include <string>
#include <string_view>

#include "audio/emulated_audio_device.h"

namespace lumora {

class EmulatedAudioDevices {
public:
    // Replaces an earlier chip under the same node.
    static void Add(const std::string& node, std::shared_ptr<EmulatedAudioDevice> device);
    // Only when `device` is still the one registered under the node.
    static void Remove(const std::string& node, const std::shared_ptr<EmulatedAudioDevice>& device);
    // The chip of the node a HID path starts with ("sim:headset#vid_…"); null for none.
    static std::shared_ptr<EmulatedAudioDevice> ForPath(std::string_view hid_path);
};

}  // namespace lumora
