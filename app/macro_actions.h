#pragma once
// The main window's part in the macro panels: the router rows of the panels' buttons,
// the macro list, the delay edits and the step rows; the step menu (its commands arrive
// as menu clicks); recording, which it starts and stops through the input capture and
// whose hook messages it hands to the recording panel; and what a macro operation means
// beyond the panel: the questions and messages, the file dialogs, and when a macro is
// deleted, every profile's macro keys and the device's key map.
//
// A row acts on the page and the panel its control lies in, so both pages' panels work
// from scripts whichever tab is selected. One recording runs at a time; it ends with its
// stop button, when its page is no longer the one shown (another tab, an unplugged
// device), when the window hides, and when another capture replaces it. Ending saves the
// macro.
//
// UI thread only; owned by the main window.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "app/notify_router.h"
#include "platform/input_capture.h"
#include "ui/ui_rect.h"

namespace lumora {

class CControlUI;
class CMacroControlUI;
class CMainWnd;
class CMenuWnd;
class COrvaneUSBDevice;
struct WindowMessage;

class MacroActions {
public:
    static constexpr int kMenuAlignment = 6;  // left and top at the point
    static constexpr std::string_view kNotWritten = "message_macro_not_written";
    static constexpr std::string_view kNotAMacro = "message_macro_not_imported";

    explicit MacroActions(CMainWnd& window);
    ~MacroActions();
    MacroActions(const MacroActions&) = delete;
    MacroActions& operator=(const MacroActions&) = delete;

    void AddRoutes(NotifyRouter& router);
    // A hook message (WM_HOOK_KEY_KBMACRO_MSG, ...): to the recording panel when it is
    // the mode that panel records in.
    void OnHookMessage(const WindowMessage& msg);
    // A command of the step menu; false for a name that is none.
    bool OnMenuCommand(std::string_view name);
    // The recording stops when its page is no longer the one shown.
    void CheckRecordingPage();
    void CloseStepMenu();

    // Starts a capture in `mode` (4, 8, 16 or 32) with delay rule `rule` into the panel
    // of `page`; a running recording stops first.
    void StartRecording(COrvaneUSBDevice& page, CMacroControlUI& panel, int mode, int rule);
    // Ends the recording and saves its macro; `report` tells the user when it could not be saved.
    void StopRecording(bool report = true);
    bool Recording() const { return recording_panel_ != nullptr; }
    CMacroControlUI* RecordingPanel() const;
    CMenuWnd* StepMenu() const { return step_menu_.get(); }

    // The page and the macro panel a control lies in; null outside of one.
    static COrvaneUSBDevice* PageOf(CControlUI* control);
    static CMacroControlUI* PanelOf(CControlUI* control);

private:
    using Operation = void (MacroActions::*)(COrvaneUSBDevice&, CMacroControlUI&);

    void CreateMacro(COrvaneUSBDevice& page, CMacroControlUI& panel);
    void DeleteMacro(COrvaneUSBDevice& page, CMacroControlUI& panel);
    void RenameMacro(COrvaneUSBDevice& page, CMacroControlUI& panel);
    void ImportMacro(COrvaneUSBDevice& page, CMacroControlUI& panel);
    void ExportMacro(COrvaneUSBDevice& page, CMacroControlUI& panel);
    void StartFromButton(COrvaneUSBDevice& page, CMacroControlUI& panel);
    void OpenStepMenu(COrvaneUSBDevice& page, CMacroControlUI& panel);
    // Saves the macro and says so when its file could not be written.
    void Save(CMacroControlUI& panel);
    // The whole-profile write after the current profile's macro keys changed.
    void WriteKeysToDevice(COrvaneUSBDevice& page);
    void OnCaptureEnded();
    // The page's controls that must not change while a recording runs: the device
    // selector, the profile list and its operations, and the key assignment panel. The
    // function tabs and the other panels stay usable.
    void LockPage(COrvaneUSBDevice& page, bool locked);
    std::optional<UiRect> StopButtonRect(CMacroControlUI& panel) const;
    std::uint32_t NowMs() const;
    void ShowMessage(std::string_view text);
    bool Ask(std::string_view text);

    CMainWnd& window_;
    InputCapture::Session session_;
    CMacroControlUI* recording_panel_ = nullptr;
    COrvaneUSBDevice* recording_page_ = nullptr;
    std::weak_ptr<const int> recording_life_;
    std::unique_ptr<CMenuWnd> step_menu_;
    CMacroControlUI* menu_panel_ = nullptr;
    COrvaneUSBDevice* menu_page_ = nullptr;
    std::weak_ptr<const int> menu_life_;
};

}  // namespace lumora
