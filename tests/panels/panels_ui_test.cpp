// The key assignment panel and the recoil editor built from their real skins, with the
// recoil pattern files in a temporary folder and the shipped defaults beside them.

#include <gtest/gtest.h>

#include <filesystem>

#include "panels/key_set_control_ui.h"
#include "panels/shoot_control_ui.h"
#include "platform/message_loop.h"
#include "profiles/key_tables.h"
#include "tests/profiles/temp_folder.h"
#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/control_factory.h"
#include "ui/dialog_builder.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/tab_layout_ui.h"

namespace lumora {
namespace {

using test::TempFolder;

// Records each notification the panel's manager sends, except timer ones, as "type:sender name",
// with an empty name when there is no sender; tests read seen to check which events a step raised.
class NotifyLog : public INotifyUI {
public:
    void Notify(TNotifyUI& msg) override {
        if (msg.sType != "timer") seen.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : ""));
    }
    std::vector<std::string> seen;
};

// Shared set-up for one panel type: the message loop and skin folder are installed on the paint
// manager, both custom controls are registered so their skin tags can be created, and the log is
// attached; a derived SetUp then calls Build with its skin.
template <typename Panel>
class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CPaintManagerUI::SetMessageLoop(&loop_);
        CPaintManagerUI::SetResourcePath(LUMORA_SOURCE_DIR "/data/skin/");
        // Each factory entry is keyed by the tag name used in the skins and returns the derived
        // control as a unique_ptr<CControlUI>.
        CControlFactory::GetInstance().RegistControl(
            "CKeySetControlUI", [] { return std::unique_ptr<CControlUI>(std::make_unique<CKeySetControlUI>()); });
        CControlFactory::GetInstance().RegistControl(
            "CShootControlUI", [] { return std::unique_ptr<CControlUI>(std::make_unique<CShootControlUI>()); });
        manager_.AddNotifier(&log_);
    }
    void Build(const char* skin) {
        CDialogBuilder builder;
        auto root = builder.Create(skin, {}, nullptr, &manager_);
        // panel_ is taken from root before root is moved into the manager on the next line, so it
        // points into the tree AttachDialog takes over.
        panel_ = dynamic_cast<Panel*>(root.get());
        ASSERT_NE(panel_, nullptr) << builder.GetError().ToString();
        ASSERT_TRUE(manager_.AttachDialog(std::move(root)));
    }
    // The dialog is detached first, then the loop is run until idle while it is still installed,
    // and only then are the loop and the shared paint state cleared, so the next test starts
    // without this test's state.
    void TearDown() override {
        manager_.DetachDialog();
        loop_.RunUntilIdle();
        CPaintManagerUI::SetMessageLoop(nullptr);
        CPaintManagerUI::ResetShared();
    }
    // Find searches only the built panel's subtree by name; a missing name fails the test and
    // returns null.
    CControlUI* Find(std::string_view name) {
        CControlUI* control = panel_->FindSubControl(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    CComboUI* Combo(std::string_view name) { return dynamic_cast<CComboUI*>(Find(name)); }
    bool Selected(std::string_view name) { return dynamic_cast<COptionUI*>(Find(name))->IsSelected(); }

    // Members are destroyed in reverse order, so manager_ goes before loop_ and log_ goes before
    // both.
    MessageLoop loop_;
    CPaintManagerUI manager_;
    NotifyLog log_;
    Panel* panel_ = nullptr;
};

// --- the key assignment panel

class KeySetPanelTest : public PanelFixture<CKeySetControlUI> {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        Build("XML/CustomControlXML/KeySetControl.xml");
    }
    // The function list's visible categories.
    std::vector<int> OfferedCategories() {
        std::vector<int> offered;
        // Category ids come from each visible item's user data, not from item positions, so hidden
        // items are skipped without shifting the ids.
        CComboUI* list = Combo("keyset_function_combo");
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetItemAt(i)->GetVisibleFlag()) offered.push_back(std::stoi(list->GetItemAt(i)->GetUserData()));
        return offered;
    }
    int ShownCategory() {
        CComboUI* list = Combo("keyset_function_combo");
        // Returns -1 when nothing is selected; otherwise the selected item's user-data id.
        return list->GetCurSel() < 0 ? -1 : std::stoi(list->GetItemAt(list->GetCurSel())->GetUserData());
    }
    // The user picks item `index` of a list, as the window would see it.
    void Pick(std::string_view list, int index) { Combo(list)->SelectItem(index, false, true); }
    // Uses 4 for both numeric fields, beside the current and the default function.
    static KeyListEntry Entry(KeyFunction current, KeyFunction defaults) { return {4, current, 4, defaults}; }
};

