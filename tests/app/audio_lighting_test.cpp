// Audio-reactive lighting in the main window: the helper's records arriving over the
// bus reach the first keyboard page, checked and reduced; the style window edits and
// stores "AudioFile.json".

#include <atomic>
#include <mutex>

#include "app/main_wnd.h"
#include "devices/orvane_keyboard_device.h"
#include "lighting/audio_records.h"
#include "lighting/music_wnd.h"
#include "platform/bus_client.h"
#include "platform/paths.h"
#include "profiles/json_file.h"
#include "tests/app/app_test_support.h"
#include "ui/button_ui.h"
#include "ui/msg_wnd.h"
#include "ui/slider_ui.h"

namespace lumora {
namespace {

using testing::AppFixture;

// The keyboard page with its audio operations recorded.
class ListeningKeyboard : public COrvaneKeyboardDevice {
public:
    void OnAudioSpectrum(const std::uint8_t* data, std::size_t count) override {
        std::vector<std::int32_t> levels(25);
        std::memcpy(levels.data(), data, 25 * sizeof(std::int32_t));
        spectra.push_back(levels);
        counts.push_back(count);
    }
    void OnAudioParams(const std::uint8_t* data, std::size_t count) override {
        std::vector<std::int32_t> values(count);
        std::memcpy(values.data(), data, count * sizeof(std::int32_t));
        parameters.push_back(values);
    }
    void SetAudioStyleColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override {
        style_colour = {red, green, blue};
    }
    std::vector<std::vector<std::int32_t>> spectra;
    std::vector<std::size_t> counts;
    std::array<std::uint8_t, 3> style_colour{};
    std::vector<std::vector<std::int32_t>> parameters;
};

class AudioLightingAppTest : public AppFixture {
protected:
    void StartApp() {
        LumoraApp::Options options;
        options.demoDevices = std::vector<std::string>{};
        options.demoPacing = false;
        options.startDiscovery = false;
        Start(options, [&](CMainWnd& main) {
            main.OverrideElement("OrvaneKeyboardDevice", [this] {
                auto page = std::make_unique<ListeningKeyboard>();
                keyboard_ = page.get();
                return std::unique_ptr<CControlUI>(std::move(page));
            });
        });
        ASSERT_NE(keyboard_, nullptr);
    }
    void Send(BusClient& client, std::uint64_t dwData, const std::vector<std::uint8_t>& data) {
        ASSERT_TRUE(client.Send(BusMessage::kCopyDataName, dwData, 0, data)) << client.Error();
    }
    void Click(const char* name) {
        CButtonUI button;
        button.SetName(name);
        TNotifyUI msg;
        msg.sType = "click";
        msg.pSender = &button;
        Main().Notify(msg);
    }
    std::filesystem::path UserStyles() const { return Paths::ProductDataFolder() / "AudioFile.json"; }

