#include "platform/evdev_key_map.h"

#include <gtest/gtest.h>

#include <linux/input.h>

#include <set>
#include <utility>

namespace lumora {
namespace {

TEST(EvdevKeyMapTest, EachCodeAndEachScanCodeOnce) {
    std::set<std::uint16_t> codes;
    std::set<std::pair<std::uint8_t, std::uint8_t>> keys;
    for (const auto& row : EvdevKeyMap::Rows()) {
        EXPECT_TRUE(codes.insert(row.code).second) << "code " << row.code << " twice";
        EXPECT_TRUE(keys.insert({row.scanCode, row.extended}).second) << "code " << row.code << " reports a key of another";
        EXPECT_NE(row.scanCode, 0) << row.code;
        EXPECT_LE(row.extended, 1) << row.code;
    }
}

TEST(EvdevKeyMapTest, NativeCodesAreEvdevCodesPlusEight) {
    EXPECT_EQ(EvdevKeyMap::FromNative(38), (Set1Key{0x1E, false}));  // A
    EXPECT_EQ(EvdevKeyMap::FromNative(104), (Set1Key{0x1C, true}));  // keypad Enter
    EXPECT_EQ(EvdevKeyMap::FromNative(77), (Set1Key{0x45, true}));   // Num Lock
    EXPECT_EQ(EvdevKeyMap::FromNative(127), (Set1Key{0x45, false}));  // Pause
    for (std::uint32_t native : {0u, 7u, 8u + 84u, 8u + EvdevKeyMap::kMaxCode + 1u, 0xFFFFFFFFu})
        EXPECT_FALSE(EvdevKeyMap::FromNative(native)) << native;
}

TEST(EvdevKeyMapTest, MouseButtons) {
    const std::pair<std::uint16_t, std::optional<HookButton>> cases[] = {
        {BTN_LEFT, HookButton::Left},     {BTN_RIGHT, HookButton::Right},     {BTN_MIDDLE, HookButton::Middle},
        {BTN_SIDE, HookButton::Back},     {BTN_BACK, HookButton::Back},       {BTN_EXTRA, HookButton::Forward},
        {BTN_FORWARD, HookButton::Forward}, {BTN_TASK, std::nullopt},         {KEY_A, std::nullopt},
    };
    for (const auto& [code, button] : cases) EXPECT_EQ(EvdevKeyMap::Button(code), button) << code;
    EXPECT_FALSE(EvdevKeyMap::Key(BTN_LEFT));
}

}  // namespace
}  // namespace lumora
