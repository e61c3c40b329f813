#pragma once
// The main window's part in the key assignment panels and the recoil editor: the router
// rows of their lists, options, edits and buttons and of the keys on the device
// pictures, the key capture for the key text field, and what a change does to the page:
// applied at once to the key list in memory and the key labels, written to the device
// and the profile file on "key_butt_prosave". A row acts on the page and the panel that
// the notifying control belongs to. Failures reach the user as messages in the message
// window.
//
// UI thread only; owned by the main window.

#include <cstddef>
#include <optional>
#include <string_view>

#include "app/notify_router.h"
#include "platform/hook_records.h"

namespace lumora {

class CControlUI;
class CKeySetControlUI;
class CMainWnd;
class COrvaneMouseDevice;
class COrvaneUSBDevice;
class CShootControlUI;

class PanelActions {
public:
    explicit PanelActions(CMainWnd& window) : window_(window) {}

    void AddRoutes(NotifyRouter& router);

    // Key n of a page's picture was clicked: the key opens in the page's key panel. On a
    // mouse the only key with the left button is not opened ("message_text_6"), so a
    // mouse always keeps one.
    void OpenKey(COrvaneUSBDevice& page, int key);
    // The panel's controls become the open key's entry in the page's key list (memory
    // only), the key labels follow, and the buttons tell that changes wait.
    void Apply(COrvaneUSBDevice& page, CKeySetControlUI& panel);
    // "key_butt_prosave": the macros the key list uses, then the key map to the device,
    // then the profile file.
    void WriteToDevice(COrvaneUSBDevice& page, CKeySetControlUI& panel);
    // A key pressed while a key text field had the focus (the single-key capture's hook
    // message): the row of the key table with its scan code is captured by that field's
    // panel. false when no panel took it.
    bool OnCapturedKey(const KeyHookRecord& key);
    // "shootdate_save_btn": the four patterns to the mouse.
    void SendRecoil(COrvaneMouseDevice& page);

    // The key table row of a set-1 scan code; nothing for a key the table has not.
    static std::optional<std::size_t> KeyRowOfScanCode(std::uint32_t scan_code, bool extended);

    static CKeySetControlUI* KeyPanelOf(CControlUI* control);
    static CShootControlUI* ShootPanelOf(CControlUI* control);

private:
    void ShowMessage(std::string_view text);
    void AddKeyPanelRoutes(NotifyRouter& router);
    void AddShootRoutes(NotifyRouter& router);

    CMainWnd& window_;
};

}  // namespace lumora
