#pragma once
// Finds the sound card that sits on the same USB device as a headset's hidraw node,
// through sysfs (root given, so tests use a fake tree). Looked up at every connect:
// card numbers change when devices come and go, so the card is named by its id
// ("hw:CARD=<id>"), never by a number and never the default card.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

class AlsaCardLocator {
public:
    struct Card {
        int number = -1;  // for logs only
        std::string id;   // the card's id from sysfs
        // The ALSA device that opens this card's controls.
        std::string DeviceName() const { return "hw:CARD=" + id; }
    };

    explicit AlsaCardLocator(std::filesystem::path sysfs_root = "/sys");

    // The card for a HID path of the hidraw backend ("/dev/hidraw3#vid_…"); nothing for
    // other paths, an unknown node or a USB device without a sound card.
    std::optional<Card> ForHidPath(std::string_view hid_path) const;
    // The same for a node name ("hidraw3").
    std::optional<Card> ForHidrawNode(std::string_view node) const;

private:
    // The USB device folder (the one with "idVendor") at or above the link's target.
    std::optional<std::filesystem::path> UsbDeviceOf(const std::filesystem::path& link) const;

    std::filesystem::path root_;
};

}  // namespace lumora
