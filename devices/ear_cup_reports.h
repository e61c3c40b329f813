#pragma once
// The headset's ear-cup light reports: 17-byte output reports (ID 0xFF) that set the
// colour registers of its two light groups (0x22, 0x44; every colour goes to both).
// Register blocks 0xAA, 0xAB, 0xAC carry red, green and blue of LEDs 0 to 6, blocks
// 0xAD, 0xAE, 0xAF those of LEDs 7 to 12, from byte 4 on. A frame is twelve reports:
// for red, then green, then blue, (0x22, low), (0x22, high), (0x44, low), (0x44, high).
// Colour values are colour × alpha / 256, at most 247.

#include <array>
#include <cstddef>
#include <cstdint>

#include "devices/light_frame.h"

namespace lumora {

class EarCupReports {
public:
    static constexpr uint8_t kReportId = 0xFF;
    static constexpr size_t kReportSize = 17;
    static constexpr size_t kReports = 12;
    static constexpr size_t kLeds = 13;
    static constexpr uint8_t kMaxValue = 247;
    using Report = std::array<uint8_t, kReportSize>;
    using Frame = std::array<Report, kReports>;

    // Lights beyond the 13 LEDs are not sent.
    static Frame Build(const LightFrame& frame);
    static uint8_t Value(uint8_t colour, uint8_t alpha);
};

}  // namespace lumora
