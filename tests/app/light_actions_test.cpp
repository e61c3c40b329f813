// The lighting panels in the main window with emulated devices: the handlers change the
// page's light settings and profile, the panel shows the groups each mode uses, and
// "deng_same_mode" puts every open device into one effect and leaves it per page.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "app/main_wnd.h"
#include "app_test_support.h"
#include "devices/device_option_ui.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_device.h"
#include "devices/orvane_usb_device.h"
#include "lighting/light_control_ui.h"
#include "platform/manual_clock.h"
#include "platform/registered_messages.h"
#include "ui/color_select_dialog.h"
#include "profiles/basic_profiledata.h"
#include "profiles/json_file.h"
#include "sim/firmware_memory.h"
#include "sim/firmware_model.h"
#include "sim/keyboard_model.h"
#include "sim/sim_rig.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::DemoFixture;

class LightActionsTest : public DemoFixture {
protected:
    void StartWith(const std::vector<std::string>& plugged) {
        StartDemo(plugged);
        Connect(600ms);  // the pages are connected
    }
    void Rescan() { Connect(600ms); }
    CLightControlUI* Panel(std::string_view kind) {
        COrvaneUSBDevice* page = Page(kind);
        return page ? dynamic_cast<CLightControlUI*>(page->LightingPanel()) : nullptr;
    }
    // The page shows its lighting with its mode list, as applying a profile does.
    void Ready(std::string_view kind) {
        ASSERT_NE(Page(kind), nullptr) << kind;
        Page(kind)->RefreshPage();
    }
    // The user clicks the page's device tab: only the selected page's controls can be used.
    void Use(std::string_view kind) {
        std::string error;
        ASSERT_TRUE(Main().Devices().Tab(Page(kind)->TabIndex())->PerformUserAction("click", {}, &error)) << error;
    }
    void Do(const std::vector<std::string>& args) {
        const BusReply reply = Ctl(args);
        EXPECT_EQ(reply.status, 0) << args[1] << " " << args[2] << ": " << reply.text;
    }
    std::string Get(const std::string& control, const std::string& property) {
        std::string text = Ctl({"get", control, property}).text;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    LightInfo Light(std::string_view kind) { return Page(kind)->GetLightSettings(); }
    bool Synced(std::string_view kind) { return Page(kind)->CommandTransport().Synced(); }

    void TearDown() override {
        CColorSelectDialog::DisarmAnswer();
        CColorSelectDialog::ClearRequests();
        DemoFixture::TearDown();
    }
};

TEST_F(LightActionsTest, KeyboardModesShowTheirGroupsAndAreStored) {
    StartWith({"keyboard"});
    Ready("keyboard");
    CLightControlUI* panel = Panel("keyboard");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->PanelKind(), 1);
    EXPECT_GT(std::stoi(Get("keyboard:light_combo_modeSelect", "count")), 29);

    Do({"notify", "itemselect", "keyboard:light_combo_modeSelect", "20"});
    EXPECT_EQ(Light("keyboard").selectItem, 20);
    EXPECT_EQ(Get("keyboard:lightcustom_layout", "visible"), "true");
    EXPECT_EQ(Get("keyboard:deng_speed_layout", "visible"), "false");
    EXPECT_EQ(Get("keyboard:deng_7color_check", "enabled"), "false");

    Do({"notify", "itemselect", "keyboard:light_combo_modeSelect", "17"});
    EXPECT_EQ(Get("keyboard:light_combo_ZZCCmodeSelectLayout", "visible"), "true");
    EXPECT_EQ(Get("keyboard:lightcustom_layout", "visible"), "false");
    Do({"notify", "itemselect", "keyboard:light_combo_ZZCCmodeSelect", "2"});
    EXPECT_EQ(Light("keyboard").zzccLedMode, 2);

    Do({"notify", "itemselect", "keyboard:light_combo_modeSelect", "29"});
    EXPECT_EQ(Get("keyboard:light_combo_AudiomodeSelectLayout", "visible"), "true");
    EXPECT_EQ(Get("keyboard:light_color_tablayout", "cursel"), "1");

