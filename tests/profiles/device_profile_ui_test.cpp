// The profile panel built from its real skin, with real files in a temporary data folder:
// the list file, the profile files, their recovery, and what a hand-edited list may not do.

#include "platform/manual_clock.h"
#include "platform/message_loop.h"
#include "profiles/device_profile_ui.h"
#include "profiles/json_file.h"
#include "tests/profiles/temp_folder.h"
#include "ui/combo_ui.h"
#include "ui/control_factory.h"
#include "ui/dialog_builder.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace lumora {
namespace {

using test::TempFolder;
using Result = CDeviceProfileUI::Result;

// Records every notification except timer ones as "type:sender name", with an empty name when
// there is no sender. Tests that expect it to be empty show that the panel's own operations notify
// nobody.
class NotifyLog : public INotifyUI {
public:
    // Timer messages are skipped so that whatever the message loop fires on its own never counts
    // as a notification from the panel.
    void Notify(TNotifyUI& msg) override {
        if (msg.sType != "timer") seen.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : ""));
    }
    std::vector<std::string> seen;
};

// The default profile the panel starts from. Its Light of 3 tells a profile made from it apart
// from those WriteList writes with Light 1. Its empty custom-equaliser arrays are what the reset
// test expects kind 1 to end up with.
constexpr const char* kDefault = R"({"Device": [{"LightInfo": {"Light": 3}, "CustomEQNameInfo": [],
                                                 "CustomEQHzValueInfo": []}]})";

class ProfilePanelTest : public ::testing::Test {
protected:
    // The message loop, resource path and control registration are set up before Build. The
    // default profile is also written before Build, so the first Load has something to copy from.
    void SetUp() override {
        CPaintManagerUI::SetMessageLoop(&loop_);
        CPaintManagerUI::SetResourcePath(LUMORA_SOURCE_DIR "/data/skin/");
        // Registers a factory under the class name so the skin's panel is created as a real
        // CDeviceProfileUI, which Build checks with dynamic_cast.
        CControlFactory::GetInstance().RegistControl(
            "CDeviceProfileUI", [] { return std::unique_ptr<CControlUI>(std::make_unique<CDeviceProfileUI>()); });
        manager_.AddNotifier(&log_);
        std::filesystem::create_directories(folder_);
        TempFolder::Write(default_, kDefault);
        Build();
    }
    // A fresh panel as the skin gives it.
    void Build() {
        // Detaching first lets a test call Build again for a fresh panel, as the tab test does for
        // each device kind.
        manager_.DetachDialog();
        CDialogBuilder builder;
        auto root = builder.Create("XML/CustomControlXML/DeviceProfile.xml", {}, nullptr, &manager_);
        panel_ = dynamic_cast<CDeviceProfileUI*>(root.get());
        // A null cast means the root is not the panel class; the builder's error text goes into
        // the failure message.
        ASSERT_NE(panel_, nullptr) << builder.GetError().ToString();
        ASSERT_TRUE(manager_.AttachDialog(std::move(root)));
    }
    // Detaches the dialog and runs what the loop still holds before the loop pointer is cleared
    // and the shared paint-manager state is reset, so the next test starts with nothing shared.
    void TearDown() override {
        manager_.DetachDialog();
        loop_.RunUntilIdle();
        CPaintManagerUI::SetMessageLoop(nullptr);
        CPaintManagerUI::ResetShared();
    }

