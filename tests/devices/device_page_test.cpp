// Device pages built from the real skin files, headless, against emulated devices:
// control binding, the function page table, frames and the preview, the notification
// filter, the data folders, the construction setters and the power panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "device_page_test_support.h"
#include "devices/device_option_ui.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_device.h"
#include "devices/orvane_mouse_pad_device.h"
#include "profiles/basic_profiledata.h"
#include "profiles/json_file.h"
#include "ui/option_ui.h"
#include "ui/device_key_button_ui.h"
#include "ui/image_locator.h"
#include "ui/progress_ui.h"
#include "ui/select_panel_ui.h"
#include "ui/tab_layout_ui.h"

namespace lumora::test {
namespace {

using namespace std::chrono_literals;

// Collects key buttons only from select panels that are direct children of the page, and only
// their direct children, so a button nested one level deeper is not returned.
std::vector<CDeviceKeyButtonUI*> Buttons(COrvaneUSBDevice& page) {
    std::vector<CDeviceKeyButtonUI*> out;
    for (int i = 0; i < page.GetCount(); ++i)
        if (auto* panel = dynamic_cast<CSelectPanelUI*>(page.GetItemAt(i)))
            for (int j = 0; j < panel->GetCount(); ++j)
                if (auto* b = dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(j))) out.push_back(b);
    return out;
}

// Each skin row builds its page, and each key or light index is looked up. An index with no
// matching button gives null and is not counted, which is why the bound counts can be lower than
// the row's key and LED counts.
TEST_F(DevicePageTest, EachSkinBindsItsKeyAndLightButtons) {
    struct Case {
        const PageRow* row;
        const char* cls;
        int keys_bound;
        int lights_bound;
    };
    // Keyboard: every key index 0..125 has both buttons; the counts (170) leave the rest empty.
    const Case cases[] = {{&kKeyboardRow, "OrvaneKeyboardDevice", 126, 126},
                          {&kMouseRow, "OrvaneMouseDevice", 11, 15},
                          {&kPadRow, "OrvaneMousePadDevice", 0, 15},
                          {&kHeadsetRow, "OrvaneHS6533Device", 0, 13}};
    // Failures carry the row's skin file, so a broken case names its skin.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->xml);
        COrvaneUSBDevice* page = AddPage(*c.row);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->GetClass(), c.cls);
        EXPECT_EQ(page->KeyCount(), c.row->keys);
        EXPECT_EQ(page->LedCount(), c.row->leds);
        // Counts the indices that found a button. A button bound to the wrong index fails the name
        // check, and a missing one shows as a lower count.
        int keys = 0, lights = 0;
        for (int i = 0; i < page->KeyCount(); ++i) {
            if (CDeviceKeyButtonUI* b = page->KeyButton(i)) {
                ++keys;
                EXPECT_EQ(b->GetName(), "key_" + std::to_string(i));
            }
        }
        for (int i = 0; i < page->LedCount(); ++i) {
            if (CDeviceKeyButtonUI* b = page->LightButton(i)) {
                ++lights;
                EXPECT_EQ(b->GetName(), "light_" + std::to_string(i));  // never "light_0_i" of the mouse
                // A freshly initialised page shows every bound light as white, full brightness and
                // lit, before any colour is written.
                EXPECT_EQ(b->GetKeyColor(), 0xFFFFFFu);
                EXPECT_EQ(b->GetBrightness(), 255);
                EXPECT_TRUE(b->IsLit());
            }
        }
        EXPECT_EQ(keys, c.keys_bound);
        EXPECT_EQ(lights, c.lights_bound);
    }
}

// The keyboard picture is a full-size keyboard: 104 visible keys, none overlapping another.
TEST_F(DevicePageTest, KeyboardSkinShows104KeysSideBySide) {
    COrvaneUSBDevice* page = AddPage(kKeyboardRow);
    ASSERT_TRUE(page);
    std::vector<UiRect> keys;
    for (CDeviceKeyButtonUI* b : Buttons(*page))
        if (b->GetName().rfind("key_", 0) == 0 && b->GetVisibleFlag()) keys.push_back(b->GetPos());
    ASSERT_EQ(keys.size(), 104u);
    // Every pair is checked once, j starting after i: 104 keys give 104 × 103 / 2 = 5356 pairs.
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j) {
            const UiRect& a = keys[i];
            const UiRect& b = keys[j];
            // Two rectangles are apart when one ends at or before the other starts on either axis.
            // Keys that only touch count as apart, e.g. a.right == b.left == 40.
            const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            EXPECT_TRUE(apart) << i << " overlaps " << j;
        }
}

