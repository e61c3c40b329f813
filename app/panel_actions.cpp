/*
 * Registers the router rows for the key assignment panel, the recoil editor and the clickable keys
 * of a device picture, and carries out what those rows ask for. Each row's action walks up from
 * the notifying control to the device page and panel around it, and does nothing when either is
 * missing. Key panel rows also need an open key. List, option and edit changes all go through
 * Apply, while WriteToDevice is the only step here that writes the key map. Key capture is
 * switched on and off with the key text field's focus, and OnCapturedKey feeds the hooked key into
 * the same Apply path.
 */
#include "app/panel_actions.h"

#include "app/main_wnd.h"
#include "app/profile_actions.h"
#include "devices/orvane_mouse_device.h"
#include "devices/orvane_usb_device.h"
#include "panels/key_set_control_ui.h"
#include "panels/shoot_control_ui.h"
#include "platform/logger.h"
#include "profiles/key_tables.h"
#include "transport/device_transport.h"
#include "ui/check_box_ui.h"
#include "ui/file_dialog.h"
#include "ui/msg_wnd.h"
#include "ui/resource_manager.h"

namespace lumora {

namespace {
constexpr const char* kTag = "panels";
constexpr std::string_view kTitle = "message_title";
constexpr std::string_view kKeyText = "keyset_keyboard_text_edit";
// OpenKey compares key list entries with this value by equality, so the type and both bytes must
// all match.
constexpr KeyFunction kLeftButton{keyfn::kMouseButton, 0x01, 0x00};

// Starts with the control itself and goes up through its parents, so a control that is itself a T
// is its own answer. Returns nullptr for a null control or when nothing matches.
template <typename T>
T* Ancestor(CControlUI* control) {
    for (CControlUI* c = control; c; c = c->GetParent()) {
        if (auto* found = dynamic_cast<T*>(c)) return found;
    }
    return nullptr;
}
}  // namespace

CKeySetControlUI* PanelActions::KeyPanelOf(CControlUI* control) { return Ancestor<CKeySetControlUI>(control); }

CShootControlUI* PanelActions::ShootPanelOf(CControlUI* control) { return Ancestor<CShootControlUI>(control); }

std::optional<std::size_t> PanelActions::KeyRowOfScanCode(std::uint32_t scan_code, bool extended) {
    for (std::size_t row = 0; row < kKeyboardScanCodeTable.size(); ++row) {
        const ScanCodeRow& entry = kKeyboardScanCodeTable[row];
        // Rows with a zero scan code are skipped, so scan code 0 never matches. The extended flag
        // must also agree, so one scan code with and without the extended prefix can land on
        // different rows. The first matching row wins.
        if (entry.scanCode != 0 && entry.scanCode == scan_code && (entry.extended != 0) == extended) return row;
    }
    return std::nullopt;
}

void PanelActions::AddRoutes(NotifyRouter& router) {
    using Match = NotifyRouter::Match;
    using Row = NotifyRouter::Row;
    // The keys of the device pictures ("key_" n).
    router.Add("click", 1, Row{Match::Prefix, "key_", nullptr, [this](TNotifyUI& msg, int n) {
                                   // Only the page is resolved here; OpenKey gets the key panel
                                   // from the page itself.
                                   if (COrvaneUSBDevice* page = ProfileActions::PageOf(msg.pSender)) OpenKey(*page, n);
                               }, false});
    AddKeyPanelRoutes(router);
    AddShootRoutes(router);
}

void PanelActions::AddKeyPanelRoutes(NotifyRouter& router) {
    using Match = NotifyRouter::Match;
    using Row = NotifyRouter::Row;
    using Op = std::function<void(COrvaneUSBDevice&, CKeySetControlUI&, int)>;
    // Turns a panel operation into a router action. It resolves the page and key panel from the
    // sender and drops the notification unless both exist and the panel has a key open. The
    // router's number is passed through unchanged.
    auto on = [](Op op) {
        return [op = std::move(op)](TNotifyUI& msg, int n) {
            COrvaneUSBDevice* page = ProfileActions::PageOf(msg.pSender);
            CKeySetControlUI* panel = KeyPanelOf(msg.pSender);
            if (page && panel && panel->HasKey()) op(*page, *panel, n);
        };
    };
    // The name is copied into a std::string, so the row does not depend on the caller's
    // string_view staying alive.
    auto named = [&router](std::string_view type, int stage, std::string_view name, NotifyRouter::Action action) {
        router.Add(type, stage, Row{Match::Name, std::string(name), nullptr, std::move(action), false});
    };
    // The shared action for controls whose change needs no panel-side step before it is stored.
    auto apply = [this](COrvaneUSBDevice& page, CKeySetControlUI& panel, int) { Apply(page, panel); };

    named("itemselect", 0, "keyset_function_combo", on([this](COrvaneUSBDevice& page, CKeySetControlUI& panel, int) {
              // The panel reacts to the new function first, so Build inside Apply sees the panel
              // as that reaction leaves it. The macro mode row below follows the same order.
              panel.OnFunctionSelected();
              Apply(page, panel);
          }));
    named("itemselect", 0, "keyset_macro_over_combo", on([this](COrvaneUSBDevice& page, CKeySetControlUI& panel, int) {
              panel.OnMacroModeSelected();
              Apply(page, panel);
          }));
    // Each of these lists only changes a value the panel reads in Build, so selecting an item
    // stores it at once.
    for (std::string_view list : {"keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mousewheel_combo",
                                  "keyset_mousedpi_combo", "keyset_media_combo", "keyset_system_combo",
                                  "keyset_macro_combo", "keyset_gunkey_combo", "keyset_combokey_combo"})
        named("itemselect", 0, list, on(apply));
    // n is the router's number for the sender and is handed to OnModifierOption before the change
    // is stored.
    router.Add("selectchanged", 0,
               Row{Match::Prefix, "key_ComBox_check_", nullptr,
                   on([this](COrvaneUSBDevice& page, CKeySetControlUI& panel, int n) {
                       panel.OnModifierOption(n);
                       Apply(page, panel);
                   }),
                   false});
    // These edits store their value when they lose the focus, not on each keystroke.
    for (std::string_view edit : {"keyset_mouseswing_num_edit", "keyset_mouseswing_delay_edit",
                                  "keyset_mouseswing_speed_edit", "keyset_mousewheel_num_edit",
                                  "keyset_mousewheel_delay_edit", "keyset_mousewheel_speed_edit",
                                  "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit", "keyset_macro_cycle_edit"})
        named("killfocus", 0, edit, on(apply));
    // The key text field captures the next key pressed while it has the focus.
    named("setfocus", 0, kKeyText, [this](TNotifyUI&, int) { window_.SendMessage(CMainWnd::kKeyCaptureMessage, 1); });
    // Both focus rows bypass on, so capture is switched on and off even when no key is open;
    // OnCapturedKey checks HasKey itself.
    named("killfocus", 0, kKeyText, [this](TNotifyUI&, int) { window_.SendMessage(CMainWnd::kKeyCaptureMessage, 0); });

    // Save only stores the panel into the in-memory key list, like any other change. Only prosave
    // writes to the device.
    named("click", 2, "key_butt_keysave", on(apply));
    // Unlike the rows above, default and cancel call no Apply.
    named("click", 2, "key_butt_keydefalut",
          on([](COrvaneUSBDevice&, CKeySetControlUI& panel, int) { panel.ShowDefault(); }));
    named("click", 2, "key_butt_keycancel",
          on([](COrvaneUSBDevice&, CKeySetControlUI& panel, int) { panel.Cancel(); }));
    named("click", 2, "key_butt_prosave",
          on([this](COrvaneUSBDevice& page, CKeySetControlUI& panel, int) { WriteToDevice(page, panel); }));
}

void PanelActions::AddShootRoutes(NotifyRouter& router) {
    using Match = NotifyRouter::Match;
    using Row = NotifyRouter::Row;
    using Op = std::function<void(COrvaneMouseDevice&, CShootControlUI&, int)>;
    // The page must be a mouse page: for any other device the dynamic_cast leaves page null and
    // the row does nothing. Unlike the key panel rows, no open key is required.
    auto on = [](Op op) {
        return [op = std::move(op)](TNotifyUI& msg, int n) {
            auto* page = dynamic_cast<COrvaneMouseDevice*>(ProfileActions::PageOf(msg.pSender));
            CShootControlUI* panel = ShootPanelOf(msg.pSender);
            if (page && panel) op(*page, *panel, n);
        };
    };
    auto named = [&router](std::string_view type, int stage, std::string_view name, NotifyRouter::Action action) {
        router.Add(type, stage, Row{Match::Name, std::string(name), nullptr, std::move(action), false});
    };
    // True only when the sender is an option control that is now selected. This ignores the
    // deselect notification sent by the option being left.
    auto selected = [](TNotifyUI& msg) {
        const auto* option = dynamic_cast<const COptionUI*>(msg.pSender);
        return option && option->IsSelected();
    };

    router.Add("selectchanged", 0,
               Row{Match::Prefix, "shoot_gun_op_", nullptr,
                   [on, selected](TNotifyUI& msg, int n) {
                       // The wrapped action is built for each notification and called at once with
                       // the same message and number.
                       if (selected(msg))
                           on([](COrvaneMouseDevice&, CShootControlUI& panel, int k) { panel.SelectPattern(k); })(msg, n);
                   },
                   false});
    router.Add("selectchanged", 0,
               Row{Match::Prefix, "bullet_op_", nullptr,
                   [on, selected](TNotifyUI& msg, int n) {
                       if (selected(msg))
                           on([](COrvaneMouseDevice&, CShootControlUI& panel, int k) { panel.SelectBullet(k); })(msg, n);
                   },
                   false});
    for (std::string_view check : {"bullet_x_check", "bullet_y_check"})
        named("selectchanged", 0, check,
              on([](COrvaneMouseDevice&, CShootControlUI& panel, int) { panel.UpdateCheckTexts(); }));
    // A false result from SaveBullet only shows the not-written message; nothing is undone here.
    for (std::string_view edit : {"bullet_x_eidt", "bullet_y_eidt", "bullet_delay_eidt"})
        named("killfocus", 0, edit, on([this](COrvaneMouseDevice&, CShootControlUI& panel, int) {
                  if (!panel.SaveBullet()) ShowMessage("message_recoil_not_written");
              }));
    named("click", 2, "bullet_selected_prev", on([](COrvaneMouseDevice&, CShootControlUI& panel, int) {
              panel.SelectBullet(panel.CurrentBullet() - 1);
          }));
    named("click", 2, "bullet_selected_next", on([](COrvaneMouseDevice&, CShootControlUI& panel, int) {
              panel.SelectBullet(panel.CurrentBullet() + 1);
          }));
    named("click", 2, "shootdate_reset_btn", on([this](COrvaneMouseDevice&, CShootControlUI& panel, int) {
              // Any result other than Done is reported as not written.
              if (panel.Reset() != CShootControlUI::Result::Done) ShowMessage("message_recoil_not_written");
          }));
    named("click", 2, "shootdate_import_btn", on([this](COrvaneMouseDevice&, CShootControlUI& panel, int) {
              const auto path = CFileDialog::GetOpenFileName(&window_, CFileDialog::kShootFilter,
                                                             CResourceManager::GetInstance().Text("shoot_import_title"));
              // A cancelled dialog gives no path, and nothing happens.
              if (!path) return;
              const auto result = panel.Import(*path);
              // An empty result or Done stays silent. NotWritten shows the not-written message,
              // and every other result shows the not-a-pattern message.
              if (!result || *result == CShootControlUI::Result::Done) return;
              ShowMessage(*result == CShootControlUI::Result::NotWritten ? "message_recoil_not_written"
                                                                          : "message_recoil_not_pattern");
          }));
    named("click", 2, "shootdate_export_btn", on([this](COrvaneMouseDevice&, CShootControlUI& panel, int) {
              // The proposed file name carries the current pattern number; for example, it is
              // ShootData_2 while pattern 2 is shown.
              const auto path = CFileDialog::GetSaveFileName(
                  &window_, CFileDialog::kShootFilter, "ShootData_" + std::to_string(panel.CurrentPattern()),
                  CResourceManager::GetInstance().Text("shoot_export_title"));
              if (!path) return;
              const auto result = panel.Export(*path);
              // Only a present result other than Done shows a message; an empty result stays
              // silent.
              if (result && *result != CShootControlUI::Result::Done) ShowMessage("message_recoil_not_written");
          }));
    // Saving sends the page's recoil data, and the panel is not consulted.
    named("click", 2, "shootdate_save_btn",
          on([this](COrvaneMouseDevice& page, CShootControlUI&, int) { SendRecoil(page); }));
}

// --- the key panel

void PanelActions::OpenKey(COrvaneUSBDevice& page, int key) {
    CKeySetControlUI* panel = page.KeySetPanel();
    const std::vector<KeyListEntry> keys = page.CurrentKeyList();
    // The key list is a copy. The bounds check refuses a picture key number beyond the list, and a
    // page without a key panel ignores the click.
    if (!panel || key < 0 || static_cast<std::size_t>(key) >= keys.size()) return;
    // Counts every entry that holds exactly the left-button assignment. The clicked key is refused
    // only when it is the sole holder; if two keys hold the left button, either one can be opened.
    if (panel->DeviceKind() == CKeySetControlUI::kDeviceMouse &&
        keys[static_cast<std::size_t>(key)].assignment == kLeftButton) {
        std::size_t holders = 0;
        for (const KeyListEntry& entry : keys) holders += entry.assignment == kLeftButton ? 1 : 0;
        if (holders == 1) {
            ShowMessage("message_text_6");
            return;
        }
    }
    // This makes the clicked key the open entry that Apply later replaces.
    page.SelectPanelEntry(key);
}

void PanelActions::Apply(COrvaneUSBDevice& page, CKeySetControlUI& panel) {
    // Build runs before the bounds check, so it is called even when the open index is out of range
    // and nothing is stored.
    const KeyListEntry entry = panel.Build();
    std::vector<KeyListEntry> keys = page.CurrentKeyList();
    const int open = page.PanelEntry();
    // A negative or too-large open index drops the change.
    if (open < 0 || static_cast<std::size_t>(open) >= keys.size()) return;
    keys[static_cast<std::size_t>(open)] = entry;
    // The whole list is stored back after one entry is replaced, and the labels are then
    // refreshed.
    page.StoreKeyList(keys);
    page.RefreshKeyLabels();
    panel.EnableButtons(true);
}

void PanelActions::WriteToDevice(COrvaneUSBDevice& page, CKeySetControlUI& panel) {
    // A negative result shows message_text_7. A positive result is a count substituted into
    // message_text_16, and zero shows nothing.
    const int macros = page.WriteMacros(page.CollectUsedMacros());
    if (macros < 0) {
        ShowMessage("message_text_7");
    } else if (macros > 0) {
        // The language text's "%d" is replaced by us; the text is never a format.
        ShowMessage(ProfileActions::FormatCount(CResourceManager::GetInstance().Text("message_text_16"), macros));
    }
    // A failed key map write is only logged; the profile is still saved and the buttons are still
    // disabled.
    const int written = page.WriteCurrentKeyAssignments(0);
    if (written != DeviceTransport::kSuccess)
        LOG_WARNING(kTag, "%s page: the key map was not written (%d)", page.KindName().c_str(), written);
    page.SaveProfile();
    panel.EnableButtons(false);
}

bool PanelActions::OnCapturedKey(const KeyHookRecord& key) {
    // Releases return false without checking anything else.
    if (key.Released()) return false;
    CControlUI* focus = window_.GetPaintManager().GetFocus();
    // The focused control must be the key text field itself, compared by name.
    if (!focus || focus->GetName() != kKeyText) return false;
    CKeySetControlUI* panel = KeyPanelOf(focus);
    COrvaneUSBDevice* page = ProfileActions::PageOf(focus);
    const auto row = KeyRowOfScanCode(key.scanCode, key.Extended());
    // Everything is checked before anything changes, so a key outside the table leaves the panel
    // untouched and returns false.
    if (!panel || !page || !panel->HasKey() || !row) return false;
    panel->CaptureKey(*row);
    Apply(*page, *panel);
    return true;
}

// --- the recoil editor

void PanelActions::SendRecoil(COrvaneMouseDevice& page) {
    // Success returns silently. Otherwise the code is logged and one of two messages is shown, the
    // too-large one only for kRecoilTooLarge.
    const int result = page.WriteRecoilData();
    if (result == DeviceTransport::kSuccess) return;
    LOG_WARNING(kTag, "the recoil patterns were not sent (%d)", result);
    ShowMessage(result == COrvaneMouseDevice::kRecoilTooLarge ? "message_recoil_too_large" : "message_recoil_not_sent");
}

void PanelActions::ShowMessage(std::string_view text) { CMsgWnd::ShowMessage(&window_, kTitle, text); }

}  // namespace lumora
