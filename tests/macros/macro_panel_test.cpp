// The macro panel built from its real skin, with real files in a temporary data folder
// and the manual clock: the list operations and their files, the steps and their moves,
// the steps made by hand, and what the recorder makes of keys and buttons.

#include <gtest/gtest.h>

#include <fstream>

#include "macros/macro_control_ui.h"
#include "macros/macro_document.h"
#include "macros/macro_step_catalogue.h"
#include "platform/manual_clock.h"
#include "platform/message_loop.h"
#include "profiles/json_file.h"
#include "tests/profiles/temp_folder.h"
#include "ui/control_factory.h"
#include "ui/dialog_builder.h"
#include "ui/list_container_element_ui.h"
#include "ui/list_ui.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using test::TempFolder;
using Result = CMacroControlUI::Result;
using Rename = CMacroControlUI::RenameResult;

// Set-1 scan codes of the keys the tests press.
constexpr std::uint32_t kA = 0x1E;
constexpr std::uint32_t kB = 0x30;

// Fixture that builds the macro panel from the skin file onto a real data folder. Its message
// loop's time moves only when a test runs it.
class MacroPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Paint-manager timers go to this loop, so delayed work such as the scroll after recording
        // runs only through loop_.RunFor or RunUntilIdle.
        CPaintManagerUI::SetMessageLoop(&loop_);
        CPaintManagerUI::SetResourcePath(LUMORA_SOURCE_DIR "/data/skin/");
        // The skin names CMacroControlUI, so the factory must know that name before the builder
        // reads the XML.
        CControlFactory::GetInstance().RegistControl(
            "CMacroControlUI", [] { return std::unique_ptr<CControlUI>(std::make_unique<CMacroControlUI>()); });
        std::filesystem::create_directories(folder_);
        Build();
    }
    void TearDown() override {
        // The dialog is detached first. Pending loop tasks then run while the loop is still
        // installed. Only after that is the loop removed and the shared paint state reset, so the
        // next test starts fresh.
        manager_.DetachDialog();
        loop_.RunUntilIdle();
        CPaintManagerUI::SetMessageLoop(nullptr);
        CPaintManagerUI::ResetShared();
    }
    // A fresh panel as the skin gives it, on the data folder.
    void Build() {
        // Detaching drops any previous panel, so a rebuilt panel reads the files a test has just
        // rewritten.
        manager_.DetachDialog();
        CDialogBuilder builder;
        auto root = builder.Create("XML/CustomControlXML/MacroControl.xml", {}, nullptr, &manager_);
        panel_ = dynamic_cast<CMacroControlUI*>(root.get());
        // Prints the builder's error when the skin's root is not the macro panel.
        ASSERT_NE(panel_, nullptr) << builder.GetError().ToString();
        ASSERT_TRUE(manager_.AttachDialog(std::move(root)));
        // The folder must be set before LoadMacroList, which reads the list from it.
        panel_->SetDataFolder(folder_);
        panel_->LoadMacroList();
    }

    CControlUI& Control(std::string_view name) {
        CControlUI* control = panel_->FindSubControl(name);
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }
    CListUI& Steps() { return *dynamic_cast<CListUI*>(&Control("macro_action_list")); }
    // Writes a list file with one MacroInfo entry per name and identifier pair, in the given
    // order.
    void WriteList(const std::vector<std::pair<std::string, std::string>>& macros) {
        Json::Value document;
        Json::Value& info = document["MacroInfo"] = Json::Value(Json::arrayValue);
        for (const auto& [name, guid] : macros) {
            Json::Value element;
            element["MacroName"] = name;
            element["Guid"] = guid;
            info.append(element);
        }
        ASSERT_TRUE(CJsonFile::WriteJson(folder_ / "macro.config", document));
    }
    // Writes a macro file named after its identifier, through MacroDocument's own JSON form.
    void WriteMacro(const std::string& guid, const std::vector<MacroEvent>& events, const std::string& name = "") {
        MacroDocument macro;
        macro.guid = guid;
        macro.name = name;
        macro.events = events;
        ASSERT_TRUE(CJsonFile::WriteJson(folder_ / (guid + ".mac"), macro.ToJson()));
    }
    MacroList Disk() { return MacroList::Load(folder_); }
    // A missing or unreadable file reads as no steps.
    std::vector<MacroEvent> Saved(const std::string& guid) {
        const auto macro = MacroDocument::Load(folder_ / (guid + ".mac"));
        return macro ? macro->events : std::vector<MacroEvent>{};
    }
    // A macro of `count` taps of A, 10 ms apart, selected and shown.
    void ShowTaps(int count) {
        // Step i has delay i and alternates press and release of button 4. A step's delay
        // therefore tells which original position it came from.
        std::vector<MacroEvent> events;
        for (int i = 0; i < count; ++i) events.push_back({i % 2 ? "up" : "down", 4, i, MacroEvent::kKey});
        WriteMacro("m", events);
        WriteList({{"taps", "m"}});
        Build();
        // Selecting index 0 loads that macro's file and shows its steps.
        panel_->SelectMacro(0);
        ASSERT_EQ(panel_->GetStepCount(), count);
    }
    // The delays of the step rows, as their step texts hold them.
    std::vector<std::string> StepDelays() {
        // Text delays are reported as they are and integer ones as "int N", so tests can tell
        // which JSON form a step holds.
        std::vector<std::string> delays;
        for (int i = 0; i < panel_->GetStepCount(); ++i) {
            const Json::Value delay = panel_->GetStep(i)["Delay"];
            delays.push_back(delay.isString() ? delay.asString() : "int " + std::to_string(delay.asInt()));
        }
        return delays;
    }
    std::vector<std::string> StepNames() {
        std::vector<std::string> names;
        for (int i = 0; i < panel_->GetStepCount(); ++i) {
            // A step that fails to read shows as "?"; every other step shows as its catalogue name
            // plus down or up.
            const auto event = MacroEvent::FromJson(panel_->GetStep(i));
            names.push_back(event ? MacroStepCatalogue::NameOf(*event) + (event->IsDown() ? " down" : " up") : "?");
        }
        return names;
    }
    MacroRecorder& Recorder() { return panel_->Recorder(); }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    // Declared after clock_ because members initialise in declaration order and the loop takes the
    // clock.
    MessageLoop loop_{clock_};
    CPaintManagerUI manager_;
    TempFolder temp_;
    // Declared after temp_, since the data folder is built from it.
    std::filesystem::path folder_ = temp_ / "keyboard";
    CMacroControlUI* panel_ = nullptr;
};

