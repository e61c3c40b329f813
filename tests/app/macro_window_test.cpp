// The macro panels in the main window with the emulated keyboard and mouse, driven the way
// lumora-ctl drives them: deleting a macro across the device's profiles and its key map,
// recording from the window and from the devices through the input capture, what ends a
// recording, and the step menu.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/main_wnd.h"
#include "devices/orvane_keyboard_device.h"
#include "macros/macro_control_ui.h"
#include "macros/macro_document.h"
#include "macros/macro_list.h"
#include "profiles/basic_profiledata.h"
#include "profiles/device_profile_ui.h"
#include "profiles/json_file.h"
#include "profiles/key_tables.h"
#include "sim/keyboard_model.h"
#include "tests/app/app_test_support.h"
#include "ui/file_dialog.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;

// Each test starts the app with an emulated keyboard and mouse on a manual clock, runs one
// discovery pass itself, lets 600 ms pass, then shows the keyboard page on its macro tab. Dialogs
// are answered from a queue, and their texts are kept for checks.
class MacroWindowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        LumoraApp::Options options;
        options.clock = clock_;
        options.demoDevices = std::vector<std::string>{"keyboard", "mouse"};
        options.demoPacing = false;
        // Automatic discovery is off, so the explicit pass below is the only one and the devices
        // appear at a known point.
        options.startDiscovery = false;
        Start(options);
        ASSERT_TRUE(Main().RunDiscoveryPass());
        app_->Loop().RunUntilIdle();
        Advance(600ms);  // the devices are ready
        ASSERT_TRUE(Keyboard() && Keyboard()->LayoutRead());
        // Every modal dialog raised during a test passes through here. Its MessageText is stored
        // in messages_, and it is answered with the front of answers_, or with "confirm_btn" once
        // that queue is empty. Example: answers_ = {"confirm_btn", "cancel_btn"} confirms the
        // first dialog and cancels the second.
        CWindowWnd::SetModalResponder([this](CWindowWnd& modal) {
            auto* window = dynamic_cast<WindowImplBase*>(&modal);
            messages_.push_back(window->FindControl("MessageText")->GetText());
            std::string answer = "confirm_btn";
            if (!answers_.empty()) {
                answer = answers_.front();
                answers_.erase(answers_.begin());
            }
            WindowImplBase::AnswerModal(answer);
        });
        Show(Keyboard());
        // Every test starts with the keyboard's macro panel showing; tests that visit other tabs
        // click back to it themselves.
        Do({"notify", "click", "keyboard:macro_Op_tab"});
    }
    // The responder captures this, so it is removed before the fixture goes away; a file dialog
    // answer left armed is dropped too.
    void TearDown() override {
        CWindowWnd::SetModalResponder(nullptr);
        CFileDialog::DisarmAnswer();
        AppFixture::TearDown();
    }

    // Runs the app's loop for the given span of its time, which is how the delays between emulated
    // inputs are set.
    void Advance(std::chrono::milliseconds time) { app_->Loop().RunFor(time); }
    // Null when no page named "keyboard" exists or the page has another type.
    COrvaneKeyboardDevice* Keyboard() { return dynamic_cast<COrvaneKeyboardDevice*>(Main().FindPage("keyboard")); }
    CMacroControlUI& Panel() { return *Keyboard()->MacroPanel(); }
    void Show(COrvaneUSBDevice* page) { Main().Devices().ShowDeviceTab(page->TabIndex(), true, true); }
    // Sends a command the way the control tool does and fails when its status is not 0, with the
    // reply text as the message. It then drains the loop so the command's effects are visible to
    // the next line.
    void Do(const std::vector<std::string>& args) {
        const BusReply reply = Ctl(args);
        ASSERT_EQ(reply.status, 0) << reply.text;
        app_->Loop().RunUntilIdle();
    }
    // Holds the macro list file and one .mac file per macro, under the test's home directory.
    std::filesystem::path Folder() { return home_ / "data" / "Halvek Trine Keyboard" / "keyboard"; }
    // Reads the whole file as raw bytes, used to prove a file unchanged byte for byte; a file that
    // cannot be opened reads as empty.
    static std::string Bytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Reads the events of the macro at a list position from disk rather than from the panel, so it
    // shows only what was saved. An empty result means no file or an unreadable one.
    std::vector<MacroEvent> Saved(int number) {
        const auto file = MacroList::Load(Folder()).MacroFilePath(static_cast<std::size_t>(number));
        if (!file) return {};
        const auto macro = MacroDocument::Load(*file);
        return macro ? macro->events : std::vector<MacroEvent>{};
    }
    // Maps the key to its firmware slot and returns the three bytes stored there in the emulated
    // keyboard: the code, then the two parameters. Slot 5 reads bytes 15, 16 and 17.
    std::array<std::uint8_t, 3> Slot(std::uint16_t key_index) {
        std::uint8_t slot = 0, led = 0;
        EXPECT_TRUE(KeyboardModel::KeyPosition(key_index, &slot, &led));
        return app_->Rig()->Keyboard()->WithMemory([slot](FirmwareMemory& m) {
            return std::array<std::uint8_t, 3>{m.key_slots[slot * 3u], m.key_slots[slot * 3u + 1], m.key_slots[slot * 3u + 2]};
        });
    }
    // Hands over the dialog texts collected so far and clears them, so each check sees only the
    // dialogs since the last call.
    std::vector<std::string> Take() { return std::exchange(messages_, {}); }
    bool Recording() { return Main().Macros().Recording(); }

    // Shared with the app through the options, which is how Advance controls its time.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::vector<std::string> messages_;
    std::vector<std::string> answers_;
};

