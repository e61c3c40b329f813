// The mouse page against the emulated mouse, wired and through its receiver: the button
// layout and the DPI range, the DPI controls and the settings record they write, the
// link checks of a wireless mouse, the recoil image, the power status and the events.

#include <gtest/gtest.h>

#include <fstream>

#include "device_page_test_support.h"
#include "devices/orvane_mouse_device.h"
#include "profiles/json_file.h"
#include "ui/color_select_dialog.h"
#include "ui/edit_ui.h"
#include "ui/option_ui.h"
#include "ui/slider_ui.h"

namespace lumora::test {
namespace {

// Only widens OnDeviceEvent to public so PowerAndEvents can feed events straight in; the override
// registered in SetUp makes the page factory build this type.
class TestMouse : public COrvaneMouseDevice {
public:
    using COrvaneMouseDevice::OnDeviceEvent;
};

class MousePageTest : public DevicePageTest {
protected:
    // The override has to be in callback_.overrides before AddPage, or the page made for kMouseRow
    // would be the plain device and the cast in AddPage<TestMouse> would fail; ASSERT_TRUE here
    // ends SetUp, so the test body still runs with page_ null.
    void SetUp() override {
        DevicePageTest::SetUp();
        Rig();
        callback_.overrides["OrvaneMouseDevice"] = [] { return std::make_unique<TestMouse>(); };
        page_ = AddPage<TestMouse>(kMouseRow);
        ASSERT_TRUE(page_);
        page_->SetScreenSize(2560, 1440);
    }
    // StageColourComesFromThePalette installs a handler that captures a test-local vector by
    // reference, so the handler is cleared before the rig is torn down.
    void TearDown() override {
        CColorSelectDialog::SetHandler(nullptr);
        DevicePageTest::TearDown();
    }

    // The wired mouse and the receiver are separate emulated devices with their own paths and
    // recordings. The lighting worker is stopped right after connecting, so only the commands a
    // test triggers follow. Function page 4 holds the DPI and polling-rate controls the tests look
    // up.
    void Connect(bool wireless = false) {
        const std::string path = wireless ? SimPath("mouse-receiver", "221d") : SimPath("mouse", "221c");
        ASSERT_TRUE(page_->CommandTransport().Open(path, wireless));
        page_->ConnectDevice();
        page_->StopWorker(COrvaneUSBDevice::Worker::Lighting);
        page_->SelectFunctionPage(4);
    }
    // Recordings are kept per device, so wireless tests must count on the receiver, not on the
    // mouse.
    SimDevice& Wire(bool wireless = false) { return *Rig().Device(wireless ? "mouse-receiver" : "mouse"); }
    // Returns a copy taken inside WithMemory, so later checks read a snapshot, not live memory.
    FirmwareMemory Memory() {
        return Rig().Mouse()->WithMemory([](FirmwareMemory& m) { return m; });
    }
    // Bytes of record 0 of the settings memory.
    std::vector<uint8_t> Record(size_t from, size_t to) {
        // Half-open range: Record(16, 17) is the single byte at 16, stage 0's X slider value (14 +
        // 2).
        const FirmwareMemory m = Memory();
        return {m.settings.begin() + static_cast<std::ptrdiff_t>(from), m.settings.begin() + static_cast<std::ptrdiff_t>(to)};
    }
    // Byte 3 of a written report is taken as its command code; reports of three bytes or fewer are
    // skipped, so the index stays in range.
    static int Count(const SimDevice& device, uint8_t code) {
        int n = 0;
        for (const auto& r : device.Recording())
            if (r.direction == 'W' && r.bytes.size() > 3 && r.bytes[3] == code) ++n;
        return n;
    }
    // An ASSERT in a void helper only leaves the helper; the test carries on after a failed set.
    void Set(const std::string& region, int offset, const std::string& hex) {
        ASSERT_EQ(Rig().Execute({"set", "mouse", region, std::to_string(offset), hex}).status, SimRig::kOk);
    }
    template <typename T = CControlUI>
    T* Control(const std::string& name) {
        // A missing or differently typed control fails the EXPECT with its name and comes back
        // null.
        auto* control = dynamic_cast<T*>(page_->FindSubControl(name));
        EXPECT_TRUE(control) << name;
        return control;
    }
    // Reads the profile file on disk, so it shows what was saved, not what the page holds in
    // memory.
    Json::Value Saved() { return CJsonFile::ReadJson(page_->CurrentProfilePath())["Device"][0]; }

