// The key assignment panels and the recoil editor in the main window with the emulated
// keyboard and mouse, driven the way lumora-ctl drives them: what reaches the devices'
// memory, the profile files and the pattern files, and the messages the user sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "app_test_support.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_device.h"
#include "devices/recoil_image.h"
#include "panels/key_set_control_ui.h"
#include "panels/recoil_pattern_file.h"
#include "panels/shoot_control_ui.h"
#include "profiles/json_file.h"
#include "profiles/key_tables.h"
#include "ui/combo_ui.h"
#include "ui/resource_manager.h"
#include "ui/file_dialog.h"
#include "ui/msg_wnd.h"

namespace lumora::testing {
namespace {

using namespace std::chrono_literals;

// The file is read in binary so it can be compared byte for byte. A file that cannot be opened
// yields an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A mouse whose macro write gives a chosen result.
class MacroResultMouse : public COrvaneMouseDevice {
public:
    // The real macro write is replaced by macro_result, so a test chooses the result the key panel
    // reacts to.
    int WriteMacros(const std::vector<int>&) override { return macro_result; }
    int macro_result = 0;
};

class PanelActionsTest : public DemoFixture {
protected:
    // With macro_mouse set, the mouse page factory is overridden to build a MacroResultMouse.
    // macro_mouse_ keeps a non-owning pointer, because the unique_ptr passes ownership to the
    // window. The 500 ms Connect comes before AnswerMessages here.
    void StartWith(const std::vector<std::string>& plugged, bool macro_mouse = false) {
        StartDemo(plugged, [&](CMainWnd& main) {
            if (macro_mouse)
                main.OverrideElement("OrvaneMouseDevice", [this] {
                    auto page = std::make_unique<MacroResultMouse>();
                    macro_mouse_ = page.get();
                    return std::unique_ptr<CControlUI>(std::move(page));
                });
        });
        Connect(500ms);  // the devices are ready
        AnswerMessages();
    }
    // The file dialog's armed answer and its request list are reached through static calls.
    // Disarming and clearing them before the base teardown keeps a leftover answer from being
    // taken by the next test.
    void TearDown() override {
        CFileDialog::DisarmAnswer();
        CFileDialog::ClearRequests();
        DemoFixture::TearDown();
    }
    COrvaneKeyboardDevice* Keyboard() { return dynamic_cast<COrvaneKeyboardDevice*>(Main().FindPage("keyboard")); }
    COrvaneMouseDevice* Mouse() { return dynamic_cast<COrvaneMouseDevice*>(Main().FindPage("mouse")); }
    // The device tab is shown first; the key tab is then clicked through the router by the page's
    // kind name, such as "mouse:key_Op_tab".
    void Select(COrvaneUSBDevice* page) {
        Main().Devices().ShowDeviceTab(page->TabIndex(), true, true);
        Do({"notify", "click", page->KindName() + ":key_Op_tab"});
    }
    // The reply text is printed when the status is not 0. An ASSERT inside a void helper ends only
    // the helper, so the calling test keeps running after a failure.
    void Do(const std::vector<std::string>& args) {
        const BusReply reply = Ctl(args);
        ASSERT_EQ(reply.status, 0) << reply.text;
    }
    // The profile is read from the page's current profile path on each call, so it shows what was
    // saved to disk.
    Json::Value Saved(COrvaneUSBDevice* page) { return CJsonFile::ReadJson(page->CurrentProfilePath())["Device"][0]; }
    template <typename Model>
    std::vector<uint8_t> Slots(const std::shared_ptr<Model>& model) {
        // The key slots are copied out of the emulated firmware memory inside WithMemory, so later
        // device writes do not change the returned vector.
        return model->WithMemory([](FirmwareMemory& m) { return m.key_slots; });
    }
    // The scan moves in steps of 3 from offset 0, so a match must start on a slot boundary, and
    // fewer than 3 trailing bytes are never compared. For example, slots {1,2,3,0x12,0x00,0xFD}
    // hold {0x12,0x00,0xFD} at offset 3, but not at offset 1.
    static bool Holds(const std::vector<uint8_t>& slots, std::initializer_list<uint8_t> function) {
        for (std::size_t at = 0; at + 3 <= slots.size(); at += 3)
            if (std::equal(function.begin(), function.end(), slots.begin() + static_cast<std::ptrdiff_t>(at)))
                return true;
        return false;
    }
    // Taking the messages also empties the list, so each check sees only the messages shown since
    // the last one.
    std::vector<std::string> Messages() { return std::exchange(messages_, {}); }
    std::string Text(const std::string& id) { return CResourceManager::GetInstance().Text(id); }