// SetPageXmlName is never called here, unlike the next test. With the name left empty, InitPage
// drops the 170 key and LED counts set before it to zero and binds no button.
TEST_F(DevicePageTest, EmptyPageXmlNameBindsNothing) {
    Rig();
    CDialogBuilder builder;
    auto tree = builder.Create(kKeyboardRow.xml, {}, &callback_, &manager_);
    auto* page = dynamic_cast<COrvaneKeyboardDevice*>(tree.get());
    ASSERT_TRUE(page);
    // The container takes ownership of the tree; page was taken from tree.get() before the move
    // and stays valid while the container holds it.
    Find("pages")->Add(std::move(tree));
    page->SetKeyCount(170);
    page->SetLedCount(170);
    // The keyboard is opened so that a zero frame count shows the empty frame was held back, not
    // lost to a closed port.
    ASSERT_TRUE(page->CommandTransport().Open(SimPath("keyboard", "5055"), false));
    page->InitPage();
    EXPECT_EQ(page->KeyCount(), 0);
    EXPECT_EQ(page->LedCount(), 0);
    EXPECT_EQ(page->Engine().LedCount(), 0u);
    EXPECT_EQ(page->KeyButton(0), nullptr);
    EXPECT_EQ(page->LightButton(0), nullptr);
    // Nothing bound, nothing lit: every light button keeps the skin's look.
    for (CDeviceKeyButtonUI* b : Buttons(*page)) EXPECT_FALSE(b->IsLit()) << b->GetName();
    page->RenderStatic();
    page->RefreshLights();  // an empty frame: nothing reaches the keyboard
    EXPECT_EQ(Rig().Keyboard()->FramesStreamed(), 0u);
}

// The skin is written inline to test each naming rule. Of the candidates, only "KEY_2" and
// "Light_4" bind, because both the "key_" and "light_" prefixes ignore case. The names "key_x",
// "key_" and "key3" carry no index after the prefix. "light_7" lies beyond the LED count of 5.
// Nothing is named for key 0, key 1 or light 3.
TEST_F(DevicePageTest, BindingSkipsNamesThatAreNotButtonsOfThePage) {
    CDialogBuilder builder;
    auto tree = builder.Create(
        "<OrvaneMousePadDevice><VerticalLayout><SelectPanel><DeviceKeyButton name=\"light_0\"/></SelectPanel>"
        "</VerticalLayout><SelectPanel name=\"first\">"
        "<DeviceKeyButton name=\"KEY_2\"/><DeviceKeyButton name=\"key_x\"/><DeviceKeyButton name=\"key_\"/>"
        "<DeviceKeyButton name=\"key3\"/><DeviceKeyButton name=\"light_7\"/><DeviceKeyButton name=\"light_0_1\"/>"
        "<DeviceKeyButton name=\"light_-1\"/><Button name=\"light_1\"/><DeviceKeyButton name=\"Light_4\"/>"
        "</SelectPanel><SelectPanel name=\"second\"><DeviceKeyButton name=\"light_2\"/></SelectPanel>"
        "</OrvaneMousePadDevice>",
        {}, &callback_, &manager_);
    auto* page = dynamic_cast<COrvaneUSBDevice*>(tree.get());
    ASSERT_TRUE(page) << builder.GetError().message;
    Find("pages")->Add(std::move(tree));
    // A non-empty page xml name lets InitPage bind, unlike the empty name above. The counts 3 and
    // 5 limit the accepted indices to keys 0..2 and lights 0..4.
    page->SetPageXmlName("inline");
    page->SetKeyCount(3);
    page->SetLedCount(5);
    page->InitPage();
    ASSERT_TRUE(page->KeyButton(2));
    EXPECT_EQ(page->KeyButton(2)->GetName(), "KEY_2");  // the prefix ignores case
    EXPECT_EQ(page->KeyButton(0), nullptr);
    EXPECT_EQ(page->KeyButton(3), nullptr);
    ASSERT_TRUE(page->LightButton(4));
    for (int i : {0, 1, 2, 3}) EXPECT_EQ(page->LightButton(i), nullptr) << i;  // nested, other panel, plain button
}