    // Kind and paths are set before LoadProfileList, which reads the list or creates it; kind 1 is
    // the default most tests use.
    void Load(int kind = 1) {
        panel_->SetDeviceKind(kind);
        // Appending an empty path leaves a trailing separator, so ".../keyboard" becomes
        // ".../keyboard/".
        panel_->SetPaths(folder_ / "", default_);
        panel_->LoadProfileList();
    }
    // A list file with these (name, id) entries and a profile file for each plain id.
    void WriteList(const std::vector<std::pair<std::string, std::string>>& entries, int select = 0) {
        ProfileList list;
        for (const auto& [name, id] : entries) {
            list.entries.push_back(ProfileList::MakeEntry(name, id));
            // Only plain ids get a file. An id such as "../x", or an absolute path, stays in the
            // list with nothing written for it, so the test itself never writes outside the
            // folder.
            if (ProfileList::IsPlainId(id))
                TempFolder::Write(File(id), R"({"Device": [{"LightInfo": {"Light": 1}}], "profilename": ")" + name +
                                                R"(", "profileUUID": ")" + id + R"("})");
        }
        list.select = select;
        ASSERT_TRUE(CJsonFile::WriteJson(folder_ / "ProfileList.ini", list.ToDocument()));
    }
    // Profile files live in the folder as the id plus ".Json" with a capital J, which is also the
    // extension ProfileFiles counts.
    std::filesystem::path File(const std::string& id) const { return folder_ / (id + ".Json"); }
    // Reads the list from disk rather than from the panel, so tests see what was actually written.
    ProfileList Disk() const { return ProfileList::FromDocument(CJsonFile::ReadJson(folder_ / "ProfileList.ini")); }
    static std::vector<std::string> Names(const ProfileList& list) {
        std::vector<std::string> names;
        for (const auto& e : list.entries) names.push_back(e.name);
        return names;
    }
    // Dereferences the cast at once, so the skin must hold a combo box under this name.
    CComboUI& Combo() { return *dynamic_cast<CComboUI*>(panel_->FindSubControl("device_profile_combo")); }
    std::vector<std::string> ComboNames() {
        std::vector<std::string> names;
        for (int i = 0; i < Combo().GetCount(); ++i) names.push_back(Combo().GetItemAt(i)->GetText());
        return names;
    }
    // The user picks a profile; the main window applies it.
    void Pick(int index) {
        // The combo box is moved first, then SelectProfile is called as the main window would call
        // it.
        Combo().SelectItem(index, false, false);
        panel_->SelectProfile(index, false);
    }
    // Counts only names with the exact extension ".Json", so ProfileList.ini and its kept copies
    // never count. The result shows whether a profile file was added, removed or left behind.
    int ProfileFiles() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.path().extension() == ".Json") ++n;
        return n;
    }

    // temp_ is declared first because folder_ and default_ are built from it in member order. The
    // default profile sits beside the folder, not inside it.
    TempFolder temp_;
    std::filesystem::path folder_ = temp_ / "Halvek Trine Keyboard/keyboard";
    std::filesystem::path default_ = temp_ / "keyboard.Json";
    // The loop runs on a manual clock, and nothing in these tests advances it.
    MessageLoop loop_{std::make_shared<ManualClock>()};
    CPaintManagerUI manager_;
    NotifyLog log_;
    // Points into the dialog that manager_ owns after AttachDialog; each Build replaces it.
    CDeviceProfileUI* panel_ = nullptr;
};

// With no list file, Load must make a single "profile1" whose file copies the default profile and
// adds the name and its own plain id, and it must select that profile.
TEST_F(ProfilePanelTest, FirstStartMakesProfile1FromTheDefaultProfile) {
    Load();
    const ProfileList disk = Disk();
    ASSERT_EQ(Names(disk), std::vector<std::string>{"profile1"});
    const std::string id = disk.entries[0].id;
    EXPECT_TRUE(ProfileList::IsPlainId(id));
    EXPECT_EQ(panel_->GetCurrentId(), id);
    const Json::Value profile = CJsonFile::ReadJson(File(id));
    EXPECT_EQ(profile["Device"][0]["LightInfo"]["Light"], 3);
    EXPECT_EQ(profile["profilename"], "profile1");
    EXPECT_EQ(profile["profileUUID"], id);

    EXPECT_EQ(ComboNames(), std::vector<std::string>{"profile1"});
    EXPECT_EQ(Combo().GetItemAt(0)->GetFixedHeight(), CDeviceProfileUI::kItemHeight);
    EXPECT_EQ(panel_->GetSelectedIndex(), 0);
    EXPECT_EQ(panel_->GetNameEditText(), "profile1");
    EXPECT_TRUE(log_.seen.empty());  // set up without notifications

    // The next start reads what it wrote.
    Load();
    EXPECT_EQ(panel_->GetCurrentId(), id);
    // A second Load finds the list and adds nothing: the id is the same and there is still one
    // profile file.
    EXPECT_EQ(ProfileFiles(), 1);
}