    // Set only when StartWith was asked for the macro mouse; otherwise it stays null.
    MacroResultMouse* macro_mouse_ = nullptr;
};

TEST_F(PanelActionsTest, AMouseKeySetToWheelDownIsSavedToTheMouseAndItsProfile) {
    StartWith({"mouse"});
    COrvaneMouseDevice* mouse = Mouse();
    ASSERT_NE(mouse, nullptr);
    ASSERT_NE(mouse->KeySetPanel(), nullptr);
    Select(mouse);
    // Clicking key 1 opens the key set layout for that key; the visible check confirms this.
    Do({"notify", "click", "mouse:key_1"});
    EXPECT_EQ(Ctl({"get", "mouse:keyset_layout", "visible"}).text, "true\n");
    Do({"notify", "itemselect", "mouse:keyset_function_combo", "3"});
    Do({"set", "mouse:keyset_mousewheel_num_edit", "text", "3"});
    Do({"notify", "itemselect", "mouse:keyset_mousewheel_combo", "1"});
    // Applied at once in memory: the label and the panel's buttons, nothing on the device.
    EXPECT_EQ(mouse->CurrentKeyList()[1].assignment, (KeyFunction{0x12, 0x00, 0xFD}));
    EXPECT_EQ(Ctl({"get", "mouse:key_butt_prosave", "enabled"}).text, "true\n");
    EXPECT_FALSE(Holds(Slots(Rig().Mouse()), {0x12, 0x00, 0xFD}));

    Do({"notify", "click", "mouse:key_butt_prosave"});
    EXPECT_TRUE(Holds(Slots(Rig().Mouse()), {0x12, 0x00, 0xFD}));
    // The profile stores the three bytes in order as one number: 0x12, 0x00 and 0xFD read as
    // 0x1200FD.
    EXPECT_EQ(Saved(mouse)["KeyList"][1]["Assignment"].asInt64(), 0x1200FD);
    // Once the save has reached the mouse and the profile, the save button is disabled again.
    EXPECT_EQ(Ctl({"get", "mouse:key_butt_prosave", "enabled"}).text, "false\n");
    EXPECT_TRUE(Messages().empty());

    // Shown again from the profile: direction down, count 3.
    Do({"notify", "click", "mouse:key_2"});
    Do({"notify", "click", "mouse:key_1"});
    EXPECT_EQ(Ctl({"get", "mouse:keyset_mousewheel_combo", "cursel"}).text, "1\n");
    EXPECT_EQ(Ctl({"get", "mouse:keyset_mousewheel_num_edit", "text"}).text, "3\n");
}

TEST_F(PanelActionsTest, MacroFailuresAreToldAndTheKeyMapIsWrittenAllTheSame) {
    StartWith({"mouse"}, true);
    ASSERT_NE(macro_mouse_, nullptr);
    Select(macro_mouse_);
    // The language text's number mark is replaced by us; other marks stay text.
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(
        R"(<Language><Text id="message_text_16" value="%s: %d too many %n"/></Language>)"));
    const struct {
        int result;
        std::vector<std::string> shown;
    } cases[] = {
        {0, {}},
        {-1, {Text("message_text_7")}},
        {37, {"%s: 37 too many %n"}},
    };
    // The system function index grows by one per case, so each case saves a different assignment
    // from the case before. A check cannot then pass on what an earlier save left behind.
    int function = 0;
    for (const auto& c : cases) {
        macro_mouse_->macro_result = c.result;
        Do({"notify", "click", "mouse:key_3"});
        Do({"notify", "itemselect", "mouse:keyset_function_combo", "8"});
        Do({"notify", "itemselect", "mouse:keyset_system_combo", std::to_string(function)});
        Do({"notify", "click", "mouse:key_butt_prosave"});
        EXPECT_EQ(Messages(), c.shown) << c.result;
        // System combo item i selects kSystemTable entry i, so the expected bytes come from the
        // same index.
        const KeyFunction expected = kSystemTable[static_cast<std::size_t>(function)].Function();
        // The key map reaches the mouse and its profile even when the macro write reports a
        // failure.
        EXPECT_TRUE(Holds(Slots(Rig().Mouse()), {expected.code, expected.param1, expected.param2})) << c.result;
        EXPECT_EQ(Saved(macro_mouse_)["KeyList"][3]["Assignment"].asInt64(), expected.Packed()) << c.result;
        ++function;
    }
}

// The macro panel's list operations reach the key panel's macro choices and the key
// labels at once, without the page being refreshed.
TEST_F(PanelActionsTest, TheKeyPanelFollowsMacrosMadeRenamedImportedAndDeleted) {
    StartWith({"mouse"});
    COrvaneMouseDevice* mouse = Mouse();
    ASSERT_NE(mouse, nullptr);
    Select(mouse);
    auto* choices = dynamic_cast<CComboUI*>(mouse->KeySetPanel()->FindSubControl("keyset_macro_combo"));
    ASSERT_NE(choices, nullptr);
    // The combo's items are read live on each call, so every check sees the panel's current macro
    // choices.
    const auto names = [&] {
        std::vector<std::string> shown;
        for (int i = 0; i < choices->GetCount(); ++i) shown.push_back(choices->GetItemAt(i)->GetText());
        return shown;
    };
    // Ctl text ends with a newline, so the expected labels below end with one too.
    const auto label = [&] { return Ctl({"get", "mouse:key_3", "text"}).text; };

    Do({"notify", "click", "mouse:macro_Op_tab"});
    // Each add appends a macro with the next default name, giving macro_1 to macro_3.
    for (int i = 0; i < 3; ++i) Do({"notify", "click", "mouse:macro_btn_name_add"});
    EXPECT_EQ(names(), (std::vector<std::string>{"macro_1", "macro_2", "macro_3"}));

    // Key 3 plays the third macro.
    Do({"notify", "click", "mouse:key_Op_tab"});
    Do({"notify", "click", "mouse:key_3"});
    Do({"notify", "itemselect", "mouse:keyset_function_combo", "9"});
    // Macro combo item 2 sets param1 to 2, and key 3's label becomes the third macro's name.
    Do({"notify", "itemselect", "mouse:keyset_macro_combo", "2"});
    ASSERT_EQ(mouse->CurrentKeyList()[3].assignment.param1, 2);
    EXPECT_EQ(label(), "macro_3\n");

    Do({"notify", "click", "mouse:macro_Op_tab"});
    Do({"notify", "itemselect", "mouse:macro_name_list", "2"});
    Do({"notify", "textchanged", "mouse:macro_edit_macroname", "Burst"});
    // Renaming the third macro changes both the combo item and key 3's label without the page
    // being refreshed.
    Do({"notify", "click", "mouse:macro_btn_name_edit"});
    EXPECT_EQ(names(), (std::vector<std::string>{"macro_1", "macro_2", "Burst"}));
    EXPECT_EQ(label(), "Burst\n");

    const std::filesystem::path exported = home_ / "burst.mac";
    // An armed answer serves one dialog, so it is armed again before the import.
    CFileDialog::ArmAnswer(exported.string());
    Do({"notify", "click", "mouse:macro_btn_export"});
    CFileDialog::ArmAnswer(exported.string());
    Do({"notify", "click", "mouse:macro_btn_import"});
    // The import appends a fourth entry, shown as macro_3, after the renamed Burst.
    EXPECT_EQ(names(), (std::vector<std::string>{"macro_1", "macro_2", "Burst", "macro_3"}));

    // The first macro goes: the key now plays the second of the list, still shown as Burst
    // in the panel and on the picture.
    Do({"notify", "itemselect", "mouse:macro_name_list", "0"});
    Do({"notify", "click", "mouse:macro_btn_name_sub"});
    // Deleting a macro shows message_text_4.
    EXPECT_EQ(Messages(), std::vector<std::string>{Text("message_text_4")});
    EXPECT_EQ(names(), (std::vector<std::string>{"macro_2", "Burst", "macro_3"}));
    // param1 drops from 2 to 1 because the entries before the key's macro moved up by one, so key
    // 3 still plays Burst.
    EXPECT_EQ(mouse->CurrentKeyList()[3].assignment.param1, 1);
    EXPECT_EQ(choices->GetCurSel(), 1);
    EXPECT_EQ(label(), "Burst\n");
}

TEST_F(PanelActionsTest, TheOnlyLeftButtonOfAMouseIsNotOpened) {
    StartWith({"mouse"});
    COrvaneMouseDevice* mouse = Mouse();
    Select(mouse);
    // At startup, key 0 holds the only left button, 0x10 0x01 0x00.
    ASSERT_EQ(mouse->CurrentKeyList()[0].assignment, (KeyFunction{0x10, 0x01, 0x00}));
    Do({"notify", "click", "mouse:key_0"});
    // Opening the only left button is refused with message_text_6, and the key set panel holds no
    // key afterwards.
    EXPECT_EQ(Messages(), std::vector<std::string>{Text("message_text_6")});
    EXPECT_FALSE(mouse->KeySetPanel()->HasKey());
    EXPECT_EQ(Ctl({"get", "mouse:keyset_layout", "visible"}).text, "false\n");

    // A second left button: either may then be opened.
    Do({"notify", "click", "mouse:key_2"});
    // Key 2 is given function 1 with mouse key item 0. As the test's comment says, this makes it a
    // second left button, after which key 0 opens without a message.
    Do({"notify", "itemselect", "mouse:keyset_function_combo", "1"});
    Do({"notify", "itemselect", "mouse:keyset_mousekey_combo", "0"});
    Do({"notify", "click", "mouse:key_0"});
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(mouse->KeySetPanel()->Current().keyIndex, mouse->CurrentKeyList()[0].keyIndex);
}

TEST_F(PanelActionsTest, KeysCapturedOnTheKeyboardPageAreSavedAsKeyboardKeys) {
    StartWith({"keyboard"});
    COrvaneKeyboardDevice* keyboard = Keyboard();
    ASSERT_NE(keyboard, nullptr);
    Select(keyboard);
    Do({"notify", "click", "keyboard:key_2"});
    Do({"notify", "itemselect", "keyboard:keyset_function_combo", "6"});
    // Function 6 sets the keyboard function with both parameters still 0.
    EXPECT_EQ(keyboard->CurrentKeyList()[2].assignment, (KeyFunction{0x20, 0x00, 0x00}));

    // The text field captures the next key: Right Shift, then Alt and F5.
    Do({"input", "focus", "in"});
    // Focus has to come in to the window before the text field's setfocus; only then is the
    // capture in single-key mode.
    Do({"notify", "setfocus", "keyboard:keyset_keyboard_text_edit"});
    EXPECT_EQ(Main().Capture()->Mode(), InputCapture::kSingleKey);
    Do({"input", "key", "54", "press"});
    Do({"input", "key", "54", "release"});
    // Key 54 sets param1 to 0x02 and selects check_2, leaving the text field empty. It is taken as
    // a modifier, not as a key name.
    EXPECT_EQ(keyboard->CurrentKeyList()[2].assignment, (KeyFunction{0x20, 0x02, 0x00}));
    EXPECT_EQ(Ctl({"get", "keyboard:keyset_keyboard_text_edit", "text"}).text, "\n");
    EXPECT_EQ(Ctl({"get", "keyboard:key_ComBox_check_2", "selected"}).text, "true\n");
    Do({"notify", "selectchanged", "keyboard:key_ComBox_check_3"});
    Do({"input", "key", "63", "press"});
    // param1 becomes 0x04, not 0x06, so only check_3's bit is kept. Key 63 fills param2 with 0x3E
    // and puts its key name in the field.
    EXPECT_EQ(keyboard->CurrentKeyList()[2].assignment, (KeyFunction{0x20, 0x04, 0x3E}));
    EXPECT_EQ(Ctl({"get", "keyboard:keyset_keyboard_text_edit", "text"}).text, Text("keyboard_key_F5") + "\n");
    Do({"notify", "killfocus", "keyboard:keyset_keyboard_text_edit"});
    // Losing focus ends the capture, and the mode returns to 0.
    EXPECT_EQ(Main().Capture()->Mode(), 0);

    Do({"notify", "click", "keyboard:key_butt_prosave"});
    EXPECT_TRUE(Holds(Slots(Rig().Keyboard()), {0x20, 0x04, 0x3E}));
    // The packed value is the three bytes in order: 0x20 0x04 0x3E gives 0x20043E.
    EXPECT_EQ(Saved(keyboard)["KeyList"][2]["Assignment"].asInt64(), 0x20043E);
}

TEST_F(PanelActionsTest, ARecoilBulletSavedIsSentInTheRecoilImage) {
    StartWith({"mouse"});
    COrvaneMouseDevice* mouse = Mouse();
    Select(mouse);
    const std::filesystem::path folder = mouse->UserDataFolder();
    // All four pattern files, 0 to 3, exist as soon as the mouse is connected.
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(std::filesystem::exists(RecoilPatternFile::Path(folder, n))) << n;

    Do({"notify", "selectchanged", "mouse:shoot_gun_op_2"});
    Do({"notify", "click", "mouse:bullet_op_5"});
    Do({"notify", "click", "mouse:bullet_selected_prev"});
    // The shown index 5 is Bullet(4) in the file, so the number shown is one more than the
    // bullet's index.
    EXPECT_EQ(Ctl({"get", "mouse:bullet_select_index", "text"}).text, "5\n");
    Do({"set", "mouse:bullet_x_eidt", "text", "3"});
    Do({"set", "mouse:bullet_y_eidt", "text", "12"});
    Do({"set", "mouse:bullet_delay_eidt", "text", "90"});
    // The edits reach pattern file 2 (the gun chosen above) when the delay field loses focus.
    Do({"notify", "killfocus", "mouse:bullet_delay_eidt"});
    const auto pattern = RecoilPatternFile::Load(RecoilPatternFile::Path(folder, 2));
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->Bullet(4).x, 3);
    EXPECT_EQ(pattern->Bullet(4).delay, 90);