// The field order is action, button, delay, type, matching how MacroEvent is built from them.
MacroEvent Step(const char* action, int button, int delay, int type) { return MacroEvent{action, button, delay, type}; }

TEST_F(MacroWindowTest, DeletingAMacroRenumbersEveryProfilesMacroKeysAndWritesTheKeyMap) {
    // The new macros are named macro_1 to macro_5 and sit at list positions 0 to 4.
    for (int i = 0; i < 5; ++i) Do({"notify", "click", "keyboard:macro_btn_name_add"});
    ASSERT_EQ(MacroList::Load(Folder()).Size(), 5u);
    // Each macro gets one step and is saved, so each has a file whose removal can be checked.
    for (int i = 0; i < 5; ++i) {
        Do({"notify", "itemselect", "keyboard:macro_name_list", std::to_string(i)});
        ASSERT_TRUE(Panel().MakeStepByHand("left_click"));
        ASSERT_EQ(Panel().SaveMacro(), CMacroControlUI::Result::Done);
    }
    // Three keys of the board play macros 2, 3 and 4; another profile plays 1, 2 and 4.
    std::vector<KeyListEntry> keys = Keyboard()->CurrentKeyList();
    // Only keys that play a plain keyboard function by default and have a firmware slot are
    // picked, so Slot can read them and their default can be compared later.
    std::vector<std::size_t> picked;
    for (std::size_t i = 0; i < keys.size() && picked.size() < 3; ++i) {
        std::uint8_t slot = 0, led = 0;
        if (keys[i].defaultAssignment.code == keyfn::kKeyboard &&
            KeyboardModel::KeyPosition(keys[i].keyIndex, &slot, &led))
            picked.push_back(i);
    }
    ASSERT_EQ(picked.size(), 3u);
    // Copied before the change so the key's default function stays at hand.
    const KeyListEntry first = keys[picked[0]];
    // The second field is the macro's list position counted from 0, so 2 here is macro_3, the one
    // deleted below. The third field is carried through renumbering unchanged.
    keys[picked[0]].assignment = KeyFunction{keyfn::kMacroMode, 2, 1};
    keys[picked[1]].assignment = KeyFunction{keyfn::kMacroRepeat, 3, 9};
    keys[picked[2]].assignment = KeyFunction{keyfn::kMacroMode, 4, 3};
    Keyboard()->StoreKeyList(keys);
    Keyboard()->SaveProfile();
    // Macros in use are numbered densely on the device: positions 2, 3 and 4 become 0, 1 and 2, so
    // the key playing 3 reads back 1.
    ASSERT_EQ(Keyboard()->WriteMacros(Keyboard()->CollectUsedMacros()), 0);
    ASSERT_EQ(Keyboard()->WriteCurrentKeyAssignments(0), 1);
    // On the device the macros in use are numbered densely.
    EXPECT_EQ(Slot(keys[picked[1]].keyIndex), (std::array<std::uint8_t, 3>{keyfn::kMacroRepeat, 1, 9}));

    // Adding a profile makes a second one; the loop finds the one that is not current.
    Do({"notify", "click", "keyboard:device_add_btn"});
    CDeviceProfileUI& profiles = *Keyboard()->ProfilePanel();
    ASSERT_EQ(profiles.GetProfileCount(), 2);
    std::filesystem::path other;
    for (int i = 0; i < 2; ++i)
        if (profiles.GetListedProfilePath(i) != Keyboard()->ProfileData()->GetProfilePath())
            other = profiles.GetListedProfilePath(i);
    ASSERT_FALSE(other.empty());
    CBasicProfiledata& data = *Keyboard()->ProfileData();
    // The other profile is changed through the auxiliary entry: it is loaded, edited and saved
    // back without becoming current.
    data.LoadAuxEntry(other);
    std::vector<KeyListEntry> others = data.GetAuxKeyList();
    others[picked[0]].assignment = KeyFunction{keyfn::kMacroMode, 1, 0};
    others[picked[1]].assignment = KeyFunction{keyfn::kMacroMode, 2, 0};
    others[picked[2]].assignment = KeyFunction{keyfn::kMacroRepeat, 4, 2};
    data.SetAuxKeyAssignments(others);
    ASSERT_TRUE(data.SaveAuxEntry(other));

    // Cancel at the warning about the keys: no file changes.
    const std::string list_before = Bytes(Folder() / "macro.config");
    const std::string other_before = Bytes(other);
    const std::string current_before = Bytes(data.GetProfilePath());
    Do({"notify", "itemselect", "keyboard:macro_name_list", "2"});
    // The first answer confirms the delete question; the second cancels the warning that keys use
    // the macro.
    answers_ = {"confirm_btn", "cancel_btn"};
    Do({"notify", "click", "keyboard:macro_btn_name_sub"});
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "Delete the selected macro?",
                          "Keys of the current profile play this macro. Delete it anyway? Those keys get their "
                          "default function back."}));
    EXPECT_EQ(Bytes(Folder() / "macro.config"), list_before);
    EXPECT_EQ(Bytes(other), other_before);
    EXPECT_EQ(Bytes(data.GetProfilePath()), current_before);

    // The identifier is read before the delete so the removal of its .mac file can be checked.
    const std::string gone = MacroList::Load(Folder()).Entries()[2].guid;
    // The answer queue is empty now, so both dialogs are confirmed.
    Do({"notify", "click", "keyboard:macro_btn_name_sub"});
    EXPECT_EQ(Take().size(), 2u);
    const MacroList list = MacroList::Load(Folder());
    // Names are not renumbered: macro_3 drops out and the later macros keep their names.
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"macro_1", "macro_2", "macro_4", "macro_5"}));
    EXPECT_FALSE(std::filesystem::exists(Folder() / (gone + ".mac")));
    // The selection goes back to the first macro after the delete.
    EXPECT_EQ(Panel().GetSelectedMacro(), 0);

    // The current profile: 2 gets the default back, 3 and 4 become 2 and 3; on disk too.
    const std::vector<KeyListEntry> now = Keyboard()->CurrentKeyList();
    EXPECT_EQ(now[picked[0]].assignment, first.defaultAssignment);
    EXPECT_EQ(now[picked[1]].assignment, (KeyFunction{keyfn::kMacroRepeat, 2, 9}));
    EXPECT_EQ(now[picked[2]].assignment, (KeyFunction{keyfn::kMacroMode, 3, 3}));
    // Reloading the current profile from its file shows the renumbering was written to disk, not
    // only held in memory.
    data.LoadAuxEntry(data.GetProfilePath());
    EXPECT_EQ(data.GetAuxKeyList()[picked[1]].assignment, (KeyFunction{keyfn::kMacroRepeat, 2, 9}));
    data.LoadAuxEntry(other);
    others = data.GetAuxKeyList();
    // In the other profile, position 1 lies before the deleted one and stays. Position 2 falls
    // back to the key's default. Position 4 becomes 3, with its third field 2 kept.
    EXPECT_EQ(others[picked[0]].assignment, (KeyFunction{keyfn::kMacroMode, 1, 0}));
    EXPECT_EQ(others[picked[1]].assignment, keys[picked[1]].defaultAssignment);
    EXPECT_EQ(others[picked[2]].assignment, (KeyFunction{keyfn::kMacroRepeat, 3, 2}));

    // The device now has two macros in use, and the key of the deleted one is a key again.
    const auto code = first.defaultAssignment;
    EXPECT_EQ(Slot(first.keyIndex), (std::array<std::uint8_t, 3>{code.code, code.param1, code.param2}));
    EXPECT_EQ(Slot(keys[picked[1]].keyIndex), (std::array<std::uint8_t, 3>{keyfn::kMacroRepeat, 0, 9}));
    EXPECT_EQ(Slot(keys[picked[2]].keyIndex), (std::array<std::uint8_t, 3>{keyfn::kMacroMode, 1, 3}));
}

