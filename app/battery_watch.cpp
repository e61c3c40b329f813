/*
 * Keeps one record per kind name, in first-report order, and updates it from status blocks. The
 * charge state decides whether a low-battery warning is due.
 */
#include "app/battery_watch.h"

#include <algorithm>

namespace lumora {

bool BatteryWatch::Update(std::string_view kind, std::span<const std::uint8_t> status) {
    Device& d = *FindOrAdd(kind);
    // Missing bytes read as 0, so a short block counts as external power and not wireless, and it
    // clears the warning.
    const auto at = [&](size_t i) -> std::uint8_t { return i < status.size() ? status[i] : 0; };
    // Levels above 100 are capped, so 130 reads as 100. Example: {12, 2, 0, 1} on battery warns
    // once, and {11, 2, 0, 1} then returns false until a charging block clears warned.
    d.level = std::min<std::uint8_t>(at(0), 100);
    d.charge = at(1);
    d.wireless = at(3) != 0;
    d.connected = true;
    if (d.charge == kCharging || d.charge == kExternalPower) {
        d.warned = false;
        return false;
    }
    if (d.charge != kOnBattery || d.level > kLowLevel || d.warned) return false;
    d.warned = true;
    return true;
}

void BatteryWatch::Forget(std::string_view kind) {
    for (Device& d : devices_)
        if (d.kind == kind) d.connected = false;
}

std::vector<BatteryWatch::Device> BatteryWatch::Wireless() const {
    std::vector<Device> out;
    for (const Device& d : devices_)
        if (d.connected && d.wireless) out.push_back(d);
    return out;
}

const BatteryWatch::Device* BatteryWatch::Find(std::string_view kind) const {
    for (const Device& d : devices_)
        if (d.kind == kind) return &d;
    return nullptr;
}

BatteryWatch::Device* BatteryWatch::FindOrAdd(std::string_view kind) {
    for (Device& d : devices_)
        if (d.kind == kind) return &d;
    // push_back can move the records, so a pointer from Find lasts only until a new kind is added.
    devices_.push_back(Device{std::string(kind)});
    return &devices_.back();
}

}  // namespace lumora