    Do({"notify", "itemselect", "keyboard:light_combo_modeSelect", "3"});
    EXPECT_EQ(Get("keyboard:deng_FXL_check", "text"), "Clockwise");  // "light_set_clockwise_text"
    Do({"notify", "itemselect", "keyboard:light_combo_modeSelect", "5"});
    EXPECT_EQ(Get("keyboard:deng_FXL_check", "text"), "Right to left");
    EXPECT_EQ(Get("keyboard:light_color_tablayout", "cursel"), "0");

    // The stored profile holds what the handlers set.
    EXPECT_EQ(Page("keyboard")->ProfileData()->GetLightInfo().selectItem, 5);
    EXPECT_EQ(Page("keyboard")->ProfileData()->GetLightInfo().zzccLedMode, 2);
}

TEST_F(LightActionsTest, ColourEditsSaturateAndClearMulticolour) {
    StartWith({"keyboard"});
    Ready("keyboard");
    Do({"notify", "itemselect", "keyboard:light_combo_modeSelect", "5"});
    // The shipped profile may already be multicoloured; the check toggles.
    if (Light("keyboard").multiColor != 1) Do({"notify", "click", "keyboard:deng_7color_check"});
    ASSERT_EQ(Light("keyboard").multiColor, 1);

    struct Case {
        const char* typed;
        int green;
        const char* shown;
    };
    for (const Case& c : {Case{"300", 255, "255"}, Case{"-4", 0, "0"}, Case{"77", 77, "77"}, Case{"x", 0, "x"},
                          Case{"", 0, "0"}, Case{"123456789012345678901234567890", 255, "255"}}) {
        SCOPED_TRACE(c.typed);
        Do({"set", "keyboard:deng_edit_G", "text", c.typed});
        Do({"notify", "killfocus", "keyboard:deng_edit_G"});
        EXPECT_EQ(Light("keyboard").green, c.green);
        EXPECT_EQ(Light("keyboard").multiColor, 0);
        EXPECT_EQ(Get("keyboard:deng_edit_G", "text"), c.shown);
            EXPECT_EQ(Get("keyboard:deng_7color_check", "selected"), "false");
    }

    // The swatch opens the colour palette window; a cancelled one changes nothing.
    CColorSelectDialog::ArmAnswer(0x00D8C8);
    Do({"notify", "click", "keyboard:deng_colordp_btn"});
    EXPECT_EQ(Light("keyboard").red, 0x00);
    EXPECT_EQ(Light("keyboard").green, 0xD8);
    EXPECT_EQ(Light("keyboard").blue, 0xC8);
    EXPECT_EQ(Get("keyboard:deng_edit_B", "text"), "200");
    CColorSelectDialog::ArmAnswer(std::nullopt);
    Do({"notify", "click", "keyboard:deng_colordp_btn"});
    EXPECT_EQ(Light("keyboard").green, 0xD8);
}