TEST_F(ProfilePanelTest, TabsFollowTheDeviceKind) {
    struct Case {
        int kind;
        std::string shown;  // tab n shown: '1', hidden: '0'
    };
    // Each string has one character per name in kTabNames. For example, kind 2 shows the first
    // five tabs and kind 3 shows only the first.
    for (const Case& c : {Case{1, "11110000"}, Case{9, "11110000"}, Case{2, "11111000"}, Case{6, "11111000"},
                          Case{3, "10000000"}, Case{7, "10000111"}}) {
        // A fresh panel for each case, so one kind's tab visibility cannot carry over to the next.
        Build();
        Load(c.kind);
        std::string shown;
        for (std::string_view name : CDeviceProfileUI::kTabNames)
            shown += panel_->FindSubControl(name)->GetVisibleFlag() ? '1' : '0';
        EXPECT_EQ(shown, c.shown) << c.kind;
    }
    Build();
    Load();
    auto selected = [&] {
        std::string s;
        for (std::string_view name : CDeviceProfileUI::kTabNames)
            s += dynamic_cast<COptionUI*>(panel_->FindSubControl(name))->IsSelected() ? '1' : '0';
        return s;
    };
    // Tab numbers start at 1: SelectTab(3) selects the third option, giving "00100000".
    panel_->SelectTab(3);
    EXPECT_EQ(selected(), "00100000");
    panel_->SelectTab(1);
    EXPECT_EQ(selected(), "10000000");
    // A number past the last tab leaves every option unselected.
    panel_->SelectTab(9);
    EXPECT_EQ(selected(), "00000000");
    EXPECT_TRUE(log_.seen.empty());
}

// Each damaged text is unreadable or has the wrong shape. The panel must set it aside under a
// "ProfileList.ini.corrupt-" name and rebuild the list from the .Json files in the folder.
TEST_F(ProfilePanelTest, ADamagedListIsKeptAsideAndRebuiltFromTheProfileFiles) {
    const char* damaged[] = {"{ \"profilelist\": [", R"({"profilelist": 5})", R"({"profilelist": [1, "x"]})",
                             R"([{"profilename": "a"}])", "\x89PNG\r\n"};
    for (const char* text : damaged) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // One file has a profilename and the other has none. The expected list names the second
        // after its id, keeps the two in id order and selects the first.
        TempFolder::Write(File("2025_01_01_10_00_00_000"), R"({"profilename": "Work", "Device": [{}]})");
        TempFolder::Write(File("2025_01_02_10_00_00_000"), R"({"Device": [{}]})");
        TempFolder::Write(folder_ / "ProfileList.ini", text);
        Load();
        EXPECT_EQ(Names(Disk()), (std::vector<std::string>{"Work", "2025_01_02_10_00_00_000"})) << text;
        EXPECT_EQ(ComboNames(), Names(Disk())) << text;
        EXPECT_EQ(panel_->GetCurrentId(), "2025_01_01_10_00_00_000") << text;
        EXPECT_EQ(ProfileFiles(), 2) << text;  // nothing orphaned, nothing added
        // The damaged list is kept, byte for byte.
        std::vector<std::filesystem::path> kept;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.path().filename().string().rfind("ProfileList.ini.corrupt-", 0) == 0) kept.push_back(e.path());
        ASSERT_EQ(kept.size(), 1u) << text;
        // There is exactly one kept copy per run because the folder is emptied first, and its
        // bytes must equal the damaged text.
        EXPECT_EQ(TempFolder::Read(kept[0]), text);
    }
    // Damaged and no profile file at all: profile1 from the default profile.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // With no profile file to rebuild from, the panel takes the first-start path and makes
    // profile1 from the default.
    TempFolder::Write(folder_ / "ProfileList.ini", "garbage");
    Load();
    EXPECT_EQ(Names(Disk()), std::vector<std::string>{"profile1"});
    EXPECT_EQ(ProfileFiles(), 1);
}

