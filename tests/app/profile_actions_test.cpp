// The profile panels in the main window with emulated devices: the buttons, the combo box
// and its 400 ms apply timer, the messages, the file dialogs and the function tabs, driven
// as lumora-ctl drives them, on a manual clock.

#include <algorithm>

#include "app/main_wnd.h"
#include "devices/device_option_ui.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_pad_device.h"
#include "profiles/json_file.h"
#include "tests/app/app_test_support.h"
#include "ui/color_select_dialog.h"
#include "ui/file_dialog.h"
#include "ui/tab_layout_ui.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::DemoFixture;

// A page that records the operations the main window calls on it.
template <typename Base>
class RecordingPage : public Base {
public:
    // The real profile load still runs, so the page takes on the chosen profile's data. The
    // overrides below only record their calls and return fixed results without touching the
    // device.
    int LoadProfile() override {
        calls.push_back("LoadProfile");
        return Base::LoadProfile();
    }
    void ValidateMacroAssignments() override { calls.push_back("ValidateMacroAssignments"); }
    void RefreshPage() override { calls.push_back("RefreshPage"); }
    // The arguments are recorded as the main window passes them. The return value 1 is the result
    // the main window then sees.
    int WriteDeviceSettings(int record, int profile, int x, int width, int height) override {
        calls.push_back("WriteDeviceSettings " + std::to_string(record) + " " + std::to_string(profile) + " " +
                        std::to_string(x) + " " + std::to_string(width) + " " + std::to_string(height));
        return 1;
    }
    // Reporting macros 0 and 2 as used means WriteMacros receives two entries, so the recorded
    // line reads "WriteMacros 2".
    std::vector<int> CollectUsedMacros() override {
        calls.push_back("CollectUsedMacros");
        return {0, 2};
    }
    // macro_result lets a test choose which macro message the main window shows: -1 and 3 are used
    // below.
    int WriteMacros(const std::vector<int>& macros) override {
        calls.push_back("WriteMacros " + std::to_string(macros.size()));
        return macro_result;
    }
    int WriteCurrentKeyAssignments(int page) override {
        calls.push_back("WriteCurrentKeyAssignments " + std::to_string(page));
        return 1;
    }
    // Taking the recorded calls also empties the list, so each check sees only the calls made
    // since the last one.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    int macro_result = 0;
};
using Keyboard = RecordingPage<COrvaneKeyboardDevice>;
using Pad = RecordingPage<COrvaneMousePadDevice>;

// The full order of calls when a chosen profile is applied to a page. The reset paths below expect
// shorter lists.
const std::vector<std::string> kApplied = {
    "LoadProfile", "ValidateMacroAssignments", "RefreshPage", "WriteDeviceSettings 0 0 1 1920 1080",
    "CollectUsedMacros", "WriteMacros 2", "WriteCurrentKeyAssignments 0"};

class ProfileActionsTest : public DemoFixture {
protected:
    // Both factories are overridden, so every keyboard and pad page built is a recording page. The
    // pointers are non-owning and stay null for devices that are not plugged. The calls made
    // during startup are dropped, so tests begin with empty lists.
    void StartWith(const std::vector<std::string>& plugged) {
        StartDemo(plugged, [this](CMainWnd& main) {
            main.OverrideElement("OrvaneKeyboardDevice", [this] {
                auto page = std::make_unique<Keyboard>();
                keyboard_ = page.get();
                return std::unique_ptr<CControlUI>(std::move(page));
            });
            main.OverrideElement("OrvaneMousePadDevice", [this] {
                auto page = std::make_unique<Pad>();
                pad_ = page.get();
                return std::unique_ptr<CControlUI>(std::move(page));
            });
        });
        Connect(600ms);  // the pages are connected
        if (keyboard_) keyboard_->Take();
        if (pad_) pad_->Take();
        AnswerMessages();
    }
    // Both dialogs' armed answers live on the classes, not on the window, so they are disarmed
    // before the base teardown to keep them out of the next test.
    void TearDown() override {
        CFileDialog::DisarmAnswer();
        CFileDialog::ClearRequests();
        CColorSelectDialog::DisarmAnswer();
        DemoFixture::TearDown();
    }
    // The user clicks the page's device tab: only the selected page's controls can be used.
    void Show(COrvaneUSBDevice* page) {
        std::string error;
        // The click goes through the tab's own user action, so a refused click fails here with the
        // error text.
        ASSERT_TRUE(Main().Devices().Tab(page->TabIndex())->PerformUserAction("click", {}, &error)) << error;
    }
    int Do(const std::vector<std::string>& args) { return Ctl(args).status; }
    std::filesystem::path Folder(const std::string& kind) { return home_ / "data" / "Halvek Trine Keyboard" / kind; }
    ProfileList Disk(const std::string& kind) {
        // ProfileList.ini is parsed as JSON; reading it from disk shows what was actually saved.
        return ProfileList::FromDocument(CJsonFile::ReadJson(Folder(kind) / "ProfileList.ini"));
    }
    std::vector<std::string> Take() { return std::exchange(messages_, {}); }