// --- the list and its files

TEST_F(MacroPanelTest, NewMacrosTakeTheFirstFreeNameAndAnEmptyFileAndAreShown) {
    // MACRO_3 blocks macro_3 although its case differs, so the free numbers are 2 and then 4.
    WriteList({{"macro_1", "2021_01_01_00_00_00_001"}, {"MACRO_3", "2021_01_01_00_00_00_002"}});
    Build();
    // With no macro selected, the step controls start disabled.
    EXPECT_FALSE(Control("macro_action_layout").IsEnabled());
    std::string name;
    ASSERT_EQ(panel_->CreateMacro(&name), Result::Done);
    EXPECT_EQ(name, "macro_2");
    ASSERT_EQ(panel_->CreateMacro(&name), Result::Done);
    EXPECT_EQ(name, "macro_4");

    const MacroList disk = Disk();
    // New macros are appended after the existing entries, not placed by their number.
    ASSERT_EQ(disk.Names(), (std::vector<std::string>{"macro_1", "MACRO_3", "macro_2", "macro_4"}));
    // The newest is selected, shown without steps, and its file exists already.
    EXPECT_EQ(panel_->GetSelectedMacro(), 3);
    EXPECT_EQ(panel_->GetStepCount(), 0);
    for (std::string_view enabled :
         {"macro_action_layout", "mouse_move_layout", "macro_btn_export", "macro_btn_name_sub", "macro_btn_name_edit"})
        EXPECT_TRUE(Control(enabled).IsEnabled()) << enabled;
    const auto macro = MacroDocument::Load(*disk.MacroFilePath(3));
    ASSERT_TRUE(macro);
    EXPECT_EQ(macro->name, "macro_4");
    // Each new identifier is a plain file stem, and the two new ones differ.
    EXPECT_TRUE(MacroList::IsPlainFileStem(disk.Entries()[3].guid));
    EXPECT_NE(disk.Entries()[2].guid, disk.Entries()[3].guid);
}

TEST_F(MacroPanelTest, AFullListTakesNoNewOrImportedMacro) {
    // Fifty entries fill the list. A further create or import must report Unchanged, leave the
    // name output untouched, and leave the list file exactly as it was.
    std::vector<std::pair<std::string, std::string>> macros;
    for (int i = 0; i < 50; ++i) macros.push_back({"m" + std::to_string(i), "id" + std::to_string(i)});
    WriteList(macros);
    WriteMacro("import", {{"down", 4, 0, 10}});
    Build();
    const std::string before = TempFolder::Read(folder_ / "macro.config");
    std::string name = "unchanged";
    EXPECT_EQ(panel_->CreateMacro(&name), Result::Unchanged);
    EXPECT_EQ(panel_->ImportMacro(folder_ / "import.mac", &name), Result::Unchanged);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(TempFolder::Read(folder_ / "macro.config"), before);
}

