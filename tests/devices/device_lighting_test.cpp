// The pages' lighting against real files and emulated devices: the light lists a page
// loads, the profile lighting it applies, the headset's ear-cup reports and the mouse's
// reactive event.

#include <gtest/gtest.h>

#include <fstream>

#include "device_page_test_support.h"
#include "devices/orvane_hs6533_device.h"
#include "devices/keyboard_light_layout.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_device.h"
#include "devices/mouse_light_effects.h"
#include "devices/light_tables.h"
#include "devices/mouse_pad_light_effects.h"
#include "devices/orvane_mouse_pad_device.h"
#include "hid/hid_trace.h"
#include "profiles/json_file.h"
#include "sim/headset_model.h"
#include "ui/device_key_button_ui.h"

namespace lumora::test {
namespace {

using namespace std::chrono_literals;

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class DeviceLightingTest : public DevicePageTest {
protected:
    // The page's profile: the shipped default entry with the given light settings.
    template <typename Page>
    void LoadProfile(Page* page, const std::string& light_info, const std::string& light_list = "null") {
        const auto path = page->UserDataFolder() / "p.Json";
        WriteFile(path, R"({"Device":[{"LightInfo":)" + light_info + R"(,"LightList":)" + light_list + "}]}");
        page->Profile().SetProfilePath(path);
        page->Profile().LoadEntry(path);
    }
};

TEST_F(DeviceLightingTest, EveryPageLoadsTheListsOfItsKind) {
    struct Case {
        PageRow row;
        size_t modes;
        const char* macro_list;
        const char* light_file;
    };
    for (const Case& c : {Case{kKeyboardRow, 31, "macro.config", "kb file"}, Case{kMouseRow, 10, "macro.config", "ms file"},
                          Case{kPadRow, 9, "zelko_macro.config", "pad file"},
                          Case{kHeadsetRow, 9, "zelko_macro.config", "hs file"}}) {
        SCOPED_TRACE(c.row.kind_name);
        COrvaneUSBDevice* page = AddPage(c.row);
        ASSERT_TRUE(page);
        const auto folder = page->UserDataFolder();
        WriteFile(folder / c.macro_list, R"({"MacroInfo":[{"MacroName":"Reload"}]})");
        WriteFile(folder / "zelko_light.config",
                  R"({"LightInfo":[[{"LightName":"kb file"}],[{"LightName":"ms file"}],[{"LightName":"pad file"}],
                                   [{"LightName":"hs file"}]]})");
        page->LoadLightFiles();
        EXPECT_EQ(page->LightLists().Modes().Size(), c.modes);
        EXPECT_EQ(page->LightLists().MacroNames(), std::vector<std::string>{"Reload"});
        ASSERT_EQ(page->LightLists().LightFileNames().size(), 1u);
        EXPECT_EQ(page->LightLists().LightFileNames()[0], c.light_file);
    }
}