// A profileselect of 7 with two entries is out of range; the panel must select index 0 and write 0
// back to the list file.
TEST_F(ProfilePanelTest, AnOutOfRangeSelectionSelectsTheFirstProfile) {
    WriteList({{"a", "2025_01_01_00_00_00_001"}, {"b", "2025_01_01_00_00_00_002"}});
    Json::Value document = CJsonFile::ReadJson(folder_ / "ProfileList.ini");
    document["profileselect"] = 7;
    ASSERT_TRUE(CJsonFile::WriteJson(folder_ / "ProfileList.ini", document));
    Load();
    EXPECT_EQ(panel_->GetSelectedIndex(), 0);
    EXPECT_EQ(panel_->GetCurrentId(), "2025_01_01_00_00_00_001");
    EXPECT_EQ(Disk().select, 0);
    EXPECT_EQ(CJsonFile::ReadJson(folder_ / "ProfileList.ini")["profileselect"], 0);
    // SelectProfile with an index past the end is ignored, so the selection stays at 0.
    panel_->SelectProfile(5, false);
    EXPECT_EQ(panel_->GetSelectedIndex(), 0);
}

TEST_F(ProfilePanelTest, AHandEditedIdentifierNeverReachesAFileOutsideTheFolder) {
    // "../x" would be the product folder's x.Json; "/tmp/..." an absolute path.
    const std::filesystem::path outside = folder_.parent_path() / "x.Json";
    // This file's text is checked at the end to show nothing wrote to it.
    TempFolder::Write(outside, "precious");
    // Selects "evil", whose id climbs out of the folder; "worse" holds an absolute path to the
    // same outside file.
    WriteList({{"good", "2025_01_01_00_00_00_001"}, {"evil", "../x"}, {"worse", outside.string()}}, 1);
    Load();
    EXPECT_EQ(ComboNames(), (std::vector<std::string>{"good", "evil", "worse"}));
    EXPECT_EQ(panel_->GetSelectedIndex(), 1);
    EXPECT_EQ(panel_->GetCurrentId(), "");  // the page gets no profile file to write
    // Copy, reset and export refuse the non-plain entry and report Unchanged without touching any
    // file.
    EXPECT_EQ(panel_->CopyProfile(), Result::Unchanged);
    EXPECT_EQ(panel_->ResetProfile(), Result::Unchanged);
    EXPECT_EQ(panel_->ExportProfile(temp_ / "out.json"), Result::Unchanged);
    EXPECT_EQ(panel_->RenameProfile("angel"), CDeviceProfileUI::kRenamed);  // the list only
    EXPECT_EQ(panel_->GetProfileCount(), 3);
    EXPECT_EQ(panel_->GetListedProfilePath(0), File("2025_01_01_00_00_00_001"));
    // Non-plain ids map to an empty path, so no caller can reach the outside file through the
    // list.
    EXPECT_EQ(panel_->GetListedProfilePath(1), std::filesystem::path());
    EXPECT_EQ(panel_->GetListedProfilePath(2), std::filesystem::path());
    Pick(2);
    EXPECT_EQ(panel_->DeleteProfile(), Result::Done);  // from the list; the file stays
    Pick(1);
    EXPECT_EQ(panel_->DeleteProfile(), Result::Done);
    EXPECT_EQ(Names(Disk()), std::vector<std::string>{"good"});
    // The outside file still holds its text, no export file was made, and only the good profile's
    // file is left in the folder.
    EXPECT_EQ(TempFolder::Read(outside), "precious");
    EXPECT_FALSE(std::filesystem::exists(temp_ / "out.json"));
    EXPECT_EQ(ProfileFiles(), 1);
}

