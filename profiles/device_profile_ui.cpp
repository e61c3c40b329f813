/*
 * Drives the profile panel of one device. The panel works on a folder that holds a list file and
 * one profile file per listed profile, named by its identifier plus the profile extension, and on
 * a combo that shows the list's names. Every operation re-reads the list through
 * ReadListForChange. Adding, deleting, renaming and selecting write the changed list first and
 * then hand it to Adopt, which stores it in list_ and brings the combo rows and selection in line.
 * The list file is the authority: adding writes the profile file before the list, and deleting
 * writes the list before removing the file. Identifiers pass IsPlainId before a path is built from
 * them, and damaged files are kept aside before they are replaced.
 */
#include "profiles/device_profile_ui.h"

#include "platform/logger.h"
#include "profiles/json_fields.h"
#include "profiles/json_file.h"
#include "ui/combo_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/option_ui.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace lumora {
namespace {

constexpr const char* kTag = "profiles";
constexpr const char* kName = "profilename";
constexpr const char* kId = "profileUUID";
constexpr const char* kDevice = "Device";
// What a headset keeps through a reset: the user's own equalisers.
constexpr const char* kHeadsetKeeps[] = {"CustomEQNameInfo", "CustomEQHzValueInfo"};
// New identifiers are tried this often before giving up; each try is a later time stamp.
constexpr int kIdAttempts = 1000;

// Device kinds as SetDeviceKind and ShowTabsOfKind receive them; the two receiver kinds are mapped
// onto the keyboard and the mouse.
constexpr int kKindKeyboard = 1;
constexpr int kKindMouse = 2;
constexpr int kKindMousePad = 3;
constexpr int kKindMouseReceiver = 6;
constexpr int kKindHeadset = 7;
constexpr int kKindKeyboardReceiver = 9;

using F = JsonFields;

// Checked in order: the size is asked for only after is_regular_file succeeded, and any error
// makes the result false.
bool FileHasBytes(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0 && !ec;
}

// An empty text counts as blank too, since all_of holds over nothing. Example: "" and "  \t" are
// blank, " a" is not.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

void LogNotPlain(const char* what, const std::string& id) {
    LOG_WARNING(kTag, "%s skipped: the profile identifier \"%s\" is not a plain file name", what, id.c_str());
}

}  // namespace

std::string_view CDeviceProfileUI::GetClass() const { return "DeviceProfileUI"; }

bool CDeviceProfileUI::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "DeviceProfile") || CHorizontalLayoutUI::IsA(kind);
}

// Example: kind 9 becomes 1 before it is stored, so a keyboard behind a receiver shows the
// keyboard's tabs and joins the group "device_function_tab_1".
void CDeviceProfileUI::SetDeviceKind(int kind) {
    if (kind == kKindKeyboardReceiver) kind = kKindKeyboard;
    if (kind == kKindMouseReceiver) kind = kKindMouse;
    device_kind_ = kind;
    // The pages share one window: each panel's tabs form a group of their own.
    const std::string group = "device_function_tab_" + std::to_string(kind);
    for (int tab = 1; tab <= static_cast<int>(kTabNames.size()); ++tab) {
        if (COptionUI* option = TabOption(tab)) option->SetGroup(group);
    }
}

void CDeviceProfileUI::SetPaths(const std::filesystem::path& folder, const std::filesystem::path& default_profile) {
    folder_ = folder;
    default_profile_ = default_profile;
}

std::filesystem::path CDeviceProfileUI::ListPath() const {
    // Without a folder the path is empty; callers check HasFolder before reading or writing it.
    return HasFolder() ? folder_ / ProfileList::kFileName : std::filesystem::path();
}

bool CDeviceProfileUI::HasFolder() const { return !folder_.empty(); }

std::filesystem::path CDeviceProfileUI::ProfilePath(const std::string& id) const {
    // Takes id as given; every caller passes an identifier that IsPlainId accepted or one just
    // made by MakeTimestampId.
    return folder_ / (id + std::string(ProfileList::kProfileExtension));
}

CComboUI* CDeviceProfileUI::Combo() const { return dynamic_cast<CComboUI*>(FindSubControl("device_profile_combo")); }

CControlUI* CDeviceProfileUI::NameEdit() const { return FindSubControl("device_profile_name_edit"); }