TEST_F(LightActionsTest, SameModePutsEveryOpenDeviceIntoTheEffectAndPagesLeaveItOneByOne) {
    StartWith({"keyboard", "mouse", "mousepad"});
    for (const char* kind : {"keyboard", "mouse", "MousePad"}) Ready(kind);
    // A mouse in a mode without a common effect is not written.
    Use("mouse");
    Do({"notify", "itemselect", "mouse:light_combo_modeSelect", "5"});
    EXPECT_EQ(Get("mouse:deng_same_mode", "visible"), "false");
    EXPECT_FALSE(Main().Lights().SyncLightingToAll(*Page("mouse")));
    EXPECT_FALSE(Synced("keyboard"));

    Use("keyboard");
    Do({"notify", "itemselect", "keyboard:light_combo_modeSelect", "23"});
    Do({"set", "keyboard:deng_edit_R", "text", "200"});
    Do({"notify", "killfocus", "keyboard:deng_edit_R"});
    EXPECT_EQ(Get("keyboard:deng_same_mode", "visible"), "true");  // three tabs visible
    const LightInfo keyboard_before = Light("keyboard");
    const LightInfo mouse_before = Light("mouse");

    Do({"notify", "click", "keyboard:deng_same_mode"});
    EXPECT_EQ(Light("keyboard").selectItem, 23);
    EXPECT_EQ(Light("mouse").selectItem, 4);
    EXPECT_EQ(Light("MousePad").selectItem, 4);
    for (const char* kind : {"keyboard", "mouse", "MousePad"}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(Synced(kind));
        EXPECT_EQ(Light(kind).red, 200);
        EXPECT_EQ(Light(kind).light, keyboard_before.light);
    }
    EXPECT_EQ(Light("mouse").oldLedmode, mouse_before.oldLedmode);
    EXPECT_EQ(Get("mouse:light_combo_modeSelect", "cursel"), "4");  // the panels follow

    // A preset colour keeps the page synchronised; the palette takes it out.
    Use("MousePad");
    Do({"notify", "click", "MousePad:color_option_3"});
    EXPECT_TRUE(Synced("MousePad"));
    EXPECT_EQ(Light("MousePad").green, 255);
    // A level change takes only that page out.
    Use("mouse");
    Do({"notify", "valuechanged", "mouse:deng_light_slider", "1"});
    EXPECT_FALSE(Synced("mouse"));
    EXPECT_EQ(Light("mouse").light, 1);
    EXPECT_TRUE(Synced("keyboard"));
    EXPECT_TRUE(Synced("MousePad"));
    Use("MousePad");
    Do({"notify", "colorchanged", "MousePad:deng_Color_Pallet", "#FF00FF00"});
    EXPECT_FALSE(Synced("MousePad"));
    EXPECT_TRUE(Synced("keyboard"));

    // One tab left: every page leaves, and the button is no longer offered.
    app_->Rig()->Unplug("mouse");
    app_->Rig()->Unplug("mousepad");
    Rescan();
    EXPECT_FALSE(Synced("keyboard"));
    EXPECT_EQ(Get("keyboard:deng_same_mode", "visible"), "false");
}

TEST_F(LightActionsTest, SubModeAndCustomGroupListsAreTheKeyboardsOnly) {
    StartWith({"keyboard", "mouse"});
    Ready("mouse");
    const LightInfo before = Light("mouse");
    EXPECT_EQ(Panel("mouse")->PanelKind(), 2);
    Use("mouse");
    // Hidden on a mouse page; a script that shows them still changes nothing.
    Do({"set", "mouse:lightcustom_layout", "visible", "true"});
    Do({"set", "mouse:light_combo_ZZCCmodeSelectLayout", "visible", "true"});
    Do({"notify", "itemselect", "mouse:light_combo_custommodeSelect", "3"});
    Do({"notify", "itemselect", "mouse:light_combo_ZZCCmodeSelect", "1"});
    EXPECT_EQ(Light("mouse"), before);
}

TEST_F(LightActionsTest, SynchronisedDevicesStreamTheCommonAnimation) {
    StartWith({"mouse", "mousepad"});
    Main().SendMessage(RegisteredMessages::UWM_LIGHT_CONTROL_MSG(), 1, 1);  // the host drives the lights
    for (const char* kind : {"mouse", "MousePad"}) Ready(kind);
    Use("mouse");
    Do({"notify", "itemselect", "mouse:light_combo_modeSelect", "1"});  // colour cycle
    Do({"notify", "valuechanged", "mouse:deng_speed_slider", "4"});
    Do({"notify", "click", "mouse:deng_same_mode"});
    ASSERT_TRUE(Synced("mouse"));
    ASSERT_TRUE(Synced("MousePad"));
    EXPECT_EQ(Light("MousePad").selectItem, 1);

    // The common animation runs on its own thread and each page's light thread sends it.
    const uint64_t mouse_sent = Page("mouse")->Streamer().FramesSent();
    const uint64_t pad_sent = Page("MousePad")->Streamer().FramesSent();
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until && (Page("mouse")->Streamer().FramesSent() < mouse_sent + 5 ||
                                                        Page("MousePad")->Streamer().FramesSent() < pad_sent + 5))
        Advance(5ms);  // the pages' clock; the common animation runs on the real one
    EXPECT_GE(Page("mouse")->Streamer().FramesSent(), mouse_sent + 5) << Page("mouse")->Streamer().FramesFailed();
    EXPECT_GE(Page("MousePad")->Streamer().FramesSent(), pad_sent + 5);
    EXPECT_GE(Main().Lights().Sync().Steps(), 5u);
}