TEST_F(MacroPanelTest, RenamingChecksTheNameAgainstEveryMacroAndStoresItAsTyped) {
    // The rename acts on the selected macro and reads its new name from the name edit.
    WriteList({{"macro_1", "a"}, {"macro_2", "b"}});
    Build();
    auto rename = [&](const std::string& text) {
        Control("macro_edit_macroname").SetText(text);
        return panel_->RenameMacro();
    };
    // With nothing selected, the rename is refused before the name is looked at.
    EXPECT_EQ(rename("x").result, Rename::NoMacro);
    panel_->SelectMacro(0);
    struct Case {
        std::string typed;
        Rename result;
        int number;
    };
    // Names are compared without regard to case against every entry, including the one being
    // renamed. A name of only spaces counts as blank. The number is 0, the selected macro, for
    // Taken and Renamed, and -1 for Blank.
    const Case cases[] = {
        {"Macro_1", Rename::Taken, 0},  // its own name counts
        {"MACRO_2", Rename::Taken, 0},
        {"   ", Rename::Blank, -1},
        {"", Rename::Blank, -1},
        {" x ", Rename::Renamed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto renamed = rename(c.typed);
        EXPECT_EQ(renamed.result, c.result);
        EXPECT_EQ(renamed.number, c.number);
    }
    // The accepted name is stored with its spaces.
    EXPECT_EQ(Disk().Names(), (std::vector<std::string>{" x ", "macro_2"}));
    // A successful rename empties the edit and updates the shown row.
    EXPECT_EQ(Control("macro_edit_macroname").GetText(), "");
    EXPECT_EQ(Control("macro_name_list").AsContainer()->GetItemAt(0)->GetText(), " x ");
}

TEST_F(MacroPanelTest, AListThatCannotBeWrittenStaysAsItWas) {
    WriteList({{"macro_1", "a"}});
    Build();
    panel_->SelectMacro(0);
    // A folder in the list file's place: nothing can replace it.
    std::filesystem::remove(folder_ / "macro.config");
    // A non-empty folder at the list file's path cannot be replaced by a file write, so every list
    // change fails.
    std::filesystem::create_directories(folder_ / "macro.config" / "x");
    std::string name;
    EXPECT_EQ(panel_->CreateMacro(&name), Result::NotWritten);
    Control("macro_edit_macroname").SetText("other");
    EXPECT_EQ(panel_->RenameMacro().result, Rename::NotWritten);
    EXPECT_EQ(panel_->DeleteMacro(0), Result::NotWritten);
    // After each refused change, the panel's list and its rows stay as they were.
    EXPECT_EQ(panel_->List().Names(), (std::vector<std::string>{"macro_1"}));
    EXPECT_EQ(Control("macro_name_list").AsContainer()->GetCount(), 1);
    // No macro file was left behind by the refused creation.
    std::size_t files = 0;
    // Counts only files with the .mac extension.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) files += entry.path().extension() == ".mac";
    EXPECT_EQ(files, 0u);
}

TEST_F(MacroPanelTest, DeletingRemovesTheEntryAndFileAndShowsTheFirstMacro) {
    WriteList({{"one", "a"}, {"two", "b"}});
    WriteMacro("a", {{"down", 4, 10, 10}});
    WriteMacro("b", {{"down", 5, 10, 10}, {"up", 5, 0, 10}});
    Build();
    // The second macro has two steps, so the later count of 1 shows that the first macro's steps
    // were loaded.
    panel_->SelectMacro(1);
    ASSERT_EQ(panel_->GetStepCount(), 2);
    // Deleting removes the entry and its .mac file, then selects index 0 and shows its steps.
    EXPECT_EQ(panel_->DeleteMacro(1), Result::Done);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "b.mac"));
    EXPECT_EQ(Disk().Names(), (std::vector<std::string>{"one"}));
    EXPECT_EQ(panel_->GetSelectedMacro(), 0);
    EXPECT_EQ(panel_->GetStepCount(), 1);

    // The last one: nothing is shown and nothing of a macro can be used.
    EXPECT_EQ(panel_->DeleteMacro(0), Result::Done);
    EXPECT_EQ(panel_->GetSelectedMacro(), -1);
    EXPECT_EQ(panel_->GetStepCount(), 0);
    for (std::string_view disabled :
         {"macro_action_layout", "mouse_move_layout", "macro_btn_export", "macro_btn_name_sub", "macro_btn_name_edit"})
        EXPECT_FALSE(Control(disabled).IsEnabled()) << disabled;
    // The emptied list is still written out, and reads back as a loaded file with no entries.
    EXPECT_EQ(Disk().GetState(), MacroList::State::Loaded);
    EXPECT_EQ(Disk().Size(), 0u);
}

TEST_F(MacroPanelTest, ADamagedListIsKeptAsideAndMadeAgainFromTheMacroFiles) {
    // The identifiers are time stems, and the rebuilt list is ordered by them: 2020, then 2021,
    // then 2022, unlike the order they were written. A file saved without a name takes its
    // identifier as its name. A file whose extension is not .mac is ignored.
    WriteMacro("2021_03_04_10_11_12_013", {{"down", 4, 0, 10}}, "second");
    WriteMacro("2020_01_01_00_00_00_000", {}, "first");
    WriteMacro("2022_01_01_00_00_00_000", {});  // saved without a name
    TempFolder::Write(folder_ / "not-ours.mac.txt", "{}");
    TempFolder::Write(folder_ / "macro.config", "{\"MacroInfo\": [");
    Build();
    // The rebuilt list is written at once, so the file on disk matches what the panel holds.
    EXPECT_EQ(panel_->List().Names(), (std::vector<std::string>{"first", "second", "2022_01_01_00_00_00_000"}));
    const MacroList disk = Disk();
    EXPECT_EQ(disk.GetState(), MacroList::State::Loaded);
    EXPECT_EQ(disk.Names(), panel_->List().Names());
    EXPECT_EQ(disk.Entries()[1].guid, "2021_03_04_10_11_12_013");
    // The damaged file is still there, beside the new one.
    std::size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        aside += entry.path().filename().string().rfind("macro.config.corrupt-", 0) == 0;
    EXPECT_EQ(aside, 1u);
}