COptionUI* CDeviceProfileUI::TabOption(int tab) const {
    // Tabs are numbered from 1: tab 1 looks up kTabNames[0], and 0 or a number past the table
    // gives null.
    if (tab < 1 || tab > static_cast<int>(kTabNames.size())) return nullptr;
    return dynamic_cast<COptionUI*>(FindSubControl(kTabNames[static_cast<size_t>(tab - 1)]));
}

// --- the list file

ProfileList CDeviceProfileUI::ReadListForChange(bool* from_disk) {
    // from_disk is cleared first, so every early return reports a list not read from the file.
    if (from_disk) *from_disk = false;
    if (!HasFolder()) return {};
    const std::filesystem::path path = ListPath();
    const Json::Value document = CJsonFile::ReadJson(path);
    ProfileList list = ProfileList::FromDocument(document);
    // from_disk becomes true only for a non-empty list parsed from the file.
    if (!list.Empty()) {
        if (from_disk) *from_disk = true;
        return list;
    }
    // An honest empty list carries nothing; anything else with content is kept aside
    // before the next write replaces it.
    const Json::Value& elements = F::Member(document, "profilelist");
    // Example: {"profilelist": []} is an honest empty list and is not copied; a file of broken
    // text, or with "profilelist" as a string, is kept aside.
    const bool emptyList = elements.isArray() && elements.size() == 0;
    if (FileHasBytes(path) && !emptyList) {
        if (CJsonFile::KeepAside(path).empty())
            LOG_ERROR(kTag, "the damaged profile list %s could not be kept aside", path.c_str());
    }
    // The list in memory is preferred to a rebuild, so the user's names and order outlast a
    // damaged file.
    if (!list_.Empty()) {
        LOG_WARNING(kTag, "the profile list %s is unusable; the list last read stands in", path.c_str());
        return list_;
    }
    return RebuildList();
}

ProfileList CDeviceProfileUI::RebuildList() {
    // Every profile file of the folder stays listed, so none is orphaned by a lost list.
    ProfileList list = ProfileList::FromProfileFiles(folder_);
    if (!list.Empty()) {
        LOG_WARNING(kTag, "profile list of %s rebuilt from %d profile files", folder_.c_str(), list.Count());
        return list;
    }
    // With no profile files either, a first profile is made from the default profile, so a rebuilt
    // list always has one entry; the entry is added even when its file could not be written.
    const std::string name = "profile1";
    const std::string id = CJsonFile::MakeTimestampId();
    if (!WriteNewProfile(id, name, CJsonFile::ReadJson(default_profile_)))
        LOG_ERROR(kTag, "the first profile's file could not be written in %s", folder_.c_str());
    list.entries.push_back(ProfileList::MakeEntry(name, id));
    return list;
}

bool CDeviceProfileUI::WriteList(const ProfileList& list) {
    if (!HasFolder()) return false;
    if (!CJsonFile::WriteJson(ListPath(), list.ToDocument())) {
        LOG_ERROR(kTag, "the profile list %s could not be written; it stays as it was", ListPath().c_str());
        return false;
    }
    return true;
}

// Target row: selection when it lies within the list, else 0, or -1 for an empty list; for
// example, count 3 and selection 5 give 0. Existing rows are reused and renamed only when their
// text differs, surplus rows go from the end, and missing rows are appended.
void CDeviceProfileUI::Adopt(ProfileList list, int selection) {
    list_ = std::move(list);
    CComboUI* combo = Combo();
    if (!combo) return;
    const int count = list_.Count();
    const int target = selection >= 0 && selection < count ? selection : (count > 0 ? 0 : -1);
    // Rows that go must not be selected: removing a selected row selects another, with notification.
    if (combo->GetCurSel() >= count) combo->SelectItem(-1, false, false);
    while (combo->GetCount() > count) combo->RemoveAt(combo->GetCount() - 1);
    for (int i = 0; i < count; ++i) {
        const std::string& name = list_.entries[static_cast<size_t>(i)].name;
        if (CControlUI* row = combo->GetItemAt(i)) {
            if (row->GetText() != name) row->SetText(name);
            continue;
        }
        auto row = std::make_unique<CListLabelElementUI>();
        row->SetFixedHeight(kItemHeight);
        row->SetText(name);
        combo->Add(std::move(row));
    }
    // The final selection is silent; SelectProfile raises the notification itself when asked.
    combo->SelectItem(target, false, false);
}