TEST_F(LightActionsTest, CustomColourGroupsArePaintedFilledStoredAndUploaded) {
    StartWith({"keyboard"});
    Ready("keyboard");
    Use("keyboard");
    const int key = 30;  // a key with an LED on the emulated keyboard
    uint8_t slot = 0;
    uint8_t led = 0;
    ASSERT_TRUE(KeyboardModel::KeyPosition(key, &slot, &led));
    // The keyboard's stored colour of `led` in custom layout `group`.
    auto on_device = [&](int group) {
        return app_->Rig()->Keyboard()->WithMemory([&](FirmwareMemory& m) {
            const size_t at = static_cast<size_t>(group) * FirmwareMemory::kLightBlockSize + led * 3u;
            return std::vector<int>{m.light[at], m.light[at + 1], m.light[at + 2]};
        });
    };
    // The colour of light `key` in group `group` of the saved profile file.
    auto in_file = [&](int group) {
        const Json::Value doc = CJsonFile::ReadJson(Page("keyboard")->ProfileData()->GetProfilePath());
        const Json::Value& c = doc["Device"][0]["CustomLightMode"]["LightColorInfo"][group][key];
        return std::vector<int>{c["Red"].asInt(), c["Green"].asInt(), c["Blue"].asInt()};
    };
    auto group_index = [&] {
        const Json::Value doc = CJsonFile::ReadJson(Page("keyboard")->ProfileData()->GetProfilePath());
        return doc["Device"][0]["CustomLightMode"]["CustomLightModeGroupIndex"].asInt();
    };

    Do({"notify", "itemselect", "keyboard:light_combo_modeSelect", "20"});
    Do({"notify", "itemselect", "keyboard:light_combo_custommodeSelect", "2"});
    EXPECT_EQ(Light("keyboard").customGroup, 2);
    EXPECT_EQ(group_index(), 2);

    // Filled black, then one key painted blue on the picture of the lighting page.
    Do({"notify", "click", "keyboard:custom_off_color_btn"});
    EXPECT_EQ(on_device(2), (std::vector<int>{0, 0, 0}));
    Do({"notify", "click", "keyboard:color_option_5"});  // blue
    Do({"notify", "click", "keyboard:key_" + std::to_string(key)});
    EXPECT_EQ(on_device(2), (std::vector<int>{0, 0, 255}));  // a painted key goes unscaled
    EXPECT_EQ(in_file(2), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Page("keyboard")->GetLedColour(key).blue, 255);  // the preview shows it
    // A drag over the picture paints each key it crosses.
    Do({"notify", "keypaint", "keyboard:key_" + std::to_string(key + 1)});
    EXPECT_EQ(Page("keyboard")->GetLedColour(key + 1).blue, 255);

    // On the key assignment page a click paints nothing.
    Do({"notify", "click", "keyboard:color_option_0"});  // red
    Page("keyboard")->SelectFunctionPage(2);
    Do({"notify", "click", "keyboard:key_" + std::to_string(key)});
    EXPECT_EQ(in_file(2), (std::vector<int>{0, 0, 255}));
    Page("keyboard")->SelectFunctionPage(1);

    // Filling in the current colour: every light of the group, scaled by its alpha.
    Do({"notify", "click", "keyboard:custom_bright_color_btn"});
    EXPECT_EQ(on_device(2), (std::vector<int>{254, 0, 0}));
    EXPECT_EQ(in_file(2), (std::vector<int>{255, 0, 0}));

    // Another group: its own colours from the profile are uploaded into its layout.
    Do({"notify", "itemselect", "keyboard:light_combo_custommodeSelect", "1"});
    EXPECT_EQ(group_index(), 1);
    EXPECT_EQ(on_device(1), (std::vector<int>{in_file(1)[0] * 255 / 256, in_file(1)[1] * 255 / 256,
                                              in_file(1)[2] * 255 / 256}));
    EXPECT_NE(in_file(1), in_file(2));
    // Back on group 2 the painted colours are still there.
    Do({"notify", "itemselect", "keyboard:light_combo_custommodeSelect", "2"});
    EXPECT_EQ(on_device(2), (std::vector<int>{254, 0, 0}));
    EXPECT_EQ(Get("keyboard:light_combo_custommodeSelect", "cursel"), "2");
}

