// Keyboard and mouse end to end in the main window, through the emulator and the real
// hid code: what connecting reads, what the page's controls write (driven the way
// lumora-ctl drives them), the devices' own buttons, and the battery of a wireless mouse.

#include <gtest/gtest.h>

#include <thread>

#include "app_test_support.h"
#include "devices/mp_device_power_ui.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_device.h"
#include "profiles/json_file.h"
#include "ui/device_key_button_ui.h"
#include "ui/option_ui.h"

namespace lumora::testing {
namespace {

using namespace std::chrono_literals;

class KeyboardMouseWindowTest : public DemoFixture {
protected:
    void StartWith(const std::vector<std::string>& plugged) {
        StartDemo(plugged);
        Connect(500ms);  // the devices are ready
    }
    // Steps the manual clock while the device's threads do their part.
    bool Await(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
            Advance(10ms);
        }
        return true;
    }
    COrvaneKeyboardDevice* Keyboard() { return dynamic_cast<COrvaneKeyboardDevice*>(Main().FindPage("keyboard")); }
    COrvaneMouseDevice* Mouse() { return dynamic_cast<COrvaneMouseDevice*>(Main().FindPage("mouse")); }
    // The page's tab, then one of its function tabs, clicked as a user does.
    void Select(COrvaneUSBDevice* page, const std::string& function_tab) {
        Main().Devices().ShowDeviceTab(page->TabIndex(), true, true);
        Notify("click", page->KindName() + ":" + function_tab);
    }
    Json::Value Saved(COrvaneUSBDevice* page) {
        return CJsonFile::ReadJson(page->CurrentProfilePath())["Device"][0];
    }
    void Notify(const std::string& type, const std::string& control, const std::string& value = {}) {
        std::vector<std::string> args = {"notify", type, control};
        if (!value.empty()) args.push_back(value);
        const BusReply reply = Ctl(args);
        ASSERT_EQ(reply.status, 0) << reply.text;
    }
    template <typename Model>
    uint8_t Byte(const std::shared_ptr<Model>& model, size_t at) {
        return model->WithMemory([at](FirmwareMemory& m) { return m.settings[at]; });
    }
};

TEST_F(KeyboardMouseWindowTest, ConnectingReadsTheDevicesAndTheControlsWriteTheirRecords) {
    StartWith({"keyboard", "mouse"});
    ASSERT_TRUE(Keyboard() && Mouse());
    EXPECT_TRUE(Keyboard()->LayoutRead());
    EXPECT_TRUE(Mouse()->LayoutRead());
    EXPECT_EQ(Keyboard()->GetLightSettings().selectItem, 1);  // the keyboard's own mode

    Select(Mouse(), "system_Op_tab");
    Notify("valuechanged", "mouse:DPI_slider_2", "40");
    EXPECT_EQ(Byte(Rig().Mouse(), 14 + 18 + 2), 40);
    EXPECT_EQ(Ctl({"get", "mouse:DPI_edit_2", "text"}).text, "2050\n");
    EXPECT_EQ(Saved(Mouse())["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(), 40);
    Notify("selectchanged", "mouse:DPI_select_check_0");
    EXPECT_EQ(Byte(Rig().Mouse(), 12), 0);
    Notify("selectchanged", "mouse:mouse_device_seting_option_1");
    Notify("selectchanged", "mouse:polling_rate_option_2");
    EXPECT_EQ(Byte(Rig().Mouse(), 11), 2);
    EXPECT_EQ(Byte(Rig().Mouse(), 60) | Byte(Rig().Mouse(), 61) << 8, Main().ScreenWidth());

    Select(Keyboard(), "system_Op_tab");
    Notify("selectchanged", "keyboard:polling_rate_option_1");
    EXPECT_EQ(Byte(Rig().Keyboard(), 22), 1);
    EXPECT_EQ(Saved(Keyboard())["SystemStages"]["PollingRate"].asInt(), 1);
    // Connecting read the keyboard's own mode into the current profile.
    EXPECT_EQ(Saved(Keyboard())["LightInfo"]["SelectItem"].asInt(), 1);
    Notify("click", "keyboard:6flag_option");
    EXPECT_EQ(Byte(Rig().Keyboard(), 20), 1);
    EXPECT_FALSE(Rig().Keyboard()->InConfig());
    EXPECT_EQ(Rig().Keyboard()->WritesOutsideConfig(), 0u);
    EXPECT_EQ(Rig().Mouse()->WritesOutsideConfig(), 0u);
}

TEST_F(KeyboardMouseWindowTest, TheDevicesButtonsSwitchProfileDpiAndLightAndThePageFollows) {
    StartWith({"keyboard", "mouse"});
    ASSERT_EQ(Rig().Execute({"event", "keyboard", "profile"}).status, SimRig::kOk);
    // On-board profile 1 plays breathing in green.
    ASSERT_TRUE(Await([&] { return Keyboard()->ActiveProfile() == 1 && Keyboard()->GetLightSettings().selectItem == 2; }));
    EXPECT_EQ(Keyboard()->GetLightSettings().green, 0xFF);
    EXPECT_EQ(Saved(Keyboard())["LightInfo"]["SelectItem"].asInt(), 2);

    ASSERT_EQ(Rig().Execute({"event", "keyboard", "light"}).status, SimRig::kOk);
    ASSERT_TRUE(Await([&] { return Keyboard()->GetLightSettings().selectItem == 3; }));

    Select(Mouse(), "system_Op_tab");
    ASSERT_EQ(Rig().Execute({"event", "mouse", "dpi"}).status, SimRig::kOk);  // stage 1 → 2
    const auto* stage2 = dynamic_cast<COptionUI*>(Mouse()->FindSubControl("DPI_select_check_2"));
    ASSERT_TRUE(stage2);
    ASSERT_TRUE(Await([&] { return stage2->IsSelected(); }));
    EXPECT_EQ(Mouse()->Profile().GetActiveDpiStage(), 2);
}

// The keyboard's cable is pulled and plugged again while its receiver stays in: its light
// button keeps switching the page's mode, whichever connection the event comes through.
TEST_F(KeyboardMouseWindowTest, TheKeyboardsButtonsAreFollowedWhileItsCableComesAndGoes) {
    StartWith({"keyboard", "keyboard-receiver"});
    ASSERT_TRUE(Keyboard());
    auto scan = [&] {
        ASSERT_TRUE(Main().RunDiscoveryPass());
        app_->Loop().RunUntilIdle();
        Advance(500ms);
    };
    auto press_light = [&](const char* when) {
        const int before = Keyboard()->GetLightSettings().selectItem;
        ASSERT_EQ(Rig().Execute({"event", "keyboard", "light"}).status, SimRig::kOk) << when;
        EXPECT_TRUE(Await([&] { return Keyboard()->GetLightSettings().selectItem == before + 1; })) << when;
    };
    press_light("both in");
    ASSERT_TRUE(Rig().Unplug("keyboard"));
    scan();
    ASSERT_TRUE(Keyboard() && Keyboard()->CommandTransport().Wireless());
    press_light("receiver only");
    ASSERT_TRUE(Rig().Plug("keyboard"));
    scan();
    ASSERT_FALSE(Keyboard()->CommandTransport().Wireless());
    press_light("cable back");
    // So is a factory reset, the keyboard asking to be read again.
    ASSERT_EQ(Rig().Execute({"event", "keyboard", "reset"}).status, SimRig::kOk);
    EXPECT_TRUE(Await([&] { return Keyboard()->GetLightSettings().selectItem == 1; }));
}

TEST_F(KeyboardMouseWindowTest, TheBatteryOfAWirelessMouseReachesItsPowerPanel) {
    StartWith({"mouse-receiver"});
    COrvaneMouseDevice* mouse = Mouse();
    ASSERT_TRUE(mouse && mouse->CommandTransport().Wireless());
    Advance(100ms);
    EXPECT_EQ(mouse->PowerPanel()->GetStatus()[0], MouseModel::kBattery);
    EXPECT_EQ(mouse->PowerPanel()->GetStatus()[3], 1);
    ASSERT_EQ(Rig().Execute({"set", "mouse", "status", "0", "0f02"}).status, SimRig::kOk);
    Advance(5000ms);
    EXPECT_EQ(mouse->PowerPanel()->GetStatus()[0], 15);
}

// The texts a page composes itself follow a change of language, as the skin's own do.
TEST_F(KeyboardMouseWindowTest, KeyNamesAndComposedLabelsFollowTheLanguage) {
    StartWith({"keyboard", "mouse"});
    Main().SendMessage(CMainWnd::WM_LANGUAGE_CHANGED, 1);  // English
    auto button_showing = [](COrvaneUSBDevice* page, const std::string& text) -> CDeviceKeyButtonUI* {
        for (int i = 0; i < page->KeyCount(); ++i)
            if (CDeviceKeyButtonUI* button = page->KeyButton(i); button && button->GetText() == text) return button;
        return nullptr;
    };
    CDeviceKeyButtonUI* backspace = button_showing(Keyboard(), "Backspace");
    CDeviceKeyButtonUI* left = button_showing(Mouse(), "Left button");
    ASSERT_NE(backspace, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(Ctl({"get", "keyboard:repeat_delay_time_label1", "text"}).text.rfind("Repeat delay: ", 0), 0u);

    Main().SendMessage(CMainWnd::WM_LANGUAGE_CHANGED, 0);  // Chinese
    EXPECT_EQ(backspace->GetText(), "退格");
    EXPECT_EQ(left->GetText(), "左键");
    EXPECT_EQ(Ctl({"get", "keyboard:repeat_delay_time_label1", "text"}).text.rfind("重复延迟：", 0), 0u);
}

}  // namespace
}  // namespace lumora::testing