// Each function page number maps to an item of the function layout and, for some pages, of the key
// function layout. The mapping differs by device: page 4 selects function item 3 on the mouse but
// item 0 with key item 2 on the pad. On the mouse, pages 0, 1 and 99 all fall to items 0 and 0.
TEST_F(DevicePageTest, SelectFunctionPageTable) {
    COrvaneUSBDevice* mouse = AddPage(kMouseRow);
    COrvaneUSBDevice* pad = AddPage(kPadRow);
    ASSERT_TRUE(mouse && pad);
    struct Case {
        COrvaneUSBDevice* page;
        int function_page;
        int f;
        int k;  // -1: unchanged
    };
    const Case cases[] = {
        {mouse, 2, 0, 1}, {mouse, 6, 0, 1}, {mouse, 3, 1, -1}, {mouse, 8, 1, -1}, {mouse, 4, 3, -1},
        {mouse, 5, 2, -1}, {mouse, 7, 0, 2},  {mouse, 1, 0, 0},  {mouse, 0, 0, 0},  {mouse, 99, 0, 0},
        {pad, 4, 0, 2},    {pad, 5, 2, -1},   {pad, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.page->GetClass() << " page " << c.function_page);
        auto* f = dynamic_cast<CTabLayoutUI*>(c.page->FindSubControl("device_function_switch"));
        auto* k = dynamic_cast<CTabLayoutUI*>(c.page->FindSubControl("device_key_function_switch"));
        ASSERT_TRUE(f && k);
        // Start every case from other items, so that each selection is seen.
        f->SelectItem(c.f == 1 ? 2 : 1);
        k->SelectItem(c.k == 1 ? 2 : 1);
        // Recorded so that a -1 case can check that the key layout was not touched.
        const int k_before = k->GetCurSel();
        c.page->SelectFunctionPage(c.function_page);
        EXPECT_EQ(c.page->GetFunctionPage(), c.function_page);
        EXPECT_EQ(f->GetCurSel(), c.f);
        EXPECT_EQ(k->GetCurSel(), c.k < 0 ? k_before : c.k);
    }
    // A page without the two layouts only stores the page.
    CDialogBuilder builder;
    // This page has the function layout with two items but no key function layout.
    auto tree = builder.Create("<OrvaneMouseDevice><TabLayout name=\"device_function_switch\"><Control/>"
                               "<Control/></TabLayout></OrvaneMouseDevice>",
                               {}, &callback_, &manager_);
    auto* bare = dynamic_cast<COrvaneUSBDevice*>(tree.get());
    ASSERT_TRUE(bare);
    Find("pages")->Add(std::move(tree));
    auto* f = dynamic_cast<CTabLayoutUI*>(bare->FindSubControl("device_function_switch"));
    f->SelectItem(1);
    // On the full mouse page, page 2 selects function item 0. Item 1 staying selected here shows
    // that neither layout is changed when the key layout is missing.
    bare->SelectFunctionPage(2);
    EXPECT_EQ(bare->GetFunctionPage(), 2);
    EXPECT_EQ(f->GetCurSel(), 1);
}

// Frames go to the device from the light thread's pass (run here on the test thread);
// the tab timer's RefreshLights only keeps the preview.
class LightFramesTest : public DevicePageTest {
protected:
    // Each light test starts with the emulated pad open in transport mode 1, the mode in which
    // frames are sent. The wireless test below switches away from it and nothing goes out.
    void SetUp() override {
        DevicePageTest::SetUp();
        Rig();
        pad_ = AddPage<COrvaneMousePadDevice>(kPadRow);
        ASSERT_TRUE(pad_);
        ASSERT_TRUE(pad_->CommandTransport().Open(SimPath("mousepad", "1004"), false));
        pad_->CommandTransport().SetTransportMode(1);
        // These tests paint the lights themselves; no effect of the pad's paints over them.
        pad_->Engine().SetEffects(nullptr);
    }
    // Copies the first 45 bytes of the pad's frame memory: three bytes per LED for 15 LEDs, so LED
    // 14 sits at bytes 42 to 44.
    std::vector<uint8_t> DeviceFrame() {
        return Rig().MousePad()->WithMemory(
            [](const FirmwareMemory& m) { return std::vector<uint8_t>(m.frame.begin(), m.frame.begin() + 45); });
    }
    uint32_t Frames() { return Rig().MousePad()->FramesStreamed(); }
    void Paint(LedColour colour) {
        for (int i = 0; i < pad_->LedCount(); ++i) pad_->SetLedColour(i, colour);
    }
    // Runs one streamer pass at the test clock's time and returns when the pass wants to run next.
    // TimePoint::max means it waits to be woken.
    Clock::TimePoint Step() { return pad_->Streamer().Step(clock_->Now()); }
    COrvaneMousePadDevice* pad_ = nullptr;
};

TEST_F(LightFramesTest, FrameReachesTheDeviceAndThePreview) {
    // Channels reach the device in red, green, blue order, matching channel × alpha / 256. For
    // example, 200 × 255 / 256 = 199, and LED 14's white at alpha 128 gives 255 × 128 / 256 = 127.
    Paint({200, 100, 10, 255});
    pad_->SetLedColour(14, {255, 255, 255, 128});
    Step();
    ASSERT_EQ(Frames(), 1u);
    const auto frame = DeviceFrame();
    EXPECT_EQ(frame[0], 200 * 255 / 256);
    EXPECT_EQ(frame[1], 100 * 255 / 256);
    EXPECT_EQ(frame[2], 10 * 255 / 256);
    EXPECT_EQ(frame[42], 127);
    EXPECT_EQ(frame[44], 127);
    // RefreshLights only copies colours to the light buttons.
    pad_->RefreshLights();
    EXPECT_EQ(Frames(), 1u) << "the preview sends nothing";
    CDeviceKeyButtonUI* light = pad_->LightButton(0);
    ASSERT_TRUE(light);
    EXPECT_EQ(light->GetKeyColor(), 200u | 10u << 8 | 100u << 16);  // red | blue << 8 | green << 16
    EXPECT_EQ(light->GetBrightness(), 255);
    // The preview takes the alpha as its brightness unscaled: 128 stays 128. The colours
    // themselves are not scaled.
    EXPECT_EQ(pad_->LightButton(14)->GetBrightness(), 128);
}