TEST_F(MacroWindowTest, ARecordingFromTheWindowMeasuresDelaysAndIsSavedWhenStopped) {
    Do({"notify", "click", "keyboard:macro_btn_name_add"});
    // Gives the window the focus so the emulated key input below reaches it.
    Do({"input", "focus", "in"});
    Do({"notify", "click", "keyboard:macro_btn_starredio"});
    ASSERT_TRUE(Recording());
    // Append mode: recorded steps go to the end of the macro.
    EXPECT_EQ(Main().Capture()->Mode(), InputCapture::kRecordAppend);
    // The start button gives way to the stop button, and the device selector is locked for the
    // whole recording.
    EXPECT_EQ(Ctl({"get", "keyboard:macro_btn_stopredio", "visible"}).text, "true\n");
    EXPECT_EQ(Ctl({"get", "main:device_select_layout", "enabled"}).text, "false\n");

    // Each step's delay is the time until the next step, and the time before the first step is not
    // stored. The press of "a" gets 100 + 100 = 200 ms because the repeat and the unmarked second
    // press add no step. The release gets 120, the Ctrl press 5 and the last step 0.
    Advance(30ms);
    Do({"input", "key", "30", "press"});  // "a"
    Advance(100ms);
    Do({"input", "key", "30", "repeat"});
    Do({"input", "key", "30", "press"});  // a repeat the source did not mark
    Advance(100ms);
    Do({"input", "key", "30", "release"});
    Advance(120ms);
    Do({"input", "key", "0x1d", "press"});  // left Ctrl
    Advance(5ms);
    Do({"input", "key", "0x1d", "release"});
    // The key panel's edit taking and losing the focus leaves the recording running.
    Main().SendMessage(CMainWnd::kKeyCaptureMessage, 1);
    Main().SendMessage(CMainWnd::kKeyCaptureMessage, 0);
    EXPECT_TRUE(Recording());
    EXPECT_TRUE(Saved(0).empty());  // nothing is saved before the stop

    // Stopping ends the capture, restores the buttons and the selector, and saves the four steps.
    Do({"notify", "click", "keyboard:macro_btn_stopredio"});
    EXPECT_FALSE(Recording());
    EXPECT_FALSE(Main().Capture()->Capturing());
    EXPECT_EQ(Ctl({"get", "keyboard:macro_btn_starredio", "visible"}).text, "true\n");
    EXPECT_EQ(Ctl({"get", "main:device_select_layout", "enabled"}).text, "true\n");
    EXPECT_EQ(Saved(0), (std::vector<MacroEvent>{Step("down", 4, 200, 10), Step("up", 4, 120, 10),
                                                 Step("down", 0x01, 5, 9), Step("up", 0x01, 0, 9)}));
    // After the stop the window's keys pass and nothing more is recorded.
    EXPECT_EQ(Ctl({"input", "key", "30", "press"}).text, "passed on\n");
    EXPECT_EQ(Panel().GetStepCount(), 4);
}