// --- profile files

bool CDeviceProfileUI::WriteProfile(const std::filesystem::path& path, const Json::Value& document) {
    // Only a file with bytes that does not read as an object is copied aside. The read and the
    // copy happen only when the earlier checks call for them, and a failed copy stops the write so
    // the bytes stay.
    if (FileHasBytes(path) && !CJsonFile::ReadJson(path).isObject() && CJsonFile::KeepAside(path).empty()) {
        LOG_ERROR(kTag, "profile %s not written: the damaged file could not be kept aside", path.c_str());
        return false;
    }
    if (!CJsonFile::WriteJson(path, document)) {
        LOG_ERROR(kTag, "profile %s could not be written", path.c_str());
        return false;
    }
    return true;
}

bool CDeviceProfileUI::WriteNewProfile(const std::string& id, const std::string& name, Json::Value document) {
    // A non-plain identifier writes nothing and reports failure, since it would become part of the
    // file's path.
    if (!ProfileList::IsPlainId(id)) return false;
    // A source that is no profile document still gives a profile: the page fills it from
    // the default profile when it loads it.
    if (!document.isObject()) document = Json::Value(Json::objectValue);
    // Name and identifier are stamped into the document, replacing whatever it held, so a copied
    // or imported document carries its new identity.
    document[kName] = name;
    document[kId] = id;
    return WriteProfile(ProfilePath(id), document);
}

// --- set-up and selection

void CDeviceProfileUI::LoadProfileList() {
    // State is cleared first, so no identifier or list of an earlier load outlives this one.
    current_id_.clear();
    list_ = ProfileList();
    if (!HasFolder()) {
        LOG_ERROR(kTag, "the profile panel has no profile folder; no profiles");
        Adopt({}, -1);
        ShowTabsOfKind();
        return;
    }
    bool from_disk = false;
    ProfileList list = ReadListForChange(&from_disk);
    // A list that did not come from the file (rebuilt or taken from memory) is written so the disk
    // matches what is shown; a failed write is logged and the list is still shown.
    if (!from_disk && !WriteList(list)) LOG_ERROR(kTag, "the profile list is shown but not stored");
    Adopt(std::move(list), -1);
    // Opens the profile the list marks as selected; SelectProfile re-reads the list and falls back
    // to row 0 for a select out of range.
    SelectProfile(list_.select, false);
    ShowTabsOfKind();
}

bool CDeviceProfileUI::SelectProfile(int index, bool notify) {
    bool from_disk = false;
    ProfileList list = ReadListForChange(&from_disk);
    if (list.Empty()) return false;
    // Example: index -1 or 7 with 3 profiles becomes 0.
    if (index < 0 || index >= list.Count()) index = 0;
    const ProfileListEntry& entry = list.entries[static_cast<size_t>(index)];
    SetNameEditText(entry.name);
    // An identifier that is not a plain file name leaves current_id_ empty, so no file is tied to
    // the selection.
    current_id_ = ProfileList::IsPlainId(entry.id) ? entry.id : std::string();
    if (current_id_.empty()) LogNotPlain("loading the profile", entry.id);
    bool written = true;
    // The list is written only when it differs from the file: another selection, a select value
    // the list marked as repaired, or a list that was not read from disk.
    if (list.select != index || list.selectRepaired || !from_disk) {
        list.select = index;
        list.selectRepaired = false;
        written = WriteList(list);
    }
    // After a failed write, list_ is not replaced; only the combo row changes, with the
    // notification if one was asked for.
    if (written) {
        Adopt(std::move(list), index);
        if (notify) {
            // The selection was made silently above; the notification is what was asked for.
            if (CComboUI* combo = Combo()) {
                combo->SelectItem(-1, false, false);
                combo->SelectItem(index, false, true);
            }
        }
    } else if (CComboUI* combo = Combo()) {
        combo->SelectItem(index, false, notify);
    }
    return written;
}

int CDeviceProfileUI::GetSelectedIndex() const {
    const CComboUI* combo = Combo();
    return combo ? combo->GetCurSel() : -1;
}

std::string CDeviceProfileUI::GetNameEditText() const {
    const CControlUI* edit = NameEdit();
    return edit ? edit->GetText() : std::string();
}

void CDeviceProfileUI::SetNameEditText(std::string_view text) {
    if (CControlUI* edit = NameEdit()) edit->SetText(text);
}