// The same frame goes again at most four times a second; a new one once a frame period
// has passed since the last.
TEST_F(LightFramesTest, AnUnchangedFrameIsRepeatedAtMostFourTimesASecond) {
    // The second Step, at the same instant, sends nothing, and at 249 ms still nothing. At 250 ms
    // the unchanged frame is repeated, so repeats come at most every 250 ms.
    Paint({1, 2, 3, 255});
    Step();
    Step();
    clock_->Advance(249ms);
    Step();
    EXPECT_EQ(Frames(), 1u);
    clock_->Advance(1ms);
    Step();
    EXPECT_EQ(Frames(), 2u);
    // Painted right after a frame went out, so the change must wait a full frame period.
    Paint({4, 5, 6, 255});
    EXPECT_EQ(Step(), clock_->Now() + FramePacer::kFramePeriod) << "the held change goes when the period ends";
    EXPECT_EQ(Frames(), 2u);
    clock_->Advance(FramePacer::kFramePeriod);
    Step();
    EXPECT_EQ(Frames(), 3u);
    // A device reopened may show nothing: the frame goes again at once.
    pad_->CommandTransport().Close();
    EXPECT_EQ(Step(), Clock::TimePoint::max()) << "closed: the thread sleeps";
    ASSERT_TRUE(pad_->CommandTransport().Open(SimPath("mousepad", "1004"), false));
    pad_->CommandTransport().SetTransportMode(1);
    Step();
    EXPECT_EQ(Frames(), 4u);
}

// With lighting control at 0, a new paint reaches neither the device nor the preview.
TEST_F(LightFramesTest, LightingControlClearedSendsNothingAndKeepsThePreview) {
    Paint({1, 2, 3, 255});
    Step();
    ASSERT_EQ(Frames(), 1u);
    pad_->SetLightingControl(0);
    Paint({90, 80, 70, 255});
    // Read after painting but before RefreshLights; the check after RefreshLights shows the
    // preview was not updated while control is cleared.
    const uint32_t colour = pad_->LightButton(3)->GetKeyColor();
    EXPECT_EQ(Step(), Clock::TimePoint::max());
    pad_->RefreshLights();
    EXPECT_EQ(Frames(), 1u);
    EXPECT_EQ(DeviceFrame()[0], 0);  // still the first frame (1 * 255 / 256)
    EXPECT_EQ(pad_->LightButton(3)->GetKeyColor(), colour);
    // Taken back, the device gets the frame again, changed or not.
    pad_->SetLightingControl(1);
    // The first Step after control returns sends the frame, with no wait for a repeat or a frame
    // period.
    Step();
    EXPECT_EQ(Frames(), 2u);
    // Clearing and taking control again with the colours unchanged still makes the next Step send.
    pad_->SetLightingControl(0);
    pad_->SetLightingControl(1);
    Step();
    EXPECT_EQ(Frames(), 3u);
}

// In wireless mode Step returns max and sends nothing, yet RefreshLights still updates the
// preview: 10 | 30 << 8 | 20 << 16.
TEST_F(LightFramesTest, WirelessSendsNothingAndSyncedSendsOnlyWhatIsWritten) {
    pad_->CommandTransport().SetTransportMode(DeviceTransport::kModeWireless);
    Paint({10, 20, 30, 255});
    EXPECT_EQ(Step(), Clock::TimePoint::max());
    EXPECT_EQ(Frames(), 0u);
    pad_->RefreshLights();
    EXPECT_EQ(pad_->LightButton(5)->GetKeyColor(), 10u | 30u << 8 | 20u << 16);
    // Synced, the page runs no effect of its own: what was written goes out, then it waits.
    pad_->CommandTransport().SetTransportMode(1);
    pad_->CommandTransport().SetSynced(true);
    // Synced, one pass sends the frame already written and then returns max. A second pass sends
    // nothing, and only a new paint sends again.
    EXPECT_EQ(Step(), Clock::TimePoint::max());
    EXPECT_EQ(Frames(), 1u);
    EXPECT_EQ(Step(), Clock::TimePoint::max());
    EXPECT_EQ(Frames(), 1u);
    Paint({40, 50, 60, 255});
    Step();
    EXPECT_EQ(Frames(), 2u);
}

// A failed frame rests the device for 200 ms of the page's clock, then the frame goes again.
TEST_F(LightFramesTest, FailedFrameRestsTheDevice200Milliseconds) {
    // StatusFF makes the pad's frame write fail, and Step then returns a wake time 200 ms later.
    SimFault fault;
    fault.kind = SimFault::Kind::StatusFF;
    ASSERT_TRUE(Rig().InjectFault("mousepad", fault));
    Paint({50, 50, 50, 255});
    EXPECT_EQ(Step(), clock_->Now() + 200ms) << "woken again when the rest is over";
    // Sampled after the failure, so the later checks count only frames sent after the rest.
    const uint32_t after_failure = Frames();
    EXPECT_EQ(pad_->Streamer().FramesFailed(), 1u);
    // Painted during the rest: once 200 ms have passed, the latest colours go out, not the failed
    // ones. Byte 2 is LED 0's blue, 62 × 255 / 256 = 61.
    Paint({60, 61, 62, 255});
    // At 199 ms the rest still holds, even with a changed frame waiting.
    clock_->Advance(199ms);
    Step();
    EXPECT_EQ(Frames(), after_failure);
    clock_->Advance(1ms);
    Step();
    EXPECT_EQ(Frames(), after_failure + 1);
    EXPECT_EQ(DeviceFrame()[2], 62 * 255 / 256);
}