TEST_F(MacroPanelTest, ImportTakesOnlyTheStepsOfAMacroFileUnderANewName) {
    WriteList({{"macro_1", "a"}});
    Build();
    const std::filesystem::path source = temp_ / "shared.mac";
    // Two source steps are dropped: one with button 300, past one byte, and one whose button is
    // text. The delay 90000 clamps to 65535. The source's Guid and MacroName are not used.
    TempFolder::Write(source, R"({"Events": [
        {"Action":"down","Button":4,"Delay":"20","Type":10},
        {"Action":"down","Button":300,"Delay":"20","Type":10},
        {"Action":"up","Button":"4","Delay":"20","Type":10},
        {"Action":"up","Button":4,"Delay":90000,"Type":10}],
      "Guid": "../../elsewhere", "MacroName": "theirs", "Version": 64})");
    std::string name;
    ASSERT_EQ(panel_->ImportMacro(source, &name), Result::Done);
    EXPECT_EQ(name, "macro_2");
    const MacroList disk = Disk();
    ASSERT_EQ(disk.Size(), 2u);
    // The imported macro gets a fresh plain identifier and the next free name, and becomes the
    // selected macro.
    EXPECT_TRUE(MacroList::IsPlainFileStem(disk.Entries()[1].guid));
    const auto macro = MacroDocument::Load(*disk.MacroFilePath(1));
    ASSERT_TRUE(macro);
    EXPECT_EQ(macro->events, (std::vector<MacroEvent>{{"down", 4, 20, 10}, {"up", 4, 65535, 10}}));
    EXPECT_EQ(macro->guid, disk.Entries()[1].guid);
    EXPECT_EQ(macro->name, "macro_2");
    EXPECT_EQ(panel_->GetSelectedMacro(), 1);
    EXPECT_EQ(panel_->GetStepCount(), 2);

    // Files that hold no macro add nothing.
    for (const char* text : {"", "[1, 2]", "{\"Device\": []}", "{\"Events\": 5}", "not json"}) {
        SCOPED_TRACE(text);
        TempFolder::Write(source, text);
        EXPECT_EQ(panel_->ImportMacro(source, &name), Result::NotAMacro);
    }
    EXPECT_EQ(panel_->ImportMacro(temp_ / "missing.mac", &name), Result::NotAMacro);
    EXPECT_EQ(Disk().Size(), 2u);
}

TEST_F(MacroPanelTest, ExportWritesTheSavedMacroEvenOntoItsOwnFile) {
    WriteList({{"tap", "a"}});
    WriteMacro("a", {{"down", 4, 50, 10}, {"up", 4, 0, 10}});
    Build();
    // Export reports Unchanged while no macro is selected.
    EXPECT_EQ(panel_->ExportMacro(temp_ / "out.mac"), Result::Unchanged);  // none selected
    panel_->SelectMacro(0);
    ASSERT_EQ(panel_->ExportMacro(temp_ / "out.mac"), Result::Done);
    const auto exported = MacroDocument::Load(temp_ / "out.mac");
    ASSERT_TRUE(exported);
    // Export writes what is saved on disk, together with the macro's name.
    EXPECT_EQ(exported->events, Saved("a"));
    EXPECT_EQ(exported->name, "tap");
    // Exporting over the macro's own file must leave its steps intact.
    ASSERT_EQ(panel_->ExportMacro(folder_ / "a.mac"), Result::Done);
    EXPECT_EQ(Saved("a").size(), 2u);
    // A target inside a folder that does not exist fails as NotWritten.
    EXPECT_EQ(panel_->ExportMacro(temp_ / "no-such-folder" / "x.mac"), Result::NotWritten);
}

// --- steps

TEST_F(MacroPanelTest, SavingTakesTheTypedDelaysClampedAndShowsWhatItSaved) {
    WriteList({{"m", "m"}});
    WriteMacro("m", {});
    // Raw JSON lets the first step store the integer delay 70000 beside text delays.
    TempFolder::Write(folder_ / "m.mac", R"({"Events": [
        {"Action":"down","Button":4,"Delay":70000,"Type":10},
        {"Action":"up","Button":4,"Delay":"5","Type":10},
        {"Action":"down","Button":8,"Delay":"5","Type":1}], "Version": 64})");
    Build();
    panel_->SelectMacro(0);
    ASSERT_EQ(panel_->GetStepCount(), 3);
    // Shown delays are clamped to 65535.
    EXPECT_EQ(panel_->GetStepDelayText(0), "65535");
    // A step whose stored delay is too large still shows the largest after a move.
    panel_->SelectStep(0);
    panel_->MoveStepDown();
    EXPECT_EQ(panel_->GetStepDelayText(1), "65535");

    auto edit = [&](int row) {
        return Steps().GetItemAt(row)->AsContainer()->FindSubControl(CMacroControlUI::kDelayEditName);
    };
    // An empty edit saves as 0 and 999999 saves as 65535. Saving writes the rows in their current
    // order.
    edit(0)->SetText("");
    edit(2)->SetText("999999");
    ASSERT_EQ(panel_->SaveMacro(), Result::Done);
    EXPECT_EQ(Saved("m"), (std::vector<MacroEvent>{{"up", 4, 0, 10}, {"down", 4, 65535, 10}, {"down", 8, 65535, 1}}));
    // Saving writes the saved values back into the edits and into the step texts, as text.
    EXPECT_EQ(edit(0)->GetText(), "0");
    EXPECT_EQ(edit(2)->GetText(), "65535");
    EXPECT_EQ(panel_->GetStep(0)["Delay"].asString(), "0");

    // Cleared, the file has no "Events" and shows no steps again.
    panel_->DeleteAllSteps();
    ASSERT_EQ(panel_->SaveMacro(), Result::Done);
    EXPECT_FALSE(CJsonFile::ReadJson(folder_ / "m.mac").isMember("Events"));
    // Showing the macro again reloads it from the saved file.
    panel_->ShowSelectedMacro();
    EXPECT_EQ(panel_->GetStepCount(), 0);
}

