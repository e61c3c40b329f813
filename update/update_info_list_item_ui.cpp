/*
 * Implements the update-list row. Its skin is built by the dialog builder, and each setter finds
 * its part by name and changes it, doing nothing when that part is missing. SetState looks the
 * state up in a fixed table and applies the whole look at once: the state text, the progress
 * parts, the done mark, whether the check box may be used, and the label colours. The getters read
 * values back from the parts, and GetProperty exposes the same values by name as text.
 */
#include "update/update_info_list_item_ui.h"

#include <cstdio>

#include "platform/logger.h"
#include "ui/check_box_ui.h"
#include "ui/dialog_builder.h"
#include "ui/progress_ui.h"
#include "update/update_info.h"

namespace lumora {

namespace {
constexpr const char* kTag = "update";
constexpr std::uint32_t kOffered = 0xFF0099FF;
constexpr std::uint32_t kOfferedDisabled = 0xFF0078C8;
constexpr std::uint32_t kPlain = 0xFFFFFFFF;
constexpr std::uint32_t kPlainDisabled = 0xFF666666;

using S = UpdateRowState;
// Each UpdateRowState has one entry; SetState refuses a state that is missing here. Only
// kNeedUpdate and kUpdateFailed let the check box be used, and only kUpToDate uses the plain
// colours. Progress shows only for kDownloading and kInstalling, and the done mark only for
// kDownloaded.
constexpr CUpdateInfoListItemUI::StateLook kLooks[] = {
    {S::kNeedUpdate, "NeedUpdateText", false, false, true, kOffered, kOfferedDisabled},
    {S::kDownloadWait, "DownloadWaitText", false, false, false, kOffered, kOfferedDisabled},
    {S::kDownloading, "DownloadIngText", true, false, false, kOffered, kOfferedDisabled},
    {S::kDownloaded, "DownloadOkText", false, true, false, kOffered, kOfferedDisabled},
    {S::kInstalling, "UpdateIngText", true, false, false, kOffered, kOfferedDisabled},
    {S::kUpToDate, "UpdateOkText", false, false, false, kPlain, kPlainDisabled},
    {S::kUpdateFailed, "UpdateFailText", false, false, true, kOffered, kOfferedDisabled},
};

// Formats a colour as attribute text: "#" and eight uppercase hexadecimal digits, alpha first.
std::string Argb(std::uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "#%08X", static_cast<unsigned>(colour));
    return text;
}
}  // namespace

// Linear search of the seven entries; the pointer refers to static storage and stays valid for the
// whole program.
const CUpdateInfoListItemUI::StateLook* CUpdateInfoListItemUI::LookOf(int state) {
    for (const StateLook& look : kLooks)
        if (look.state == state) return &look;
    return nullptr;
}

std::unique_ptr<CUpdateInfoListItemUI> CUpdateInfoListItemUI::Build(IDialogBuilderCallback* callback,
                                                                    CPaintManagerUI* manager) {
    CDialogBuilder builder;
    // When building fails, root is null and the builder's error is logged. When the root is some
    // other kind of control, root frees it on return.
    std::unique_ptr<CControlUI> root = builder.Create(kXml, {}, callback, manager);
    auto* row = dynamic_cast<CUpdateInfoListItemUI*>(root.get());
    if (!row) {
        LOG_ERROR(kTag, "update row not built from %s: %s", std::string(kXml).c_str(),
                  root ? "its root is not an update row" : builder.GetError().ToString().c_str());
        return nullptr;
    }
    // Ownership moves from the base-class pointer to the typed one: the object is released first
    // and then wrapped again, so it is deleted exactly once.
    root.release();
    return std::unique_ptr<CUpdateInfoListItemUI>(row);
}

std::string_view CUpdateInfoListItemUI::GetClass() const { return kClassName; }

bool CUpdateInfoListItemUI::IsA(std::string_view kind) const {
    // Matches its own kind without regard to case and otherwise defers to the list element, so a
    // search for list elements still finds this row.
    return UiText::EqualsNoCase(kind, "UpdateInfoListItem") || CListContainerElementUI::IsA(kind);
}

// Searched anew on each call; a missing part yields null, which each caller checks.
CControlUI* CUpdateInfoListItemUI::Part(std::string_view name) const { return FindSubControl(name); }

// Null both when the part is absent and when it is not a check box.
CCheckBoxUI* CUpdateInfoListItemUI::Check() const { return dynamic_cast<CCheckBoxUI*>(Part("check_name_select")); }

void CUpdateInfoListItemUI::SetRowName(std::string_view name) {
    if (CCheckBoxUI* check = Check()) check->SetText(name);
}

std::string CUpdateInfoListItemUI::GetRowName() const {
    const CCheckBoxUI* check = Check();
    return check ? check->GetText() : std::string();
}

void CUpdateInfoListItemUI::SetCurrentVersion(std::string_view version) {
    if (CControlUI* label = Part("OldRev")) label->SetText(version);
}

