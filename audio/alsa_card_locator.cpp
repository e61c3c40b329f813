/*
 * Finds the ALSA sound card that sits on the same USB device as a hidraw node, by reading sysfs
 * under root_. ForHidPath reduces a device path to the node name. ForHidrawNode then follows the
 * node's device link up to its USB device and does the same for each class/sound cardN. Among the
 * cards on that USB device, it keeps the lowest-numbered one with a valid id.
 */
#include "audio/alsa_card_locator.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <system_error>

#include "platform/logger.h"

namespace lumora {
namespace fs = std::filesystem;
namespace {

// "<prefix>N" with N a decimal number; -1 otherwise.
int NumberAfter(std::string_view name, std::string_view prefix) {
    // The whole rest of the name must parse. For example, "card12" gives 12, while "card", "cardx"
    // and "card1a" give -1. At most 6 digits are allowed.
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 6) return -1;
    int n = -1;
    const auto [end, ec] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), n);
    return ec == std::errc() && end == name.data() + name.size() ? n : -1;
}

// ALSA card ids are short words of letters, digits and '_'.
bool ValidId(std::string_view id) {
    // The id must be 1 to 32 characters long.
    return !id.empty() && id.size() <= 32 &&
           std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::string ReadLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (in) std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

AlsaCardLocator::AlsaCardLocator(fs::path sysfs_root) : root_(std::move(sysfs_root)) {}

std::optional<AlsaCardLocator::Card> AlsaCardLocator::ForHidPath(std::string_view hid_path) const {
    // For example, "/dev/hidraw3#1" becomes "/dev/hidraw3" and then "hidraw3".
    const std::string_view node = hid_path.substr(0, hid_path.find('#'));
    if (!node.starts_with('/')) return std::nullopt;  // not a hidraw node (emulated devices)
    return ForHidrawNode(node.substr(node.rfind('/') + 1));
}

std::optional<fs::path> AlsaCardLocator::UsbDeviceOf(const fs::path& link) const {
    std::error_code ec;
    // Both paths are made canonical, so the prefix check compares real paths and the walk stops at
    // the root or when it leaves it. The USB device is the first directory on the way up that has
    // an idVendor file.
    const fs::path root = fs::canonical(root_, ec);
    if (ec) return std::nullopt;
    fs::path dir = fs::canonical(link, ec);
    if (ec) return std::nullopt;
    // Up from the interface (or HID device) to the USB device, never out of sysfs.
    while (dir.has_relative_path() && dir != root && dir.string().starts_with(root.string())) {
        if (fs::is_regular_file(dir / "idVendor", ec)) return dir;
        dir = dir.parent_path();
    }
    return std::nullopt;
}

std::optional<AlsaCardLocator::Card> AlsaCardLocator::ForHidrawNode(std::string_view node) const {
    if (NumberAfter(node, "hidraw") < 0) return std::nullopt;
    const auto usb = UsbDeviceOf(root_ / "class" / "hidraw" / std::string(node) / "device");
    if (!usb) {
        LOG_INFO("audio", "%.*s: not on a USB device", static_cast<int>(node.size()), node.data());
        return std::nullopt;
    }
    std::optional<Card> found;
    std::error_code ec;
    // A directory error ends the scan, keeping whatever was found so far. Cards numbered above an
    // earlier match are skipped, and a lower-numbered match replaces it.
    for (fs::directory_iterator it(root_ / "class" / "sound", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const int number = NumberAfter(name, "card");
        if (number < 0 || (found && found->number < number)) continue;
        // A card that is not on a USB device yields an empty optional, which never equals the
        // headset's device.
        if (UsbDeviceOf(it->path() / "device") != usb) continue;
        const std::string id = ReadLine(it->path() / "id");
        if (!ValidId(id)) {
            LOG_WARNING("audio", "%s sits on the headset's USB device but has no usable id", name.c_str());
            continue;
        }
        found = Card{number, id};
    }
    if (found)
        LOG_INFO("audio", "%.*s: sound card %d \"%s\" on the same USB device", static_cast<int>(node.size()),
                 node.data(), found->number, found->id.c_str());
    return found;
}

}  // namespace lumora