TEST_F(KeySetPanelTest, AKeyboardIsOfferedNeitherDpiNorGunKeysAndTheAreaWaitsForAKey) {
    panel_->Init(CKeySetControlUI::kDeviceKeyboard);
    // The keyboard list hides ids 4 and 10, DPI and gun keys by the test's name; the mouse list
    // below offers all twelve.
    EXPECT_EQ(OfferedCategories(), (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8, 9, 11}));
    EXPECT_FALSE(Find("keyset_layout")->GetVisibleFlag());
    EXPECT_TRUE(Find("keyset_hint_label")->GetVisibleFlag());
    EXPECT_FALSE(panel_->ButtonsEnabled());

    panel_->Init(CKeySetControlUI::kDeviceMouse);
    EXPECT_EQ(OfferedCategories().size(), 12u);
    // The wheel record 0x12 with third byte 0xFD reads as direction down (item 1) with count 3, so
    // category 3, its tab page 3 and those two controls are shown.
    panel_->SelectKey(Entry({0x12, 0x00, 0xFD}, {0x10, 0x04, 0x00}));
    EXPECT_TRUE(Find("keyset_layout")->GetVisibleFlag());
    EXPECT_FALSE(Find("keyset_hint_label")->GetVisibleFlag());
    EXPECT_EQ(ShownCategory(), 3);
    EXPECT_EQ(dynamic_cast<CTabLayoutUI*>(Find("function_switch_tablayout"))->GetCurSel(), 3);
    EXPECT_EQ(Combo("keyset_mousewheel_combo")->GetCurSel(), 1);
    EXPECT_EQ(Find("keyset_mousewheel_num_edit")->GetText(), "3");
    // Showing raises no item events: nothing would be applied.
    for (const std::string& seen : log_.seen) EXPECT_EQ(seen.find("itemselect"), std::string::npos) << seen;

    // A category the keyboard is not offered, picked all the same, changes nothing.
    panel_->Init(CKeySetControlUI::kDeviceKeyboard);
    panel_->SelectKey(Entry({0x20, 0x00, 0x04}, {0x20, 0x00, 0x05}));
    // The DPI list gets a row silently, then category 4 is picked; as the keyboard is not offered
    // DPI, Build still returns the keyboard record 0x20, 0x00, 0x04.
    Combo("keyset_mousedpi_combo")->SelectItem(0, false, false);
    Pick("keyset_function_combo", 4);
    EXPECT_EQ(panel_->Build().assignment, (KeyFunction{0x20, 0x00, 0x04}));

    // A keyboard page showing a gun key: no category it offers, the area hides.
    panel_->Init(CKeySetControlUI::kDeviceKeyboard);
    // A gun key record maps to category 10, which the keyboard list hides, so no category is shown
    // and the editing area hides.
    panel_->SelectKey(Entry({0x72, 0x01, 0x00}, {0x20, 0x00, 0x04}));
    EXPECT_FALSE(Find("keyset_layout")->GetVisibleFlag());
}