    Do({"notify", "click", "mouse:shootdate_save_btn"});
    EXPECT_TRUE(Messages().empty());
    // The image is built again from the pattern files on disk, so the check compares what the app
    // sent against what the files give.
    const auto image = RecoilImage::Build(RecoilImage::ReadPatterns(folder));
    ASSERT_TRUE(image);
    const auto block = Rig().Mouse()->WithMemory([](FirmwareMemory& m) { return m.block56; });
    // The size check comes first so that std::equal cannot read past the end of block56.
    ASSERT_GE(block.size(), image->size());
    EXPECT_TRUE(std::equal(image->begin(), image->end(), block.begin()));

    // Export, then import into another pattern through the file dialog.
    const std::string exported = (home_ / "gun3.shoot").string();
    Do({"dialog", "file", exported});
    Do({"notify", "click", "mouse:shootdate_export_btn"});
    ASSERT_FALSE(CFileDialog::Requests().empty());
    // The export request is checked for the shoot file filter.
    EXPECT_EQ(CFileDialog::Requests().back().filter, CFileDialog::kShootFilter);
    Do({"notify", "selectchanged", "mouse:shoot_gun_op_0"});
    Do({"dialog", "file", exported});
    Do({"notify", "click", "mouse:shootdate_import_btn"});
    EXPECT_EQ(RecoilPatternFile::Load(RecoilPatternFile::Path(folder, 0))->Bullet(4).x, 3);
    // Reset brings back pattern 0's shipped values only.
    Do({"notify", "click", "mouse:shootdate_reset_btn"});
    // Reset rewrites pattern 0 with the bytes of its default file, while pattern 2 keeps its
    // edited bullet.
    EXPECT_EQ(ReadFile(RecoilPatternFile::Path(folder, 0)),
              ReadFile(program_ / "DefaultData" / "ShootData_0.Shoot"));
    EXPECT_EQ(RecoilPatternFile::Load(RecoilPatternFile::Path(folder, 2))->Bullet(4).x, 3);