TEST_F(MacroPanelTest, StepRowsShowTheStepsNameMarkAndLook) {
    // Each case is the look the catalogue gives a step: its name, the name's style, and the mark's
    // style and text. Key and button presses and releases take the down or up style with no mark
    // text. Kinds 4 and 5 show the button value as mark text, and kind 2 gives no name here.
    struct Case {
        MacroEvent event;
        const char* name;
        std::string_view nameStyle;
        std::string_view markStyle;
        const char* mark;
    };
    const Case cases[] = {
        {{"down", 4, 0, 10}, "keyboard_key_A", MacroStepCatalogue::kKeyboardStyle, MacroStepCatalogue::kDownStyle, ""},
        {{"up", 0x20, 0, 9}, "keyboard_key_RShift", MacroStepCatalogue::kKeyboardStyle, MacroStepCatalogue::kUpStyle, ""},
        {{"down", 16, 0, 1}, "mouse_key_forward", MacroStepCatalogue::kMouseStyle, MacroStepCatalogue::kDownStyle, ""},
        {{"down", 8, 0, 1}, "mouse_key_back", MacroStepCatalogue::kMouseStyle, MacroStepCatalogue::kDownStyle, ""},
        {{"down", 12, 0, 4}, "mouse_move_to_left_text", MacroStepCatalogue::kMouseStyle, MacroStepCatalogue::kTextStyle, "12"},
        {{"up", 7, 0, 5}, "mouse_move_to_down_text", MacroStepCatalogue::kMouseStyle, MacroStepCatalogue::kTextStyle, "7"},
        {{"down", 1, 0, 2}, "", MacroStepCatalogue::kMouseStyle, MacroStepCatalogue::kTextStyle, ""},
        // A usage the key table has only as a consumer key names nothing.
        {{"down", 0x01, 0, 10}, "", MacroStepCatalogue::kKeyboardStyle, MacroStepCatalogue::kDownStyle, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = MacroStepCatalogue::LookOf(c.event);
        EXPECT_EQ(look.name, c.name);
        EXPECT_EQ(look.nameStyle, c.nameStyle);
        EXPECT_EQ(look.markStyle, c.markStyle);
        EXPECT_EQ(look.markText, c.mark);
    }
    // A row draws it with the named styles of the skin.
    ShowTaps(1);
    const CContainerUI* row = Steps().GetItemAt(0)->AsContainer();
    EXPECT_EQ(row->GetName(), "macro_action");
    // The row's children are, in order, the name, the mark and the text-style element.
    EXPECT_EQ(row->GetFixedHeight(), 30);
    EXPECT_EQ(row->GetItemAt(0)->GetTextSource(), "keyboard_key_A");
    EXPECT_EQ(row->GetItemAt(0)->GetStyleName(), MacroStepCatalogue::kKeyboardStyle);
    EXPECT_EQ(row->GetItemAt(1)->GetStyleName(), MacroStepCatalogue::kDownStyle);
    EXPECT_EQ(row->GetItemAt(2)->GetStyleName(), MacroStepCatalogue::kTextStyle);
}

TEST_F(MacroPanelTest, MovesKeepTheStepSelectedAndScrollAsTheTableSays) {
    // Captureless lambdas convert to the plain function pointer each case holds.
    constexpr auto kUp = [](CMacroControlUI& panel) { panel.MoveStepUp(); };
    constexpr auto kDown = [](CMacroControlUI& panel) { panel.MoveStepDown(); };
    constexpr auto kToTop = [](CMacroControlUI& panel) { panel.MoveStepToTop(); };
    constexpr auto kToBottom = [](CMacroControlUI& panel) { panel.MoveStepToBottom(); };
    struct Case {
        const char* what;
        int rows;
        int selected;
        void (*move)(CMacroControlUI&);
        int at;  // where the step is afterwards; -1: unchanged
        const char* scroll;
    };
    // Cases give the row count, the selected step, the move, where the step ends up, and the
    // scroll state the list must then report. A scroll state is the list's own string, such as a
    // row number, "top" or "end". Moves that cannot go further change nothing.
    const Case cases[] = {
        {"up in 20", 20, 3, kUp, 2, "row 8"},
        {"up in 6", 6, 3, kUp, 2, "end"},
        {"down in 20", 20, 3, kDown, 4, "row 10"},
        {"down in 8", 8, 3, kDown, 4, "end"},
        {"to top", 20, 7, kToTop, 0, "top"},
        {"to bottom", 20, 7, kToBottom, 19, "end"},
        {"up the first", 6, 0, kUp, -1, nullptr},
        {"down the last", 6, 5, kDown, -1, nullptr},
        {"top the first", 6, 0, kToTop, -1, nullptr},
        {"bottom the last", 6, 5, kToBottom, -1, nullptr},
        {"nothing selected", 6, -1, kDown, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh macro of c.rows taps.
        ShowTaps(c.rows);
        panel_->SelectStep(c.selected);
        // Captures the moving step's text before the move, to compare with it afterwards.
        const std::string moved = panel_->GetStepText(c.selected);
        const std::string scroll = Steps().GetScrollState();
        c.move(*panel_);
        ASSERT_EQ(panel_->GetStepCount(), c.rows);
        if (c.at < 0) {
            EXPECT_EQ(panel_->GetSelectedStep(), c.selected);
            EXPECT_EQ(Steps().GetScrollState(), scroll);
            if (c.selected >= 0) {
                EXPECT_EQ(panel_->GetStepText(c.selected), moved);
            }
            continue;
        }
        EXPECT_EQ(panel_->GetSelectedStep(), c.at);
        EXPECT_EQ(panel_->GetStepText(c.at), moved);  // the delay moves with the step
        EXPECT_EQ(Steps().GetScrollState(), c.scroll);
        ASSERT_EQ(panel_->SaveMacro(), Result::Done);
        // Step i was written with delay i, so the saved delay at the destination equals the
        // original position. This shows the step moved together with its delay.
        EXPECT_EQ(Saved("m")[static_cast<std::size_t>(c.at)].delay, c.selected);
    }
}

TEST_F(MacroPanelTest, DeletingStepsAndShowingAgainWorkOnTheRows) {
    ShowTaps(4);
    // With nothing selected, DeleteStep does nothing.
    panel_->DeleteStep();  // none selected
    EXPECT_EQ(panel_->GetStepCount(), 4);
    panel_->SelectStep(1);
    panel_->DeleteStep();
    EXPECT_EQ(panel_->GetStepCount(), 3);
    // The selection stays at index 1, which is now the step that followed the deleted one.
    EXPECT_EQ(panel_->GetSelectedStep(), 1);
    // Unsaved changes go when the macro is shown again.
    panel_->ShowSelectedMacro();
    EXPECT_EQ(panel_->GetStepCount(), 4);

    // A row without an identifier leaves the steps shown as they are.
    auto* rows = dynamic_cast<CListUI*>(&Control("macro_name_list"));
    // A row added with no identifier.
    auto row = std::make_unique<CListContainerElementUI>();
    rows->Add(std::move(row));
    // Selecting that row leaves the shown steps alone, since it names no macro.
    rows->SelectItem(1, false, false);
    panel_->ShowSelectedMacro();
    EXPECT_EQ(panel_->GetStepCount(), 4);
    // No macro selected: the steps go.
    rows->SelectItem(-1, false, false);
    panel_->ShowSelectedMacro();
    EXPECT_EQ(panel_->GetStepCount(), 0);
    // With no macro selected, there is nothing to save.
    EXPECT_EQ(panel_->SaveMacro(), Result::Unchanged);
}

TEST_F(MacroPanelTest, StepsMadeByHandGoAfterTheSelectionWithTheFixedDelay) {
    WriteList({{"m", "m"}});
    Build();
    panel_->SelectMacro(0);
    // Into an empty list: the only step, nothing selected; a click is a press and a release.
    ASSERT_TRUE(panel_->MakeStepByHand("left_click"));
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"mouse_key_left down", "mouse_key_left up"}));
    EXPECT_EQ(StepDelays(), (std::vector<std::string>{"50", "50"}));
    // The selection moves to the last step made.
    EXPECT_EQ(panel_->GetSelectedStep(), 1);

    panel_->SelectStep(0);
    // A step made by hand goes directly after the selected one and becomes selected.
    ASSERT_TRUE(panel_->MakeStepByHand("back_down"));
    EXPECT_EQ(panel_->GetSelectedStep(), 1);
    panel_->SelectStep(-1);
    // With the selection cleared, the forward release lands at index 1, ahead of the back press,
    // as the expected names show.
    ASSERT_TRUE(panel_->MakeStepByHand("forward_up"));
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"mouse_key_left down", "mouse_key_forward up",
                                                     "mouse_key_back down", "mouse_key_left up"}));

    // Moves take their distance from their edit, one byte at most.
    Control("mouse_x_left_edit").SetText("300");
    Control("mouse_y_down_edit").SetText("7");
    panel_->SelectStep(3);
    ASSERT_TRUE(panel_->MakeStepByHand("macro_inset_moveleftkey_btn"));
    ASSERT_TRUE(panel_->MakeStepByHand("macro_inset_movedownkey_btn"));
    // 300 is clamped to 255, and the clamped value is written back into the edit.
    EXPECT_EQ(Control("mouse_x_left_edit").GetText(), "255");
    // The left move is a press of kMouseMoveX and the down move a release of kMouseMoveY, each
    // with the fixed delay of 50.
    EXPECT_EQ(MacroEvent::FromJson(panel_->GetStep(4)), (MacroEvent{"down", 255, 50, MacroEvent::kMouseMoveX}));
    EXPECT_EQ(MacroEvent::FromJson(panel_->GetStep(5)), (MacroEvent{"up", 7, 50, MacroEvent::kMouseMoveY}));

    // Unknown names, a near match, and a known name in the wrong case are all refused.
    EXPECT_FALSE(panel_->MakeStepByHand("exit"));
    EXPECT_FALSE(panel_->MakeStepByHand("left_twice"));
    EXPECT_FALSE(panel_->MakeStepByHand("MACRO_INSET_MOVELEFTKEY_BTN"));
}