// Keyboard and mouse take their settings records' mode codes from the mode list they load.
TEST_F(DeviceLightingTest, KeyboardAndMouseTakeTheirModeCodesFromTheModeList) {
    auto* keyboard = AddPage<COrvaneKeyboardDevice>(kKeyboardRow);
    auto* mouse = AddPage<COrvaneMouseDevice>(kMouseRow);
    ASSERT_TRUE(keyboard && mouse);
    EXPECT_TRUE(keyboard->ModeCodes().empty());
    keyboard->LoadLightFiles();
    mouse->LoadLightFiles();
    std::vector<int> positions(31);
    for (int i = 0; i < 31; ++i) positions[static_cast<size_t>(i)] = i;
    EXPECT_EQ(keyboard->ModeCodes(), positions);
    positions.resize(10);
    EXPECT_EQ(mouse->ModeCodes(), positions);
    // The pad's nine modes, loaded before its block is read at connect.
    auto* pad = AddPage<COrvaneMousePadDevice>(kPadRow);
    ASSERT_TRUE(pad);
    EXPECT_TRUE(pad->ModeCodes().empty());
    pad->ConnectDevice();
    EXPECT_EQ(pad->ModeCodes(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// The mouse's light-file positions follow its ten built-in modes: position 10 + j plays
// light file j, found beside the light configuration in the profile folder.
TEST_F(DeviceLightingTest, TheMouseAppliesTheLightFileOfItsPosition) {
    auto* mouse = AddPage<COrvaneMouseDevice>(kMouseRow);
    ASSERT_TRUE(mouse);
    const auto folder = mouse->UserDataFolder();
    WriteFile(folder / "zelko_light.config",
              R"({"LightInfo":[[],[{"LightName":"Sunset","Guid":"sunset"},{"LightName":"Bad","Guid":"../x"}]]})");
    WriteFile(folder / "sunset.light", R"({"LEDEffectList":[{"LEDREGMode":1,"LEDBrightness":2,"red":9,"green":8,"blue":7,"Time":500}]})");
    mouse->LoadLightFiles();
    LoadProfile(mouse, R"({"SelectItem":10,"Light":4,"Speed":4})");
    EXPECT_EQ(mouse->ApplyProfileLighting(), 1);
    mouse->Engine().Advance(clock_->Now());
    EXPECT_EQ(mouse->Engine().Frame().At(3), (LedColour{9, 8, 7, 135}));
    EXPECT_EQ(mouse->GetLightSettings().selectItem, 10);

    // A file name that is not a plain name is not followed: no steps, dark.
    LoadProfile(mouse, R"({"SelectItem":11,"Light":4})");
    mouse->ApplyProfileLighting();
    mouse->Engine().Advance(clock_->Now());
    EXPECT_EQ(mouse->Engine().Frame().At(3), LedColour{});
}

TEST_F(DeviceLightingTest, PerLightRecordsComeFromTheProfile) {
    auto* headset = AddPage<COrvaneHS6533Device>(kHeadsetRow);
    ASSERT_TRUE(headset);
    headset->LoadLightFiles();
    // A list longer than the lights is cut to them; wrong types read as missing.
    std::string list = R"([null,{"LEDREGMode":1,"LEDBrightness":4,"red":1,"green":2,"blue":3},"x")";
    for (int i = 0; i < 20; ++i) list += R"(,{"LEDREGMode":4})";
    LoadProfile(headset, R"({"SelectItem":3,"Light":4,"Red":50,"Green":60,"Blue":70})", list + "]");
    headset->ApplyProfileLighting();
    ASSERT_EQ(headset->ZoneRecords().size(), 13u);
    headset->Engine().Advance(clock_->Now());
    const LightFrame frame = headset->Engine().Frame();
    EXPECT_EQ(frame.At(0), (LedColour{50, 60, 70, 255}));
    EXPECT_EQ(frame.At(1), (LedColour{1, 2, 3, 255}));
    EXPECT_EQ(frame.At(2), (LedColour{50, 60, 70, 255}));
    EXPECT_EQ(frame.At(12), LedColour{});
}

TEST_F(DeviceLightingTest, KeyboardCustomColoursAndTheMusicMode) {
    auto* keyboard = AddPage<COrvaneKeyboardDevice>(kKeyboardRow);
    ASSERT_TRUE(keyboard);
    LoadProfile(keyboard, R"({"SelectItem":20,"Light":3,"CustomGroup":1})");
    const auto path = keyboard->Profile().GetProfilePath();
    // Group 1 paints light 5.
    Json::Value doc = CJsonFile::ReadJson(path);
    Json::Value& light5 = doc["Device"][0]["CustomLightMode"]["LightColorInfo"][1][5];
    light5["Red"] = 11;
    light5["Green"] = 22;
    light5["Blue"] = 33;
    light5["Alpha"] = 255;
    ASSERT_TRUE(CJsonFile::WriteJson(path, doc));
    keyboard->Profile().LoadEntry(path);
    keyboard->ApplyProfileLighting();
    keyboard->Engine().Advance(clock_->Now());
    EXPECT_EQ(keyboard->Engine().Frame().At(5), (LedColour{11, 22, 33, 195}));

    // Music: the profile's audio lighting says how the levels are drawn: its style, its
    // background and foreground colours. The spectrum style shows bars.
    const auto current = keyboard->CurrentProfilePath();
    ASSERT_FALSE(current.empty());
    WriteFile(current, R"({"Device":[{"LightInfo":{"SelectItem":29,"Light":4},)"
                       R"("AudioLightInfo":{"AudioMode":0,"BkColorB":40,"FgColorG":200}}]})");
    ASSERT_EQ(keyboard->LoadProfile(), 1);
    keyboard->ApplyProfileLighting();
    keyboard->Engine().Advance(clock_->Now());
    const size_t bottom = KeyboardLightLayout::At(3, 5), top = KeyboardLightLayout::At(3, 0);
    EXPECT_EQ(keyboard->Engine().Frame().At(top), (LedColour{0, 0, 40, 255})) << "silence: the background";
    std::array<int32_t, 25> levels;
    levels.fill(300);  // half of a full column
    const auto* bytes = reinterpret_cast<const uint8_t*>(levels.data());
    keyboard->OnAudioSpectrum(bytes, 500);
    keyboard->Engine().Advance(clock_->Now());
    EXPECT_EQ(keyboard->Engine().Frame().At(bottom), (LedColour{0, 200, 0, 255}));
    EXPECT_EQ(keyboard->Engine().Frame().At(top), (LedColour{0, 0, 40, 255}));

    // The panel's handlers change the style: pulse lights every key by the overall level.
    AudioLightInfo pulse = keyboard->AudioLightSettings();
    pulse.audioMode = 1;
    pulse.fgColorR = 200;
    keyboard->SetAudioLightSettings(pulse);
    keyboard->SetAudioStyleColour(255, 0, 255);
    EXPECT_EQ(keyboard->Engine().GetMusicStyle().peak, (Rgb{255, 0, 255})) << "the audio style's colour";
    levels.fill(400);
    keyboard->Engine().Advance(clock_->Now());
    keyboard->OnAudioSpectrum(bytes, 500);
    keyboard->Engine().Advance(clock_->Now());
    EXPECT_EQ(keyboard->Engine().Frame().At(top), (LedColour{200, 200, 0, 255}));

    // The ripple style: loud levels start a ripple at light 51 once their sum reaches 71.
    WriteFile(current, R"({"Device":[{"LightInfo":{"SelectItem":29,"Light":4},)"
                       R"("AudioLightInfo":{"AudioMode":2,"FgColorR":9}}]})");
    ASSERT_EQ(keyboard->LoadProfile(), 1);
    EXPECT_EQ(keyboard->AudioLightSettings().audioMode, 2);
    keyboard->Engine().Advance(clock_->Now());
    levels.fill(2000);
    for (int i = 0; i < 2; ++i) keyboard->OnAudioSpectrum(bytes, 500);
    keyboard->Engine().Advance(clock_->Now());
    EXPECT_EQ(keyboard->Engine().Frame().At(51), LedColour{}) << "two levels of 25 stay below 71";
    keyboard->OnAudioSpectrum(bytes, 500);
    keyboard->Engine().Advance(clock_->Now());
    EXPECT_EQ(keyboard->Engine().Frame().At(51), (LedColour{9, 0, 0, 255}));
}

// The ear cups get the frame from the light thread as twelve output reports, traced as writes.
TEST_F(DeviceLightingTest, HeadsetFramesReachTheEarCups) {
    Rig();
    auto* headset = AddPage<COrvaneHS6533Device>(kHeadsetRow);
    ASSERT_TRUE(headset);
    const std::string path = "sim:headset#vid_0c76&pid_1630&mi_03";
    ASSERT_TRUE(headset->CommandTransport().Open(path, false));
    headset->CommandTransport().SetTransportMode(1);
    const std::string trace = (dir_ / "trace.txt").string();
    HidTrace::Configure(trace);
    LightInfo red;
    red.selectItem = 3;  // static
    red.light = 3;
    red.red = 255;
    red.blue = 100;
    headset->SetLightSettings(red);
    headset->Streamer().Step(clock_->Now());
    HidTrace::Configure("");
    ASSERT_TRUE(WaitFor([&] { return Rig().Headset()->LightReports() >= 12; }));
    EXPECT_EQ(Rig().Headset()->RefusedLightReports(), 0u);
    for (uint8_t group : {0x22, 0x44}) {
        const auto cups = Rig().Headset()->EarCupColours(group);
        // 255 and 100 at alpha 195.
        EXPECT_EQ(cups[0], (HeadsetModel::Rgb{194, 0, 76}));
        EXPECT_EQ(cups[12], (HeadsetModel::Rgb{194, 0, 76}));
    }
    std::ifstream in(trace);
    int writes = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(path + " W ff ") != std::string::npos) ++writes;
    EXPECT_EQ(writes, 12);

    // Reports the headset's output collection does not declare are refused before they go.
    const uint8_t wrong_id[17] = {0xFE};
    EXPECT_FALSE(headset->CommandTransport().Primary().SetOutputReport(wrong_id, sizeof wrong_id, 100));
    const uint8_t too_long[18] = {0xFF, 0x22, 0xAA};
    EXPECT_FALSE(headset->CommandTransport().Primary().SetOutputReport(too_long, sizeof too_long, 100));
    // Without lighting control nothing is sent.
    headset->SetLightingControl(0);
    red.green = 1;
    headset->SetLightSettings(red);
    headset->Streamer().Step(clock_->Now());
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Rig().Headset()->LightReports(), 12u);
}

// The mouse's event 0x403 lights every light again in the reactive fade.
// An animated effect wakes the light thread when the next frame may go while frames go
// out; for the preview alone (a wireless mouse on screen) only at the preview's refresh;
// and the effect keeps its pace across the ticks in between.
TEST_F(DeviceLightingTest, OnlyThePreviewRendersAtThePreviewsRefresh) {
    Rig();
    auto* mouse = AddPage<COrvaneMouseDevice>(kMouseRow);
    ASSERT_TRUE(mouse);
    ASSERT_TRUE(mouse->CommandTransport().Open(SimPath("mouse", "221c"), false));
    mouse->CommandTransport().SetTransportMode(1);
    LightInfo cycle;
    cycle.selectItem = 1;  // colour cycle
    cycle.speed = 4;
    cycle.light = 4;
    mouse->SetLightSettings(cycle);
    const Clock::TimePoint now = clock_->Now();
    EXPECT_EQ(mouse->Streamer().Step(now), now + FramePacer::kFramePeriod);

    mouse->CommandTransport().SetTransportMode(DeviceTransport::kModeWireless);
    EXPECT_EQ(mouse->Streamer().Step(now), Clock::TimePoint::max()) << "nobody looks";
    mouse->SetPreviewShown(true);
    EXPECT_EQ(mouse->Streamer().Step(now), now + LightStreamer::kPreviewPeriod);
    // The same colour after the preview's wait as after as many single ticks.
    LightEngine ticking;
    ticking.SetEffects(&MouseLightEffects::Instance());
    ticking.SetLedCount(mouse->LedCount());
    ticking.SetSettings(mouse->GetLightSettings());
    ticking.Advance(now);
    for (auto t = now; t < now + LightStreamer::kPreviewPeriod;) {
        t += 2ms;
        ticking.Advance(t);
    }
    clock_->SetNow(now + LightStreamer::kPreviewPeriod);
    mouse->Streamer().Step(clock_->Now());
    EXPECT_EQ(mouse->Engine().Frame().At(0), ticking.Frame().At(0));
}

TEST_F(DeviceLightingTest, MouseEventSetsOffTheReactiveFade) {
    Rig();
    auto* mouse = AddPage<COrvaneMouseDevice>(kMouseRow);
    ASSERT_TRUE(mouse);
    LightInfo fade;
    fade.selectItem = 6;
    fade.light = 4;
    fade.speed = 4;
    mouse->SetLightSettings(fade);
    // Through its first fade to dark.
    Clock::TimePoint next = mouse->Engine().Advance(clock_->Now());
    for (int i = 0; next != Clock::TimePoint::max() && i < 100; ++i) {
        clock_->SetNow(next);
        next = mouse->Engine().Advance(next);
    }
    ASSERT_EQ(next, Clock::TimePoint::max());
    EXPECT_EQ(mouse->Engine().Frame().At(0), LedColour{});
    ASSERT_TRUE(mouse->EventTransport().Open(SimPath("mouse", "221c", 3), false));
    ASSERT_TRUE(mouse->StartWorker(COrvaneUSBDevice::Worker::Event));
    ASSERT_TRUE(Rig().InjectEvent("mouse", COrvaneMouseDevice::kEventClick));
    ASSERT_TRUE(WaitFor([&] {
        mouse->Engine().Advance(clock_->Now());
        return mouse->Engine().Frame().At(0).brightness == 255;
    }));
    mouse->StopWorker(COrvaneUSBDevice::Worker::Event);
}

// The pad on the manual clock: its own wave, the light file played step by step, and
// the zone records over whatever the mode rendered.
TEST_F(DeviceLightingTest, PadModesSequencesAndZones) {
    auto* pad = AddPage<COrvaneMousePadDevice>(kPadRow);
    ASSERT_TRUE(pad);
    LightEngine& engine = pad->Engine();
    auto now = clock_->Now();
    // Advances in steps the engine does not drop (it catches up 50 ticks at most).
    auto run_until = [&](Clock::TimePoint until) {
        for (; now < until; now += 10ms) engine.Advance(now);
        engine.Advance(now);
    };

    // Mode 0 with multicolour: neighbours 7 wheel steps apart, moving along the wheel.
    LightInfo wave;
    wave.selectItem = MousePadLightEffects::kWave;
    wave.light = 4;
    wave.speed = 4;
    wave.multiColor = 1;
    wave.fx = 1;  // forward along the wheel
    pad->SetLightSettings(wave);
    engine.Advance(now);
    EXPECT_EQ(engine.Frame().At(0), LedColour::Of(LightTables::WheelAt(2), 255));
    EXPECT_EQ(engine.Frame().At(1), LedColour::Of(LightTables::WheelAt(9), 255));
    EXPECT_EQ(engine.Frame().At(14), LedColour::Of(LightTables::WheelAt(2 + 7 * 14), 255));
    run_until(now + 7 * LightEngine::kTick);  // one turn at speed 4
    EXPECT_EQ(engine.Frame().At(0), LedColour::Of(LightTables::WheelAt(3), 255));

    // Position 9, after the nine built-in modes, plays the first light file: three steps
    // of 1000, 2000 and 500 ms in that order, then the first again.
    const auto folder = pad->UserDataFolder();
    WriteFile(folder / "zelko_light.config", R"({"LightInfo":[[],[],[{"LightName":"Three","Guid":"three"}]]})");
    WriteFile(folder / "three.light", R"({"LEDEffectList":[
        {"LEDREGMode":1,"LEDBrightness":4,"red":10,"Time":1000},
        {"LEDREGMode":1,"LEDBrightness":4,"red":20,"Time":2000},
        {"LEDREGMode":1,"LEDBrightness":4,"red":30,"Time":500}]})");
    pad->LoadLightFiles();
    LoadProfile(pad, R"({"SelectItem":9,"Light":4,"Speed":4})",
                R"([null,null,{"LEDREGMode":1,"LEDBrightness":2,"red":1,"green":2,"blue":3}])");
    ASSERT_EQ(pad->ApplyProfileLighting(), 1);
    auto red_of_led0 = [&] { return engine.Frame().At(0).red; };
    const auto start = now;
    run_until(start + 500ms);
    EXPECT_EQ(red_of_led0(), 10);
    // Zone 2 is present: static at its own colour and level over the sequence.
    EXPECT_EQ(engine.Frame().At(2), (LedColour{1, 2, 3, 135}));
    EXPECT_EQ(engine.Frame().At(1).red, 10);
    run_until(start + 1100ms);
    EXPECT_EQ(red_of_led0(), 20);
    run_until(start + 2900ms);
    EXPECT_EQ(red_of_led0(), 20);
    run_until(start + 3100ms);
    EXPECT_EQ(red_of_led0(), 30);
    run_until(start + 3700ms);
    EXPECT_EQ(red_of_led0(), 10) << "after the last step the first plays again";

    // Mode 5 has no light file of its own: an empty sequence leaves every LED dark but
    // the zone, and the thread need not wake for them.
    LoadProfile(pad, R"({"SelectItem":5,"Light":4,"Speed":4})");
    pad->ApplyProfileLighting();
    EXPECT_EQ(engine.Advance(now), Clock::TimePoint::max());
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(engine.Frame().At(i), LedColour{}) << i;
    // The page's own render operation runs the wave whatever the mode.
    pad->RenderExtra1();
    EXPECT_GT(engine.Frame().At(0).brightness, 0);
}