    TestMouse* page_ = nullptr;
};

TEST_F(MousePageTest, ConnectReadsTheButtonsAndTheDpiRangeButNotTheRecord) {
    Wire().ClearRecording();
    Connect();
    ASSERT_TRUE(page_->LayoutRead());
    for (size_t b = 0; b < 11; ++b) EXPECT_EQ(page_->SlotMap()[b], MouseModel::ButtonSlot(b)) << b;
    EXPECT_EQ(Count(Wire(), 0x05), 0);   // the page shows the profile until the next reload
    EXPECT_EQ(Count(Wire(), 0x1B), 0);   // no LED table on a mouse
    EXPECT_FALSE(Rig().Mouse()->InConfig());
    // 320 slider positions at 50 DPI each: the top one, 319, reads 50 + 319 × 50 = 16000.
    EXPECT_EQ(Control<CSliderUI>("DPI_slider_3")->GetMaxValue(), 319);

    // The default profile: stages at slider 6, 14, 30, … with stage 1 active; 50 DPI steps from 50.
    EXPECT_EQ(Control("DPI_edit_0")->GetText(), "350");
    EXPECT_EQ(Control("DPI_edit_1")->GetText(), "750");
    EXPECT_EQ(Control<CSliderUI>("DPI_slider_1")->GetThumbImage(), COrvaneMouseDevice::kActiveThumb);
    EXPECT_EQ(Control<CSliderUI>("DPI_slider_0")->GetThumbImage(), COrvaneMouseDevice::kOtherThumb);
    EXPECT_TRUE(Control<COptionUI>("DPI_select_check_1")->IsSelected());
    EXPECT_FALSE(Control<COptionUI>("DPI_select_check_0")->IsSelected());
    EXPECT_FALSE(Control("DPI_enable_check_1")->IsEnabled());
    EXPECT_TRUE(Control("DPI_enable_check_0")->IsEnabled());
    // The stage's red, 0xFF0000, with an opaque alpha byte added in front.
    EXPECT_EQ(Control("DPI_color_option_0")->GetBkColor(), 0xFFFF0000u);
    EXPECT_TRUE(Control<COptionUI>("polling_rate_option_3")->IsSelected());
    EXPECT_FALSE(Control("device_tishi_info")->IsVisible());
}

// Record 0 keeps the polling rate at 11, the active stage at 12 and five 9-byte stages from 14:
// enable flag at +0, X at +2, Y at +4, colour as RGB at +6.
TEST_F(MousePageTest, DpiChangesWriteTheRecord) {
    Connect();
    // Three stages in the profile: stages 3 and 4 go out as zeros.
    auto stages = page_->Profile().GetDpiStages();
    ASSERT_GE(stages.size(), 3u);
    // The trimmed profile is saved to its file, then a new page is made for the same row so that
    // connecting loads three stages; the old transport is closed first.
    page_->Profile().SetDpiStages({stages[0], stages[1], stages[2]});
    Json::Value entry = page_->Profile().Entry();
    entry["DPIStages"]["StageDPIs"].resize(3);
    ASSERT_TRUE(page_->Profile().SaveEntry(entry, page_->CurrentProfilePath()));
    page_->CommandTransport().Close();
    page_ = nullptr;
    page_ = AddPage<TestMouse>(kMouseRow);
    page_->SetScreenSize(2560, 1440);
    Connect();
    ASSERT_EQ(page_->Stages().size(), 3u);

    Control<CSliderUI>("DPI_slider_2")->SetValue(40);
    page_->OnDpiSlider(2);
    // Slider 40 reads 50 + 40 × 50 = 2050; Y keeps its 30 and the colour stays blue in the
    // expected bytes.
    EXPECT_EQ(Control("DPI_edit_2")->GetText(), "2050");
    EXPECT_EQ(Record(14 + 18, 14 + 27), (std::vector<uint8_t>{1, 0, 40, 0, 30, 0, 0, 0, 0xFF}));
    EXPECT_EQ(Record(14 + 27, 59), std::vector<uint8_t>(18, 0));
    EXPECT_EQ(Record(59, 66), (std::vector<uint8_t>{1, 0x00, 0x0A, 0xA0, 0x05, 0, 0}));
    EXPECT_EQ(Saved()["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(), 40);

    // Typed DPI becomes a slider value; a DPI below the sensor's range becomes its lowest.
    Control("DPI_edit_0")->SetText("1000");
    page_->OnDpiEdit(0);
    // (1000 − 50) / 50 = 19, which reads back as exactly 1000.
    EXPECT_EQ(Control<CSliderUI>("DPI_slider_0")->GetValue(), 19);
    EXPECT_EQ(Control("DPI_edit_0")->GetText(), "1000");
    EXPECT_EQ(Record(16, 17)[0], 19);
    Control("DPI_edit_0")->SetText("");
    // Empty text gives slider 0, so the edit is rewritten as 50.
    page_->OnDpiEdit(0);
    EXPECT_EQ(Control("DPI_edit_0")->GetText(), "50");

    // Moving the slider shows its DPI, and writes only on release.
    Control<CSliderUI>("DPI_slider_1")->SetValue(99);
    page_->OnDpiSliderMoving(1);
    // 50 + 99 × 50 = 5000 is only shown; stage 1's X byte at 25 keeps its old value.
    EXPECT_EQ(Control("DPI_edit_1")->GetText(), "5000");
    EXPECT_NE(Record(23 + 2, 23 + 3)[0], 99);

    page_->OnDpiSelect(2);
    // Selecting stage 2 writes it as active and disables its enable box, as stage 1's was.
    EXPECT_EQ(Record(12, 13)[0], 2);
    EXPECT_TRUE(Control<COptionUI>("DPI_select_check_2")->IsSelected());
    EXPECT_FALSE(Control("DPI_enable_check_2")->IsEnabled());
    EXPECT_EQ(Saved()["DPIStages"]["StageActive"].asInt(), 2);

    page_->OnPollingRateOption(4);
    EXPECT_EQ(Record(11, 12)[0], 4);
}

TEST_F(MousePageTest, AtLeastOneStageStaysOn) {
    Connect();
    // Stage 1 is active (its box is disabled); switching off 0, 2, 3 and 4 leaves it alone.
    for (int stage : {0, 2, 3, 4}) {
        Control<COptionUI>("DPI_enable_check_" + std::to_string(stage))->Selected(false, false);
        page_->OnDpiEnable(stage);
        EXPECT_FALSE(Control("DPI_layout_" + std::to_string(stage))->IsEnabled());
    }
    EXPECT_FALSE(Control("DPI_enable_check_1")->IsEnabled());
    for (int stage : {0, 2, 3, 4}) EXPECT_EQ(Record(14 + 9 * stage, 15 + 9 * stage)[0], 0) << stage;
    // Stage 1's enable byte at 23 still reads 1, so one stage stays on.
    EXPECT_EQ(Record(23, 24)[0], 1);

    Control<COptionUI>("DPI_enable_check_3")->Selected(true, false);
    page_->OnDpiEnable(3);
    EXPECT_TRUE(Control("DPI_enable_check_3")->IsEnabled());
    EXPECT_TRUE(Control("DPI_layout_3")->IsEnabled());
}

TEST_F(MousePageTest, StageColourComesFromThePalette) {
    Connect();
    std::vector<uint32_t> starts;
    // The first call returns 1 with 0x123456, later calls return 0, which the page treats as
    // cancelled.
    CColorSelectDialog::SetHandler([&](const ColorSelectRequest& request) {
        starts.push_back(request.start_colour);
        return ColorSelectResult{starts.size() == 1 ? 1 : 0, 0x123456};
    });
    page_->OnDpiColour(2, nullptr, 96);
    // The dialog opens on stage 2's current colour, the blue from the record.
    EXPECT_EQ(starts, (std::vector<uint32_t>{0x0000FF}));
    EXPECT_EQ(Control("DPI_color_option_2")->GetBkColor(), 0xFF123456u);
    EXPECT_EQ(Record(14 + 18 + 6, 14 + 27), (std::vector<uint8_t>{0x12, 0x34, 0x56}));
    page_->OnDpiColour(2, nullptr, 96);  // cancelled: nothing changes
    EXPECT_EQ(Control("DPI_color_option_2")->GetBkColor(), 0xFF123456u);
}

TEST_F(MousePageTest, TheTwoRangeSensorConvertsBothWays) {
    Set("info", 9, "2533");
    Set("info", 11, "64");    // step 100
    Set("info", 12, "5000");  // highest slider 80
    Set("info", 14, "6400");  // lowest DPI 100
    Connect();
    Control<CSliderUI>("DPI_slider_0")->SetValue(50);
    page_->OnDpiSlider(0);
    EXPECT_EQ(Control("DPI_edit_0")->GetText(), "5300");
    Control("DPI_edit_0")->SetText("5300");
    page_->OnDpiEdit(0);
    // Converting 5300 back gives 49, not 50, so the two directions are not exact inverses here;
    // the test pins both.
    EXPECT_EQ(Control<CSliderUI>("DPI_slider_0")->GetValue(), 49);
    Control<CSliderUI>("DPI_slider_0")->SetValue(48);
    page_->OnDpiSliderMoving(0);
    // Slider 48 reads 100 + 48 × 100 = 4900 on the first range, while slider 50 above read 5300.
    EXPECT_EQ(Control("DPI_edit_0")->GetText(), "4900");

    // A sensor without a step: typed values are its lowest, nothing divides by zero.
    Set("info", 11, "00");
    // ReadLayout takes the changed information block in again without reconnecting.
    page_->ReadLayout();
    Control("DPI_edit_0")->SetText("3200");
    page_->OnDpiEdit(0);
    EXPECT_EQ(Control<CSliderUI>("DPI_slider_0")->GetValue(), 0);
}

// Through the receiver every phase of a write asks for the link; a mouse out of reach gets
// nothing further and the page changes nothing.
TEST_F(MousePageTest, AWirelessMouseOutOfReachGetsNothing) {
    Connect(true);
    ASSERT_TRUE(page_->LayoutRead());
    Wire(true).ClearRecording();
    // A write that gets through returns 1.
    EXPECT_EQ(page_->WriteDeviceSettings(0, 0, 1, 100, 100), 1);
    EXPECT_EQ(Count(Wire(true), 0xAA), 3);  // before BeginConfig, the record and EndConfig

    ASSERT_TRUE(Rig().SetLink("mouse-receiver", false));
    Wire(true).ClearRecording();
    // With the link down each call returns 0, and a read leaves the light settings as they were.
    EXPECT_EQ(page_->WriteDeviceSettings(0, 0, 1, 100, 100), 0);
    EXPECT_EQ(page_->WriteCurrentKeyAssignments(0), 0);
    EXPECT_EQ(page_->WriteRecoilData(), 0);
    const LightInfo before = page_->GetLightSettings();
    EXPECT_EQ(page_->ReadDeviceSettings(), 0);
    EXPECT_EQ(page_->GetLightSettings(), before);
    for (const auto& r : Wire(true).Recording())
        if (r.direction == 'W') {
            EXPECT_EQ(r.bytes[3], 0xAA);
        }
    EXPECT_FALSE(page_->QueryLinkAlive());
}

TEST_F(MousePageTest, ReloadTakesTheLightAndTheActiveStageButNotTheDirection) {
    Connect(true);
    // Profile 1's record starts at 128: byte 4 is cleared and byte 12 sets stage 3 active.
    Set("settings", 0, "01");  // the active profile is 1, whose record holds breathing in green
    Set("settings", 128 + 4, "00");
    Set("settings", 128 + 12, "03");
    page_->ReloadFromDevice();
    const LightInfo light = page_->GetLightSettings();
    EXPECT_EQ(page_->ActiveProfile(), 1);
    EXPECT_EQ(light.selectItem, 2);
    EXPECT_EQ(light.green, 0xFF);
    EXPECT_EQ(light.fx, 1);  // the profile's direction stays
    EXPECT_EQ(Saved()["DPIStages"]["StageActive"].asInt(), 3);
    EXPECT_TRUE(Control<COptionUI>("DPI_select_check_3")->IsSelected());
    // The record kept after the reload holds the cleared byte, even though the light settings keep
    // their direction.
    EXPECT_EQ(page_->LastRecord().bytes[9], 0);
}

TEST_F(MousePageTest, RecoilImageGoesInPagesOf56EvenThroughTheReceiver) {
    Connect(true);
    const auto write = [&](int pattern, int steps) {
        std::string events;
        for (int s = 0; s < steps; ++s)
            events += std::string(s ? "," : "") + R"({"Action":"down","Button":3,"Delay":10,"Type":4})";
        std::ofstream(page_->UserDataFolder() / ("ShootData_" + std::to_string(pattern) + ".Shoot"))
            << "{\"Events\": [" + events + "]}";
    };
    write(0, 5);
    write(2, 10);
    // Three events at 4 bytes each make 12 bytes in pattern 3's entry.
    write(3, 3);  // pattern 1 has no file: an empty record
    Wire(true).ClearRecording();
    ASSERT_EQ(page_->WriteRecoilData(), 1);
    // 112 bytes need two 56-byte pages, each a 0x17 command.
    EXPECT_EQ(Count(Wire(true), 0x17), 2);  // 112 bytes
    const FirmwareMemory m = Memory();
    EXPECT_EQ(std::vector<uint8_t>(m.block56.begin(), m.block56.begin() + 24),
              (std::vector<uint8_t>{0xAA, 0x55, 112, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 48, 0, 52, 0, 96, 0}));
    EXPECT_EQ(std::vector<uint8_t>(m.block56.begin() + 28, m.block56.begin() + 32),
              (std::vector<uint8_t>{10, 0, 0x84, 3}));
    // The write leaves config mode when it ends.
    EXPECT_FALSE(Rig().Mouse()->InConfig());

    // 0xFE on the second of four pages (after the link, the information block in two
    // pages, the link, BeginConfig, the link and the first page) ends the write there.
    write(3, 20);
    Wire(true).ClearRecording();
    ASSERT_EQ(Rig().Execute({"fault", "mouse-receiver", "status-fe", "at=8"}).status, SimRig::kOk);
    EXPECT_EQ(page_->WriteRecoilData(), DeviceTransport::kStatusFE);
    // Both pages went out before the failure stopped the write, and config mode is still left even
    // though the write failed.
    EXPECT_EQ(Count(Wire(true), 0x17), 2);
    EXPECT_FALSE(Rig().Mouse()->InConfig());
}

TEST_F(MousePageTest, PowerAndEvents) {
    Connect(true);
    Set("status", 0, "5a02");
    page_->ReadPowerStatus();
    // 0x5a is 90.
    EXPECT_EQ(page_->PowerPanel()->GetStatus()[0], 90);
    EXPECT_EQ(page_->PowerPanel()->GetStatus()[3], 1);

    struct Case {
        uint16_t kind, usage;
        bool reload, posted;
    };
    // reload expects one timer, posted one message to the owner; 0x403 posts only when it comes
    // through the receiver.
    const Case cases[] = {
        {kKindMouse, 0x401, true, false},       {kKindMouse, 0x402, false, true},
        {kKindMouse, 0x403, false, false},      {kKindMouse, 0x1120, false, true},
        {kKindMouseReceiver, 0x401, true, false}, {kKindMouseReceiver, 0x403, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.usage));
        // Clearing the owner before each case lets every case count only its own timers and posts.
        owner_.Clear();
        page_->OnDeviceEvent(c.kind, c.usage);
        EXPECT_EQ(owner_.Timers().size(), c.reload ? 1u : 0u);
        EXPECT_EQ(owner_.Posts().size(), c.posted ? 1u : 0u);
    }
    page_->HandleDeviceEvent(0x1123);
    EXPECT_EQ(page_->ActiveProfile(), 3);
    // The event switches to profile 3, whose record has byte 12 at 2.
    EXPECT_EQ(page_->LastRecord().bytes[12], 2);
}

TEST_F(MousePageTest, PointerValuesStayInTheProfile) {
    Connect();
    page_->SelectFunctionPage(5);
    EXPECT_EQ(Control<CSliderUI>("pointer_speed_slider")->GetValue(), 10);
    EXPECT_TRUE(Control<COptionUI>("pointer_precision_check")->IsSelected());
    Control<CSliderUI>("double_click_slider")->SetValue(700);
    Control<COptionUI>("scrolls_page_check")->Selected(true, false);
    Wire().ClearRecording();
    page_->OnPointerSetting();
    const Json::Value stages = Saved()["SystemStages"];
    EXPECT_EQ(stages["DoubleClickTime"].asInt(), 700);
    // The key is spelled ScorllPage in the saved profile, and the test reads it that way.
    EXPECT_EQ(stages["ScorllPage"].asInt(), 1);
    EXPECT_EQ(stages["MouseSpeed"].asInt(), 10);
    EXPECT_EQ(Saved()["ReportStages"]["StageActive"].asInt(), 3);
    // The pointer values go to the profile file only; the mouse is sent nothing.
    EXPECT_TRUE(Wire().Recording().empty());  // no command carries them
}

}  // namespace
}  // namespace lumora::test