TEST_F(LightActionsTest, WithNoGroupShownInTheListNothingIsPaintedOrWritten) {
    StartWith({"keyboard"});
    Ready("keyboard");
    Use("keyboard");
    auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(Page("keyboard"));
    ASSERT_NE(keyboard, nullptr);
    Do({"notify", "itemselect", "keyboard:light_combo_modeSelect", "20"});
    Do({"notify", "itemselect", "keyboard:light_combo_custommodeSelect", "2"});
    Do({"notify", "click", "keyboard:custom_off_color_btn"});
    Do({"notify", "click", "keyboard:color_option_5"});  // blue
    const std::string file = CJsonFile::ReadJson(keyboard->ProfileData()->GetProfilePath()).toStyledString();
    const auto light_memory = [&] { return app_->Rig()->Keyboard()->WithMemory([](FirmwareMemory& m) { return m.light; }); };
    const auto before = light_memory();

    // The list loses its selection (as when it is filled again): the page keeps group 2.
    keyboard->LightingPanel()->SelectCustomGroup(-1);
    ASSERT_EQ(keyboard->LightingPanel()->SelectedCustomGroup(), -1);
    ASSERT_EQ(Light("keyboard").customGroup, 2);
    Do({"notify", "click", "keyboard:key_30"});
    Do({"notify", "keypaint", "keyboard:key_31"});
    Do({"notify", "click", "keyboard:custom_bright_color_btn"});
    EXPECT_EQ(keyboard->GetLedColour(30).blue, 0) << "the preview is not painted";
    EXPECT_EQ(light_memory(), before) << "nothing is sent";
    EXPECT_EQ(CJsonFile::ReadJson(keyboard->ProfileData()->GetProfilePath()).toStyledString(), file);

    // With the group shown again, painting goes to it.
    Do({"notify", "itemselect", "keyboard:light_combo_custommodeSelect", "2"});
    Do({"notify", "keypaint", "keyboard:key_30"});
    EXPECT_EQ(keyboard->GetLedColour(30).blue, 255);
    EXPECT_NE(light_memory(), before);
}