TEST_F(ProfilePanelTest, NewCopiedAndImportedProfilesGetTheirNamesAndFiles) {
    WriteList({{"profile1", "2025_01_01_00_00_00_001"}, {"Profile2", "2025_01_01_00_00_00_002"}});
    Load();
    ASSERT_EQ(panel_->NewProfile(), Result::Done);
    ProfileList disk = Disk();
    // With "profile1" and "Profile2" listed, the new profile is expected to be "profile3", made
    // from the default (Light 3).
    EXPECT_EQ(Names(disk), (std::vector<std::string>{"profile1", "Profile2", "profile3"}));
    // The list selects the new profile; the combo box and the current profile stay.
    EXPECT_EQ(disk.select, 2);
    EXPECT_EQ(panel_->GetSelectedIndex(), 0);
    EXPECT_EQ(panel_->GetCurrentId(), "2025_01_01_00_00_00_001");
    const std::string fresh = disk.entries[2].id;
    EXPECT_EQ(CJsonFile::ReadJson(File(fresh))["Device"][0]["LightInfo"]["Light"], 3);
    EXPECT_EQ(CJsonFile::ReadJson(File(fresh))["profilename"], "profile3");

    // Copying "abc" while "abc copy" exists.
    ASSERT_EQ(panel_->RenameProfile("abc"), CDeviceProfileUI::kRenamed);
    Pick(1);
    ASSERT_EQ(panel_->RenameProfile("abc copy"), CDeviceProfileUI::kRenamed);
    Pick(0);
    // "abc copy" is taken by profile 1, so the copy's expected name is "abc copy copy"; the list
    // selection stays on the source at 0.
    ASSERT_EQ(panel_->CopyProfile(), Result::Done);
    disk = Disk();
    EXPECT_EQ(Names(disk).back(), "abc copy copy");
    EXPECT_EQ(disk.select, 0);
    const Json::Value copy = CJsonFile::ReadJson(File(disk.entries.back().id));
    EXPECT_EQ(copy["Device"][0]["LightInfo"]["Light"], 1);  // the source's settings
    // The copy's document gets its own new id as profileUUID, not the source's id.
    EXPECT_EQ(copy["profileUUID"], disk.entries.back().id);

    // Importing "abc.json" while "abc" and "abc(1)" exist; its own name is not taken.
    ASSERT_EQ(panel_->RenameProfile("abc(1)"), CDeviceProfileUI::kRenamed);
    Pick(3);
    ASSERT_EQ(panel_->RenameProfile("abc"), CDeviceProfileUI::kRenamed);
    TempFolder::Write(temp_ / "abc.json",
                      R"({"Device": [{"Mine": 42}], "profilename": "theirs", "profileUUID": "../../etc"})");
    // The name comes from the file name "abc", not from the document's "theirs". With "abc" and
    // "abc(1)" taken, the expected name is "abc(1)(2)".
    ASSERT_EQ(panel_->ImportProfile(temp_ / "abc.json"), Result::Done);
    disk = Disk();
    EXPECT_EQ(Names(disk).back(), "abc(1)(2)");
    EXPECT_EQ(disk.select, 3);
    const std::string imported = disk.entries.back().id;
    // The document's "../../etc" is not used as the id; the import gets a plain id and writes it
    // into the document.
    EXPECT_TRUE(ProfileList::IsPlainId(imported));
    const Json::Value document = CJsonFile::ReadJson(File(imported));
    EXPECT_EQ(document["Device"][0]["Mine"], 42);
    EXPECT_EQ(document["profilename"], "abc(1)(2)");
    EXPECT_EQ(document["profileUUID"], imported);
    EXPECT_EQ(ComboNames(), Names(disk));
    EXPECT_TRUE(log_.seen.empty());
}