// The pad's frames go out from its light thread's pass as StreamLightFrame reports.
TEST_F(DeviceLightingTest, PadFramesReachThePad) {
    Rig();
    auto* pad = AddPage<COrvaneMousePadDevice>(kPadRow);
    ASSERT_TRUE(pad);
    const std::string path = SimPath("mousepad", "1004");
    ASSERT_TRUE(pad->CommandTransport().Open(path, false));
    pad->CommandTransport().SetTransportMode(1);
    const std::string trace = (dir_ / "trace.txt").string();
    HidTrace::Configure(trace);
    LightInfo green;
    green.selectItem = 3;  // static
    green.light = 4;
    green.green = 200;
    pad->SetLightSettings(green);
    pad->Streamer().Step(clock_->Now());
    HidTrace::Configure("");
    ASSERT_TRUE(WaitFor([&] { return Rig().MousePad()->FramesStreamed() >= 1; }));
    const auto frame = Rig().MousePad()->WithMemory(
        [](const FirmwareMemory& m) { return std::vector<uint8_t>(m.frame.begin(), m.frame.begin() + 45); });
    for (size_t led = 0; led < 15; ++led) {
        EXPECT_EQ(frame[3 * led], 0) << led;
        EXPECT_EQ(frame[3 * led + 1], 200 * 255 / 256) << led;
    }
    std::ifstream in(trace);
    int writes = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(path + " W ") != std::string::npos) ++writes;
    EXPECT_GE(writes, 1);

    // Without lighting control nothing more is sent.
    pad->SetLightingControl(0);
    green.green = 100;
    pad->SetLightSettings(green);
    const uint32_t before = Rig().MousePad()->FramesStreamed();
    pad->Streamer().Step(clock_->Now());
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Rig().MousePad()->FramesStreamed(), before);
}

}  // namespace
}  // namespace lumora::test