TEST_F(MacroWindowTest, WhileRecordingKeysProfilesAndStepEditsAreLockedAndTheOtherPanelsStayUsable) {
    // enabled reads a control's state through the bus; refused is true when a command is rejected
    // with a nonzero status; record_key adds one press and one release, two steps.
    auto enabled = [&](const std::string& control) { return Ctl({"get", control, "enabled"}).text == "true\n"; };
    auto refused = [&](const std::vector<std::string>& args) { return Ctl(args).status != 0; };
    auto record_key = [&] {
        Do({"input", "key", "30", "press"});
        Do({"input", "key", "30", "release"});
    };
    Do({"notify", "click", "keyboard:macro_btn_name_add"});
    Do({"input", "focus", "in"});
    // A key change waits to be written: the key panel's buttons say so.
    Do({"notify", "click", "keyboard:key_Op_tab"});
    Do({"notify", "click", "keyboard:key_30"});
    Do({"notify", "click", "keyboard:key_butt_keydefalut"});
    ASSERT_TRUE(enabled("keyboard:key_butt_prosave"));
    Do({"notify", "click", "keyboard:macro_Op_tab"});
    Do({"notify", "click", "keyboard:macro_btn_starredio"});
    ASSERT_TRUE(Recording());
    record_key();
    ASSERT_EQ(Panel().GetStepCount(), 2);

    // The steps change only through the recorder; no other profile can be made current.
    const std::vector<std::vector<std::string>> locked = {
        {"notify", "click", "keyboard:macro_btn_deleteall"}, {"notify", "click", "keyboard:macro_btn_delete"},
        {"notify", "click", "keyboard:macro_btn_uptop"},     {"notify", "click", "keyboard:macro_btn_cancel"},
        {"notify", "click", "keyboard:macro_btn_save"},      {"notify", "click", "keyboard:device_add_btn"},
        {"notify", "itemselect", "keyboard:device_profile_combo", "0"},
        {"notify", "click", "main:device_select_layout"},
    };
    for (const auto& args : locked) EXPECT_TRUE(refused(args)) << args[2];
    EXPECT_EQ(Panel().GetStepCount(), 2);
    // The function tabs stay usable, but no key is assigned: the key panel is disabled,
    // buttons and lists alike.
    Do({"notify", "click", "keyboard:key_Op_tab"});
    EXPECT_FALSE(enabled("keyboard:KeySetControlItem"));
    EXPECT_TRUE(refused({"notify", "click", "keyboard:key_butt_prosave"}));
    EXPECT_TRUE(refused({"notify", "itemselect", "keyboard:keyset_function_combo", "1"}));
    // The lighting panel stays usable, and the recording goes on.
    Do({"notify", "click", "keyboard:deng_Op_tab"});
    // The lighting mode can still be changed during the recording.
    Do({"notify", "itemselect", "keyboard:light_combo_modeSelect", "3"});
    EXPECT_EQ(Keyboard()->GetLightSettings().selectItem, 3);
    Do({"notify", "click", "keyboard:macro_Op_tab"});
    ASSERT_TRUE(Recording());
    record_key();
    EXPECT_EQ(Panel().GetStepCount(), 4);

    // Another capture ends the recording: everything is usable again, and the key change
    // still waits to be written.
    ASSERT_EQ(Ctl({"capture", "start", "append"}).status, 0);
    EXPECT_FALSE(Recording());
    Do({"capture", "stop"});
    EXPECT_EQ(Saved(0).size(), 4u);
    for (const char* control : {"keyboard:KeySetControlItem", "keyboard:macro_btn_deleteall", "keyboard:macro_btn_cancel",
                                "keyboard:device_add_btn", "keyboard:device_profile_combo", "main:device_select_layout",
                                "keyboard:key_butt_prosave"})
        EXPECT_TRUE(enabled(control)) << control;
    // Step editing works again: deleting one step leaves three.
    Do({"notify", "click", "keyboard:macro_btn_delete"});
    EXPECT_EQ(Panel().GetStepCount(), 3);
}