TEST_F(KeySetPanelTest, TheControlsBuildTheRecordAndTheButtonsShowDefaultAndCurrent) {
    panel_->Init(CKeySetControlUI::kDeviceMouse);
    panel_->FillMacros({"reload", "jump"});
    const KeyFunction defaults{0x10, 0x02, 0x00};
    // The record 0x70 with macro 1 shows as category 9 with macro item 1 selected.
    panel_->SelectKey(Entry({0x70, 0x01, 0x00}, defaults));
    EXPECT_EQ(ShownCategory(), 9);
    EXPECT_EQ(Combo("keyset_macro_combo")->GetCurSel(), 1);

    // The wheel, down, count 3.
    Pick("keyset_function_combo", 3);
    // Picking only changes the selection; the panel's reaction to the new category is run by
    // calling OnFunctionSelected.
    panel_->OnFunctionSelected();
    Find("keyset_mousewheel_num_edit")->SetText("3");
    Pick("keyset_mousewheel_combo", 1);
    EXPECT_EQ(panel_->Build().assignment, (KeyFunction{0x12, 0x00, 0xFD}));

    // The mouse button category with no row chosen keeps the record.
    Pick("keyset_function_combo", 1);
    panel_->OnFunctionSelected();
    // Index -1 clears the mouse button row without notifying, so Build returns the wheel record
    // built just before.
    Combo("keyset_mousekey_combo")->SelectItem(-1, false, false);
    EXPECT_EQ(panel_->Build().assignment, (KeyFunction{0x12, 0x00, 0xFD}));

    // The keyboard category starts with no key and no modifier.
    Pick("keyset_function_combo", 6);
    panel_->OnFunctionSelected();
    // All five modifier options are cleared and the key edit is empty, so Build gives 0x20 with
    // zero modifier and zero key.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Selected("key_ComBox_check_" + std::to_string(i))) << i;
    EXPECT_EQ(Find("keyset_keyboard_text_edit")->GetText(), "");
    EXPECT_EQ(panel_->Build().assignment, (KeyFunction{0x20, 0x00, 0x00}));
    // With Alt, F5 is captured.
    panel_->OnModifierOption(3);
    std::size_t f5 = 0;
    while (KeyboardKeyName(f5) != "keyboard_key_F5") ++f5;
    panel_->CaptureKey(f5);
    EXPECT_EQ(panel_->Build().assignment, (KeyFunction{0x20, 0x04, 0x3E}));
    // The default function is still the one passed to SelectKey after the edits.
    EXPECT_EQ(panel_->Entry().defaultAssignment, defaults);

    // Default shows the default (not applied); Cancel shows the current one again.
    panel_->ShowDefault();
    EXPECT_EQ(ShownCategory(), 0);
    EXPECT_TRUE(panel_->ButtonsEnabled());
    EXPECT_EQ(panel_->Current().function, (KeyFunction{0x20, 0x04, 0x3E}));
    panel_->Cancel();
    EXPECT_EQ(ShownCategory(), 6);
    EXPECT_TRUE(Selected("key_ComBox_check_3"));
    EXPECT_FALSE(panel_->ButtonsEnabled());
}

TEST_F(KeySetPanelTest, TheMacroListFollowsTheDevicesMacros) {
    panel_->Init(CKeySetControlUI::kDeviceMouse);
    panel_->FillMacros({"a", "b", "c"});
    // 0x71 is repeat mode: macro 2 is selected and the repeat row shows the count 5 from the third
    // byte.
    panel_->SelectKey(Entry({0x71, 0x02, 0x05}, {0x10, 0x01, 0x00}));
    EXPECT_EQ(Combo("keyset_macro_combo")->GetCurSel(), 2);
    EXPECT_TRUE(Find("keyset_macro_cycle_layout")->GetVisibleFlag());
    EXPECT_EQ(Find("keyset_macro_cycle_edit")->GetText(), "5");

    // Only the first rename takes effect; an empty name and index -1 leave item 1 as "bee".
    panel_->RenameMacroChoice(1, "bee");
    panel_->RenameMacroChoice(1, "");
    panel_->RenameMacroChoice(-1, "x");
    EXPECT_EQ(Combo("keyset_macro_combo")->GetItemAt(1)->GetText(), "bee");
    // Removing the selected macro selects no other one, and notifies nothing.
    log_.seen.clear();
    // Removing the selected item leaves no selection and sends no notification; index 7 is beyond
    // the list and removes nothing.
    panel_->RemoveMacroChoice(2);
    EXPECT_EQ(Combo("keyset_macro_combo")->GetCurSel(), -1);
    EXPECT_TRUE(log_.seen.empty());
    panel_->RemoveMacroChoice(7);
    EXPECT_EQ(panel_->MacroCount(), 2u);
    // The mode list shows the repeat count only for "a number of times".
    Pick("keyset_macro_over_combo", 0);
    panel_->OnMacroModeSelected();
    EXPECT_FALSE(Find("keyset_macro_cycle_layout")->GetVisibleFlag());
}

