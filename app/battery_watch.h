#pragma once
// What the tray tells about the batteries of wireless devices: the level and charge
// state each one last reported, and when to warn that one runs low. A device warns once
// when it falls to kLowLevel percent or below while running on its battery, and again
// only after it has been on charge (charging or on external power) since.
//
// Fed with the status blocks the device pages show on their power panels; the warning
// state of a device outlives its connection, so a device that comes back still low is
// not announced twice. UI thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class BatteryWatch {
public:
    static constexpr std::uint8_t kLowLevel = 15;
    enum Charge : std::uint8_t { kExternalPower = 0, kCharging = 1, kOnBattery = 2 };

    struct Device {
        std::string kind;  // the page's kind name ("mouse", "keyboard", ...)
        std::uint8_t level = 0;
        std::uint8_t charge = 0;
        bool wireless = false;  // reached through its receiver
        bool connected = false;
        bool warned = false;  // warned in this discharge
    };

    // A status block (level, charge state, -, wireless, ...) of the device of that kind.
    // True when the low-battery warning is due now.
    bool Update(std::string_view kind, std::span<const std::uint8_t> status);
    // The device is gone: it leaves the tooltip; its warning state stays.
    void Forget(std::string_view kind);
    // The connected wireless devices, in the order they first reported.
    std::vector<Device> Wireless() const;
    const Device* Find(std::string_view kind) const;

private:
    Device* FindOrAdd(std::string_view kind);
    std::vector<Device> devices_;
};

}  // namespace lumora