TEST_F(ProfilePanelTest, ImportTakesOnlyAnObjectWithBothNames) {
    WriteList({{"a", "2025_01_01_00_00_00_001"}});
    Load();
    // The import must be an object with a string profilename and a non-null profileUUID. An array,
    // broken JSON, either member missing, a numeric name or an empty file each leave the list and
    // the files as they were.
    const char* refused[] = {"[1, 2]", "{ broken", R"({"profilename": "a"})", R"({"profileUUID": "x"})",
                             R"({"profilename": 1, "profileUUID": "x"})", R"({"profilename": "a", "profileUUID": null})",
                             ""};
    for (const char* text : refused) {
        TempFolder::Write(temp_ / "in.json", text);
        EXPECT_EQ(panel_->ImportProfile(temp_ / "in.json"), Result::Unchanged) << text;
    }
    // A file that does not exist is also Unchanged.
    EXPECT_EQ(panel_->ImportProfile(temp_ / "missing.json"), Result::Unchanged);
    EXPECT_EQ(Names(Disk()), std::vector<std::string>{"a"});
    EXPECT_EQ(ProfileFiles(), 1);
}

TEST_F(ProfilePanelTest, RenameChecksTheOtherNamesIgnoringLetterCase) {
    WriteList({{"profile1", "2025_01_01_00_00_00_001"}, {"Work", "2025_01_01_00_00_00_002"}});
    Load();
    EXPECT_EQ(panel_->RenameProfile("PROFILE1"), CDeviceProfileUI::kRenamed);  // its own name, other case
    EXPECT_EQ(Names(Disk())[0], "PROFILE1");
    // A rename reaches the profile file's profilename, the name edit box and the combo item, not
    // only the list.
    EXPECT_EQ(CJsonFile::ReadJson(File("2025_01_01_00_00_00_001"))["profilename"], "PROFILE1");
    EXPECT_EQ(panel_->GetNameEditText(), "PROFILE1");
    EXPECT_EQ(ComboNames()[0], "PROFILE1");

    // Another profile's name in a different letter case counts as taken.
    EXPECT_EQ(panel_->RenameProfile("work"), CDeviceProfileUI::kRenameTaken);
    // Whitespace alone counts as blank, as does an empty name.
    EXPECT_EQ(panel_->RenameProfile(" \t "), CDeviceProfileUI::kRenameBlank);
    EXPECT_EQ(panel_->RenameProfile(""), CDeviceProfileUI::kRenameBlank);
    EXPECT_EQ(Names(Disk()), (std::vector<std::string>{"PROFILE1", "Work"}));
}

