#pragma once
// The constant tables every device's light effects share: brightness levels, speed
// ticks, the four fixed colours, the 192-step colour wheel, the breathing and wave
// curves, and the direction step. Lookups clamp or wrap their index, so a value from a
// file or a device can never read past a table.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "devices/led_colour.h"

namespace lumora {

class LightTables {
public:
    static constexpr std::array<uint8_t, 5> kBrightnessLevels = {0, 80, 135, 195, 255};
    // Counted ticks per step at speed 0 to 4; also the flash period in units of 200 ms.
    static constexpr std::array<uint8_t, 5> kSpeedTicks = {28, 23, 18, 13, 7};
    static constexpr std::array<Rgb, 4> kFourColours = {{{0, 255, 180}, {0, 255, 0}, {255, 255, 255}, {255, 0, 0}}};
    static constexpr int kWheelSteps = 192;
    static constexpr int kBreathingSteps = 128;
    static constexpr int kWaveSteps = 96;
    static constexpr std::chrono::milliseconds kFlashUnit{200};

    // 192 wheel steps, then steps 0 to 63 again so that any 8-bit index reads a colour.
    static const std::array<Rgb, 256>& Wheel();
    static const std::array<uint8_t, 128>& BreathingCurve();
    // 22 … 255 (the breathing curve's rising values from 22) and back to 22.
    static const std::array<uint8_t, 96>& WaveCurve();

    // Brightness and speed levels above 4 read as 4.
    static uint8_t Level(uint8_t brightness) { return kBrightnessLevels[brightness < 5 ? brightness : 4]; }
    static uint8_t SpeedTicks(uint8_t speed) { return kSpeedTicks[speed < 5 ? speed : 4]; }
    static std::chrono::milliseconds FlashPeriod(uint8_t speed) { return SpeedTicks(speed) * kFlashUnit; }
    // The wheel colour at any position, wrapped onto its 192 steps.
    static Rgb WheelAt(int position) { return Wheel()[static_cast<size_t>(Wrap(position, kWheelSteps))]; }
    // The wave curve at any index, wrapped onto its 96 entries.
    static uint8_t WaveAt(int index) { return WaveCurve()[static_cast<size_t>(Wrap(index, kWaveSteps))]; }
    static uint8_t BreathAt(int index) { return BreathingCurve()[static_cast<size_t>(Wrap(index, kBreathingSteps))]; }
    static int Wrap(int value, int range) { return ((value % range) + range) % range; }

    // Moves `position` by `step` within `limit` in 8-bit arithmetic: forward gives
    // position + step, or 0 when that reaches the limit; backward gives position - step
    // when that (as a byte) is below the limit, else limit - step.
    static uint8_t StepCounter(uint8_t direction, uint8_t limit, uint8_t position, uint8_t step);
};

}  // namespace lumora
