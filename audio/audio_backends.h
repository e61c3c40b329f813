#pragma once
// Chooses the audio backend of one headset at connect, from its HID path:
// - an emulated headset ("sim:…") gets its emulated chip, or none when the emulator
//   says its library is missing;
// - a real one gets the plug-in "SDK/osConfLib.so" beside the program when it loads
//   with all five entry points, else the ALSA mixer of the sound card on the same USB
//   device, else none ("library missing": the audio controls keep the profile's values).
// Nothing is cached: the card is looked up again at every connect.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "audio/audio_config_library.h"

namespace lumora {

class AudioBackends {
public:
    enum class Kind { kNone, kEmulated, kPlugin, kAlsa };

    struct Options {
        std::filesystem::path sdk_folder;           // where the plug-in lives
        std::filesystem::path sysfs_root = "/sys";  // tests: a fake tree
    };
    struct Choice {
        Kind kind = Kind::kNone;
        std::unique_ptr<AudioConfigLibrary> library;  // null for kNone
        std::string detail;                           // the plug-in file or the ALSA device
    };

    // The "SDK" folder beside the program and the real sysfs.
    static Options DefaultOptions();
    static Choice ForHeadset(std::string_view hid_path, const Options& options = DefaultOptions());
    // "none", "emulated", "plug-in", "ALSA".
    static std::string_view KindName(Kind kind);
};

}  // namespace lumora