TEST_F(MacroWindowTest, TheDevicesAreRecordedWhileAnotherWindowHasTheFocus) {
    Do({"notify", "click", "keyboard:macro_btn_name_add"});
    // With the constant delay, every step gets the fixed value instead of the measured time. The
    // entered 70000 is clamped to 65535 when the recording starts.
    Do({"notify", "click", "keyboard:macro_check_time"});  // the constant delay
    Do({"set", "keyboard:macro_fixed_time_edit", "text", "70000"});
    Do({"notify", "click", "keyboard:macro_btn_starredio"});
    EXPECT_EQ(Ctl({"get", "keyboard:macro_fixed_time_edit", "text"}).text, "65535\n");
    // Device input is awaited by polling the step count after each event, rather than assumed done
    // when Do returns.
    auto wait_steps = [&](int count) {
        return PumpUntil([&] { return Panel().GetStepCount() >= count; });
    };
    Do({"sim", "input", "keyboard", "key", "48", "press"});  // "b"
    ASSERT_TRUE(wait_steps(1));
    Do({"sim", "input", "keyboard", "key", "48", "release"});
    ASSERT_TRUE(wait_steps(2));
    // Back and Forward held together are both recorded.
    Do({"sim", "input", "mouse", "button", "back", "press"});
    ASSERT_TRUE(wait_steps(3));
    Do({"sim", "input", "mouse", "button", "forward", "press"});
    ASSERT_TRUE(wait_steps(4));
    Do({"notify", "click", "keyboard:macro_btn_stopredio"});
    EXPECT_EQ(Saved(0), (std::vector<MacroEvent>{Step("down", 5, 65535, 10), Step("up", 5, 65535, 10),
                                                 Step("down", 8, 65535, 1), Step("down", 16, 65535, 1)}));
    // After the stop, device input is reported as not read.
    EXPECT_EQ(Ctl({"sim", "input", "keyboard", "key", "48", "press"}).text,
              "keyboard: key 48 press, not read (no recording runs)\n");
}

