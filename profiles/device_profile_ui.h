#pragma once
// The profile panel of a device page: the combo box of the device's profiles, the name
// field, the menu of profile operations (new, delete, copy, rename, reset, import,
// export) and the page's eight function tabs. It owns the device's profile list
// ("ProfileList.ini" in the profile folder), creates and deletes the profile files
// ("<id>.Json") and tells the main window which profile is current; the main window then
// has the page load it.
//
// Set-up, once the page knows its device: SetDeviceKind, SetPaths, LoadProfileList.
// Afterwards the list file is the authority: every change re-reads it, changes it and
// writes it whole, and the combo box follows. When the file cannot be written, the list
// and the combo box stay as they were and the operation says so. Identifiers from the
// list name files only when they are plain (ProfileList::IsPlainId); a file operation on
// any other is skipped and logged.
//
// UI thread only. Controls are looked up by name inside the panel, so every page has its own.

#include "profiles/profile_list.h"
#include "ui/horizontal_layout_ui.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumora {

class CComboUI;
class COptionUI;

class CDeviceProfileUI : public CHorizontalLayoutUI {
public:
    // NewProfile stops at this many; copies and imports do not.
    static constexpr int kMaxNewProfiles = 50;
    static constexpr int kItemHeight = 30;
    // The eight function tabs, by tab number 1 to 8.
    static constexpr std::array<std::string_view, 8> kTabNames = {
        "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
        "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};

    enum class Result {
        Done,
        Unchanged,   // nothing to do, or refused (logged)
        NotWritten,  // a file could not be written; the list is as it was
    };
    // RenameProfile's results.
    static constexpr int kRenameTaken = 0;
    static constexpr int kRenamed = 1;
    static constexpr int kRenameBlank = 2;
    static constexpr int kRenameNotWritten = 3;
    static constexpr int kRenameNoProfile = 4;

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    // 1 keyboard, 2 mouse, 3 mouse pad, 7 headset (receivers count as their device).
    void SetDeviceKind(int kind);
    int GetDeviceKind() const { return device_kind_; }
    void SetPaths(const std::filesystem::path& folder, const std::filesystem::path& default_profile);
    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path ListPath() const;

    // Reads the list (a damaged one is kept aside and rebuilt from the profile files in
    // the folder, or starts with "profile1"), fills the combo box, selects the stored
    // profile without notification and shows the tabs of the device kind.
    void LoadProfileList();
    // Selects the profile in the combo box (notifying only when asked), shows its name in
    // the name field and makes it current and selected in the list. An index out of range
    // selects 0. false when the list could not be written.
    bool SelectProfile(int index, bool notify);
    int GetSelectedIndex() const;
    std::string GetNameEditText() const;
    void SetNameEditText(std::string_view text);
    void ShowProfileMenu(bool show);
    bool IsProfileMenuShown() const;
    // The list re-read from the file (macro deletion across profiles).
    int GetProfileCount();
    // Folder + identifier + ".Json" of a profile of the list as GetProfileCount read it;
    // empty for an index out of range or an identifier that is not plain.
    std::filesystem::path GetListedProfilePath(int index);

    // A profile made from the default profile, appended and selected in the list (the
    // combo box keeps its selection). Nothing once kMaxNewProfiles exist.
    Result NewProfile();
    // Removes the selected profile and its file and selects the profile that took its
    // place (the one before it when it was the last), without notification: the caller
    // applies that selection at once. The last profile is kept.
    Result DeleteProfile();
    // A copy of the selected profile's file under a new identifier, appended.
    Result CopyProfile();
    // kRenamed, kRenameTaken (another profile has the name), kRenameBlank, kRenameNotWritten
    // or kRenameNoProfile.
    int RenameProfile(std::string_view name);
    // The selected profile's file made anew from the default profile; a headset keeps
    // its custom equalisers. The caller asks the user first.
    Result ResetProfile();
    // A profile file from elsewhere, added under the file's title. Only an object with
    // both names is taken.
    Result ImportProfile(const std::filesystem::path& path);
    // The selected profile's document written to path.
    Result ExportProfile(const std::filesystem::path& path);

    // The identifier of the current profile; empty when there is none or it is not plain.
    const std::string& GetCurrentId() const { return current_id_; }
    // Marks tab 1 to 8 as selected without notification; any other number clears all.
    void SelectTab(int tab);

    // The list as last read or written.
    const ProfileList& List() const { return list_; }

private:
    CComboUI* Combo() const;
    CControlUI* NameEdit() const;
    COptionUI* TabOption(int tab) const;
    std::filesystem::path ProfilePath(const std::string& id) const;
    bool HasFolder() const;

    // The list file as it is now; when it cannot be used it is kept aside and the list
    // last read stands in (or, at the start, one rebuilt from the profile files).
    // from_disk tells whether it is the file's.
    ProfileList ReadListForChange(bool* from_disk = nullptr);
    ProfileList RebuildList();
    bool WriteList(const ProfileList& list);
    // Adopts a written list and makes the combo box show it with `selection` selected,
    // without any notification.
    void Adopt(ProfileList list, int selection);
    // Writes a profile document; a damaged file at the path is kept aside first.
    bool WriteProfile(const std::filesystem::path& path, const Json::Value& document);
    // A new profile's file: `document` (or an empty object) with the two names.
    bool WriteNewProfile(const std::string& id, const std::string& name, Json::Value document);
    void ShowTabsOfKind();
    // An identifier that neither the list nor a file of the folder uses; empty when none is found.
    std::string NewId(const ProfileList& list) const;
    // Writes the new profile's file, then the list with it appended; the file goes again
    // when the list cannot be written. The combo box keeps its selection.
    Result AddProfile(ProfileList list, const std::string& name, const Json::Value& document, bool select);

    int device_kind_ = 0;
    std::filesystem::path folder_;
    std::filesystem::path default_profile_;
    std::string current_id_;
    ProfileList list_;
    ProfileList counted_;  // as GetProfileCount read it
};

}  // namespace lumora