TEST_F(LightActionsTest, DraggingOverTheMousePicturePaintsItsLights) {
    StartWith({"mouse"});
    Ready("mouse");
    Use("mouse");
    COrvaneUSBDevice* mouse = Page("mouse");
    auto in_file = [&](int light) {
        const Json::Value doc = CJsonFile::ReadJson(mouse->ProfileData()->GetProfilePath());
        const Json::Value& z = doc["Device"][0]["LightList"][light];
        if (z.isNull()) return std::vector<int>{};
        return std::vector<int>{z["LEDREGMode"].asInt(), z["red"].asInt(), z["green"].asInt(), z["blue"].asInt()};
    };
    auto shown = [&](int light) {
        mouse->Engine().Advance(clock_->Now());
        return mouse->Engine().Frame().At(static_cast<size_t>(light));
    };
    constexpr int kLogo = COrvaneMouseDevice::kLogoLight;
    const std::vector<int> red_record = {1, 255, 0, 0};  // static, the panel's colour
    mouse->SelectFunctionPage(1);
    Do({"notify", "itemselect", "mouse:light_combo_modeSelect", "3"});  // static: the colours can be chosen
    Do({"notify", "click", "mouse:color_option_0"});                    // red

    // Both rows along the sides and the logo take part in a drag; a click paints one light.
    Do({"notify", "click", "mouse:light_3"});
    Do({"notify", "keypaint", "mouse:light_0_5"});
    Do({"notify", "keypaint", "mouse:logo"});
    Do({"notify", "itemselect", "mouse:light_combo_modeSelect", "9"});  // off: only painted lights shine
    for (int light : {3, 5, kLogo}) {
        EXPECT_EQ(shown(light).red, 255) << light;
        EXPECT_GT(shown(light).brightness, 0) << light;
        EXPECT_EQ(in_file(light), red_record) << light;
    }
    EXPECT_EQ(shown(4), LedColour{}) << "a light the drag did not cross keeps the mode";
    EXPECT_EQ(in_file(4), std::vector<int>{});

    // On the key assignment page a drag paints nothing.
    Do({"notify", "itemselect", "mouse:light_combo_modeSelect", "3"});
    Do({"notify", "click", "mouse:color_option_5"});  // blue
    mouse->SelectFunctionPage(2);
    Do({"notify", "keypaint", "mouse:light_3"});
    EXPECT_EQ(in_file(3), red_record);
    mouse->SelectFunctionPage(1);

    // Painting black gives a light back to the mode; the others stay painted.
    for (const char* edit : {"mouse:deng_edit_R", "mouse:deng_edit_G", "mouse:deng_edit_B"}) {
        Do({"set", edit, "text", "0"});
        Do({"notify", "killfocus", edit});
    }
    ASSERT_EQ(Light("mouse").red + Light("mouse").green + Light("mouse").blue, 0);
    Do({"notify", "keypaint", "mouse:light_3"});
    Do({"notify", "itemselect", "mouse:light_combo_modeSelect", "9"});
    EXPECT_EQ(in_file(3), std::vector<int>{});
    EXPECT_EQ(shown(3), LedColour{});
    EXPECT_EQ(in_file(5), red_record);
    EXPECT_EQ(in_file(kLogo), red_record);
}

TEST_F(LightActionsTest, AGameSwitchesTheSelectedDeviceOutOfSyncAndBackToTheUsersMode) {
    StartWith({"keyboard", "mouse"});
    for (const char* kind : {"keyboard", "mouse"}) Ready(kind);
    Use("mouse");
    Do({"notify", "itemselect", "mouse:light_combo_modeSelect", "2"});  // breathing
    Do({"notify", "click", "mouse:deng_same_mode"});
    ASSERT_TRUE(Synced("mouse"));
    ASSERT_TRUE(Synced("keyboard"));

    // Game_Kill with mode 6: the selected mouse alone leaves and shows the game's mode.
    Main().SendMessage(RegisteredMessages::GameMessage(2), 1, 6);
    EXPECT_EQ(Light("mouse").selectItem, 6);
    EXPECT_EQ(Light("mouse").oldLedmode, 2);
    EXPECT_FALSE(Synced("mouse"));
    EXPECT_TRUE(Synced("keyboard"));
    EXPECT_EQ(Get("mouse:light_combo_modeSelect", "cursel"), "6");
    // A second message before the timer keeps the user's mode to return to.
    Advance(2000ms);
    Main().SendMessage(RegisteredMessages::GameMessage(0), 0, 7);
    EXPECT_EQ(Light("mouse").selectItem, 7);
    Advance(5100ms);
    EXPECT_EQ(Light("mouse").selectItem, 2);
    EXPECT_EQ(Get("mouse:light_combo_modeSelect", "cursel"), "2");
    EXPECT_EQ(Page("mouse")->ProfileData()->GetLightInfo().selectItem, 2);
}