    ListeningKeyboard* keyboard_ = nullptr;
};

TEST_F(AudioLightingAppTest, RecordsFromTheBusReachTheKeyboardReducedAndChecked) {
    StartApp();
    BusClient client;
    ASSERT_TRUE(client.Connect("lumora-audio", testing::kWait)) << client.Error();
    AudioRecords::Spectrum loud{};
    loud.fill(400);
    const AudioRecords::Spectrum quiet{};
    // A record of the wrong size and one of another kind come in between and are dropped.
    Send(client, AudioRecords::kSpectrumId, std::vector<std::uint8_t>(AudioRecords::kSpectrumSize + 1, 0xFF));
    Send(client, 7, AudioRecords::EncodeSpectrum(loud));
    for (int packet = 0; packet < 6; ++packet)
        Send(client, AudioRecords::kSpectrumId, AudioRecords::EncodeSpectrum(packet % 2 ? quiet : loud));
    Send(client, AudioRecords::kParametersId, AudioRecords::EncodeParameters({48000, 1024, 500, 2000, -90, 0}));
    Send(client, AudioRecords::kParametersId, std::vector<std::uint8_t>(25));
    ASSERT_TRUE(PumpUntil([&] { return keyboard_->parameters.size() == 1; }));

    // After packets 3 and 6: levels 400, 500, 525, then 531, 532, 533.
    ASSERT_EQ(keyboard_->spectra.size(), 2u);
    EXPECT_EQ(keyboard_->spectra[0], std::vector<std::int32_t>(25, 525));
    EXPECT_EQ(keyboard_->spectra[1], std::vector<std::int32_t>(25, 533));
    EXPECT_EQ(keyboard_->counts, (std::vector<std::size_t>{500, 500}));
    // With them the colour of the selected style (the shipped style 1: red 9 of 9).
    EXPECT_EQ(keyboard_->style_colour, (std::array<std::uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(keyboard_->parameters[0], (std::vector<std::int32_t>{48000, 1024, 500, 2000, -90, 0}));
}

TEST_F(AudioLightingAppTest, TheStyleWindowEditsAndStoresTheStyles) {
    StartApp();
    // The first start made the user's copy from the shipped default.
    ASSERT_TRUE(std::filesystem::exists(UserStyles()));
    EXPECT_EQ(Main().Audio().StyleFile().Styles().Style(1).name, "第二组");

    int shown = 0;
    CWindowWnd::SetModalResponder([&](CWindowWnd& modal) {
        ++shown;
        ASSERT_EQ(modal.GetWindowClassName(), "MusicWnd");
        auto& music = static_cast<MusicWnd&>(modal);
        EXPECT_EQ(modal.GetOwner(), &Main());
        EXPECT_EQ(music.FindControl("audio_edit_name3")->GetText(), "第三组");
        std::string error;
        Click("music_setting_btn");  // already open: nothing more
        ASSERT_TRUE(music.FindControl("audio_select_tab3")->PerformUserAction("click", "", &error)) << error;
        ASSERT_TRUE(music.FindControl("audio_r_slider")->PerformUserAction("valuechanged", "4", &error)) << error;
        ASSERT_TRUE(music.FindControl("audio_b_slider")->PerformUserAction("valuechanged", "8", &error)) << error;
        // Clearing the second name and leaving the edit gives it its default name.
        CControlUI* second = music.FindControl("audio_edit_name2");
        ASSERT_TRUE(second->PerformUserAction("textchanged", "", &error)) << error;
        ASSERT_TRUE(second->PerformUserAction("killfocus", "", &error)) << error;
        CControlUI* fourth = music.FindControl("audio_edit_name4");
        ASSERT_TRUE(fourth->PerformUserAction("textchanged", "Bass", &error)) << error;
        ASSERT_TRUE(fourth->PerformUserAction("killfocus", "", &error)) << error;
        ASSERT_TRUE(music.FindControl("okbtn")->PerformUserAction("click", "", &error)) << error;
    });
    Click("music_setting_btn");
    CWindowWnd::SetModalResponder(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Main().MusicWindow(), nullptr);

    const Json::Value info = CJsonFile::ReadJson(UserStyles())["Device"]["AudioLightInfo"];
    EXPECT_EQ(info["nAudioStyle"].asInt(), 2);
    EXPECT_EQ(info["nStyleR2"].asInt(), 4);
    EXPECT_EQ(info["nStyleB2"].asInt(), 8);
    EXPECT_EQ(info["nStyleName2"].asString(), "第二组");
    EXPECT_EQ(info["nStyleName4"].asString(), "Bass");
    // The keyboard draws the chosen style's colour at once: 4 and 8 of 9.
    EXPECT_EQ(keyboard_->style_colour, (std::array<std::uint8_t, 3>{113, 0, 226}));

    // "closebtn" keeps nothing.
    CWindowWnd::SetModalResponder([&](CWindowWnd& modal) {
        std::string error;
        auto& music = static_cast<MusicWnd&>(modal);
        ASSERT_TRUE(music.FindControl("audio_select_tab1")->PerformUserAction("click", "", &error)) << error;
        ASSERT_TRUE(music.FindControl("closebtn")->PerformUserAction("click", "", &error)) << error;
    });
    Click("music_setting_btn");
    CWindowWnd::SetModalResponder(nullptr);
    EXPECT_EQ(CJsonFile::ReadJson(UserStyles())["Device"]["AudioLightInfo"]["nAudioStyle"].asInt(), 2);
}

TEST_F(AudioLightingAppTest, AHelperThatCannotStartIsReportedOnceFromTheUiThread) {
    LumoraApp::Options options;
    options.demoDevices = std::vector<std::string>{};
    options.startDiscovery = false;
    options.audioRecorder = program_ / "lumora-audio";  // which is not there
    Start(options);
    AudioRecorderWatch* watch = Main().Audio().Recorder();
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Main().RecorderMessage() != nullptr; }));
    CMsgWnd* message = Main().RecorderMessage();
    EXPECT_EQ(message->FindControl("MessageText")->GetText(), "Record open failed!");
    EXPECT_EQ(message->GetOwner(), &Main());
    // Not modal: the program goes on, and the user closes it when they like.
    EXPECT_FALSE(message->IsModal());
    std::string error;
    ASSERT_TRUE(message->FindControl("confirm_btn")->PerformUserAction("click", "", &error)) << error;
    ASSERT_TRUE(PumpUntil([&] { return Main().RecorderMessage() == nullptr; }));

    // The watch keeps trying (after 1 s, then 2 s); the user hears of it once. The watch
    // thread posts nothing more, so the loop is run in slices meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + testing::kWait;
    while (watch->FailedStarts() < 3 && std::chrono::steady_clock::now() < deadline)
        app_->Loop().RunFor(std::chrono::milliseconds(50));
    EXPECT_GE(watch->FailedStarts(), 3u);
    app_->Loop().RunUntilIdle();
    EXPECT_EQ(Main().RecorderMessage(), nullptr);
}

}  // namespace
}  // namespace lumora
