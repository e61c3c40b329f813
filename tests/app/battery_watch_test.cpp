// When the tray warns of a low battery, and which devices its tooltip lists.

#include "app/battery_watch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace lumora {
namespace {

std::array<uint8_t, 6> Status(uint8_t level, uint8_t charge, bool wireless = true) {
    return {level, charge, 0, static_cast<uint8_t>(wireless ? 1 : 0), 0, 0};
}

TEST(BatteryWatch, WarnsOnceADischargeAndAgainOnlyAfterCharging) {
    BatteryWatch watch;
    struct Step {
        uint8_t level, charge;
        bool warns;
    };
    const Step steps[] = {
        {50, 2, false},  // on battery, plenty left
        {16, 2, false},
        {15, 2, true},   // falls to 15 %
        {14, 2, false},  // once
        {5, 2, false},
        {5, 1, false},   // on the cable now: never while charging
        {12, 2, true},   // off the cable and still low: it has charged since
        {12, 2, false},
        {10, 0, false},  // on external power also counts as charged
        {9, 2, true},
        {3, 7, false},   // a state the device does not define warns of nothing
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << int(s.level) << " " << int(s.charge));
        EXPECT_EQ(watch.Update("mouse", Status(s.level, s.charge)), s.warns);
    }
}

TEST(BatteryWatch, ListsConnectedWirelessDevicesAndKeepsTheirWarning) {
    BatteryWatch watch;
    EXPECT_TRUE(watch.Update("mouse", Status(10, 2)));
    EXPECT_FALSE(watch.Update("keyboard", Status(80, 1, false)));  // on its cable: not wireless
    const uint8_t short_block[] = {200, 2};                        // level beyond 100 reads as 100
    EXPECT_FALSE(watch.Update("HD", short_block));
    auto wireless = watch.Wireless();
    ASSERT_EQ(wireless.size(), 1u);
    EXPECT_EQ(wireless[0].kind, "mouse");
    EXPECT_EQ(wireless[0].level, 10);
    EXPECT_EQ(watch.Find("HD")->level, 100);
    EXPECT_FALSE(watch.Find("HD")->wireless);

    EXPECT_FALSE(watch.Update("keyboard", Status(70, 2)));  // the keyboard went to its receiver
    watch.Forget("mouse");
    wireless = watch.Wireless();
    ASSERT_EQ(wireless.size(), 1u);
    EXPECT_EQ(wireless[0].kind, "keyboard");
    // The mouse comes back as low as it left: it was announced already.
    EXPECT_FALSE(watch.Update("mouse", Status(9, 2)));
    EXPECT_EQ(watch.Wireless().size(), 2u);
}

}  // namespace
}  // namespace lumora
