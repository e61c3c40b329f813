/*
 * Wires the profile panel's buttons, profile list and function tabs into the notify router, and
 * runs the profile operations on the device page that holds the sender. Choosing a profile does
 * not apply it at once: the page's tab index is queued in pending_ and the apply timer is
 * restarted. OnApplyTimer later applies each queued page's current selection, reloading the page
 * from its profile and writing settings, macros and the key map to the device. Delete removes its
 * page from the queue and applies at once. Failed profile file writes reach the user through the
 * message window.
 */
#include "app/profile_actions.h"

#include <algorithm>

#include "app/device_hub.h"
#include "app/main_wnd.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_usb_device.h"
#include "platform/logger.h"
#include "ui/file_dialog.h"
#include "ui/msg_wnd.h"
#include "ui/resource_manager.h"

namespace lumora {

namespace {
constexpr const char* kTag = "main";
constexpr std::string_view kTitle = "message_title";
constexpr std::string_view kNotWritten = "message_profile_not_written";

// Starts with the control itself and goes up through its parents. Returns null when no control on
// the way has type T.
template <typename T>
T* Ancestor(CControlUI* control) {
    for (CControlUI* c = control; c; c = c->GetParent()) {
        if (auto* found = dynamic_cast<T*>(c)) return found;
    }
    return nullptr;
}
}  // namespace

COrvaneUSBDevice* ProfileActions::PageOf(CControlUI* control) { return Ancestor<COrvaneUSBDevice>(control); }

CDeviceProfileUI* ProfileActions::PanelOf(CControlUI* control) { return Ancestor<CDeviceProfileUI>(control); }

// Replaces only the first "%d" with the number, or appends the number after a space when there is
// none. For example, ("Wrote %d macros", 3) gives "Wrote 3 macros" and ("Macros:", 3) gives
// "Macros: 3".
std::string ProfileActions::FormatCount(std::string_view text, long long number) {
    std::string out(text);
    const size_t at = out.find("%d");
    if (at == std::string::npos) return out + " " + std::to_string(number);
    return out.replace(at, 2, std::to_string(number));
}

void ProfileActions::AddRoutes(NotifyRouter& router) {
    using Match = NotifyRouter::Match;
    using Row = NotifyRouter::Row;
    // Each row calls the member operation on this object with the sender's page and profile panel,
    // and drops the click if either is missing. The router's number is ignored.
    auto on = [this](Operation op) {
        return [this, op](TNotifyUI& msg, int) {
            COrvaneUSBDevice* page = PageOf(msg.pSender);
            CDeviceProfileUI* panel = PanelOf(msg.pSender);
            if (page && panel) (this->*op)(*page, *panel);
        };
    };
    const std::pair<const char*, Operation> buttons[] = {
        {"device_add_btn", &ProfileActions::NewProfile},
        {"device_sub_btn", &ProfileActions::DeleteProfile},
        {"device_export_btn", &ProfileActions::ExportProfile},
        {"device_import_btn", &ProfileActions::ImportProfile},
        {"device_copy_btn", &ProfileActions::CopyProfile},
        {"device_reset_btn", &ProfileActions::ResetProfile},
        {"device_profile_edit_save_btn", &ProfileActions::RenameProfile},
    };
    for (const auto& [name, op] : buttons) router.Add("click", 2, Row{Match::Name, name, nullptr, on(op), false});
    // This button is matched with ExactName, while the buttons above use Name.
    router.Add("click", 2,
               Row{Match::ExactName, "profile_fun_spread_btn", nullptr, on(&ProfileActions::ToggleMenu), false});
    router.Add("itemselect", 0,
               Row{Match::Name, "device_profile_combo", nullptr, on(&ProfileActions::Chosen), false});
    // Tabs are numbered from 1, so the tab named kTabNames[0] selects function page 1. Each row
    // captures its own tab number by value.
    for (int tab = 1; tab <= static_cast<int>(CDeviceProfileUI::kTabNames.size()); ++tab) {
        router.Add("selectchanged", 0,
                   Row{Match::Name, std::string(CDeviceProfileUI::kTabNames[static_cast<size_t>(tab - 1)]), nullptr,
                       [tab](TNotifyUI& msg, int) {
                           if (COrvaneUSBDevice* page = PageOf(msg.pSender)) page->SelectFunctionPage(tab);
                       },
                       false});
    }
}

// --- applying a profile

void ProfileActions::Chosen(COrvaneUSBDevice& page, CDeviceProfileUI& /*panel*/) {
    // A page is queued only once, however often its list changes before the timer fires.
    if (std::find(pending_.begin(), pending_.end(), page.TabIndex()) == pending_.end())
        pending_.push_back(page.TabIndex());
    // A quick run through the list applies only where it stops.
    window_.SetTimer(kTimerApply, kApplyDelayMs);
}

void ProfileActions::OnApplyTimer() {
    // The queue is taken out before anything is applied, and clear makes the moved-from vector
    // certainly empty. Pages queued during applying therefore wait for the next timer.
    const std::vector<int> pending = std::move(pending_);
    pending_.clear();
    for (int tab : pending) {
        // Pages are looked up again by tab, so a tab with no page or no profile panel is skipped.
        COrvaneUSBDevice* page = window_.Devices().Page(tab);
        CDeviceProfileUI* panel = page ? page->ProfilePanel() : nullptr;
        if (page && panel) ApplySelection(*page, *panel);
    }
}

void ProfileActions::ApplySelection(COrvaneUSBDevice& page, CDeviceProfileUI& panel) {
    // With no selection (a negative index), nothing is applied.
    const int index = panel.GetSelectedIndex();
    if (index < 0) return;
    // A false result from SelectProfile is reported only at the end, after the page has been
    // reloaded and written anyway.
    const bool listed = panel.SelectProfile(index, false);
    page.SetProfileName(panel.GetCurrentId());
    LOG_INFO(kTag, "%s page: profile %d (%s) applied", page.KindName().c_str(), index, panel.GetCurrentId().c_str());
    // The order is load, macro check and page refresh first, then the device writes: settings,
    // macros, custom colours for a keyboard page only, and finally the key map.
    page.LoadProfile();
    page.ValidateMacroAssignments();
    page.RefreshPage();
    page.WriteDeviceSettings(0, 0, 1, window_.ScreenWidth(), window_.ScreenHeight());
    WriteMacros(page);
    if (auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(&page)) keyboard->ReloadCustomColours();
    page.WriteCurrentKeyAssignments(0);
    if (!listed) ShowMessage(kNotWritten);
}

void ProfileActions::WriteMacros(COrvaneUSBDevice& page) {
    const int result = page.WriteMacros(page.CollectUsedMacros());
    if (result < 0) {
        ShowMessage("message_text_7");
    } else if (result > 0) {
        ShowMessage(FormatCount(CResourceManager::GetInstance().Text("message_text_16"), result));
    }
}

// --- the panel's operations

void ProfileActions::NewProfile(COrvaneUSBDevice& /*page*/, CDeviceProfileUI& panel) {
    ReportIfNotWritten(panel.NewProfile());
}

void ProfileActions::DeleteProfile(COrvaneUSBDevice& page, CDeviceProfileUI& panel) {
    const CDeviceProfileUI::Result result = panel.DeleteProfile();
    ReportIfNotWritten(result);
    if (result != CDeviceProfileUI::Result::Done) return;
    // At once: a save before a timer fired would bring the deleted file back.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), page.TabIndex()), pending_.end());
    // The timer is stopped only when no other page is still waiting.
    if (pending_.empty()) window_.KillTimer(kTimerApply);
    // The panel's selection left after the delete is applied straight away.
    ApplySelection(page, panel);
}

void ProfileActions::CopyProfile(COrvaneUSBDevice& /*page*/, CDeviceProfileUI& panel) {
    ReportIfNotWritten(panel.CopyProfile());
}

void ProfileActions::RenameProfile(COrvaneUSBDevice& /*page*/, CDeviceProfileUI& panel) {
    const std::string name = panel.GetNameEditText();
    // An empty name does nothing and shows no message.
    if (name.empty()) return;
    // Any other rename result, success included, shows nothing.
    switch (panel.RenameProfile(name)) {
        case CDeviceProfileUI::kRenameTaken: ShowMessage("message_text_5"); break;
        case CDeviceProfileUI::kRenameBlank: ShowMessage("message_text_25"); break;
        case CDeviceProfileUI::kRenameNotWritten: ShowMessage(kNotWritten); break;
        default: break;
    }
}

void ProfileActions::ResetProfile(COrvaneUSBDevice& page, CDeviceProfileUI& panel) {
    // Reset goes ahead only when the confirmation returns 1.
    if (CMsgWnd::ShowMessage(&window_, kTitle, "message_text_22") != 1) return;
    const CDeviceProfileUI::Result result = panel.ResetProfile();
    ReportIfNotWritten(result);
    if (result != CDeviceProfileUI::Result::Done) return;
    page.LoadProfile();
    page.RefreshPage();
    // The audio colour styles go back to their defaults with the profile.
    window_.Audio().ResetStyles();
    page.WriteDeviceSettings(0, 0, 1, window_.ScreenWidth(), window_.ScreenHeight());
    const DeviceHub::Family family = DeviceHub::FamilyOf(page.DeviceKind());
    // Macros and the key map are written only for the keyboard and mouse families; other pages get
    // only the settings.
    if (family == DeviceHub::Family::Keyboard || family == DeviceHub::Family::Mouse) {
        WriteMacros(page);
        page.WriteCurrentKeyAssignments(0);
    }
}

void ProfileActions::ImportProfile(COrvaneUSBDevice& /*page*/, CDeviceProfileUI& panel) {
    const auto path = CFileDialog::GetOpenFileName(&window_, CFileDialog::kProfileFilter,
                                                   CResourceManager::GetInstance().Text("profile_import_title"));
    if (!path) return;
    ReportIfNotWritten(panel.ImportProfile(*path));
}

void ProfileActions::ExportProfile(COrvaneUSBDevice& /*page*/, CDeviceProfileUI& panel) {
    // The profile's name proposes the file's; a name is no path.
    const int selected = panel.GetSelectedIndex();
    // An out-of-range selection proposes an empty name.
    std::string proposed =
        selected >= 0 && selected < panel.List().Count() ? panel.List().entries[static_cast<size_t>(selected)].name : "";
    // For example, a profile named A/B proposes the file name A_B.
    std::replace(proposed.begin(), proposed.end(), '/', '_');
    const auto path = CFileDialog::GetSaveFileName(&window_, CFileDialog::kProfileFilter, proposed,
                                                   CResourceManager::GetInstance().Text("profile_export_title"));
    if (!path) return;
    ReportIfNotWritten(panel.ExportProfile(*path));
}

void ProfileActions::ToggleMenu(COrvaneUSBDevice& /*page*/, CDeviceProfileUI& panel) {
    panel.ShowProfileMenu(!panel.IsProfileMenuShown());
}

// --- messages

void ProfileActions::ShowMessage(std::string_view text) { CMsgWnd::ShowMessage(&window_, kTitle, text); }

void ProfileActions::ReportIfNotWritten(CDeviceProfileUI::Result result) {
    // Done and every other result stay silent.
    if (result == CDeviceProfileUI::Result::NotWritten) ShowMessage(kNotWritten);
}

}  // namespace lumora