// --- recording

TEST_F(MacroPanelTest, RecordedDelaysFollowTheRule) {
    WriteList({{"m", "m"}});
    Build();
    panel_->SelectMacro(0);
    // Measured: each step carries the time to the next, the first of an empty macro the integer 0.
    Recorder().Begin(MacroRecorder::kAppend, MacroRecorder::kRecordedDelay, 1000);
    // The first step of an empty macro gets the integer 0, not text.
    Recorder().OnKey(true, kA, false, 1100);
    EXPECT_EQ(StepDelays(), (std::vector<std::string>{"int 0"}));
    std::uint32_t now = 1100;
    // Releases and presses alternate at 1200, 1301, 1403, 1506 and 1610. Each new step writes the
    // gap since the previous step into that previous step. So the delays read 100 to 104, and the
    // newest step gets 0.
    for (int i = 0; i < 5; ++i) Recorder().OnKey(i % 2 == 1, kA, false, now += 100 + i);
    EXPECT_EQ(StepDelays(), (std::vector<std::string>{"100", "101", "102", "103", "104", "0"}));
    // The selection follows the last recorded step.
    EXPECT_EQ(panel_->GetSelectedStep(), 5);

    // Constant: the edit's value, limited to 65535 and written back.
    panel_->DeleteAllSteps();
    Control("macro_fixed_time_edit").SetText("99999");
    Recorder().Begin(MacroRecorder::kAppend, MacroRecorder::kConstantDelay, 0);
    // Begin reads the edit, clamps 99999 to 65535 and writes the clamped value back.
    EXPECT_EQ(Control("macro_fixed_time_edit").GetText(), "65535");
    Recorder().OnKey(true, kA, false, 10);
    Recorder().OnKey(false, kA, false, 20);
    EXPECT_EQ(StepDelays(), (std::vector<std::string>{"65535", "65535"}));

    // None: zero throughout; a second capture puts the time before its first step (0 here)
    // into the last step.
    Recorder().Begin(MacroRecorder::kAppend, MacroRecorder::kNoDelay, 0);
    Recorder().OnKey(true, kB, false, 5000);
    EXPECT_EQ(StepDelays(), (std::vector<std::string>{"65535", "0", "0"}));
}

