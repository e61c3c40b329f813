/*
 * Picks one configuration library per headset connect, in a fixed order: an emulated path is
 * settled on its own, then a plug-in in the SDK folder, then the ALSA card on the headset's USB
 * device. The first that succeeds fills Choice; otherwise Choice keeps kind kNone and a null
 * library.
 */
#include "audio/audio_backends.h"

#include "audio/alsa_card_locator.h"
#include "audio/alsa_conf_library.h"
#include "audio/emulated_audio_devices.h"
#include "audio/emulated_conf_library.h"
#include "audio/plugin_conf_library.h"
#include "platform/logger.h"
#include "platform/paths.h"

namespace lumora {

AudioBackends::Options AudioBackends::DefaultOptions() {
    Options options;
    const auto folder = Paths::ExecutableFolder();
    // An empty folder leaves sdk_folder empty, and ForHeadset then skips the plug-in step.
    if (!folder.empty()) options.sdk_folder = folder / "SDK";
    return options;
}

AudioBackends::Choice AudioBackends::ForHeadset(std::string_view hid_path, const Options& options) {
    Choice choice;
    // A "sim:" path never falls through to the plug-in or ALSA, even without an emulated device.
    if (hid_path.starts_with("sim:")) {
        const auto device = EmulatedAudioDevices::ForPath(hid_path);
        if (device && device->LibraryPresent()) {
            choice.kind = Kind::kEmulated;
            choice.library = std::make_unique<EmulatedConfLibrary>(device);
            // With no '#', find gives npos and the whole path is kept.
            choice.detail = std::string(hid_path.substr(0, hid_path.find('#')));
        }
        return choice;
    }
    if (!options.sdk_folder.empty()) {
        const auto file = options.sdk_folder / PluginConfLibrary::kFileName;
        std::string error;
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            if (auto plugin = PluginConfLibrary::Load(file, &error)) {
                choice.kind = Kind::kPlugin;
                choice.library = std::move(plugin);
                choice.detail = file.string();
                return choice;
            }
            // A plug-in file that exists but fails to load is logged, and the ALSA step still
            // runs.
            LOG_WARNING("audio", "audio plug-in not used: %s", error.c_str());
        }
    }
    if (const auto card = AlsaCardLocator(options.sysfs_root).ForHidPath(hid_path)) {
        choice.kind = Kind::kAlsa;
        choice.detail = card->DeviceName();
        choice.library = AlsaConfLibrary::ForDevice(choice.detail);
        return choice;
    }
    LOG_INFO("audio", "no audio backend for %.*s", static_cast<int>(hid_path.size()), hid_path.data());
    return choice;
}

std::string_view AudioBackends::KindName(Kind kind) {
    switch (kind) {
        case Kind::kEmulated:
            return "emulated";
        case Kind::kPlugin:
            return "plug-in";
        case Kind::kAlsa:
            return "ALSA";
        case Kind::kNone:
            break;
    }
    return "none";
}

}  // namespace lumora