// Both pages have a button named key_3. Each handler fires only for the button of its own page, so
// handlers are matched by page as well as by control name.
TEST_F(DevicePageTest, NotificationsOfAnotherPagesSameNamedControlAreIgnored) {
    COrvaneUSBDevice* keyboard = AddPage(kKeyboardRow);
    COrvaneUSBDevice* mouse = AddPage(kMouseRow);
    ASSERT_TRUE(keyboard && mouse);
    // Returns false because the keyboard page is already in the list; adding the mouse page
    // succeeds.
    EXPECT_FALSE(manager_.AddNotifier(keyboard));  // the keyboard's page registers itself
    ASSERT_TRUE(manager_.AddNotifier(mouse));
    std::vector<std::string> seen;
    keyboard->OnNotify("click", "key_3", [&](TNotifyUI&) { seen.push_back("keyboard"); });
    mouse->OnNotify("click", "key_3", [&](TNotifyUI&) { seen.push_back("mouse"); });
    manager_.SendNotify(mouse->KeyButton(3), "click");
    EXPECT_EQ(seen, std::vector<std::string>{"mouse"});
    seen.clear();
    manager_.SendNotify(keyboard->KeyButton(3), "click");
    EXPECT_EQ(seen, std::vector<std::string>{"keyboard"});
    seen.clear();
    // A control outside both pages reaches neither handler, though both pages are notifiers.
    manager_.SendNotify(Find("main"), "click");
    EXPECT_TRUE(seen.empty());
    // A page leaving the tree leaves the notifier list with it.
    auto detached = Find("pages")->Detach(mouse);
    EXPECT_FALSE(manager_.RemoveNotifier(mouse));
}

TEST_F(DevicePageTest, DataFoldersOfTheMousePad) {
    auto* pad = AddPage<COrvaneMousePadDevice>(kPadRow);
    ASSERT_TRUE(pad);
    const std::filesystem::path folder = pad->UserDataFolder();
    const std::string text = folder.string();
    const std::string tail = "Halvek Trine Keyboard/MousePad/";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The folder path ends in a separator, so the first parent_path only drops the empty last
    // element. Two calls from ".../MousePad/" reach the folder named in tail, not "data".
    EXPECT_EQ(folder.parent_path().parent_path(), dir_ / "data" / "Halvek Trine Keyboard");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder.parent_path().parent_path()));

    // The default folder lies under the source tree, so the default profile checked below is a
    // file that must exist there.
    const std::filesystem::path defaults = COrvaneUSBDevice::DefaultDataFolder();
    EXPECT_EQ(defaults, std::filesystem::path(LUMORA_SOURCE_DIR "/data/DefaultData/"));
    EXPECT_EQ(pad->DefaultProfilePath(), defaults / "MousePad.Json");
    EXPECT_TRUE(std::filesystem::is_regular_file(pad->DefaultProfilePath()));
    EXPECT_EQ(pad->Profile().GetDefaultPath(), pad->DefaultProfilePath());

    // A kind name of ".." gives an empty folder instead of a path above the data folder.
    pad->SetKindName("..");
    EXPECT_TRUE(pad->UserDataFolder().empty());
}

// The page's profile name comes from the profile panel's current id, which must be a plain id. The
// path becomes the user folder plus id plus ".Json".
TEST_F(DevicePageTest, APageTakesItsCurrentProfileFromItsProfileList) {
    auto* keyboard = AddPage<COrvaneKeyboardDevice>(kKeyboardRow);
    ASSERT_TRUE(keyboard);
    CDeviceProfileUI* panel = keyboard->ProfilePanel();
    ASSERT_NE(panel, nullptr);
    const std::string id = panel->GetCurrentId();
    ASSERT_TRUE(ProfileList::IsPlainId(id));
    EXPECT_EQ(keyboard->ProfileName(), id);  // not the name the page was built with
    EXPECT_EQ(panel->GetDeviceKind(), kKindKeyboard);
    EXPECT_EQ(panel->Folder(), keyboard->UserDataFolder());
    const std::filesystem::path path = keyboard->UserDataFolder() / (id + ".Json");
    EXPECT_EQ(keyboard->CurrentProfilePath(), path);
    // LoadProfile returns 1 on success, and the loaded entry matches the first "Device" entry of
    // the default profile file.
    EXPECT_EQ(keyboard->LoadProfile(), 1);
    EXPECT_EQ(keyboard->GetProfileName(), path.string());
    EXPECT_EQ(keyboard->ProfileData()->GetLightConfigPath(), keyboard->UserDataFolder() / "zelko_light.config");
    EXPECT_EQ(keyboard->ProfileData()->Entry(), CJsonFile::ReadJson(keyboard->DefaultProfilePath())["Device"][0]);
    // Set up on the lighting tab, without the pointer tab a keyboard does not have.
    EXPECT_TRUE(dynamic_cast<COptionUI*>(keyboard->FindSubControl("deng_Op_tab"))->IsSelected());
    EXPECT_FALSE(keyboard->FindSubControl("cursor_Op_tab")->GetVisibleFlag());
}

