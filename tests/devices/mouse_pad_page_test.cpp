// The mouse pad's page against the emulated pad: its settings block read before it is
// written and written byte for byte, its events (the light button, a phone put on the
// pad) and its power panel with the phone.

#include <gtest/gtest.h>

#include "device_page_test_support.h"
#include "devices/orvane_mouse_pad_device.h"

namespace lumora::test {
namespace {

class PadPageTest : public DevicePageTest {
protected:
    COrvaneMousePadDevice* Pad() {
        Rig();
        auto* pad = AddPage<COrvaneMousePadDevice>(kPadRow);
        if (pad) {
            EXPECT_TRUE(pad->CommandTransport().Open(SimPath("mousepad", "1004"), false));
            pad->CommandTransport().SetTransportMode(1);
            // Light frames would count among the commands the faults are placed on.
            pad->SetLightingControl(0);
        }
        return pad;
    }
    std::vector<uint8_t> Memory(size_t from, size_t count) {
        return Rig().MousePad()->WithMemory([&](FirmwareMemory& m) {
            return std::vector<uint8_t>(m.settings.begin() + static_cast<std::ptrdiff_t>(from),
                                        m.settings.begin() + static_cast<std::ptrdiff_t>(from + count));
        });
    }
    void FailNextCommands(uint32_t count) {
        for (uint32_t command = 1; command <= count; ++command)
            Rig().Device("mousepad")->InjectFault(SimFault{SimFault::Kind::StatusFF, command, 0, 1});
    }
};

TEST_F(PadPageTest, TheBlockIsReadAtConnectAndWrittenBackWithThePadsOwnBytes) {
    Rig().MousePad()->WithMemory([](FirmwareMemory& m) {
        m.settings[3] = 3;  // speed level 1 as the pad keeps it
        for (size_t i = 9; i < 21; ++i) m.settings[i] = static_cast<uint8_t>(0x40 + i);
    });
    auto* pad = Pad();
    ASSERT_TRUE(pad);
    pad->ConnectDevice();
    // After connecting the block carries the profile's lighting (speed 2); reading it again
    // keeps that as the previous copy and shows the pad's own speed, 3 on the pad: level 1.
    EXPECT_EQ(pad->SettingsBlock().SpeedLevel(), 2);
    pad->ReloadFromDevice();
    EXPECT_EQ(pad->PreviousSettingsBlock().SpeedLevel(), 2);
    EXPECT_EQ(pad->SettingsBlock().SpeedLevel(), 1);
    EXPECT_EQ(pad->SettingsBlock().Direction(), 1);

    LightInfo light = pad->GetLightSettings();
    light.selectItem = 4;
    light.light = 9;  // beyond the levels: sent as 4
    light.speed = 1;
    light.red = 0x21;
    pad->SetLightSettings(light);
    EXPECT_EQ(pad->WriteDeviceSettings(0, 0, 0, 0, 0), DeviceTransport::kSuccess);
    const std::vector<uint8_t> written = Memory(0, 21);
    EXPECT_EQ(written[1], 4);
    EXPECT_EQ(written[2], 4);
    EXPECT_EQ(written[3], 3);  // speed 1 is 3 on the pad
    EXPECT_EQ(written[4], 1);  // the pad's direction
    EXPECT_EQ(written[6], 0x21);
    for (size_t i = 9; i < 21; ++i) EXPECT_EQ(written[i], 0x40 + i) << i;
    // The block still names the mode, not its code.
    EXPECT_EQ(pad->SettingsBlock().Mode(), 4);
    EXPECT_EQ(pad->SettingsBlock().SpeedLevel(), 1);
}

TEST_F(PadPageTest, NothingIsWrittenBeforeTheBlockWasReadAndFailuresAreReported) {
    Rig().MousePad()->WithMemory([](FirmwareMemory& m) { m.settings[12] = 0x77; });
    auto* pad = Pad();
    ASSERT_TRUE(pad);
    FailNextCommands(30);
    pad->ConnectDevice();
    EXPECT_EQ(pad->WriteDeviceSettings(0, 0, 0, 0, 0), DeviceTransport::kStatusFF);
    EXPECT_EQ(Memory(12, 1)[0], 0x77);
    Rig().Device("mousepad")->ClearFaults();

    // The first write reads the block first.
    EXPECT_EQ(pad->WriteDeviceSettings(0, 0, 0, 0, 0), DeviceTransport::kSuccess);
    EXPECT_EQ(Memory(12, 1)[0], 0x77);
    // A read that fails keeps the block read before, and nothing goes to the owner.
    FailNextCommands(2);
    pad->ReloadFromDevice();
    EXPECT_EQ(pad->SettingsBlock().bytes[12], 0x77);
    Rig().Device("mousepad")->ClearFaults();
    // The pad refusing the write is reported.
    Rig().Device("mousepad")->InjectFault(SimFault{SimFault::Kind::StatusFE, 2, 0, 1});
    EXPECT_EQ(pad->WriteDeviceSettings(0, 0, 0, 0, 0), DeviceTransport::kStatusFE);
}

TEST_F(PadPageTest, EventsArmTheReloadAndTheStatusAndThePanelShowsThePhone) {
    auto* pad = Pad();
    ASSERT_TRUE(pad);
    ASSERT_TRUE(pad->EventTransport().Open(SimPath("mousepad", "1004", 3), false));
    ASSERT_TRUE(pad->StartWorker(COrvaneUSBDevice::Worker::Event));
    const int tab = pad->TabIndex();

    ASSERT_TRUE(Rig().MousePad()->PressLightButton().delivered);
    ASSERT_TRUE(WaitFor([&] { return !owner_.Timers().empty(); }));
    EXPECT_EQ(owner_.Timers().back(), (RecordingOwner::Timer{tab, COrvaneUSBDevice::kTimerReload, 500}));

    ASSERT_TRUE(Rig().MousePad()->PlacePhone(2).delivered);
    ASSERT_TRUE(WaitFor([&] { return pad->PhoneEvents() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return owner_.Timers().size() == 2; }));
    EXPECT_EQ(owner_.Timers().back(), (RecordingOwner::Timer{tab, COrvaneUSBDevice::kTimerPowerStatus, 0}));
    pad->StopWorker(COrvaneUSBDevice::Worker::Event);

    // The timer's work: the status with the Samsung phone, the panel's layout shown.
    CMpDevicePowerUI* panel = pad->PowerPanel();
    EXPECT_FALSE(panel->FindSubControl("device_power_Layout")->GetVisibleFlag());
    pad->ReadPowerStatus();
    EXPECT_EQ(panel->FindSubControl("device_phone_type")->GetBkImage(), "file='power/Phone_type_samsung.png'");
    EXPECT_EQ(panel->FindSubControl("device_phone_type")->GetToolTipSource(), "Phone_type_samsung");
    EXPECT_TRUE(panel->FindSubControl("device_power_Layout")->GetVisibleFlag());
    // While the main window pauses the status reads the panel keeps what it shows.
    Rig().MousePad()->PlacePhone(0);
    pad->SetStatusReadsPaused(true);
    pad->ReadPowerStatus();
    EXPECT_EQ(panel->FindSubControl("device_phone_type")->GetBkImage(), "file='power/Phone_type_samsung.png'");
    pad->SetStatusReadsPaused(false);
    pad->ReadPowerStatus();
    EXPECT_EQ(panel->FindSubControl("device_phone_type")->GetBkImage(), "file='power/Phone_type_no_device.png'");
}

}  // namespace
}  // namespace lumora::test
