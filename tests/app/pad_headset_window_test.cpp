// The mouse pad and the headset in the main window with emulated devices, driven the way
// lumora-ctl drives them on a manual clock: the pad's events through the tab timers, its
// power panel with the phone, and the headset's audio panels through the router.

#include <algorithm>
#include <fstream>
#include <thread>

#include "app/main_wnd.h"
#include "audio/emulated_audio_device.h"
#include "devices/mp_device_power_ui.h"
#include "devices/orvane_hs6533_device.h"
#include "devices/orvane_mouse_pad_device.h"
#include "devices/voice6533_control_ui.h"
#include "tests/app/app_test_support.h"
#include "ui/tab_layout_ui.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::DemoFixture;

// Fixture for the pad and headset tests. Each test starts the demo window with the named emulated
// devices, then acts only through Ctl commands and the manual clock moved by Advance.
class PadHeadsetWindowTest : public DemoFixture {
protected:
    // The optional shape callback runs inside StartDemo's setup callback, so a test can change an
    // emulated device (such as making its audio library fail to start) before the 600 ms Connect
    // step brings the pages up.
    void StartWith(const std::vector<std::string>& plugged, const std::function<void(SimRig&)>& shape = {}) {
        StartDemo(plugged, [&](CMainWnd&) {
            if (shape) shape(Rig());
        });
        AnswerMessages();
        Connect(600ms);  // connected
    }
    // Waits (bounded, in real time) until the event thread armed the tab's timer.
    bool Armed(COrvaneUSBDevice* page, unsigned timer) {
        // The deadline is in real time, not on the manual clock: the event thread arms the timer
        // on its own, and Advance cannot wait for that. Polling every 1 ms until testing::kWait
        // makes a test fail instead of hanging when the timer never appears.
        const auto until = std::chrono::steady_clock::now() + testing::kWait;
        while (!Main().Devices().TabTimerArmed(page->TabIndex(), timer)) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Reads of the 26-byte settings window the pad saw since its recording was cleared.
    int BlockReads() {
        int count = 0;
        // Only recorded writes ('W') count, with bytes 3 and 4 equal to 0x05 and 26. The size
        // check skips records too short to hold bytes[4] before it is indexed.
        for (const auto& r : Rig().Device("mousepad")->Recording())
            if (r.direction == 'W' && r.bytes.size() > 4 && r.bytes[3] == 0x05 && r.bytes[4] == 26) ++count;
        return count;
    }
    // The profile file is read from disk on each call, so the value reflects what the page
    // actually saved rather than what it holds in memory.
    Json::Value Profile(const std::string& kind) {
        auto* page = Main().FindPage(kind);
        std::ifstream in(page->ProfileData()->GetProfilePath());
        Json::Value doc;
        in >> doc;
        return doc["Device"][0];
    }
    // Only the Ctl status is kept; 0 means the command was accepted.
    int Do(const std::vector<std::string>& args) { return Ctl(args).status; }
};

TEST_F(PadHeadsetWindowTest, ThePadsLightButtonReadsItsBlockOnceHalfASecondLater) {
    StartWith({"mousepad"});
    auto* pad = dynamic_cast<COrvaneMousePadDevice*>(Main().FindPage("MousePad"));
    ASSERT_TRUE(pad);
    // The mode is taken before the event, so the expected next effect is relative to whatever the
    // pad started with.
    const uint8_t before = pad->SettingsBlock().Mode();
    // Clearing the recording makes BlockReads count only the reads the light event causes.
    Rig().Device("mousepad")->ClearRecording();
    ASSERT_EQ(Do({"sim", "event", "mousepad", "light"}), 0);
    // Advancing before the event thread arms the reload timer would move the clock past a timer
    // that does not exist yet, and the read would never be seen.
    ASSERT_TRUE(Armed(pad, COrvaneUSBDevice::kTimerReload));
    // 499 ms gives no read and 501 ms gives one, which pins the reload at 500 ms after the event.
    Advance(499ms);
    EXPECT_EQ(BlockReads(), 0);
    Advance(2ms);
    EXPECT_EQ(BlockReads(), 1);
    // Two more seconds still give one read: the reload fires once and is not repeated.
    Advance(2s);
    EXPECT_EQ(BlockReads(), 1);
    // The mode wraps modulo 9. For example, a pad on mode 8 moves to mode 0.
    EXPECT_EQ(pad->SettingsBlock().Mode(), (before + 1) % 9);  // the pad's next effect
}

TEST_F(PadHeadsetWindowTest, APhoneOnThePadShowsOnItsPowerPanel) {
    StartWith({"mousepad"});
    auto* pad = Main().FindPage("MousePad");
    ASSERT_TRUE(pad);
    CMpDevicePowerUI* panel = pad->PowerPanel();
    auto* powers = dynamic_cast<CTabLayoutUI*>(Main().FindControl("device_power_switch"));
    ASSERT_TRUE(powers);
    // Connected: the status is read, and the pad's tab shows its panel.
    EXPECT_EQ(panel->FindSubControl("device_phone_type")->GetBkImage(), "file='power/Phone_type_no_device.png'");
    EXPECT_EQ(Main().SelectedPage(), pad);
    EXPECT_TRUE(powers->GetVisibleFlag());
    EXPECT_EQ(powers->GetItemAt(powers->GetCurSel()), panel);

    // The phone event alone does not change the panel; the image changes only after the power
    // status timer is armed and the clock moves 10 ms.
    ASSERT_EQ(Do({"sim", "event", "mousepad", "phone", "1"}), 0);
    ASSERT_TRUE(Armed(pad, COrvaneUSBDevice::kTimerPowerStatus));
    Advance(10ms);
    EXPECT_EQ(panel->FindSubControl("device_phone_type")->GetBkImage(), "file='power/Phone_type_iphone.png'");
    EXPECT_EQ(panel->FindSubControl("device_phone_type")->GetToolTipSource(), "Phone_type_iphone");
    // The pad is no wireless device: the tray lists no battery.
    EXPECT_EQ(Main().Tray().GetTooltipText(), CMainWnd::kTitle);
}

TEST_F(PadHeadsetWindowTest, TheHeadsetsPanelsActThroughTheRouter) {
    StartWith({"headset"});
    auto* headset = dynamic_cast<COrvaneHS6533Device*>(Main().FindPage("HD"));
    ASSERT_TRUE(headset && headset->Audio());
    // Writes are cleared here so that Writes().back() below is the write caused by the mic slider
    // and nothing from startup.
    EmulatedAudioDevice& chip = *Rig().Headset()->Audio();
    chip.ClearWrites();
    // The voice tab is selected first, so the slider's notification reaches its panel through the
    // router.
    ASSERT_EQ(Do({"notify", "selectchanged", "HD:6533_voice_Op_tab"}), 0);
    ASSERT_EQ(Do({"notify", "valuechanged", "HD:6533_MicIn_slider", "37"}), 0);
    ASSERT_FALSE(chip.Writes().empty());
    // The slider value 37 reaches the chip as 0.370000, while the profile below keeps the raw 37.
    EXPECT_EQ(chip.Writes().back().Text(), "mic VolumeScalarControl = 0.370000 [-1,0,0] ok");
    EXPECT_EQ(Profile("HD")["SystemSetStages"]["MicInValue"], 37);

    // Choosing EQ option 4 loads its band values into the sliders; band 0 then reads -2.
    ASSERT_EQ(Do({"notify", "selectchanged", "HD:6533_eq_option_4"}), 0);
    EXPECT_EQ(Ctl({"get", "HD:6533_eq_hz_slider_0", "value"}).text, "-2\n");
    // Moving one band away from the loaded values switches the selection to option 13, the one the
    // saved custom EQ is stored under as EqType.
    ASSERT_EQ(Do({"notify", "valuechanged", "HD:6533_eq_hz_slider_9", "7"}), 0);
    EXPECT_EQ(Ctl({"get", "HD:6533_eq_option_13", "selected"}).text, "true\n");
    ASSERT_EQ(Do({"set", "HD:custom_eq_name_edit", "text", "Mine"}), 0);
    // Saving stores the edit field's name and every band value, including the -2 loaded from
    // option 4 and the 7 set by hand.
    ASSERT_EQ(Do({"notify", "click", "HD:hs_EQ_btn_save"}), 0);
    const Json::Value profile = Profile("HD");
    EXPECT_EQ(profile["CustomEQNameInfo"][0]["Name"], "Mine");
    EXPECT_EQ(profile["CustomEQHzValueInfo"][0][0]["value"], -2);
    EXPECT_EQ(profile["CustomEQHzValueInfo"][0][9]["value"], 7);
    EXPECT_EQ(profile["SystemSetStages"]["EqType"], 13);

    ASSERT_EQ(Do({"notify", "selectchanged", "HD:magic_Op_tab"}), 0);
    ASSERT_EQ(Do({"notify", "selectchanged", "HD:magic_enable_option"}), 0);
    // Option 5 reaches the chip as selection "4", one less than the option's number.
    ASSERT_EQ(Do({"notify", "selectchanged", "HD:magic_option_5"}), 0);
    EXPECT_EQ(chip.Answer("Enable_MAGICVOICE"), "1");
    EXPECT_EQ(chip.Answer("MagicVoice_Selection"), "4");
    // None of the headset actions shows a message to the user.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(PadHeadsetWindowTest, AnAudioLibraryThatCannotStartIsSaidOnceAndTheHeadsetStillWorks) {
    StartWith({"headset"}, [](SimRig& rig) { rig.Headset()->Audio()->SetInitFails(true); });
    // The failed start is reported once, as a single message, and not again on later actions.
    EXPECT_EQ(messages_, (std::vector<std::string>{"ConfLibInit called failed!"}));
    auto* headset = dynamic_cast<COrvaneHS6533Device*>(Main().FindPage("HD"));
    ASSERT_TRUE(headset);
    // Device settings are still written successfully even though the audio library did not start.
    EXPECT_EQ(headset->WriteDeviceSettings(0, 0, 0, 0, 0), DeviceTransport::kSuccess);
}

}  // namespace
}  // namespace lumora