// The selected profile has id "../x", which is not a plain id. The page gets an empty name and
// empty path, LoadProfile returns 0, and SaveProfile writes nothing.
TEST_F(DevicePageTest, WithoutAPlainCurrentProfileNothingIsWrittenAnywhere) {
    // A list edited by hand: its selected profile names a file outside the folder.
    const std::filesystem::path folder = dir_ / "data" / "Halvek Trine Keyboard" / "MousePad";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(CJsonFile::WriteJson(
        folder / "ProfileList.ini",
        CJsonFile::ParseJson(R"({"profilelist": [{"profilename": "x", "profileUUID": "../x"}], "profileselect": 0})")));
    auto* pad = AddPage<COrvaneMousePadDevice>(kPadRow);
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->ProfileName(), "");
    EXPECT_TRUE(pad->CurrentProfilePath().empty());
    EXPECT_EQ(pad->LoadProfile(), 0);
    pad->SaveProfile();
    // A profile shown before is not written either.
    pad->Profile().SetProfilePath(folder / "2025_01_01_00_00_00_000.Json");
    pad->LoadProfile();
    pad->SaveProfile();
    // The whole test folder is scanned. ".Json" is what an empty id plus the extension would give,
    // and "x.Json" is what the "../x" id would leave behind.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name, ".Json");
        EXPECT_NE(name, "x.Json");
        EXPECT_NE(name, "2025_01_01_00_00_00_000.Json");
    }
}

TEST_F(DevicePageTest, ConstructionSetters) {
    auto* mouse = AddPage<COrvaneMouseDevice>(kMouseRow);
    ASSERT_TRUE(mouse);
    // The mouse page's kind index is 1 and its tab index 0; the pad's tab index is 1 in the tab
    // header test below.
    EXPECT_EQ(mouse->DeviceKind(), kKindMouse);
    EXPECT_EQ(mouse->Role(), kCommandInterface);
    EXPECT_TRUE(mouse->Identity().SameIdentity(CommandRow(kKindMouse)));
    EXPECT_EQ(mouse->GetKindIndex(), 1);
    EXPECT_EQ(mouse->TabIndex(), 0);
    EXPECT_EQ(mouse->Owner(), &owner_);
    // The mouse shows its power layout; the panel heard of the flag.
    auto* layout = mouse->PowerPanel()->FindSubControl("device_power_Layout");
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->GetVisibleFlag());
    // Flag 0 hides the power layout that the mouse showed at construction.
    mouse->SetPowerPanelFlag(0);
    EXPECT_FALSE(layout->GetVisibleFlag());

    // A new LED count resizes and clears colours, zone records and light buttons.
    mouse->SetLedColour(3, {1, 2, 3, 4});
    EXPECT_EQ(mouse->GetLedColour(3), (LedColour{1, 2, 3, 4}));
    EXPECT_EQ(mouse->GetLedColour(15), LedColour{});
    // Resizing to 20 clears the colour set at LED 3 and makes one zone record per LED.
    mouse->SetLedCount(20);
    EXPECT_EQ(mouse->LedCount(), 20);
    EXPECT_EQ(mouse->GetLedColour(3), LedColour{});
    EXPECT_EQ(mouse->ZoneRecords().size(), 20u);
    // A count above kMaxLeds is clamped to it rather than refused.
    mouse->SetLedCount(1000);  // beyond the frame buffer
    EXPECT_EQ(mouse->LedCount(), COrvaneUSBDevice::kMaxLeds);

    // Light settings reach the profile data; the kind index restarts its entries.
    LightInfo info;
    info.selectItem = 3;
    info.red = 9;
    // A round trip: the settings read back equal, and the red value also shows in the profile's
    // light info.
    mouse->SetLightSettings(info);
    EXPECT_EQ(mouse->GetLightSettings(), info);
    EXPECT_EQ(mouse->Profile().GetLightInfo().red, 9);
}

TEST_F(DevicePageTest, TakingLightingControlClaimsItOnTheKeyboardOnly) {
    Rig();
    auto* keyboard = AddPage(kKeyboardRow);
    auto* mouse = AddPage(kMouseRow);
    ASSERT_TRUE(keyboard && mouse);
    ASSERT_TRUE(keyboard->CommandTransport().Open(SimPath("keyboard", "5055"), false));
    ASSERT_TRUE(mouse->CommandTransport().Open(SimPath("mouse", "221c"), false));
    auto keyboard_commands = [&] { return Rig().Device("keyboard")->CommandsSeen(); };
    auto mouse_commands = [&] { return Rig().Device("mouse")->CommandsSeen(); };
    // Setting 0 on the keyboard and 1 on the mouse sends neither device a command.
    keyboard->SetLightingControl(0);
    mouse->SetLightingControl(1);
    EXPECT_EQ(keyboard_commands(), 0u);
    EXPECT_EQ(mouse_commands(), 0u);
    // Only the keyboard's change to 1 sends a command, and exactly one; its fourth byte is checked
    // against the recording.
    keyboard->SetLightingControl(1);
    EXPECT_EQ(keyboard->LightingControl(), 1);
    ASSERT_EQ(keyboard_commands(), 1u);
    const auto recording = Rig().Device("keyboard")->Recording();
    ASSERT_FALSE(recording.empty());
    EXPECT_EQ(recording.front().bytes.at(3), 0x1C);
}

