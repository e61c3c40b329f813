/*
 * Keeps one process-wide table from HID node name to emulated audio chip, guarded by a single
 * mutex, so Add, Remove and ForPath can be called from any thread.
 */
#include "audio/emulated_audio_devices.h"

#include <map>
#include <mutex>

namespace lumora {
namespace {

// Function-local statics are built on first use, so the mutex and the table exist before any
// caller needs them.
std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::shared_ptr<EmulatedAudioDevice>, std::less<>>& Table() {
    static std::map<std::string, std::shared_ptr<EmulatedAudioDevice>, std::less<>> table;
    return table;
}

}  // namespace

void EmulatedAudioDevices::Add(const std::string& node, std::shared_ptr<EmulatedAudioDevice> device) {
    std::lock_guard lock(Mutex());
    Table()[node] = std::move(device);
}

void EmulatedAudioDevices::Remove(const std::string& node, const std::shared_ptr<EmulatedAudioDevice>& device) {
    std::lock_guard lock(Mutex());
    const auto it = Table().find(node);
    // Erases only the same chip, so a Remove made for an older chip cannot drop a newer one that
    // Add put under that node.
    if (it != Table().end() && it->second == device) Table().erase(it);
}

std::shared_ptr<EmulatedAudioDevice> EmulatedAudioDevices::ForPath(std::string_view hid_path) {
    // Keeps the text before the first '#'; "sim:headset#vid_…" gives "sim:headset", and a path
    // with no '#' is used whole.
    const std::string_view node = hid_path.substr(0, hid_path.find('#'));
    std::lock_guard lock(Mutex());
    const auto it = Table().find(node);
    return it == Table().end() ? nullptr : it->second;
}

}  // namespace lumora