    Keyboard* keyboard_ = nullptr;
    Pad* pad_ = nullptr;
};

TEST_F(ProfileActionsTest, AChosenProfileIsAppliedToItsPage400msLater) {
    StartWith({"keyboard", "mousepad"});
    Show(pad_);
    ASSERT_EQ(Do({"notify", "click", "MousePad:device_add_btn"}), 0);
    Show(keyboard_);
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_add_btn"}), 0);
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_add_btn"}), 0);
    const ProfileList list = Disk("keyboard");
    // The keyboard started with one profile, and two adds make 3. The pad's add only changes the
    // pad's list.
    ASSERT_EQ(list.Count(), 3);

    // A quick run through the list applies only where it stops; another page's choice too.
    ASSERT_EQ(Do({"notify", "itemselect", "keyboard:device_profile_combo", "2"}), 0);
    Advance(200ms);
    ASSERT_EQ(Do({"notify", "itemselect", "keyboard:device_profile_combo", "1"}), 0);
    Show(pad_);
    ASSERT_EQ(Do({"notify", "itemselect", "MousePad:device_profile_combo", "1"}), 0);
    Advance(399ms);
    EXPECT_TRUE(keyboard_->calls.empty());
    Advance(1ms);
    EXPECT_EQ(keyboard_->Take(), kApplied);
    EXPECT_EQ(keyboard_->ProfileName(), list.entries[1].id);
    EXPECT_EQ(keyboard_->GetProfileName(), (Folder("keyboard") / (list.entries[1].id + ".Json")).string());
    // The applied choice is also saved as the list's select index.
    EXPECT_EQ(Disk("keyboard").select, 1);
    EXPECT_EQ(pad_->Take(), kApplied);
    EXPECT_EQ(pad_->ProfileName(), Disk("MousePad").entries[1].id);
    // A further second brings no repeat call and no message: each timer fires once.
    Advance(1s);
    EXPECT_TRUE(keyboard_->calls.empty());
    EXPECT_TRUE(Take().empty());

    // What the macros do not fit is said.
    Show(keyboard_);
    // A result of -1 gives the could-not-be-written message, and a result of 3 gives the too-many
    // message with the number 3.
    keyboard_->macro_result = -1;
    ASSERT_EQ(Do({"notify", "itemselect", "keyboard:device_profile_combo", "0"}), 0);
    Advance(400ms);
    keyboard_->macro_result = 3;
    ASSERT_EQ(Do({"notify", "itemselect", "keyboard:device_profile_combo", "2"}), 0);
    Advance(400ms);
    EXPECT_EQ(Take(), (std::vector<std::string>{"The macros could not be written to the device.",
                                                "The macros do not fit the device's memory: 3 steps too many."}));
}