    // A file that is no pattern is refused with a message.
    std::ofstream(home_ / "notes.shoot") << "plain words";
    Do({"dialog", "file", (home_ / "notes.shoot").string()});
    Do({"notify", "click", "mouse:shootdate_import_btn"});
    EXPECT_EQ(Messages(), std::vector<std::string>{Text("message_recoil_not_pattern")});
}

TEST_F(PanelActionsTest, RecoilPatternsTooLargeForTheImageAreNotSent) {
    StartWith({"mouse"});
    COrvaneMouseDevice* mouse = Mouse();
    Select(mouse);
    // 17000 steps: more than the image's 16-bit sizes can hold.
    Json::Value events(Json::arrayValue);
    for (int i = 0; i < 17000; ++i) events.append(RecoilPattern::StepJson(RecoilPattern::ZeroStep()));
    Json::Value document(Json::objectValue);
    document["Events"] = events;
    Json::StreamWriterBuilder compact;
    // Empty indentation keeps the 17000-step document compact on disk.
    compact["indentation"] = "";
    ASSERT_TRUE(CJsonFile::WriteFileAtomically(RecoilPatternFile::Path(mouse->UserDataFolder(), 1),
                                               Json::writeString(compact, document)));
    // block56 is copied before the save so the check below can confirm the mouse memory did not
    // change.
    const auto before = Rig().Mouse()->WithMemory([](FirmwareMemory& m) { return m.block56; });
    Do({"notify", "click", "mouse:shootdate_save_btn"});
    // An image that is too large is refused with message_recoil_too_large, and nothing is written
    // to the mouse.
    EXPECT_EQ(Messages(), std::vector<std::string>{Text("message_recoil_too_large")});
    EXPECT_EQ(Rig().Mouse()->WithMemory([](FirmwareMemory& m) { return m.block56; }), before);
}

}  // namespace
}  // namespace lumora::testing