void CDeviceProfileUI::ShowProfileMenu(bool show) {
    if (CControlUI* menu = FindSubControl("profile_menu_layout")) menu->SetVisible(show);
}

bool CDeviceProfileUI::IsProfileMenuShown() const {
    const CControlUI* menu = FindSubControl("profile_menu_layout");
    return menu && menu->GetVisibleFlag();
}

int CDeviceProfileUI::GetProfileCount() {
    // counted_ is the snapshot GetListedProfilePath indexes into, so GetProfileCount must come
    // first; an empty or unreadable list file falls back to list_.
    counted_ = HasFolder() ? ProfileList::FromDocument(CJsonFile::ReadJson(ListPath())) : ProfileList();
    if (counted_.Empty()) counted_ = list_;
    return counted_.Count();
}

std::filesystem::path CDeviceProfileUI::GetListedProfilePath(int index) {
    // Indexes outside counted_ give an empty path, as does an identifier that is not a plain file
    // name.
    if (index < 0 || index >= counted_.Count()) return {};
    const std::string& id = counted_.entries[static_cast<size_t>(index)].id;
    if (!ProfileList::IsPlainId(id)) {
        LogNotPlain("a listed profile's path", id);
        return {};
    }
    return ProfilePath(id);
}

void CDeviceProfileUI::SelectTab(int tab) {
    for (int i = 1; i <= static_cast<int>(kTabNames.size()); ++i) {
        // Exactly the given tab is selected and every other one deselected; a tab number outside
        // the table deselects them all.
        if (COptionUI* option = TabOption(i)) option->Selected(i == tab, false);
    }
}

void CDeviceProfileUI::ShowTabsOfKind() {
    auto show = [this](std::initializer_list<int> tabs, bool visible) {
        for (int tab : tabs) {
            if (COptionUI* option = TabOption(tab)) option->SetVisible(visible);
        }
    };
    // 2 keys, 3 macros, 4 system, 5 pointer, 6 voice, 7 voice changer, 8 virtual 7.1
    switch (device_kind_) {
        // Example: a keyboard hides only tab 5 (pointer); a mouse pad also hides macros, system
        // and keys; a headset hides those and shows the three voice tabs. Tabs not named keep
        // their visibility, and any other kind, such as a mouse, changes none.
        case kKindKeyboard: show({5}, false); break;
        case kKindMousePad: show({5, 3, 4, 2}, false); break;
        case kKindHeadset:
            show({5, 3, 4, 2}, false);
            show({6, 7, 8}, true);
            break;
        default: break;
    }
}

// --- operations

std::string CDeviceProfileUI::NewId(const ProfileList& list) const {
    // An identifier is accepted only when no list entry has it and no file of that name exists;
    // after 1000 misses the empty string reports failure.
    for (int attempt = 0; attempt < kIdAttempts; ++attempt) {
        std::string id = CJsonFile::MakeTimestampId();
        const bool listed = std::any_of(list.entries.begin(), list.entries.end(),
                                        [&](const ProfileListEntry& e) { return e.id == id; });
        std::error_code ec;
        // A file left from another run (or a clock set back) is never overwritten. A folder
        // that cannot be looked into fails at the write.
        if (!listed && !std::filesystem::exists(ProfilePath(id), ec)) return id;
    }
    LOG_ERROR(kTag, "no free profile identifier in %s", folder_.c_str());
    return {};
}

CDeviceProfileUI::Result CDeviceProfileUI::AddProfile(ProfileList list, const std::string& name,
                                                      const Json::Value& document, bool select) {
    // The profile file is written before the list names it, so a listed entry never points at a
    // file that failed to be written.
    const std::string id = NewId(list);
    if (id.empty() || !WriteNewProfile(id, name, document)) return Result::NotWritten;
    list.entries.push_back(ProfileList::MakeEntry(name, id));
    // With select, the new last row becomes the list's stored selection; the combo keeps its
    // current row either way, since Adopt receives GetSelectedIndex().
    if (select) list.select = list.Count() - 1;
    if (!WriteList(list)) {
        // Not listed, so not kept: the list is the authority.
        std::error_code ec;
        std::filesystem::remove(ProfilePath(id), ec);
        return Result::NotWritten;
    }
    Adopt(std::move(list), GetSelectedIndex());
    return Result::Done;
}

