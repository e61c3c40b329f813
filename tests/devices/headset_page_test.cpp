// The headset's page against the emulated headset and its audio chip: the settings record
// read before it is written and written byte for byte, the power status, and the audio
// panels over the chip (volumes, switches, voice changer, equaliser and custom entries),
// with and without an audio library.

#include <gtest/gtest.h>

#include <fstream>

#include "audio/emulated_audio_device.h"
#include "device_page_test_support.h"
#include "devices/magic_control_ui.h"
#include "devices/orvane_hs6533_device.h"
#include "devices/voice6533_control_ui.h"
#include "hid/hid_device.h"
#include "ui/combo_ui.h"
#include "ui/option_ui.h"
#include "ui/slider_ui.h"

namespace lumora::test {
namespace {

using Availability = HeadsetAudio::Availability;

class HeadsetPageTest : public DevicePageTest {
protected:
    // The page built and its command interface opened on the emulated headset; not yet connected.
    COrvaneHS6533Device* Headset() {
        auto* page = AddPage<COrvaneHS6533Device>(kHeadsetRow);
        if (!page) return nullptr;
        HidDevice list;
        EXPECT_TRUE(list.EnumeratePaths());
        for (const char* p = list.NextPath(); p; p = list.NextPath())
            if (std::string(p).find("pid_1630") != std::string::npos) path_ = p;
        EXPECT_FALSE(path_.empty());
        EXPECT_TRUE(page->CommandTransport().Open(path_, false));
        return page;
    }
    EmulatedAudioDevice& Chip() { return *Rig().Headset()->Audio(); }
    std::vector<std::string> ChipWrites() {
        std::vector<std::string> out;
        for (const auto& w : Chip().Writes()) out.push_back(w.Text());
        return out;
    }
    // The settings record as the headset keeps it.
    std::vector<uint8_t> Memory(size_t from, size_t count) {
        return Rig().Headset()->WithMemory([&](FirmwareMemory& m) {
            return std::vector<uint8_t>(m.settings.begin() + static_cast<std::ptrdiff_t>(from),
                                        m.settings.begin() + static_cast<std::ptrdiff_t>(from + count));
        });
    }
    Json::Value ProfileFile(COrvaneHS6533Device& page) {
        std::ifstream in(page.Profile().GetProfilePath());
        Json::Value doc;
        in >> doc;
        return doc["Device"][0];
    }
    static std::string Tip(CControlUI* c) { return c ? c->GetToolTipSource() : "(none)"; }