TEST_F(ProfilePanelTest, DeletingSelectsTheProfileThatTookItsPlaceWithoutNotifying) {
    WriteList({{"a", "2025_01_01_00_00_00_001"}, {"b", "2025_01_01_00_00_00_002"}, {"c", "2025_01_01_00_00_00_003"}});
    Load();
    ASSERT_EQ(panel_->DeleteProfile(), Result::Done);  // the first of three
    EXPECT_EQ(Names(Disk()), (std::vector<std::string>{"b", "c"}));
    // The profile that moved into index 0 is selected, both in the list file and in the panel, and
    // the deleted profile's file is removed.
    EXPECT_EQ(Disk().select, 0);
    EXPECT_EQ(ComboNames(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(panel_->GetSelectedIndex(), 0);
    EXPECT_FALSE(std::filesystem::exists(File("2025_01_01_00_00_00_001")));
    EXPECT_TRUE(log_.seen.empty());  // the caller applies it at once

    // Pick(1) selects "c", the last entry; deleting it selects the one before it, index 0.
    Pick(1);
    ASSERT_EQ(panel_->DeleteProfile(), Result::Done);  // the last one: the one before it
    EXPECT_EQ(Names(Disk()), std::vector<std::string>{"b"});
    EXPECT_EQ(panel_->GetSelectedIndex(), 0);
    // The last profile stays.
    EXPECT_EQ(panel_->DeleteProfile(), Result::Unchanged);
    EXPECT_EQ(Names(Disk()), std::vector<std::string>{"b"});
    // Refusing to delete the only profile also keeps its file.
    EXPECT_TRUE(std::filesystem::exists(File("2025_01_01_00_00_00_002")));
    EXPECT_TRUE(log_.seen.empty());
}

TEST_F(ProfilePanelTest, FiftyProfilesStopNewButNotCopyOrImport) {
    std::vector<std::pair<std::string, std::string>> entries;
    // kMaxNewProfiles - 1 profiles, so one NewProfile reaches the limit; the count of 50 below
    // shows the limit is 50.
    for (int i = 1; i <= CDeviceProfileUI::kMaxNewProfiles - 1; ++i) {
        char id[32];
        // Writes i zero-padded to two digits into the id, so i = 7 gives "07" and each of the 49
        // ids differs.
        std::snprintf(id, sizeof id, "2025_01_01_00_00_%02d_000", i);
        entries.emplace_back("p" + std::to_string(i), id);
    }
    WriteList(entries);
    Load();
    EXPECT_EQ(panel_->NewProfile(), Result::Done);  // the fiftieth
    // At the limit, NewProfile refuses with Unchanged.
    EXPECT_EQ(panel_->NewProfile(), Result::Unchanged);
    EXPECT_EQ(Disk().Count(), 50);
    // Copy and import are not held to the limit: 50 + 1 + 1 gives 52 entries, 52 combo items and
    // 52 files.
    EXPECT_EQ(panel_->CopyProfile(), Result::Done);
    TempFolder::Write(temp_ / "more.json", R"({"profilename": "x", "profileUUID": "y"})");
    EXPECT_EQ(panel_->ImportProfile(temp_ / "more.json"), Result::Done);
    EXPECT_EQ(Disk().Count(), 52);
    EXPECT_EQ(Combo().GetCount(), 52);
    EXPECT_EQ(ProfileFiles(), 52);
}

TEST_F(ProfilePanelTest, ProfilesMadeInOneMillisecondGetTheirOwnIdentifiers) {
    Load();
    // Twenty new profiles in a row with the clock never moved; each one still needs its own id.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(panel_->NewProfile(), Result::Done);
    ProfileList disk = Disk();
    std::set<std::string> ids;
    for (const auto& e : disk.entries) ids.insert(e.id);
    // profile1 from the first Load plus 20 new ones gives 21 distinct ids, each with its own file.
    EXPECT_EQ(ids.size(), 21u);
    EXPECT_EQ(ProfileFiles(), 21);
}

TEST_F(ProfilePanelTest, ResetTakesTheDefaultProfileAndAHeadsetKeepsItsOwnEqualisers) {
    const std::string own = R"({"Device": [{"LightInfo": {"Light": 1}, "CustomEQNameInfo": [{"Name": "Mine"}],
                                "CustomEQHzValueInfo": [[{"value": 5}]], "EQHzValueInfo": [[{"value": 9}]]}],
                                "profilename": "p", "profileUUID": "2025_01_01_00_00_00_001"})";
    // Kind 7 runs first, then kind 1. The folder is emptied each round, and the panel stays loaded
    // with kind 1 for the last part.
    for (int kind : {7, 1}) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        WriteList({{"p", "2025_01_01_00_00_00_001"}});
        TempFolder::Write(File("2025_01_01_00_00_00_001"), own);
        Load(kind);
        // Reset replaces the document with the default's content but keeps the profile's name and
        // id.
        ASSERT_EQ(panel_->ResetProfile(), Result::Done);
        const Json::Value reset = CJsonFile::ReadJson(File("2025_01_01_00_00_00_001"));
        const Json::Value& entry = reset["Device"][0];
        EXPECT_EQ(entry["LightInfo"]["Light"], 3) << kind;
        // EQHzValueInfo is absent from the default, so it is gone after the reset for both kinds.
        EXPECT_FALSE(entry.isMember("EQHzValueInfo")) << kind;
        EXPECT_EQ(reset["profilename"], "p");
        EXPECT_EQ(reset["profileUUID"], "2025_01_01_00_00_00_001");
        // Only kind 7 keeps its own custom equaliser names and bands; kind 1 takes the default's
        // empty arrays.
        if (kind == 7) {
            EXPECT_EQ(entry["CustomEQNameInfo"][0]["Name"], "Mine");
            EXPECT_EQ(entry["CustomEQHzValueInfo"][0][0]["value"], 5);
        } else {
            EXPECT_EQ(entry["CustomEQNameInfo"].size(), 0u);
        }
    }
    // Without a readable default profile nothing is overwritten.
    TempFolder::Write(File("2025_01_01_00_00_00_001"), own);
    // With the default profile removed, reset has nothing to read. It reports NotWritten and
    // leaves the file byte for byte.
    std::filesystem::remove(default_);
    EXPECT_EQ(panel_->ResetProfile(), Result::NotWritten);
    EXPECT_EQ(TempFolder::Read(File("2025_01_01_00_00_00_001")), own);
}

