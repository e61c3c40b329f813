#pragma once
// The mouse's settings record: profile p's window at offset 128 × p of its settings
// memory; 71 bytes are read, the first 66 written.
//
//  0 profile number          9-10 0                  14-58 five DPI stages of 9 bytes:
//  1 light mode code         11 polling rate option        enabled, XY, X (16 bits LE),
//  2 brightness              12 active DPI stage           Y (16 bits LE), red, green, blue
//  3 speed, inverted         13 0                    59 1 (x)   60-63 screen width, height
//  4 direction 5 multicolour                         64-65 angle correction
//  6-8 red, green, blue                              66-70 read only

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "profiles/profile_records.h"

namespace lumora {

struct MouseSettingsRecord {
    static constexpr std::size_t kReadSize = 71;
    static constexpr std::size_t kWriteSize = 66;
    static constexpr std::size_t kStride = 128;
    static constexpr std::size_t kStages = 5;
    static constexpr std::size_t kStageSize = 9;
    // A mode position from here on is sent as position 0.
    static constexpr std::uint8_t kModePositions = 10;
    static constexpr std::uint8_t kMaxLevel = 4;
    static constexpr std::uint8_t kPollingOptions = 5;

    static constexpr std::size_t kMode = 1, kBrightness = 2, kSpeed = 3, kDirection = 4, kMultiColour = 5, kRed = 6,
                                 kClearedOnRead = 9, kPolling = 11, kActiveStage = 12, kFirstStage = 14, kX = 59,
                                 kWidth = 60, kHeight = 62, kCorrectMinSq = 64, kCorrectPixThresh = 65;

    struct Inputs {
        std::uint8_t profile = 0;
        LightInfo light;
        std::span<const int> mode_codes;
        std::uint32_t polling_option = 0;  // ReportStages.StageActive
        int active_stage = 0;              // DPIStages.StageActive
        std::vector<DpiStage> stages;
        int x = 1;
        int width = 0;
        int height = 0;
        std::vector<CorrectInfo> corrections;
    };

    std::array<std::uint8_t, kReadSize> bytes{};

    static std::uint16_t Offset(std::uint8_t profile) { return static_cast<std::uint16_t>(profile * kStride); }

    // Stages beyond five are not sent, missing ones are zero; the active stage and the
    // polling option are kept within their ranges; the screen size within 16 bits.
    static MouseSettingsRecord Build(const Inputs& in);

    // Reading a record: byte 1 becomes the mode position, byte 9 is cleared. Returns the
    // light settings it carries (mode position, brightness, speed, multicolour, colour;
    // not the direction); the rest of `base` stays.
    LightInfo DecodeLight(std::span<const int> mode_codes, const LightInfo& base);
    // The active DPI stage, within the five stages.
    int ActiveStage() const;
    DpiStage Stage(std::size_t index) const;

    bool operator==(const MouseSettingsRecord&) const = default;
};

}  // namespace lumora