TEST_F(LightActionsTest, PadAndHeadsetPanelsShowTheirModesAndWriteTheirDevices) {
    StartWith({"mousepad", "headset"});
    struct Case {
        const char* page;
        std::shared_ptr<FirmwareModel> model;
    };
    for (const Case& c : {Case{"MousePad", app_->Rig()->MousePad()}, Case{"HD", app_->Rig()->Headset()}}) {
        SCOPED_TRACE(c.page);
        const std::string page = c.page;
        // Connected pages fill their panels themselves: the nine built-in modes and more.
        ASSERT_NE(Panel(c.page), nullptr);
        EXPECT_EQ(Panel(c.page)->PanelKind(), page == "HD" ? 7 : 3);
        EXPECT_GE(std::stoi(Get(page + ":light_combo_modeSelect", "count")), 9);
        Use(c.page);
        Do({"notify", "itemselect", page + ":light_combo_modeSelect", "3"});  // static: no speed
        EXPECT_EQ(Get(page + ":deng_speed_layout", "enabled"), "false");
        EXPECT_EQ(Get(page + ":deng_7color_check", "enabled"), "false");
        Do({"notify", "valuechanged", page + ":deng_light_slider", "1"});
        Do({"notify", "click", page + ":color_option_3"});  // green
        EXPECT_EQ(Light(c.page).selectItem, 3);
        auto bytes = [&](size_t at, size_t n) {
            return c.model->WithMemory([&](FirmwareMemory& m) {
                return std::vector<int>(m.settings.begin() + static_cast<std::ptrdiff_t>(at),
                                        m.settings.begin() + static_cast<std::ptrdiff_t>(at + n));
            });
        };
        // Brightness in byte 2, the colour in bytes 6 to 8 of the written settings.
        EXPECT_EQ(bytes(2, 1), (std::vector<int>{1}));
        EXPECT_EQ(bytes(6, 3), (std::vector<int>{0, 255, 0}));
        EXPECT_EQ(Page(c.page)->ProfileData()->GetLightInfo().green, 255);
    }
}

TEST_F(LightActionsTest, AudioColoursFollowTheirTypeAndStyle) {
    StartWith({"keyboard"});
    Ready("keyboard");
    Do({"notify", "itemselect", "keyboard:light_combo_modeSelect", "29"});
    COrvaneUSBDevice* keyboard = Page("keyboard");
    keyboard->SetAudioLightSettings(AudioLightInfo{3, 1, 2, 3, 4, 5, 6, 1, 1});
    EXPECT_EQ(Get("keyboard:light_audiocolor_layout", "enabled"), "false");  // style 3 has no colours
    EXPECT_EQ(Get("keyboard:audiocolorpallet_layout", "enabled"), "false");
    EXPECT_EQ(Get("keyboard:deng_audioedit_R", "text"), "4");  // the foreground colour is shown

    Do({"notify", "itemselect", "keyboard:light_combo_audiomodeSelect", "1"});
    EXPECT_EQ(Get("keyboard:light_audiocolor_layout", "enabled"), "true");
    Do({"notify", "click", "keyboard:audiocolor_option_2"});  // green, foreground: rainbow off
    AudioLightInfo stored = keyboard->AudioLightSettings();
    EXPECT_EQ(stored.audioMode, 1);
    EXPECT_EQ(stored.fgColorG, 255);
    EXPECT_EQ(stored.fgColorR, 0);
    EXPECT_EQ(stored.sevenColorFlags, 0);
    EXPECT_EQ(stored.bkColorR, 1);

    // The background box takes the edits to the background colour.
    Do({"notify", "click", "keyboard:audio_BkColor_check"});
    Do({"set", "keyboard:deng_audioedit_B", "text", "999"});
    Do({"notify", "killfocus", "keyboard:deng_audioedit_B"});
    stored = keyboard->AudioLightSettings();
    EXPECT_EQ(stored.colorTypeFlags, 0);
    EXPECT_EQ(stored.bkColorB, 255);
    EXPECT_EQ(stored.fgColorB, 0);
}

}  // namespace
}  // namespace lumora