CDeviceProfileUI::Result CDeviceProfileUI::NewProfile() {
    CComboUI* combo = Combo();
    if (!combo || !HasFolder()) return Result::Unchanged;
    ProfileList list = ReadListForChange();
    // The limit is checked against both the combo and the list, so neither grows past
    // kMaxNewProfiles.
    if (combo->GetCount() >= kMaxNewProfiles || list.Count() >= kMaxNewProfiles) {
        LOG_INFO(kTag, "no new profile: %d exist already", list.Count());
        return Result::Unchanged;
    }
    const std::string name = list.NewProfileName();
    return AddProfile(std::move(list), name, CJsonFile::ReadJson(default_profile_), true);
}

CDeviceProfileUI::Result CDeviceProfileUI::DeleteProfile() {
    CComboUI* combo = Combo();
    const int sel = GetSelectedIndex();
    // Two profiles are required here in the combo and below in the list, so the last profile can
    // never be deleted.
    if (!combo || sel < 0 || combo->GetCount() < 2 || !HasFolder()) return Result::Unchanged;
    ProfileList list = ReadListForChange();
    if (sel >= list.Count() || list.Count() < 2) return Result::Unchanged;
    const ProfileListEntry removed = list.entries[static_cast<size_t>(sel)];
    list.entries.erase(list.entries.begin() + sel);
    // The next selection is the row that took the deleted one's place, or the new last row.
    // Example: deleting row 2 of 3 selects row 1; deleting row 0 selects row 0.
    const int next = std::min(sel, list.Count() - 1);
    list.select = next;
    if (!WriteList(list)) return Result::NotWritten;
    // The file goes only once the list no longer names it, and never while another entry does.
    const bool shared = std::any_of(list.entries.begin(), list.entries.end(),
                                    [&](const ProfileListEntry& e) { return e.id == removed.id; });
    // A non-plain identifier never becomes a path, and a shared one keeps its file. Otherwise the
    // file is removed; a failed removal is only logged and the deletion still counts as done.
    if (!ProfileList::IsPlainId(removed.id)) {
        LogNotPlain("deleting the profile file", removed.id);
    } else if (shared) {
        LOG_WARNING(kTag, "profile file %s kept: another profile of the list uses it", removed.id.c_str());
    } else {
        std::error_code ec;
        std::filesystem::remove(ProfilePath(removed.id), ec);
        if (ec) LOG_ERROR(kTag, "profile file of %s not deleted: %s", removed.id.c_str(), ec.message().c_str());
    }
    Adopt(std::move(list), next);
    return Result::Done;
}

CDeviceProfileUI::Result CDeviceProfileUI::CopyProfile() {
    const int sel = GetSelectedIndex();
    if (!Combo() || sel < 0 || !HasFolder()) return Result::Unchanged;
    ProfileList list = ReadListForChange();
    if (sel >= list.Count()) return Result::Unchanged;
    const ProfileListEntry source = list.entries[static_cast<size_t>(sel)];
    if (!ProfileList::IsPlainId(source.id)) {
        LogNotPlain("copying the profile", source.id);
        return Result::Unchanged;
    }
    // The copy reads the source's own file, so its settings are duplicated; the new row is
    // appended without being selected.
    const std::string name = list.CopyName(source.name);
    return AddProfile(std::move(list), name, CJsonFile::ReadJson(ProfilePath(source.id)), false);
}

int CDeviceProfileUI::RenameProfile(std::string_view name) {
    const int sel = GetSelectedIndex();
    if (!Combo() || sel < 0 || !HasFolder()) return kRenameNoProfile;
    // An empty name is blank too, so it is refused before the list is read.
    if (IsBlank(name)) return kRenameBlank;
    ProfileList list = ReadListForChange();
    if (sel >= list.Count()) return kRenameNoProfile;
    if (list.HasName(name, sel)) return kRenameTaken;
    ProfileListEntry& entry = list.entries[static_cast<size_t>(sel)];
    entry.name = std::string(name);
    const std::string id = entry.id;
    // The list is written before the file. Once the list is written the rename stands, even if the
    // file update below fails, which then reports kRenameNotWritten.
    if (!WriteList(list)) return kRenameNotWritten;
    Adopt(std::move(list), sel);
    SetNameEditText(name);
    if (!ProfileList::IsPlainId(id)) {
        LogNotPlain("renaming the profile file", id);
        return kRenamed;
    }
    // The file keeps a copy of its name; a missing or damaged file gets it when it is made anew.
    const std::filesystem::path path = ProfilePath(id);
    Json::Value document = CJsonFile::ReadJson(path);
    // A missing or non-object file is left alone and the rename still counts.
    if (!document.isObject()) return kRenamed;
    document[kName] = std::string(name);
    return WriteProfile(path, document) ? kRenamed : kRenameNotWritten;
}