    std::string path_;
};

TEST_F(HeadsetPageTest, ConnectReadsTheRecordAndShowsTheHeadsetsAudioValues) {
    Rig();
    Chip().SetValue("MagicVoice_Selection", 2);
    auto* page = Headset();
    ASSERT_TRUE(page && page->VoicePanel() && page->MagicPanel());
    Chip().ClearWrites();
    page->ConnectDevice();

    EXPECT_EQ(page->AudioKind(), AudioBackends::Kind::kEmulated);
    // The record is the headset's: its profile byte and its own direction byte.
    EXPECT_EQ(page->SettingsMirror().bytes()[4], 1);
    // The chip answers 0.29 for the microphone: the slider shows 29, not 28.
    CVoice6533ControlUI& voice = *page->VoicePanel();
    EXPECT_EQ(voice.LevelSlider(false), 29);
    EXPECT_TRUE(voice.LevelSwitch(false));
    EXPECT_FALSE(voice.LevelSwitch(true));  // the chip's monitor is muted
    EXPECT_EQ(voice.FindSubControl("6533_MicIn_value")->GetText(),
              HeadsetAudio::FormatLevel(std::stod(Chip().Answer("VolumeControl").value_or("nan"))));
    EXPECT_TRUE(page->MagicPanel()->FindSubControl("magic_option_3") &&
                dynamic_cast<COptionUI*>(page->MagicPanel()->FindSubControl("magic_option_3"))->IsSelected());
    for (const char* name : {"6533_MicIn_slider", "6533_MicMoniter_option", "6533_eq_hz_slider_4"})
        EXPECT_TRUE(voice.FindSubControl(name)->IsEnabled()) << name;
    // Every property could be read: nothing was written at start-up.
    EXPECT_TRUE(ChipWrites().empty()) << ChipWrites().front();
}

TEST_F(HeadsetPageTest, WithoutALibraryLightingAndStatusWorkAndTheProfileValuesStand) {
    Rig();
    Chip().SetLibraryPresent(false);
    auto* page = Headset();
    ASSERT_TRUE(page);
    page->ConnectDevice();
    EXPECT_EQ(page->AudioKind(), AudioBackends::Kind::kNone);
    CVoice6533ControlUI& voice = *page->VoicePanel();
    // The default profile's microphone: 80 and on; its equaliser type 1.
    EXPECT_EQ(voice.LevelSlider(false), 80);
    EXPECT_TRUE(voice.LevelSwitch(false));
    EXPECT_TRUE(dynamic_cast<COptionUI*>(voice.FindSubControl("6533_eq_option_1"))->IsSelected());
    for (const char* name : {"6533_MicIn_slider", "6533_MicIn_option", "6533_eq_option_3", "hs_EQ_btn_save"}) {
        EXPECT_FALSE(voice.FindSubControl(name)->IsEnabled()) << name;
        EXPECT_EQ(Tip(voice.FindSubControl(name)), CAudioPanelUI::kAbsentTip) << name;
    }
    EXPECT_FALSE(page->MagicPanel()->FindSubControl("magic_enable_option")->IsEnabled());
    // A control moved anyway (a script) changes nothing.
    auto* slider = dynamic_cast<CSliderUI*>(voice.FindSubControl("6533_MicIn_slider"));
    slider->SetValue(10);
    page->OnMicVolume();
    EXPECT_EQ(voice.LevelSlider(false), 80);
    EXPECT_EQ(page->Stages()[COrvaneHS6533Device::kMicInValue], 80);

    // Lighting and status still reach the headset.
    Rig().Headset()->WithMemory([](FirmwareMemory& m) { m.status = {64, 2, 0, 0, 0, 0}; });
    page->ReadPowerStatus();
    EXPECT_EQ(page->PowerPanel()->GetStatus()[0], 64);
    EXPECT_EQ(page->WriteDeviceSettings(0, 0, 0, 0, 0), DeviceTransport::kSuccess);
}

TEST_F(HeadsetPageTest, VolumesAndSwitchesGoToTheChipAndIntoTheProfile) {
    Rig();
    auto* page = Headset();
    ASSERT_TRUE(page);
    page->ConnectDevice();
    CVoice6533ControlUI& voice = *page->VoicePanel();
    page->SelectFunctionPage(6);  // the microphone and equaliser tab
    Chip().ClearWrites();

    ASSERT_TRUE(voice.FindSubControl("6533_MicIn_slider")->PerformUserAction("valuechanged", "37", nullptr));
    page->OnMicVolume();
    ASSERT_FALSE(ChipWrites().empty());
    EXPECT_EQ(ChipWrites().back(), "mic VolumeScalarControl = 0.370000 [-1,0,0] ok");
    EXPECT_EQ(voice.LevelSlider(false), 37);
    EXPECT_EQ(ProfileFile(*page)["SystemSetStages"]["MicInValue"], 37);

    auto* monitor = dynamic_cast<COptionUI*>(voice.FindSubControl("6533_MicMoniter_option"));
    monitor->Selected(true, false);  // the user turns the monitor on
    page->OnMonitorSwitch();
    EXPECT_EQ(Chip().Answer("AAMuteControl"), "0");
    EXPECT_TRUE(voice.LevelSwitch(true));
    EXPECT_EQ(ProfileFile(*page)["SystemSetStages"]["MicMoniterSelect"], 1);

    // A headset that refuses the mute: the switch shows what it still says.
    Chip().SetPresent("MuteControl", false);
    dynamic_cast<COptionUI*>(voice.FindSubControl("6533_MicIn_option"))->Selected(false, false);
    page->OnMicSwitch();
    EXPECT_TRUE(voice.LevelSwitch(false));
    EXPECT_EQ(ProfileFile(*page)["SystemSetStages"]["MicInSelect"], 1);

    dynamic_cast<COptionUI*>(page->MagicPanel()->FindSubControl("magic_enable_option"))->Selected(true, false);
    page->OnVoiceChangerSwitch();
    page->OnVoiceChoice(4);
    page->OnVoiceChoice(0);  // no voice
    const auto writes = ChipWrites();
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes[writes.size() - 3], "mic Enable_MAGICVOICE = 1 ok");
    EXPECT_EQ(writes[writes.size() - 2], "mic Enable_MICECHO = 0 ok");
    EXPECT_EQ(writes.back(), "mic MagicVoice_Selection = 3 ok");
    EXPECT_EQ(ProfileFile(*page)["SystemSetStages"]["MagicType"], 4);
    EXPECT_EQ(ProfileFile(*page)["SystemSetStages"]["MagicEnable"], 1);
}

TEST_F(HeadsetPageTest, AHeadsetWithoutMonitorLeavesOnlyTheMonitorDisabled) {
    Rig();
    Chip().SetMonitor(false);
    auto* page = Headset();
    ASSERT_TRUE(page);
    page->ConnectDevice();
    CVoice6533ControlUI& voice = *page->VoicePanel();
    EXPECT_FALSE(voice.FindSubControl("6533_MicMoniter_slider")->IsEnabled());
    EXPECT_EQ(Tip(voice.FindSubControl("6533_MicMoniter_slider")), CAudioPanelUI::kAbsentTip);
    EXPECT_TRUE(voice.FindSubControl("6533_MicIn_slider")->IsEnabled());
    EXPECT_EQ(Tip(voice.FindSubControl("6533_MicIn_slider")), "mic_in_slider_tip");
}

TEST_F(HeadsetPageTest, PresetsBandsAndCustomEqualisers) {
    Rig();
    auto* page = Headset();
    ASSERT_TRUE(page);
    page->ConnectDevice();
    CVoice6533ControlUI& voice = *page->VoicePanel();
    auto selected = [&](int type) {
        return dynamic_cast<COptionUI*>(voice.FindSubControl(CVoice6533ControlUI::EqOption(type)))->IsSelected();
    };
    Chip().ClearWrites();

    // Preset 3 of the default profile: 0 0 0 0 0 0 2 4 5 6.
    page->OnEqualiserOption(3);
    EXPECT_EQ(voice.Bands(), (HeadsetAudio::Bands{0, 0, 0, 0, 0, 0, 2, 4, 5, 6}));
    EXPECT_EQ(ChipWrites().front(), "playback Enable_EQ_GFX = 1 ok");
    EXPECT_EQ(ChipWrites().back(), "playback EQ_Slider10 = 6 ok");
    EXPECT_TRUE(selected(3));
    EXPECT_FALSE(voice.FindSubControl("hs_EQ_btn_save")->IsEnabled());  // custom names only for the custom one

    // A band moved after a preset: custom, with the preset's other nine bands.
    dynamic_cast<CSliderUI*>(voice.FindSubControl("6533_eq_hz_slider_1"))->SetValue(-3);
    Chip().ClearWrites();
    page->OnBandMoved(1);
    EXPECT_EQ(ChipWrites(), (std::vector<std::string>{"playback EQ_Slider2 = -3 ok"}));
    EXPECT_TRUE(selected(13));
    EXPECT_EQ(voice.Bands(), (HeadsetAudio::Bands{0, -3, 0, 0, 0, 0, 2, 4, 5, 6}));
    EXPECT_EQ(voice.SelectedCustom(), -1);
    EXPECT_TRUE(voice.FindSubControl("hs_EQ_btn_save")->IsEnabled());
    EXPECT_EQ(ProfileFile(*page)["SystemSetStages"]["EqType"], 13);

    // Saved under a name: the selected entry, with those bands.
    voice.FindSubControl("custom_eq_name_edit")->SetText("  Bass ");
    page->OnSaveCustomEqualiser();
    EXPECT_EQ(page->CustomNames(), (std::vector<std::string>{"Bass"}));
    EXPECT_EQ(voice.SelectedCustom(), 0);
    EXPECT_EQ(voice.FindSubControl("custom_eq_name_edit")->GetText(), "");
    Json::Value file = ProfileFile(*page);
    EXPECT_EQ(file["CustomEQNameInfo"][0]["Name"], "Bass");
    EXPECT_EQ(file["CustomEQHzValueInfo"][0][1]["value"], -3);
    EXPECT_EQ(file["SystemSetStages"]["CustomEqSeletIndex"], 0);

    // The same name in other letters is refused, and so is a 21st entry.
    voice.FindSubControl("custom_eq_name_edit")->SetText("bASS");
    page->OnSaveCustomEqualiser();
    EXPECT_EQ(page->CustomNames().size(), 1u);
    EXPECT_EQ(voice.Note(), COrvaneHS6533Device::kNameTaken);
    for (int i = 1; i < CHs6533Profiledata::kMaxCustomEqualisers; ++i) {
        voice.FindSubControl("custom_eq_name_edit")->SetText("eq" + std::to_string(i));
        page->OnSaveCustomEqualiser();
    }
    ASSERT_EQ(page->CustomNames().size(), 20u);
    voice.FindSubControl("custom_eq_name_edit")->SetText("one more");
    page->OnSaveCustomEqualiser();
    EXPECT_EQ(page->CustomNames().size(), 20u);
    EXPECT_EQ(voice.Note(), COrvaneHS6533Device::kTooManyNames);
    EXPECT_EQ(ProfileFile(*page)["CustomEQNameInfo"].size(), 20u);

    // Choosing "Bass" plays its bands; with the name box empty, saving updates it.
    auto* combo = dynamic_cast<CComboUI*>(voice.FindSubControl("custom_eq_name_combo"));
    combo->SelectItem(0, false, false);
    Chip().ClearWrites();
    page->OnCustomEqualiserChosen();
    EXPECT_EQ(ChipWrites().size(), 11u);
    EXPECT_EQ(ChipWrites()[2], "playback EQ_Slider2 = -3 ok");
    dynamic_cast<CSliderUI*>(voice.FindSubControl("6533_eq_hz_slider_0"))->SetValue(5);
    voice.FindSubControl("custom_eq_name_edit")->SetText("");
    page->OnSaveCustomEqualiser();
    EXPECT_EQ(ProfileFile(*page)["CustomEQHzValueInfo"][0][0]["value"], 5);

    // Deleting it: the next entries move up, nothing is selected.
    page->OnDeleteCustomEqualiser();
    file = ProfileFile(*page);
    EXPECT_EQ(file["CustomEQNameInfo"].size(), 19u);
    EXPECT_EQ(file["CustomEQNameInfo"][0]["Name"], "eq1");
    EXPECT_EQ(file["SystemSetStages"]["CustomEqSeletIndex"], -1);
    EXPECT_EQ(voice.SelectedCustom(), -1);
}

TEST_F(HeadsetPageTest, TheRecordGoesBackWithTheHeadsetsOwnBytesAndNeverBeforeOneWasRead) {
    Rig();
    Rig().Headset()->WithMemory([](FirmwareMemory& m) {
        for (size_t i = 9; i < 21; ++i) m.settings[i] = static_cast<uint8_t>(0x90 + i);
    });
    auto* page = Headset();
    ASSERT_TRUE(page);
    // Light frames would count among the commands the faults below are placed on.
    page->SetLightingControl(0);
    // The reads at connect fail: nothing may be written until a read succeeded.
    for (uint32_t command = 1; command <= 30; ++command)
        Rig().Device("headset")->InjectFault(SimFault{SimFault::Kind::StatusFF, command, 0, 1});
    page->ConnectDevice();
    EXPECT_EQ(page->WriteDeviceSettings(0, 0, 0, 0, 0), DeviceTransport::kStatusFF);
    EXPECT_EQ(Memory(9, 1)[0], 0x99);

    Rig().Device("headset")->ClearFaults();
    LightInfo light = page->GetLightSettings();
    light.selectItem = 12;  // a light file: the headset gets mode 0
    light.light = 2;
    light.speed = 1;
    light.red = 0x11;
    page->SetLightSettings(light);
    EXPECT_EQ(page->WriteDeviceSettings(0, 0, 0, 0, 0), DeviceTransport::kSuccess);
    const std::vector<uint8_t> written = Memory(0, 21);
    EXPECT_EQ(written[1], 0);
    EXPECT_EQ(written[2], 2);
    EXPECT_EQ(written[3], 3);  // 4 - speed
    EXPECT_EQ(written[4], 1);  // the headset's direction
    EXPECT_EQ(written[6], 0x11);
    for (size_t i = 9; i < 21; ++i) EXPECT_EQ(written[i], 0x90 + i) << i;

    // A later read that fails keeps the record read before.
    Rig().Device("headset")->InjectFault(SimFault{SimFault::Kind::StatusFF, 2, 0, 1});
    page->ReloadFromDevice();
    EXPECT_EQ(page->SettingsMirror().bytes()[9], 0x99);
    Rig().Device("headset")->ClearFaults();
    // A write the headset refuses is reported.
    Rig().Device("headset")->InjectFault(SimFault{SimFault::Kind::StatusFE, 2, 0, 1});
    EXPECT_EQ(page->WriteDeviceSettings(0, 0, 0, 0, 0), DeviceTransport::kStatusFE);
}

TEST(AudioPanel, UnsupportedAndAbsentControlsSayWhyAndGetTheirTipBack) {
    CVoice6533ControlUI panel;
    auto slider = std::make_unique<CSliderUI>();
    slider->SetName("6533_MicIn_slider");
    slider->SetToolTip("mic_in_slider_tip");
    CSliderUI* control = slider.get();
    panel.Add(std::move(slider));
    EXPECT_TRUE(panel.ShowAvailability("6533_MicIn_slider", Availability::kUnsupported));
    EXPECT_FALSE(control->IsEnabled());
    EXPECT_EQ(control->GetToolTipSource(), CAudioPanelUI::kUnsupportedTip);
    EXPECT_TRUE(panel.ShowAvailability("6533_MicIn_slider", Availability::kAbsent));
    EXPECT_EQ(control->GetToolTipSource(), CAudioPanelUI::kAbsentTip);
    EXPECT_TRUE(panel.ShowAvailability("6533_MicIn_slider", Availability::kAvailable));
    EXPECT_TRUE(control->IsEnabled());
    EXPECT_EQ(control->GetToolTipSource(), "mic_in_slider_tip");
    EXPECT_FALSE(panel.ShowAvailability("no_such_control", Availability::kAvailable));
}

}  // namespace
}  // namespace lumora::test
