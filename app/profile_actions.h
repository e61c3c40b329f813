#pragma once
// The main window's part in the profile panels: the router rows of the profile buttons,
// the profile combo box and the function tabs; the 400 ms timer after a profile is
// chosen; and applying a profile to its page (the page loads it and writes it to the
// device). A row acts on the page and the panel that the notifying control belongs to,
// so every page's panel works whichever tab is selected. Failures reach the user as
// messages in the message window.
//
// UI thread only; owned by the main window, which forwards its timer 1055 here.

#include <string>
#include <string_view>
#include <vector>

#include "app/notify_router.h"
#include "profiles/device_profile_ui.h"

namespace lumora {

class CControlUI;
class CMainWnd;
class COrvaneUSBDevice;

class ProfileActions {
public:
    static constexpr unsigned kTimerApply = 1055;
    static constexpr unsigned kApplyDelayMs = 400;

    explicit ProfileActions(CMainWnd& window) : window_(window) {}

    void AddRoutes(NotifyRouter& router);
    // Timer 1055: the profiles chosen in the combo boxes meanwhile are applied.
    void OnApplyTimer();
    // The panel's selection becomes the page's current profile: SelectProfile, the
    // page's profile name, then LoadProfile, ValidateMacroAssignments, RefreshPage,
    // WriteDeviceSettings, CollectUsedMacros, WriteMacros and WriteCurrentKeyAssignments.
    void ApplySelection(COrvaneUSBDevice& page, CDeviceProfileUI& panel);

    // The page and the profile panel a control lies in; null outside of one.
    static COrvaneUSBDevice* PageOf(CControlUI* control);
    static CDeviceProfileUI* PanelOf(CControlUI* control);

    // The text of a language identifier with its "%d" replaced by the number.
    static std::string FormatCount(std::string_view text, long long number);

private:
    using Operation = void (ProfileActions::*)(COrvaneUSBDevice&, CDeviceProfileUI&);

    void NewProfile(COrvaneUSBDevice& page, CDeviceProfileUI& panel);
    void DeleteProfile(COrvaneUSBDevice& page, CDeviceProfileUI& panel);
    void CopyProfile(COrvaneUSBDevice& page, CDeviceProfileUI& panel);
    void RenameProfile(COrvaneUSBDevice& page, CDeviceProfileUI& panel);
    void ResetProfile(COrvaneUSBDevice& page, CDeviceProfileUI& panel);
    void ImportProfile(COrvaneUSBDevice& page, CDeviceProfileUI& panel);
    void ExportProfile(COrvaneUSBDevice& page, CDeviceProfileUI& panel);
    void ToggleMenu(COrvaneUSBDevice& page, CDeviceProfileUI& panel);
    void Chosen(COrvaneUSBDevice& page, CDeviceProfileUI& panel);

    // WriteMacros with the page's macros in use; its failures as messages.
    void WriteMacros(COrvaneUSBDevice& page);
    void ShowMessage(std::string_view text);
    void ReportIfNotWritten(CDeviceProfileUI::Result result);

    CMainWnd& window_;
    // Tab indexes of the pages whose choice waits for the timer.
    std::vector<int> pending_;
};

}  // namespace lumora
