#pragma once
// Finds the input devices that can report keys or mouse buttons: the event nodes
// listed under /sys/class/input whose capabilities hold a key the capture knows
// (EvdevKeyMap) or a mouse button. Both roots can be moved (tests give a made-up
// tree). Only sysfs is read here; nothing is opened under /dev.

#include <filesystem>
#include <string>
#include <vector>

namespace lumora {

struct EvdevNode {
    std::string path;  // the device node to open
    std::string name;  // the device's name, for the log
    bool operator==(const EvdevNode&) const = default;
};

class EvdevDeviceFinder {
public:
    struct Roots {
        std::filesystem::path sysfs = "/sys/class/input";
        std::filesystem::path dev = "/dev/input";
    };

    EvdevDeviceFinder();
    explicit EvdevDeviceFinder(Roots roots) : roots_(std::move(roots)) {}

    // In node order (event2 before event10). Entries that are not event nodes, or
    // whose capabilities cannot be read, are left out.
    std::vector<EvdevNode> Find() const;
    const Roots& GetRoots() const { return roots_; }

private:
    Roots roots_;
};

}  // namespace lumora