TEST_F(MacroPanelTest, RecordingBeforeAndAfterTheSelectedStepKeepsTheStepsThatWereThere) {
    ShowTaps(3);
    const std::vector<std::string> before = StepDelays();
    panel_->SelectStep(0);
    // Records before step 0, with the capture starting at time 0.
    Recorder().Begin(MacroRecorder::kBefore, MacroRecorder::kRecordedDelay, 0);
    Recorder().OnKey(true, kB, false, 40);
    Recorder().OnKey(false, kB, false, 70);
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"keyboard_key_B down", "keyboard_key_B up",
                                                     "keyboard_key_A down", "keyboard_key_A up",
                                                     "keyboard_key_A down"}));
    // The gap from 40 to 70 goes into the first recorded step, and the last recorded step gets 0.
    // The steps that were there keep their delays and order.
    EXPECT_EQ(StepDelays(), (std::vector<std::string>{"30", "0", before[0], before[1], before[2]}));
    // The gap is stored as text.
    EXPECT_EQ(panel_->GetStep(0)["Delay"], Json::Value("30"));
    EXPECT_EQ(panel_->GetSelectedStep(), 2);  // still the step recorded before

    // After step 3: the time since the start goes into it.
    panel_->SelectStep(3);
    Recorder().Begin(MacroRecorder::kAfter, MacroRecorder::kRecordedDelay, 100);
    Recorder().OnKey(true, kB, false, 350);
    EXPECT_EQ(StepNames()[4], "keyboard_key_B down");
    // 350 minus the start at 100 gives 250, written into the selected step.
    EXPECT_EQ(StepDelays()[3], "250");
    EXPECT_EQ(StepDelays()[4], "0");
    EXPECT_EQ(panel_->GetSelectedStep(), 4);

    // Without a selected step there is nowhere to insert.
    panel_->SelectStep(-1);
    // With no selection the key adds nothing: three taps, two steps before and one after make six.
    Recorder().OnKey(true, kA, false, 400);
    EXPECT_EQ(panel_->GetStepCount(), 6);
}

TEST_F(MacroPanelTest, ReplacingKeepsTheActionAndDelayOfTheSelectedStep) {
    ShowTaps(2);
    panel_->SelectStep(1);
    Recorder().Begin(MacroRecorder::kReplace, MacroRecorder::kNoDelay, 0);
    Recorder().OnButton(kHookRightDown, {}, std::nullopt, 10);
    // The right-button press replaces the selected step's button and kind, but keeps its release
    // action and its delay of 1.
    EXPECT_EQ(MacroEvent::FromJson(panel_->GetStep(1)), (MacroEvent{"up", 2, 1, MacroEvent::kMouseButton}));
    Recorder().OnKey(true, 0x2A, false, 20);  // left Shift
    // The Shift press and release both replace the same step, so the count stays two; the step
    // becomes kModifierKey with button 0x02.
    Recorder().OnKey(false, 0x2A, false, 30);
    EXPECT_EQ(MacroEvent::FromJson(panel_->GetStep(1)), (MacroEvent{"up", 0x02, 1, MacroEvent::kModifierKey}));
    EXPECT_EQ(StepNames()[1], "keyboard_key_LShift up");
    EXPECT_EQ(panel_->GetStepCount(), 2);
}

