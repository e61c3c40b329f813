// The pad's settings block and the headset's settings record, byte for byte.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "devices/headset_settings_record.h"
#include "devices/mouse_pad_settings_block.h"

namespace lumora {
namespace {

using Window = std::array<uint8_t, MousePadSettingsBlock::kWindow>;

Window PadWindow() {
    Window w{};
    for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<uint8_t>(0xA0 + i);
    w[1] = 5;     // effect code
    w[2] = 3;     // brightness
    w[3] = 3;     // speed as the pad keeps it: level 1
    w[4] = 1;     // direction
    w[5] = 1;     // multicolour
    w[6] = 0x10;  // colour
    w[7] = 0x20;
    w[8] = 0x30;
    return w;
}

TEST(MousePadSettingsBlock, ReadTranslatesCodeAndSpeedAndWritesThemBack) {
    const std::vector<int32_t> codes = {0, 5, 9};
    const Window window = PadWindow();
    const MousePadSettingsBlock block = MousePadSettingsBlock::FromDevice(2, window, codes);
    EXPECT_EQ(block.Profile(), 2);
    EXPECT_EQ(block.Mode(), 1);  // the mode whose code is 5
    EXPECT_EQ(block.Brightness(), 3);
    EXPECT_EQ(block.SpeedLevel(), 1);
    EXPECT_EQ(block.Direction(), 1);
    EXPECT_EQ(block.MultiColour(), 1);
    for (size_t i = 9; i < MousePadSettingsBlock::kSize; ++i) EXPECT_EQ(block.bytes[i], window[i]) << i;

    const auto wire = block.ToDevice(codes);
    EXPECT_EQ(wire[0], 2);
    EXPECT_EQ(wire[1], 5);
    EXPECT_EQ(wire[3], 3);
    for (size_t i = 4; i < MousePadSettingsBlock::kSize; ++i) EXPECT_EQ(wire[i], window[i]) << i;
    // Only the outgoing copy carries the code: the block still names a mode.
    EXPECT_EQ(block.Mode(), 1);
    EXPECT_EQ(block.SpeedLevel(), 1);
    EXPECT_EQ(MousePadSettingsBlock::FromDevice(2, window, codes).ToDevice(codes), wire);
}

TEST(MousePadSettingsBlock, CodesAndPositionsOutsideTheListStayAsTheyAre) {
    const std::vector<int32_t> codes = {0, 5, 9, 300};
    struct Case {
        uint8_t code_read, position, code_written;
    };
    const Case cases[] = {
        {9, 2, 9},  // in the list
        {7, 7, 7},  // a code no mode has stays
        {3, 3, 3},  // a position whose code is no byte goes as the position
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code_read));
        Window w = PadWindow();
        w[1] = c.code_read;
        const auto block = MousePadSettingsBlock::FromDevice(0, w, codes);
        EXPECT_EQ(block.Mode(), c.position);
        EXPECT_EQ(block.ToDevice(codes)[1], c.code_written);
    }
    // Without a mode list the position is its own code.
    Window w = PadWindow();
    EXPECT_EQ(MousePadSettingsBlock::FromDevice(0, w, {}).ToDevice({})[1], 5);
}

TEST(MousePadSettingsBlock, LevelsAreKeptWithinRange) {
    Window w = PadWindow();
    w[2] = 9;    // brightness beyond the five levels
    w[3] = 200;  // speed beyond them
    auto block = MousePadSettingsBlock::FromDevice(0, w, {});
    EXPECT_EQ(block.Brightness(), 4);
    EXPECT_EQ(block.SpeedLevel(), 0);

    LightInfo light;
    light.selectItem = 3;
    light.light = 7;
    light.speed = 250;
    light.fx = 0;  // not taken: the pad's direction stays
    light.multiColor = 1;
    light.red = 1;
    light.green = 2;
    light.blue = 3;
    block.ApplyLight(light);
    EXPECT_EQ(block.Mode(), 3);
    EXPECT_EQ(block.Brightness(), 4);
    EXPECT_EQ(block.SpeedLevel(), 4);
    EXPECT_EQ(block.Direction(), 1);
    const auto wire = block.ToDevice({});
    EXPECT_EQ(wire[2], 4);
    EXPECT_EQ(wire[3], 0);
    EXPECT_EQ(wire[6], 1);
    EXPECT_EQ(wire[8], 3);
    EXPECT_EQ(wire[9], w[9]);

    // A block whose speed byte was set out of range still goes out in range.
    block.bytes[MousePadSettingsBlock::kSpeed] = 17;
    EXPECT_EQ(block.ToDevice({})[3], 0);
}

TEST(MousePadSettingsBlock, Offsets) {
    EXPECT_EQ(MousePadSettingsBlock::ReadOffset(0), 0);
    EXPECT_EQ(MousePadSettingsBlock::ReadOffset(3), 75);
    EXPECT_EQ(MousePadSettingsBlock::WriteOffset(0), 0);
    EXPECT_EQ(MousePadSettingsBlock::WriteOffset(1), 64);
    EXPECT_EQ(MousePadSettingsBlock::WriteOffset(-1), 0);
    EXPECT_EQ(MousePadSettingsBlock::WriteOffset(5000), 0);
}

TEST(HeadsetSettingsRecord, WritesTheModeCodeAndKeepsTheHeadsetsOwnBytes) {
    const std::vector<int32_t> codes = {10, 11, 12, 13, 14, 15, 16, 17, 18};
    Window w = PadWindow();
    w[1] = 13;
    HeadsetSettingsRecord record = HeadsetSettingsRecord::FromDevice(1, w, codes);
    EXPECT_EQ(record.bytes()[1], 3);
    EXPECT_EQ(record.bytes()[3], 1);

    LightInfo light;
    light.selectItem = 6;
    light.light = 2;
    light.speed = 4;
    light.red = 0xFF;
    record.ApplyLight(light);
    auto wire = record.ToDevice(codes);
    EXPECT_EQ(wire[0], 1);     // the profile as read
    EXPECT_EQ(wire[1], 16);    // the code of position 6
    EXPECT_EQ(wire[2], 2);
    EXPECT_EQ(wire[3], 0);     // 4 - speed
    EXPECT_EQ(wire[4], w[4]);  // direction as read
    EXPECT_EQ(wire[6], 0xFF);
    for (size_t i = 9; i < HeadsetSettingsRecord::kSize; ++i) EXPECT_EQ(wire[i], w[i]) << i;

    // A light file's position (9 and up) goes out as mode 0; the mirror keeps it.
    light.selectItem = 12;
    record.ApplyLight(light);
    wire = record.ToDevice(codes);
    EXPECT_EQ(wire[1], 10);
    EXPECT_EQ(record.bytes()[1], 12);
    EXPECT_EQ(record.bytes()[3], 4);
}

}  // namespace
}  // namespace lumora