TEST_F(DevicePageTest, PowerPanelShowsTheStatusBlock) {
    auto* mouse = AddPage(kMouseRow);
    auto* pad = AddPage(kPadRow);
    auto* keyboard = AddPage(kKeyboardRow);
    ASSERT_TRUE(mouse && pad && keyboard);
    auto child = [](CMpDevicePowerUI* p, const char* name) { return p->FindSubControl(name); };
    CMpDevicePowerUI* m = mouse->PowerPanel();
    EXPECT_EQ(m->GetDeviceKind(), kKindMouse);

    // A four-byte block is enough for the level alone: 75 shows as "75%" while the progress bar
    // holds 25, not 75.
    const uint8_t level75[] = {75, 0, 0, 0};
    m->ShowPowerStatus(level75, sizeof level75);
    EXPECT_EQ(child(m, "device_power_value")->GetText(), "75%");
    EXPECT_EQ(dynamic_cast<CProgressUI*>(child(m, "device_Power_progress"))->GetValue(), 25);
    EXPECT_EQ(child(m, "device_power_status")->GetBkImage(), "file='power/powered.png'");

    // Byte 1 set marks charging and byte 3 selects wireless. Wireless charging hides the progress
    // bar, shows the wireless logo and picks the wireless charging picture. Wired charging does
    // the reverse.
    const uint8_t wireless_charging[] = {50, 1, 0, 1, 0, 0};
    m->ShowPowerStatus(wireless_charging, sizeof wireless_charging);
    EXPECT_FALSE(child(m, "device_Power_progress")->GetVisibleFlag());
    EXPECT_TRUE(child(m, "device_wuxian_logo")->GetVisibleFlag());
    EXPECT_EQ(child(m, "device_power_status")->GetBkImage(), "file='power/wuxian_powering.png'");
    const uint8_t wired_charging[] = {50, 1, 0, 0, 0, 0};
    m->ShowPowerStatus(wired_charging, sizeof wired_charging);
    EXPECT_TRUE(child(m, "device_Power_progress")->GetVisibleFlag());
    EXPECT_FALSE(child(m, "device_wuxian_logo")->GetVisibleFlag());
    EXPECT_EQ(child(m, "device_power_status")->GetBkImage(), "file='power/powering.png'");

    CMpDevicePowerUI* k = keyboard->PowerPanel();
    // The logo is shown by hand first, so that leaving it shown after a wired block proves the
    // keyboard panel did not touch it.
    child(k, "device_wuxian_logo")->SetVisible(true);
    k->ShowPowerStatus(wired_charging, sizeof wired_charging);
    EXPECT_TRUE(child(k, "device_wuxian_logo")->GetVisibleFlag());  // a keyboard never changes the logo

    CMpDevicePowerUI* p = pad->PowerPanel();
    // Byte 5 picks the phone picture: 2 selects a named phone.
    const uint8_t samsung[] = {10, 2, 0, 0, 0, 2};
    p->ShowPowerStatus(samsung, sizeof samsung);
    EXPECT_EQ(child(p, "device_phone_type")->GetBkImage(), "file='power/Phone_type_samsung.png'");
    // 9 is outside the known phone values and falls back to the no-device picture, while GetStatus
    // still keeps the raw 9.
    const uint8_t unknown_phone[] = {10, 2, 0, 0, 0, 9};
    p->ShowPowerStatus(unknown_phone, sizeof unknown_phone);
    EXPECT_EQ(child(p, "device_phone_type")->GetBkImage(), "file='power/Phone_type_no_device.png'");
    EXPECT_EQ(p->GetStatus()[5], 9);

    // A skin without the phone picture leaves the whole panel as it is.
    CDialogBuilder builder;
    // The skin has every named child except device_phone_type. Even the value text stays "-", so
    // the panel checks for all its children before changing any.
    auto partial = builder.Create("<MpDevicePower><Label name=\"device_power_value\" text=\"-\"/>"
                                  "<Control name=\"device_wuxian_logo\"/><Progress name=\"device_Power_progress\"/>"
                                  "<Control name=\"device_power_status\"/></MpDevicePower>",
                                  {}, &callback_, &manager_);
    auto* bare = dynamic_cast<CMpDevicePowerUI*>(partial.get());
    ASSERT_TRUE(bare);
    bare->ShowPowerStatus(level75, sizeof level75);
    EXPECT_EQ(bare->FindSubControl("device_power_value")->GetText(), "-");
}

