#pragma once
// The 34-byte device information block every device of the family answers to
// ReadDeviceInfo. The keyboard uses bytes 5 and 6, the mouse also its sensor bytes.

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumora {

struct DeviceInfoBlock {
    static constexpr std::size_t kSize = 34;
    // N × 3 bytes of key slots fit the 512-byte key map mirror.
    static constexpr std::size_t kMaxKeySlots = 170;
    static constexpr std::uint16_t kTwoRangeSensor = 0x3325;

    std::array<std::uint8_t, kSize> bytes{};

    std::uint8_t KeySlots() const { return bytes[5]; }
    bool KeySlotsFit() const { return KeySlots() <= kMaxKeySlots; }
    // Macro memory in bytes (byte 6 counts 128-byte units).
    std::uint32_t MacroCapacity() const { return static_cast<std::uint32_t>(bytes[6]) * 128u; }
    std::uint16_t SensorCode() const { return Word(9); }
    std::uint8_t DpiStep() const { return bytes[11]; }
    std::uint16_t HighestSlider() const { return Word(12); }
    std::uint16_t LowestDpi() const { return Word(14); }

    bool operator==(const DeviceInfoBlock&) const = default;

private:
    std::uint16_t Word(std::size_t at) const {
        return static_cast<std::uint16_t>(bytes[at] | (static_cast<unsigned>(bytes[at + 1]) << 8));
    }
};

}  // namespace lumora