CDeviceProfileUI::Result CDeviceProfileUI::ResetProfile() {
    const int sel = GetSelectedIndex();
    if (!Combo() || sel < 0 || !HasFolder()) return Result::Unchanged;
    ProfileList list = ReadListForChange();
    if (sel >= list.Count()) return Result::Unchanged;
    const ProfileListEntry& entry = list.entries[static_cast<size_t>(sel)];
    if (!ProfileList::IsPlainId(entry.id)) {
        LogNotPlain("resetting the profile", entry.id);
        return Result::Unchanged;
    }
    // The reset replaces the whole file with the default document; only the name, the identifier
    // and, for a headset, the custom equaliser sections survive.
    Json::Value document = CJsonFile::ReadJson(default_profile_);
    if (!document.isObject()) {
        // Writing nothing over the user's settings would only lose them.
        LOG_ERROR(kTag, "profile not reset: the default profile %s cannot be read", default_profile_.c_str());
        return Result::NotWritten;
    }
    const std::filesystem::path path = ProfilePath(entry.id);
    if (device_kind_ == kKindHeadset) {
        // Reads element 0 of the profile's own Device array; each kept key present there is copied
        // into element 0 of the default document.
        const Json::Value own = F::Element(F::Member(CJsonFile::ReadJson(path), kDevice), 0);
        for (const char* key : kHeadsetKeeps) {
            const Json::Value& kept = F::Member(own, key);
            if (!kept.isNull()) F::Field(F::Slot(F::Field(document, kDevice), 0), key) = kept;
        }
    }
    document[kName] = entry.name;
    document[kId] = entry.id;
    return WriteProfile(path, document) ? Result::Done : Result::NotWritten;
}

CDeviceProfileUI::Result CDeviceProfileUI::ImportProfile(const std::filesystem::path& path) {
    if (!Combo() || !HasFolder() || path.empty()) return Result::Unchanged;
    const Json::Value document = CJsonFile::ReadJson(path);
    if (!document.isObject() || !F::Member(document, kName).isString() || !F::Member(document, kId).isString()) {
        LOG_WARNING(kTag, "%s not imported: it is not a profile (an object with \"%s\" and \"%s\")", path.c_str(),
                    kName, kId);
        return Result::Unchanged;
    }
    ProfileList list = ReadListForChange();
    // The display name comes from the file's title; a blank title takes the next new-profile name
    // before ImportName adjusts it.
    std::string title = CJsonFile::FileTitle(path);
    if (IsBlank(title)) title = list.NewProfileName();
    const std::string name = list.ImportName(title);
    // The imported identifier is not used: NewId picks a fresh one and WriteNewProfile stamps it,
    // so an import never shares a file with a listed profile.
    return AddProfile(std::move(list), name, document, false);
}

CDeviceProfileUI::Result CDeviceProfileUI::ExportProfile(const std::filesystem::path& path) {
    const int sel = GetSelectedIndex();
    if (path.empty() || !Combo() || sel < 0 || !HasFolder()) return Result::Unchanged;
    ProfileList list = ReadListForChange();
    if (sel >= list.Count()) return Result::Unchanged;
    const std::string& id = list.entries[static_cast<size_t>(sel)].id;
    if (!ProfileList::IsPlainId(id)) {
        LogNotPlain("exporting the profile", id);
        return Result::Unchanged;
    }
    // The profile file is exported exactly as read from disk; a null document is not exported.
    const Json::Value document = CJsonFile::ReadJson(ProfilePath(id));
    if (document.isNull()) {
        LOG_ERROR(kTag, "profile %s not exported: its file cannot be read", id.c_str());
        return Result::NotWritten;
    }
    if (!CJsonFile::WriteJson(path, document)) {
        LOG_ERROR(kTag, "profile %s could not be exported to %s", id.c_str(), path.c_str());
        return Result::NotWritten;
    }
    return Result::Done;
}

}  // namespace lumora