// The pictures the code names (they are in no skin file): every one the power panel and
// a tab header can show is found under the skin folder.
TEST_F(DevicePageTest, EveryPictureThePowerPanelAndTheTabsShowIsThere) {
    auto* pad = AddPage(kPadRow);
    ASSERT_TRUE(pad);
    CMpDevicePowerUI* panel = pad->PowerPanel();
    const char* pictures[] = {"device_power_status", "device_phone_type", "device_wuxian_logo"};
    std::set<std::string> shown;
    // 3 charge values × 2 wireless values × 5 phone values give 30 blocks, and the images of all
    // three pictures are gathered from each.
    for (uint8_t charge = 0; charge <= 2; ++charge)
        for (uint8_t wireless = 0; wireless <= 1; ++wireless)
            for (uint8_t phone = 0; phone <= 4; ++phone) {
                const uint8_t block[] = {50, charge, 0, wireless, 0, phone};
                panel->ShowPowerStatus(block, sizeof block);
                for (const char* name : pictures) shown.insert(panel->FindSubControl(name)->GetBkImage());
            }
    EXPECT_EQ(shown.size(), 9u);  // four charge pictures, four phones, the wireless logo
    for (const std::string& image : shown) EXPECT_TRUE(ImageLocator::Locate(image)) << image;

    // Kind 0 is included, so an unknown kind must still show images that exist.
    for (int kind : std::initializer_list<int>{kKindKeyboard, kKindKeyboardReceiver, kKindMouse, kKindMouseReceiver,
                                               kKindMousePad, kKindHeadset, 0}) {
        CDialogBuilder builder;
        auto tree = builder.Create("XML/CustomControlXML/DeviceOption.xml", {}, &callback_, &manager_);
        auto* tab = dynamic_cast<CDeviceOptionUI*>(tree.get());
        ASSERT_TRUE(tab) << builder.GetError().message;
        tab->SetDeviceKind(kind);
        for (const char* state : {"normalimage", "hotimage", "selectedimage"}) {
            // A missing attribute becomes an empty string, which must then fail Locate.
            const std::string image = tab->GetAttribute(state).value_or("");
            EXPECT_TRUE(ImageLocator::Locate(image)) << kind << " " << image;
            // The icon keeps the place the skin gives it.
            EXPECT_NE(image.find("dest="), std::string::npos) << image;
        }
    }
}

// The tab header as the main window binds it: its page in "device_switch", its power panel
// in "device_power_switch", exclusive within "tab_header_device".
TEST_F(DevicePageTest, TabHeaderSelectsItsPageAndPowerPanel) {
    // The pages are added to "device_switch" in this order, so page i is item i of that layout.
    COrvaneUSBDevice* pages[] = {AddPage(kMouseRow, "device_switch"), AddPage(kPadRow, "device_switch")};
    CDeviceOptionUI* tabs[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pages[i]);
        CDialogBuilder builder;
        auto tree = builder.Create("XML/CustomControlXML/DeviceOption.xml", {}, &callback_, &manager_);
        tabs[i] = dynamic_cast<CDeviceOptionUI*>(tree.get());
        ASSERT_TRUE(tabs[i]) << builder.GetError().message;
        Find("device_select_layout")->Add(std::move(tree));
        // Tab i is bound to item i of both the page layout and the power layout, matching the
        // order in which the pages were added.
        tabs[i]->BindTabLayout("device_switch", i);
        tabs[i]->BindPowerLayout("device_power_switch", i);
        tabs[i]->SetDeviceKind(pages[i]->DeviceKind());
        tabs[i]->SetLabel(pages[i]->KindName());
        tabs[i]->SetPage(pages[i]);
        tabs[i]->SetTabIndex(pages[i]->TabIndex());
        pages[i]->SetTab(tabs[i]);
        EXPECT_FALSE(tabs[i]->GetVisibleFlag());  // shown when its device arrives
        EXPECT_EQ(tabs[i]->GetGroup(), "tab_header_device");
        // Shown by hand, since no device arrives in this test.
        tabs[i]->SetVisible(true);
    }
    auto* page_layout = dynamic_cast<CTabLayoutUI*>(Find("device_switch"));
    auto* power_layout = dynamic_cast<CTabLayoutUI*>(Find("device_power_switch"));
    ASSERT_TRUE(tabs[1]->Activate());
    EXPECT_TRUE(tabs[1]->IsSelected());
    EXPECT_EQ(page_layout->GetCurSel(), 1);
    EXPECT_EQ(power_layout->GetCurSel(), 1);
    // Activating tab 0 deselects tab 1, as both tabs share the group, and moves both layouts back
    // to item 0.
    ASSERT_TRUE(tabs[0]->Activate());
    EXPECT_FALSE(tabs[1]->IsSelected());
    EXPECT_EQ(page_layout->GetCurSel(), 0);
    EXPECT_EQ(power_layout->GetCurSel(), 0);
    EXPECT_EQ(tabs[1]->GetPage(), pages[1]);
    EXPECT_EQ(pages[1]->Tab(), tabs[1]);
    // The label comes from the page's kind name, and the tab index from the page's own.
    EXPECT_EQ(tabs[1]->GetText(), "MousePad");
    EXPECT_EQ(tabs[1]->GetDeviceKind(), kKindMousePad);
    EXPECT_EQ(tabs[1]->GetTabIndex(), 1);
}

}  // namespace
}  // namespace lumora::test
