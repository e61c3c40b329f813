#pragma once
// The constant tables of the mouse pad's light effects: brightness levels, speed ticks
// (also the flash period in units of 200 ms), the colour wheel, the breathing curve and
// the 96-entry wave curve (the breathing curve's rising values from 22 to 255 and back).
// Lookups clamp or wrap their index, so a value from the pad or a profile never reads
// past a table.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "devices/led_colour.h"

namespace lumora {

class MousePadTables {
public:
    static constexpr std::array<uint8_t, 5> kBrightnessLevels = {0, 80, 135, 195, 255};
    static constexpr std::array<uint8_t, 5> kSpeedTicks = {28, 23, 18, 13, 7};
    static constexpr int kWheelSteps = 192;
    static constexpr int kBreathingSteps = 128;
    static constexpr int kWaveSteps = 96;
    static constexpr std::chrono::milliseconds kFlashUnit{200};

    static const std::array<uint8_t, 96>& WaveCurve();

    static uint8_t Level(uint8_t brightness) { return kBrightnessLevels[brightness < 5 ? brightness : 4]; }
    static uint8_t SpeedTicks(uint8_t speed) { return kSpeedTicks[speed < 5 ? speed : 4]; }
    static std::chrono::milliseconds FlashPeriod(uint8_t speed) { return SpeedTicks(speed) * kFlashUnit; }
    static Rgb WheelAt(int position);
    static uint8_t BreathAt(int index);
    static uint8_t WaveAt(int index) { return WaveCurve()[static_cast<size_t>(Wrap(index, kWaveSteps))]; }
    static int Wrap(int value, int range) { return ((value % range) + range) % range; }
};

}  // namespace lumora