// --- the recoil editor

class ShootPanelTest : public PanelFixture<CShootControlUI> {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        Build("XML/CustomControlXML/ShootControl.xml");
    }
    // Init uses the temporary folder for the user's patterns and the shipped defaults folder for
    // replacements.
    void Init() { panel_->Init(data_.Path(), kDefaults); }
    std::filesystem::path File(int n) { return RecoilPatternFile::Path(data_.Path(), n); }
    static std::string Default(int n) { return TempFolder::Read(RecoilPatternFile::Path(kDefaults, n)); }
    void Type(std::string_view edit, const std::string& text) { Find(edit)->SetText(text); }
    CCheckBoxUI* Check(std::string_view name) { return dynamic_cast<CCheckBoxUI*>(Find(name)); }
    // Reloads the file on each call, so it reflects only what the panel has written to disk.
    RecoilBullet Stored(int pattern, int bullet) { return RecoilPatternFile::Load(File(pattern))->Bullet(bullet); }

    inline static const std::filesystem::path kDefaults = LUMORA_SOURCE_DIR "/data/DefaultData";
    TempFolder data_;
};

TEST_F(ShootPanelTest, StartsWithTheShippedPatternsAndKeepsADamagedFileAside) {
    // Before Init, pattern 2 is unreadable, pattern 1 is a valid user file and patterns 0 and 3 do
    // not exist.
    TempFolder::Write(File(2), "{ broken");
    RecoilPattern own;
    own.SetBullet(0, RecoilBullet{7, 8, 9, true, true});
    ASSERT_TRUE(RecoilPatternFile::Save(File(1), own));
    Init();
    EXPECT_EQ(TempFolder::Read(File(0)), Default(0));
    EXPECT_EQ(TempFolder::Read(File(2)), Default(2));
    EXPECT_EQ(TempFolder::Read(File(3)), Default(3));
    EXPECT_EQ(Stored(1, 0), (RecoilBullet{7, 8, 9, true, true}));  // a good file is the user's
    // The damaged pattern 2 is kept once under a name beginning with ShootData_2.Shoot.corrupt,
    // while its place holds the shipped file.
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data_.Path()))
        kept += entry.path().filename().string().starts_with("ShootData_2.Shoot.corrupt") ? 1 : 0;
    EXPECT_EQ(kept, 1);

    // Pattern 0, bullet 0 is shown.
    const RecoilBullet first = Stored(0, 0);
    EXPECT_TRUE(Selected("shoot_gun_op_0"));
    EXPECT_TRUE(Selected("bullet_op_0"));
    // The bullet index is shown counting from 1, so bullet 0 reads "1".
    EXPECT_EQ(Find("bullet_select_index")->GetText(), "1");
    EXPECT_EQ(Find("bullet_y_eidt")->GetText(), std::to_string(first.y));
    EXPECT_EQ(Find("bullet_delay_eidt")->GetText(), std::to_string(first.delay));
    EXPECT_EQ(Check("bullet_x_check")->GetCheck(), first.left);
}