TEST_F(ProfileActionsTest, DeletingTheCurrentProfileAppliesTheNextAtOnce) {
    StartWith({"keyboard"});
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_add_btn"}), 0);
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_add_btn"}), 0);
    ASSERT_EQ(Do({"notify", "itemselect", "keyboard:device_profile_combo", "1"}), 0);
    Advance(400ms);
    const ProfileList before = Disk("keyboard");
    ASSERT_EQ(keyboard_->ProfileName(), before.entries[1].id);
    // The calls from the first application are dropped, so the check after the delete sees only
    // its own calls.
    keyboard_->Take();

    ASSERT_EQ(Do({"notify", "click", "keyboard:device_sub_btn"}), 0);
    // The next profile is applied during the delete itself; later checks confirm that no timer is
    // left running.
    EXPECT_EQ(keyboard_->Take(), kApplied);  // no timer to wait for
    // The former third entry becomes current and is now at index 1, which the saved select value
    // confirms.
    EXPECT_EQ(keyboard_->ProfileName(), before.entries[2].id);
    const std::filesystem::path deleted = Folder("keyboard") / (before.entries[1].id + ".Json");
    EXPECT_FALSE(std::filesystem::exists(deleted));
    // A later save of the page does not bring back the deleted profile's file.
    keyboard_->SaveProfile();
    EXPECT_FALSE(std::filesystem::exists(deleted));
    EXPECT_EQ(Disk("keyboard").Count(), 2);
    EXPECT_EQ(Disk("keyboard").select, 1);
    Advance(1s);
    EXPECT_TRUE(keyboard_->calls.empty());
}

TEST_F(ProfileActionsTest, RenameAndResetAskAndTell) {
    StartWith({"keyboard", "mousepad"});
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_add_btn"}), 0);
    auto rename = [&](const std::string& name) {
        EXPECT_EQ(Do({"notify", "textchanged", "keyboard:device_profile_name_edit", name}), 0);
        EXPECT_EQ(Do({"notify", "click", "keyboard:device_profile_edit_save_btn"}), 0);
    };
    rename("Gaming");
    EXPECT_EQ(Disk("keyboard").entries[0].name, "Gaming");
    // The combo's shown text follows the rename at once.
    EXPECT_EQ(Ctl({"get", "keyboard:device_profile_combo", "text"}).text, "Gaming\n");
    // PROFILE2 is refused as taken, spaces alone ask for a name, and the empty field adds no
    // message. Two messages are therefore expected.
    rename("PROFILE2");
    rename("  ");
    rename("");  // an empty field is ignored
    EXPECT_EQ(Take(), (std::vector<std::string>{"This name is already taken.",
                                                "Please enter a name for the profile."}));
    EXPECT_EQ(Disk("keyboard").entries[0].name, "Gaming");

    // Reset asks first; cancelled, nothing changes.
    const std::filesystem::path file = keyboard_->CurrentProfilePath();
    Json::Value changed = CJsonFile::ReadJson(file);
    changed["Device"][0]["LightInfo"]["Light"] = 77;
    ASSERT_TRUE(CJsonFile::WriteJson(file, changed));
    // answer_ is the button the fixture presses on the next question box; cancel leaves both the
    // file and the page untouched.
    answer_ = "cancel_btn";
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_reset_btn"}), 0);
    EXPECT_EQ(Take(), std::vector<std::string>{
                          "Reset the selected profile to the factory settings? Its settings will be lost."});
    EXPECT_EQ(CJsonFile::ReadJson(file), changed);
    EXPECT_TRUE(keyboard_->calls.empty());
    // The audio colour styles are reset with the profile.
    AudioStyleSet styles = Main().Audio().StyleFile().Styles();
    styles.Select(3);
    ASSERT_TRUE(Main().Audio().SaveStyles(styles));
    answer_ = "confirm_btn";
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_reset_btn"}), 0);
    EXPECT_EQ(Main().Audio().StyleFile().Styles().Selected(), 0);
    EXPECT_EQ(CJsonFile::ReadJson(Main().Audio().StyleFile().UserFile()),
              CJsonFile::ReadJson(COrvaneUSBDevice::DefaultDataFolder() / "AudioFile.json"));
    // The only message is the confirmation question.
    EXPECT_EQ(Take().size(), 1u);
    const Json::Value reset = CJsonFile::ReadJson(file);
    EXPECT_EQ(reset["Device"][0], CJsonFile::ReadJson(keyboard_->DefaultProfilePath())["Device"][0]);
    // The device settings come from the default profile, while the profile keeps its name Gaming.
    EXPECT_EQ(reset["profilename"], "Gaming");
    // A reset makes the same calls as kApplied, except ValidateMacroAssignments.
    EXPECT_EQ(keyboard_->Take(), (std::vector<std::string>{"LoadProfile", "RefreshPage",
                                                           "WriteDeviceSettings 0 0 1 1920 1080", "CollectUsedMacros",
                                                           "WriteMacros 2", "WriteCurrentKeyAssignments 0"}));
    // The pad has no macros and no keys.
    Show(pad_);
    ASSERT_EQ(Do({"notify", "click", "MousePad:device_reset_btn"}), 0);
    // The pad's reset question is discarded, and only the pad's three calls are checked.
    Take();
    EXPECT_EQ(pad_->Take(),
              (std::vector<std::string>{"LoadProfile", "RefreshPage", "WriteDeviceSettings 0 0 1 1920 1080"}));

    // A list that cannot be written is said, and nothing is added.
    const std::filesystem::path folder = Folder("keyboard");
    std::filesystem::remove_all(folder);
    // A plain file in place of the folder makes writing the profile list fail; the add then shows
    // the save error, and the combo keeps its 2 entries.
    std::ofstream(folder) << "not a folder";
    Show(keyboard_);
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_add_btn"}), 0);
    EXPECT_EQ(Take(), std::vector<std::string>{
                          "The profile could not be saved. Check that the data folder exists and is writable."});
    EXPECT_EQ(Ctl({"get", "keyboard:device_profile_combo", "count"}).text, "2\n");
}