std::string CUpdateInfoListItemUI::GetCurrentVersion() const {
    const CControlUI* label = Part("OldRev");
    return label ? label->GetText() : std::string();
}

void CUpdateInfoListItemUI::SetLatestVersion(std::string_view version) {
    if (CControlUI* label = Part("updateRev")) {
        label->SetText(version);
        // An empty version hides the label, so a row with nothing to offer shows no latest
        // version.
        label->SetVisible(!version.empty());
    }
}

std::string CUpdateInfoListItemUI::GetLatestVersion() const {
    const CControlUI* label = Part("updateRev");
    return label ? label->GetText() : std::string();
}

void CUpdateInfoListItemUI::SetState(int state) {
    // Returning early matters: setting the same state again during a download would otherwise
    // reset the progress to 0 through ShowProgress.
    if (state == state_) return;
    const StateLook* look = LookOf(state);
    // An unknown state is logged and leaves the row as it was, state_ included.
    if (!look) {
        LOG_WARNING(kTag, "row %s: no state %d", GetRowName().c_str(), state);
        return;
    }
    state_ = state;
    if (CControlUI* text = Part("update_status_text")) {
        // The look's text is a language identifier, so it is marked as resource text before it is
        // set.
        text->SetResourceText(true);
        text->SetText(look->text);
    }
    ShowProgress(look->progress);
    ShowDoneMark(look->done);
    EnableCheck(look->checkEnabled);
    SetCheckTextColours(look->colour, look->colour, look->disabledColour);
}

void CUpdateInfoListItemUI::SetProgress(int value) {
    if (auto* bar = dynamic_cast<CProgressUI*>(Part("update_status_ing"))) bar->SetValue(value);
    // Example: 42 sets the bar to 42 and the text to "42%"; the value is passed on without
    // clamping.
    if (CControlUI* text = Part("update_progress_value")) text->SetText(std::to_string(value) + "%");
}

int CUpdateInfoListItemUI::GetProgress() const {
    const auto* bar = dynamic_cast<const CProgressUI*>(Part("update_status_ing"));
    return bar ? bar->GetValue() : 0;
}

void CUpdateInfoListItemUI::ShowProgress(bool show) {
    SetProgress(0);
    for (std::string_view name : {"update_status_ing", "update_progress_value"})
        if (CControlUI* part = Part(name)) part->SetVisible(show);
}

void CUpdateInfoListItemUI::ShowDoneMark(bool show) {
    if (CControlUI* mark = Part("update_status_ok")) mark->SetVisible(show);
}

void CUpdateInfoListItemUI::EnableCheck(bool enabled) {
    if (CCheckBoxUI* check = Check()) check->SetEnabled(enabled);
}

bool CUpdateInfoListItemUI::IsCheckEnabled() const {
    const CCheckBoxUI* check = Check();
    return check && check->IsEnabled();
}

void CUpdateInfoListItemUI::SetCheck(bool checked) {
    if (CCheckBoxUI* check = Check()) check->SetCheck(checked, true);
}

bool CUpdateInfoListItemUI::IsChecked() const {
    const CCheckBoxUI* check = Check();
    // A row without a check box reads as unchecked, and IsCheckEnabled reads it as disabled.
    return check && check->GetCheck();
}

void CUpdateInfoListItemUI::SetCheckTextColours(std::uint32_t normal, std::uint32_t selected, std::uint32_t disabled) {
    CCheckBoxUI* check = Check();
    if (!check) return;
    // Each colour is set through its attribute text, in the same form a skin uses, and the check
    // box is then redrawn.
    check->SetAttribute("textcolor", Argb(normal));
    check->SetAttribute("selectedtextcolor", Argb(selected));
    check->SetAttribute("disabledtextcolor", Argb(disabled));
    check->Invalidate();
}

std::optional<std::string> CUpdateInfoListItemUI::GetProperty(std::string_view name) const {
    // Names match without regard to case, and values come back as text, "checked" as "1" or "0";
    // any other name goes to the list element.
    if (UiText::EqualsNoCase(name, "state")) return std::to_string(state_);
    if (UiText::EqualsNoCase(name, "rowname")) return GetRowName();
    if (UiText::EqualsNoCase(name, "currentversion")) return GetCurrentVersion();
    if (UiText::EqualsNoCase(name, "latestversion")) return GetLatestVersion();
    if (UiText::EqualsNoCase(name, "checked")) return IsChecked() ? "1" : "0";
    if (UiText::EqualsNoCase(name, "progress")) return std::to_string(GetProgress());
    return CListContainerElementUI::GetProperty(name);
}

std::vector<std::string> CUpdateInfoListItemUI::PropertyNames() const {
    auto names = CListContainerElementUI::PropertyNames();
    // The row's own names are appended after the list element's, in the order GetProperty tests
    // them.
    names.insert(names.end(), {"state", "rowname", "currentversion", "latestversion", "checked", "progress"});
    return names;
}

}  // namespace lumora