TEST_F(ShootPanelTest, SelectionClampsAndOnlyTheEditsSave) {
    Init();
    // Bullet -1 clamps to 0 and 99 to 29, the last of 30; pattern -3 clamps to 0 and 7 to 3, and
    // the image tab follows the pattern.
    panel_->SelectBullet(panel_->CurrentBullet() - 1);
    EXPECT_EQ(Find("bullet_select_index")->GetText(), "1");
    panel_->SelectBullet(99);
    EXPECT_EQ(panel_->CurrentBullet(), 29);
    EXPECT_TRUE(Selected("bullet_op_29"));
    EXPECT_FALSE(Selected("bullet_op_0"));
    panel_->SelectPattern(-3);
    EXPECT_EQ(panel_->CurrentPattern(), 0);
    panel_->SelectPattern(7);
    EXPECT_EQ(panel_->CurrentPattern(), 3);
    EXPECT_EQ(dynamic_cast<CTabLayoutUI*>(Find("shoot_image_display_switch"))->GetCurSel(), 3);

    // A direction check alone changes its text only; another bullet drops the change.
    panel_->SelectBullet(4);
    const RecoilBullet before = Stored(3, 4);
    const std::string before_bytes = TempFolder::Read(File(3));
    // Changing the check and updating its text writes nothing: moving to bullet 5 leaves the
    // file's bytes as they were, and returning to 4 shows the stored direction again.
    Check("bullet_y_check")->SetCheck(!before.up, false);
    panel_->UpdateCheckTexts();
    EXPECT_EQ(Check("bullet_y_check")->GetText(), before.up ? "mouse_move_to_down_text" : "mouse_move_to_up_text");
    panel_->SelectBullet(5);
    EXPECT_EQ(TempFolder::Read(File(3)), before_bytes);
    panel_->SelectBullet(4);
    EXPECT_EQ(Check("bullet_y_check")->GetCheck(), before.up);

    // A check changed and an edit left: saved together.
    panel_->SelectBullet(5);
    Check("bullet_x_check")->SetCheck(true, false);
    Check("bullet_y_check")->SetCheck(false, false);
    Type("bullet_x_eidt", "3");
    Type("bullet_y_eidt", "12");
    Type("bullet_delay_eidt", "90");
    // SaveBullet writes both checks and all three edits of bullet 5 at once; bullet 4 stays as
    // stored.
    ASSERT_TRUE(panel_->SaveBullet());
    EXPECT_EQ(Stored(3, 5), (RecoilBullet{3, 12, 90, true, false}));
    EXPECT_EQ(Stored(3, 4), before);
    // Beyond what a step carries: the edits show what was stored.
    Type("bullet_x_eidt", "999");
    ASSERT_TRUE(panel_->SaveBullet());
    EXPECT_EQ(Find("bullet_x_eidt")->GetText(), "255");
}

TEST_F(ShootPanelTest, ResetImportAndExportTouchOnlyTheCurrentPattern) {
    Init();
    // Bullet 0's x is set to 42 in patterns 0 and 1, so Reset can be seen to restore only pattern
    // 1 from the defaults.
    for (int n : {0, 1}) {
        panel_->SelectPattern(n);
        Type("bullet_x_eidt", "42");
        ASSERT_TRUE(panel_->SaveBullet());
    }
    panel_->SelectPattern(1);
    EXPECT_EQ(panel_->Reset(), CShootControlUI::Result::Done);
    EXPECT_EQ(TempFolder::Read(File(1)), Default(1));
    EXPECT_EQ(Stored(0, 0).x, 42);
    EXPECT_EQ(Find("bullet_x_eidt")->GetText(), std::to_string(Stored(1, 0).x));

    // Export pattern 0, import it into pattern 2.
    panel_->SelectPattern(0);
    // Pattern 0 is exported to a file of its own and imported into pattern 2, whose edit then
    // shows the imported 42.
    const auto exported = data_.Path() / "mine.shoot";
    EXPECT_EQ(panel_->Export(exported), CShootControlUI::Result::Done);
    panel_->SelectPattern(2);
    EXPECT_EQ(panel_->Import(exported), CShootControlUI::Result::Done);
    EXPECT_EQ(Stored(2, 0).x, 42);
    EXPECT_EQ(Find("bullet_x_eidt")->GetText(), "42");
    // Onto itself: unchanged.
    EXPECT_EQ(panel_->Import(File(2)), CShootControlUI::Result::Done);
    EXPECT_EQ(Stored(2, 0).x, 42);
    // A file that is no pattern is refused; empty paths do nothing.
    TempFolder::Write(data_.Path() / "notes.shoot", "[1, 2, 3]");
    EXPECT_EQ(panel_->Import(data_.Path() / "notes.shoot"), CShootControlUI::Result::NotPattern);
    EXPECT_EQ(Stored(2, 0).x, 42);
    EXPECT_FALSE(panel_->Import({}));
    EXPECT_FALSE(panel_->Export({}));
}

}  // namespace
}  // namespace lumora