TEST_F(MacroPanelTest, RepeatsTwinsAndTheStopClickAreNotRecorded) {
    WriteList({{"m", "m"}});
    Build();
    panel_->SelectMacro(0);
    // Clicks inside this rectangle are not recorded; clicks at (10,10) lie outside it.
    const UiRect stop{100, 200, 180, 230};
    Recorder().Begin(MacroRecorder::kAppend, MacroRecorder::kNoDelay, 0);
    // A key pressed again before its release, and two left presses in a row.
    Recorder().OnKey(true, kA, false, 1);
    // A second press of A before its release is dropped, and likewise the second left press.
    Recorder().OnKey(true, kA, false, 2);
    Recorder().OnKey(false, kA, false, 3);
    Recorder().OnButton(kHookLeftDown, {10, 10, 0, 0}, stop, 4);
    Recorder().OnButton(kHookLeftDown, {10, 10, 0, 0}, stop, 5);
    Recorder().OnButton(kHookLeftUp, {10, 10, 0, 0}, stop, 6);
    // Back and Forward held together: both, each with its release.
    const MouseHookRecord back{0, 0, MouseHookRecord::kBackButton << 16, 0};
    // The button's kind sits in the record's third field, shifted up by 16 bits.
    const MouseHookRecord forward{0, 0, MouseHookRecord::kForwardButton << 16, 0};
    Recorder().OnButton(kHookExtraDown, back, stop, 7);
    Recorder().OnButton(kHookExtraDown, forward, stop, 8);
    Recorder().OnButton(kHookExtraUp, forward, stop, 9);
    Recorder().OnButton(kHookExtraUp, back, stop, 10);
    // Neither an extra button of no known kind, nor a key without a row, nor other messages.
    Recorder().OnButton(kHookExtraDown, MouseHookRecord{0, 0, 3u << 16, 0}, stop, 11);
    Recorder().OnKey(true, 0x5F, true, 12);
    Recorder().OnButton(0x0200, {}, stop, 13);
    // The click on the stop button.
    Recorder().OnButton(kHookLeftDown, {120, 210, 0, 0}, stop, 14);
    Recorder().OnButton(kHookLeftUp, {120, 210, 0, 0}, stop, 15);
    EXPECT_EQ(StepNames(), (std::vector<std::string>{"keyboard_key_A down", "keyboard_key_A up", "mouse_key_left down",
                                                     "mouse_key_left up", "mouse_key_back down",
                                                     "mouse_key_forward down", "mouse_key_forward up",
                                                     "mouse_key_back up"}));

    // A key held when the capture stopped is taken at its next press in the next capture.
    Recorder().OnKey(true, kB, false, 20);
    Recorder().Begin(MacroRecorder::kAppend, MacroRecorder::kNoDelay, 30);
    Recorder().OnKey(true, kB, false, 40);
    // The press at 20 adds the ninth step, and the press at 40, after the new Begin, adds the
    // tenth.
    EXPECT_EQ(panel_->GetStepCount(), 10);

    // Nothing is recorded once the capture is over.
    Recorder().End();
    Recorder().OnKey(true, kA, false, 50);
    EXPECT_EQ(panel_->GetStepCount(), 10);
}

TEST_F(MacroPanelTest, RecordingStopsAddingAt4000StepsAndScrollsAfter50Ms) {
    // 3999 stored steps leave room for exactly one recorded step before the limit.
    std::vector<MacroEvent> events(3999, MacroEvent{"down", 4, 0, 10});
    WriteMacro("m", events);
    WriteList({{"m", "m"}});
    Build();
    panel_->SelectMacro(0);
    Recorder().Begin(MacroRecorder::kAppend, MacroRecorder::kNoDelay, 0);
    Recorder().OnKey(true, kA, false, 1);
    Recorder().OnKey(false, kA, false, 2);
    // The release would have been step 4001, so it was dropped.
    EXPECT_EQ(panel_->GetStepCount(), 4000);
    // By hand it goes on.
    EXPECT_TRUE(panel_->MakeStepByHand("left_down"));
    EXPECT_EQ(panel_->GetStepCount(), 4001);

    panel_->SelectStep(3999);
    Steps().ScrollToTop();
    // The scroll waits on a timer on the manual clock. At 49 ms it has not run; at 50 ms it
    // scrolls to the selected row, and it does not repeat.
    panel_->ScrollToSelectionSoon();
    loop_.RunFor(49ms);
    EXPECT_EQ(Steps().GetScrollState(), "top");
    loop_.RunFor(1ms);
    EXPECT_EQ(Steps().GetScrollState(), "row 3999");
    loop_.RunFor(200ms);  // once only
    EXPECT_EQ(Steps().GetScrollState(), "row 3999");
}

TEST_F(MacroPanelTest, TheRecordingLookStopsTheMouseOnTheListsAndSwapsTheButtons) {
    // Collects the mouse handling of the name tab and the step list and their children, the
    // enabled state of two edits, and the visibility of the start and stop buttons.
    const auto state = [&] {
        auto* names = Control("macro_name_tab").AsContainer();
        auto* steps = Control("macro_action_list").AsContainer();
        return std::vector<bool>{names->IsMouseEnabled(),
                                 names->IsMouseChildEnabled(),
                                 steps->IsMouseEnabled(),
                                 steps->IsMouseChildEnabled(),
                                 Control("macro_tab_macroaction_edit").IsEnabled(),
                                 Control("macro_tab_macrodelay_edit").IsEnabled(),
                                 Control("macro_btn_starredio").GetVisibleFlag(),
                                 Control("macro_btn_stopredio").GetVisibleFlag()};
    };
    const std::vector<bool> idle = state();
    EXPECT_EQ(idle, (std::vector<bool>{true, true, true, true, true, true, true, false}));
    // The recording look turns all of these off and shows the stop button in place of start.
    // Leaving it restores the idle state exactly.
    panel_->SetRecordingLook(true);
    EXPECT_EQ(state(), (std::vector<bool>{false, false, false, false, false, false, false, true}));
    panel_->SetRecordingLook(false);
    EXPECT_EQ(state(), idle);
}

}  // namespace
}  // namespace lumora