TEST_F(ProfileActionsTest, ImportAndExportTakeTheArmedFileDialogAnswer) {
    StartWith({"keyboard"});
    const std::filesystem::path out = home_ / "exported.json";
    ASSERT_EQ(Do({"dialog", "file", out.string()}), 0);
    EXPECT_TRUE(CFileDialog::HasArmedAnswer());
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_export_btn"}), 0);
    // The export uses up the armed answer.
    EXPECT_FALSE(CFileDialog::HasArmedAnswer());
    EXPECT_EQ(CJsonFile::ReadJson(out), CJsonFile::ReadJson(keyboard_->CurrentProfilePath()));
    const FileDialogRequest request = CFileDialog::Requests().back();
    EXPECT_EQ(request.kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(request.filter, "Profile Files(*.json)");
    // The dialog proposes the current profile's name, profile1, as the file name.
    EXPECT_EQ(request.initial_name, "profile1");
    EXPECT_EQ(request.owner, Main().GetHWND());

    // Imported under its file's title.
    const std::filesystem::path in = home_ / "Tournament.json";
    std::filesystem::copy_file(out, in);
    ASSERT_EQ(Do({"dialog", "file", in.string()}), 0);
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_import_btn"}), 0);
    EXPECT_EQ(CFileDialog::Requests().back().kind, FileDialogRequest::Kind::Open);
    ProfileList list = Disk("keyboard");
    ASSERT_EQ(list.Count(), 2);
    // The imported profile is named after its file's title, Tournament, both in the list and in
    // its own profile file.
    EXPECT_EQ(list.entries[1].name, "Tournament");
    EXPECT_EQ(CJsonFile::ReadJson(Folder("keyboard") / (list.entries[1].id + ".Json"))["profilename"], "Tournament");

    // Cancelled, or nobody to answer: nothing.
    ASSERT_EQ(Do({"dialog", "file", "cancel"}), 0);
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_import_btn"}), 0);
    // The first click takes the armed cancel, and the second finds no answer. Neither click adds a
    // profile or shows a message.
    ASSERT_EQ(Do({"notify", "click", "keyboard:device_import_btn"}), 0);
    EXPECT_EQ(Disk("keyboard").Count(), 2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ProfileActionsTest, DialogAnswersAreArmedOneEachUntilUsed) {
    StartWith({});
    struct Case {
        std::vector<std::string> args;
        std::int32_t status;
    };
    // Status 3 marks a refused value: a relative path, a non-hex digit or a wrong digit count.
    // Status 2 marks a malformed command: an unknown dialog kind or a missing argument. Only the
    // last case, with a leading #, is accepted.
    const Case cases[] = {
        {{"dialog", "file", "relative/name.json"}, 3}, {{"dialog", "colour", "12345G"}, 3},
        {{"dialog", "colour", "1234567"}, 3},          {{"dialog", "toaster", "x"}, 2},
        {{"dialog", "file"}, 2},                       {{"dialog", "colour", "#00d8c8"}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Ctl(c.args).status, c.status) << c.args.back();
    // No file answer was armed, because the relative path was refused.
    EXPECT_FALSE(CFileDialog::HasArmedAnswer());

    // Armed once: the next dialog takes it, the one after finds none (and no handler).
    const ColorSelectResult chosen = CColorSelectDialog::Show(&Main(), 96, 0x102030);
    EXPECT_EQ(chosen.result, 1);
    EXPECT_EQ(chosen.colour, 0x00D8C8u);
    // With no handler set, a dialog that finds no armed answer returns result 0.
    EXPECT_EQ(CColorSelectDialog::Show(&Main(), 96, 0x102030).result, 0);
    ASSERT_EQ(Do({"dialog", "color", "cancel"}), 0);
    // Arming beats a handler; arming again replaces the answer.
    CColorSelectDialog::SetHandler([](const ColorSelectRequest&) { return ColorSelectResult{1, 0xFFFFFF}; });
    // The armed cancel wins over the handler, and the colour stays at the 0x102030 passed in.
    const ColorSelectResult cancelled = CColorSelectDialog::Show(&Main(), 96, 0x102030);
    EXPECT_EQ(cancelled.result, 0);
    EXPECT_EQ(cancelled.colour, 0x102030u);
    ASSERT_EQ(Do({"dialog", "colour", "000001"}), 0);
    ASSERT_EQ(Do({"dialog", "colour", "ABCDEF"}), 0);
    // The second arming replaced 000001, so ABCDEF is returned, once.
    EXPECT_EQ(CColorSelectDialog::Show(&Main(), 96, 0).colour, 0xABCDEFu);
    EXPECT_EQ(CColorSelectDialog::Show(&Main(), 96, 0).colour, 0xFFFFFFu);  // the handler again
    CColorSelectDialog::SetHandler(nullptr);

    ASSERT_EQ(Do({"dialog", "file", "/tmp/a"}), 0);
    // With the profile filter, a save answer without an extension gets .json appended.
    EXPECT_EQ(CFileDialog::GetSaveFileName(&Main(), CFileDialog::kProfileFilter), "/tmp/a.json");
    // The armed answer served the save dialog, so the open dialog finds none.
    EXPECT_EQ(CFileDialog::GetOpenFileName(&Main(), CFileDialog::kProfileFilter), std::nullopt);
}

TEST_F(ProfileActionsTest, TabsSwitchTheirPagesFunctionPageAndTheMenuFolds) {
    StartWith({"keyboard", "mousepad"});
    ASSERT_EQ(Do({"notify", "click", "keyboard:macro_Op_tab"}), 0);
    // Function page 3 is shown at index 1 of the function switch, so the page number and the tab
    // index differ.
    EXPECT_EQ(keyboard_->GetFunctionPage(), 3);
    auto* functions = dynamic_cast<CTabLayoutUI*>(keyboard_->FindSubControl("device_function_switch"));
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions->GetCurSel(), 1);
    // Each page's tabs are a group of their own.
    EXPECT_EQ(Ctl({"get", "keyboard:macro_Op_tab", "selected"}).text, "true\n");
    EXPECT_EQ(Ctl({"get", "MousePad:deng_Op_tab", "selected"}).text, "true\n");
    EXPECT_EQ(Ctl({"get", "keyboard:deng_Op_tab", "selected"}).text, "false\n");
    // Status 3 is returned because the pad has no macro tab to click.
    EXPECT_EQ(Do({"notify", "click", "MousePad:macro_Op_tab"}), 3);  // a pad has no macros

    ASSERT_EQ(Do({"notify", "click", "keyboard:profile_fun_spread_btn"}), 0);
    EXPECT_EQ(Ctl({"get", "keyboard:profile_menu_layout", "visible"}).text, "false\n");
    // While the menu is folded, the add button cannot be clicked and returns status 3. After
    // unfolding it works again.
    EXPECT_EQ(Do({"notify", "click", "keyboard:device_add_btn"}), 3);  // folded away
    ASSERT_EQ(Do({"notify", "click", "keyboard:profile_fun_spread_btn"}), 0);
    EXPECT_EQ(Do({"notify", "click", "keyboard:device_add_btn"}), 0);
}

}  // namespace
}  // namespace lumora