TEST_F(MacroWindowTest, ARecordingEndsAndIsSavedWhenItsPageGoesAway) {
    Do({"notify", "click", "keyboard:macro_btn_name_add"});
    Do({"input", "focus", "in"});
    // Each case ends the recording in a different way. They run in order on the same macro, so its
    // saved steps grow by two per case: 2, 4, then 6.
    struct Case {
        const char* what;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"another tab", [&] { Show(dynamic_cast<COrvaneUSBDevice*>(Main().FindPage("mouse"))); }},
        {"hidden to the tray", [&] { Do({"notify", "click", "main:closebtn"}); }},
        {"unplugged", [&] {
             Do({"sim", "unplug", "keyboard"});
             ASSERT_TRUE(Main().RunDiscoveryPass());
             app_->Loop().RunUntilIdle();
         }},
    };
    int steps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have hidden the window or changed the tab, so both are shown again
        // before recording.
        Main().ShowWindow(true);
        Show(Keyboard());
        Do({"notify", "click", "keyboard:macro_btn_starredio"});
        ASSERT_TRUE(Recording());
        Do({"input", "key", "30", "press"});
        Do({"input", "key", "30", "release"});
        steps += 2;
        // Whatever takes the page away must end the recording, drop the recording look, save the
        // steps and unlock the device selector.
        c.end();
        EXPECT_FALSE(Recording());
        EXPECT_FALSE(Panel().IsRecordingLook());
        EXPECT_EQ(Saved(0).size(), static_cast<std::size_t>(steps));
        EXPECT_EQ(Ctl({"get", "main:device_select_layout", "enabled"}).text, "true\n");
    }
}