TEST_F(ProfilePanelTest, ExportWritesTheSelectedProfilesDocument) {
    WriteList({{"a", "2025_01_01_00_00_00_001"}, {"b", "2025_01_01_00_00_00_002"}});
    Load();
    // Picks index 1 so the export source is "b", not the first profile.
    Pick(1);
    ASSERT_EQ(panel_->ExportProfile(temp_ / "b.json"), Result::Done);
    // Compared as parsed JSON, so layout may differ but the content must match.
    EXPECT_EQ(CJsonFile::ReadJson(temp_ / "b.json"), CJsonFile::ReadJson(File("2025_01_01_00_00_00_002")));
    // An empty target path gives Unchanged, while a path in a missing folder gives NotWritten.
    EXPECT_EQ(panel_->ExportProfile(""), Result::Unchanged);
    EXPECT_EQ(panel_->ExportProfile(temp_ / "no/such/folder/b.json"), Result::NotWritten);
    std::filesystem::remove(File("2025_01_01_00_00_00_002"));
    // With the source file deleted there is nothing to export: the result is NotWritten and no
    // target file is created.
    EXPECT_EQ(panel_->ExportProfile(temp_ / "gone.json"), Result::NotWritten);
    EXPECT_FALSE(std::filesystem::exists(temp_ / "gone.json"));
}

TEST_F(ProfilePanelTest, AFailedWriteLeavesTheListAndTheComboBoxAsTheyWere) {
    WriteList({{"a", "2025_01_01_00_00_00_001"}, {"b", "2025_01_01_00_00_00_002"}});
    Load();
    // The folder is gone and a file stands in its place: nothing can be written there.
    std::filesystem::remove_all(folder_);
    // A file now occupies the folder's path, so every write under it fails.
    TempFolder::Write(folder_, "not a folder");
    EXPECT_EQ(panel_->NewProfile(), Result::NotWritten);
    EXPECT_EQ(panel_->CopyProfile(), Result::NotWritten);
    EXPECT_EQ(panel_->DeleteProfile(), Result::NotWritten);
    EXPECT_EQ(panel_->RenameProfile("c"), CDeviceProfileUI::kRenameNotWritten);
    TempFolder::Write(temp_ / "in.json", R"({"profilename": "x", "profileUUID": "y"})");
    EXPECT_EQ(panel_->ImportProfile(temp_ / "in.json"), Result::NotWritten);
    // SelectProfile reports the failure as false.
    EXPECT_FALSE(panel_->SelectProfile(1, false));
    // The panel's in-memory list, its selection and the combo box all still show the state from
    // before the failed calls.
    EXPECT_EQ(Names(panel_->List()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(panel_->List().select, 0);
    EXPECT_EQ(ComboNames(), (std::vector<std::string>{"a", "b"}));
    // The file standing at the folder's path is left untouched.
    EXPECT_EQ(TempFolder::Read(folder_), "not a folder");
}

}  // namespace
}  // namespace lumora