TEST_F(MacroWindowTest, TheStepMenuMakesStepsAndStartsCapturesAroundTheActivatedStep) {
    Do({"notify", "click", "keyboard:macro_btn_name_add"});
    Do({"notify", "click", "keyboard:macro_tab_macrodelay_edit"});
    Do({"notify", "click", "keyboard:macro_inset_moveleftkey_btn"});
    Do({"notify", "click", "keyboard:macro_inset_movedownkey_btn"});
    // After these clicks the macro has two steps; they become the first and last of the four saved
    // below.
    ASSERT_EQ(Panel().GetStepCount(), 2);

    Do({"notify", "click", "keyboard:macro_action#0"});  // a double-click: the row is selected first
    Do({"notify", "itemactivate", "keyboard:macro_action#0"});
    ASSERT_NE(Main().Macros().StepMenu(), nullptr);
    // The menu's action adds a press and release of the back button after step 0, between the two
    // earlier steps. The macro is saved without a save click.
    Do({"notify", "click", "MenuWnd:back_click"});
    EXPECT_EQ(Saved(0), (std::vector<MacroEvent>{Step("down", 10, 50, 4), Step("down", 8, 50, 1),
                                                 Step("up", 8, 50, 1), Step("up", 10, 50, 5)}));

    // Record after step 0 with no delay, then replace the key of the selected step.
    Do({"notify", "click", "keyboard:macro_action#0"});
    Do({"notify", "itemactivate", "keyboard:macro_action#0"});
    // The Space press and release land at positions 1 and 2 with delay 0, pushing the back
    // button's press to position 3 and the total to 6.
    Do({"notify", "click", "MenuWnd:redio_later_ignore_time"});
    ASSERT_TRUE(Recording());
    EXPECT_EQ(Main().Capture()->Mode(), InputCapture::kRecordAfter);
    Do({"input", "focus", "in"});
    Do({"input", "key", "57", "press"});  // Space
    Do({"input", "key", "57", "release"});
    Do({"notify", "click", "keyboard:macro_btn_stopredio"});
    ASSERT_EQ(Saved(0).size(), 6u);
    EXPECT_EQ(Saved(0)[1], Step("down", 0x2C, 0, 10));
    EXPECT_EQ(Saved(0)[2], Step("up", 0x2C, 0, 10));

    // Position 3 holds the back button's press; the edit item starts a capture that replaces its
    // key with the next one pressed.
    Do({"notify", "click", "keyboard:macro_action#3"});
    Do({"notify", "itemactivate", "keyboard:macro_action#3"});
    Do({"notify", "click", "MenuWnd:macro_action_edit"});
    EXPECT_EQ(Main().Capture()->Mode(), InputCapture::kRecordReplace);
    Do({"input", "key", "0x1e", "press"});
    Do({"notify", "click", "keyboard:macro_btn_stopredio"});
    EXPECT_EQ(Saved(0)[3], Step("down", 4, 50, 10));  // the back button's press became "a", action and delay kept
    // Replacing adds no step, so the count stays at 6.
    EXPECT_EQ(Saved(0).size(), 6u);
}

}  // namespace
}  // namespace lumora
