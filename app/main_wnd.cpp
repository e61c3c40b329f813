/*
 * Runs the main window of the program. It builds the skin's custom controls from an override map
 * and an element table, and routes every UI notification through one NotifyRouter whose rows are
 * added at construction, partly here and partly by the helper objects (profiles_, macros_,
 * panels_, lights_). Window, tray, bus, power and device messages become calls on the device
 * pages, and keys and buttons reach the InputCapture both from the window's own input messages and
 * as hook events sent back with their record as payload. Messages handled after the awake check,
 * among them hook, tray, timer and menu messages, are ignored while the system is suspended.
 * Shutdown is split between WM_DESTROY, which ends captures and workers and quits the loop, and
 * the destructor, which releases what is left.
 */
#include "app/main_wnd.h"

#include <algorithm>
#include <any>
#include <array>
#include <limits>
#include <span>

#include "app/about_wnd.h"
#include "app/desktop_settings.h"
#include "app/headset_actions.h"
#include "app/language_config.h"
#include "app/work_tool_record.h"
#include "devices/device_option_ui.h"
#include "devices/device_page_factory.h"
#include "devices/magic_control_ui.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_device.h"
#include "devices/orvane_usb_device.h"
#include "devices/voice6533_control_ui.h"
#include "lighting/music_wnd.h"
#include "platform/bus_message.h"
#include "platform/bus_server.h"
#include "platform/logger.h"
#include "platform/paths.h"
#include "platform/registered_messages.h"
#include "lighting/light_control_ui.h"
#include "lighting/light_panel_edits.h"
#include "panels/key_set_control_ui.h"
#include "panels/shoot_control_ui.h"
#include "profiles/device_profile_ui.h"
#include "ui/audio_record_ui.h"
#include "ui/circle_progress_ui.h"
#include "ui/combo_edit_container_element_ui.h"
#include "ui/container_ui.h"
#include "ui/control_ui.h"
#include "ui/device_key_button_ui.h"
#include "ui/dialog_builder.h"
#include "ui/hand_img_button_ui.h"
#include "ui/hand_img_select_button_ui.h"
#include "ui/menu_cmd.h"
#include "ui/menu_wnd.h"
#include "ui/msg_wnd.h"
#include "ui/redio_macro_button_ui.h"
#include "ui/resource_manager.h"
#include "ui/select_panel_ui.h"
#include "ui/slider_ui.h"
#include "ui/tab_layout_ui.h"
#include "ui/ui_renderer.h"
#include "ui/ui_text.h"
#include "update/device_catalogue.h"
#include "update/set_wnd.h"
#include "update/update_checker.h"

namespace lumora {

namespace {
// Log tag for every message this file writes.
constexpr const char* kTag = "main";
// Name of the label that shows whether the lighting is controlled; also the name of the click row
// that toggles it.
constexpr std::string_view kLightingStatus = "control_light_status";
// The status label's texts are language identifiers.
constexpr std::string_view kLightingOn = "控制灯光";
constexpr std::string_view kLightingOff = "不控制灯光";
// Bounds of a typed DPI value; any typed value is clamped into 200..6500.
constexpr int kMinDpiValue = 200;
constexpr int kMaxDpiValue = 6500;
// Delay of the one-shot fit timer started by InitMainWindow.
constexpr unsigned kFitDelayMs = 100;
// Delay between a right click on the tray icon and the tray menu being shown.
constexpr unsigned kTrayMenuDelayMs = 10;
// Text of the non-modal message shown when the audio recorder helper could not be started; also
// logged when that message cannot be built.
constexpr std::string_view kRecordOpenFailed = "Record open failed!";

// Factory for one element row: it ignores the window and default-constructs a control of type T.
template <typename T>
std::function<std::unique_ptr<CControlUI>(CMainWnd&)> Make() {
    return [](CMainWnd&) { return std::unique_ptr<CControlUI>(std::make_unique<T>()); };
}

// "name#N": the N-th control named `name` (from 0) below `root`, in tree order.
CControlUI* NthNamed(CControlUI* root, std::string_view name, long long& n) {
    if (!root) return nullptr;
    // The name is compared first, so a control that matches is counted before its children.
    if (root->GetName() == name && n-- == 0) return root;
    // Only containers have children to search; other controls end the branch here.
    if (const CContainerUI* container = root->AsContainer()) {
        for (int i = 0; i < container->GetCount(); ++i)
            if (CControlUI* found = NthNamed(container->GetItemAt(i), name, n)) return found;
    }
    return nullptr;
}

// Row for a device page element: the page is created from the element name by the page factory;
// the window argument is unused.
std::function<std::unique_ptr<CControlUI>(CMainWnd&)> Page(std::string_view element) {
    return [element](CMainWnd&) { return CreateDevicePage(element); };
}

// One font of the table ApplyFonts installs for a language's face.
struct FontRow {
    int id;  // -1: the default font
    int size;
    bool bold;
    bool underline;
};
// Installed in this order with the face of the language; every id gets the same face, only size
// and style differ, and id 50 is the one bold font.
constexpr FontRow kFonts[] = {
    {0, 15, false, false}, {1, 14, false, true}, {2, 18, false, false}, {3, 30, false, false},
    {4, 16, false, false}, {5, 20, false, false}, {6, 22, false, false}, {7, 14, false, false},
    {8, 12, false, false}, {9, 11, false, false}, {10, 10, false, false}, {11, 28, false, false},
    {50, 18, true, false},
};
}  // namespace

// Built once on first use; CreateControl consults it after the overrides and takes the first row
// whose element matches without regard to case.
const std::vector<CMainWnd::ElementRow>& CMainWnd::ElementTable() {
    // Rows whose element is a whole XML file: the control is built as a sub-tree of the window
    // from that file.
    auto tree = [](std::string_view file) {
        return [file](CMainWnd& window) { return BuildSubTree(window, file); };
    };
    static const std::vector<ElementRow> table = {
        {"CircleProgress", Make<CCircleProgressUI>()},
        {"SelectPanel", Make<CSelectPanelUI>()},
        {"DeviceKeyButton", Make<CDeviceKeyButtonUI>()},
        {"HandImgButton", Make<CHandImgButtonUI>()},
        {"AudioRecord", Make<CAudioRecordUI>()},
        {"HandImgSelectButton", Make<CHandImgSelectButtonUI>()},
        {"RedioMacroButton", Make<CRedioMacroButtonUI>()},
        {"ComboEditContainerElement", Make<CComboEditContainerElementUI>()},
        {"LightControl", Make<CLightControlUI>()},
        {"DeviceProfile", Make<CDeviceProfileUI>()},
        {"KeySetControl", Make<CKeySetControlUI>()},
        {"ShootControl", Make<CShootControlUI>()},
        {"MagicControl", Make<CMagicControlUI>()},
        {"Voice6533Control", Make<CVoice6533ControlUI>()},
        {"OrvaneMousePadDevice", Page("OrvaneMousePadDevice")},
        {"OrvaneHS6533Device", Page("OrvaneHS6533Device")},
        {"OrvaneMouseDevice", Page("OrvaneMouseDevice")},
        {"OrvaneKeyboardDevice", Page("OrvaneKeyboardDevice")},
        {"DeviceProfileUI", tree("XML/CustomControlXML/DeviceProfile.xml")},
        {"LightSetControlUI", tree("XML/CustomControlXML/LightControl.xml")},
        {"Voice6533SetControlUI", tree("XML/CustomControlXML/Voice6533Control.xml")},
        {"MagicSetControlUI", tree("XML/CustomControlXML/MagicControl.xml")},
        {"KeySetControlUI", tree("XML/CustomControlXML/KeySetControl.xml")},
        {"MacroSetControlUI", tree("XML/CustomControlXML/MacroControl.xml")},
        {"ShootKeySetControlUI", tree("XML/CustomControlXML/ShootControl.xml")},
        {"VirtualSetControlUI", tree("XML/CustomControlXML/VirtualSet.xml")},
    };
    return table;
}

// Returns null when the builder fails, after logging the builder's error; callers get no control
// for the element then.
std::unique_ptr<CControlUI> CMainWnd::BuildSubTree(CMainWnd& window, std::string_view file) {
    // Built like any skin of the window, but with no callback of its own: elements
    // in it come from the library and the registered control classes.
    CDialogBuilder builder;
    // Built into the window's paint manager so the sub-tree shares its resources and fonts.
    std::unique_ptr<CControlUI> root = builder.Create(file, {}, nullptr, &window.m_pm);
    if (!root) LOG_ERROR(kTag, "sub-tree not built: %s", builder.GetError().ToString().c_str());
    return root;
}

// Default construction uses default Options.
CMainWnd::CMainWnd() : CMainWnd(Options{}) {}

// The helpers get the window by reference before the router is built, since BuildRouter calls
// their AddRoutes.
CMainWnd::CMainWnd(Options options)
    : options_(std::move(options)), devices_(*this), profiles_(*this), macros_(*this), panels_(*this),
      lights_(*this) {
    // The router rows must exist before any notification can arrive.
    BuildRouter();
    if (MessageLoop* loop = CPaintManagerUI::GetMessageLoop()) {
        // The hooks' messages arrive as other programs' registered messages do: sent
        // to this window on the UI thread, the record as the payload.
        capture_ = std::make_unique<InputCapture>(
            *loop,
            [this](const InputCapture::Event& event) {
                // The event's record variant is moved into a std::any so the message handlers can
                // any_cast it back to KeyHookRecord or MouseHookRecord.
                std::any payload = std::visit([](const auto& record) { return std::any(record); }, event.record);
                // Sent, not posted: the hook event is handled before the capture callback returns.
                SendMessage(event.message, event.wParam, 0, std::move(payload));
            },
            std::move(options_.capture));
        // The capture asks for the pointer position through the renderer; without a renderer or a
        // known cursor it gets nullopt.
        capture_->SetPointerQuery([]() -> std::optional<std::pair<int, int>> {
            IUiRenderer* renderer = CPaintManagerUI::GetRenderer();
            const auto at = renderer ? renderer->CursorPosition() : std::nullopt;
            if (!at) return std::nullopt;
            return std::pair{at->x, at->y};
        });
    } else {
        // Without a loop capture_ stays null, and every capture path (keys, buttons, script and
        // key capture) then does nothing or returns false.
        LOG_ERROR(kTag, "no message loop: keys and buttons cannot be captured");
    }
}

// Runs after WM_DESTROY has ended captures and workers; the steps here release what is left, in
// this order.
CMainWnd::~CMainWnd() {
    // A recording still running is saved while its panel stands; nothing is captured for
    // a window that is going.
    macros_.StopRecording(false);
    // Popups go before the capture they could still use.
    macros_.CloseStepMenu();
    // The recording has ended by now, so the capture can go.
    capture_.reset();
    // Synchronised lighting stops before the devices shut down.
    lights_.StopSync();
    devices_.Shutdown();
    // Waits a moment for the helper to end (the end commands went at WM_DESTROY).
    audio_.reset();
    music_.reset();
    recorder_message_.reset();
    tray_menu_.reset();
    about_.reset();
    set_.reset();
    // The pages go before the hub they report to.
    m_pm.DetachDialog();
    // The resource manager must not ask a window that is gone.
    CResourceManager::GetInstance().SetTextQueryInterface(nullptr);
}

// False when the native window could not be created; icon and centring only follow a successful
// creation.
bool CMainWnd::CreateMainWindow() {
    if (!Create(nullptr, kTitle, kStyle, 0, 0, 0, kWidth, kHeight)) return false;
    SetIcon(kIconResource);
    CenterWindow();
    return true;
}

std::string CMainWnd::GetWindowClassName() const { return std::string(kClassName); }

std::string CMainWnd::GetSkinFile() const { return std::string(kSkin); }

// Overrides replace the element table for an element name; a later call with the same element
// replaces the earlier function.
void CMainWnd::OverrideElement(std::string element, std::function<std::unique_ptr<CControlUI>()> create) {
    overrides_[std::move(element)] = std::move(create);
}

// Overrides come first, so a test or a variant can replace any table row; null when the element is
// none of either.
std::unique_ptr<CControlUI> CMainWnd::CreateControl(std::string_view element_name) {
    for (const auto& [element, create] : overrides_)
        if (UiText::EqualsNoCase(element, element_name)) return create();
    for (const ElementRow& row : ElementTable()) {
        if (UiText::EqualsNoCase(row.element, element_name)) return row.create(*this);
    }
    return nullptr;
}

// --- notifications

void CMainWnd::BuildRouter() {
    using Match = NotifyRouter::Match;
    using Row = NotifyRouter::Row;
    // Wraps a member function taking nothing into a router action that ignores the notification
    // and its number.
    auto act = [this](void (CMainWnd::*op)()) { return [this, op](TNotifyUI&, int) { (this->*op)(); }; };

    // Any "windowinit" notification starts InitMainWindow.
    router_.Add("windowinit", 0, Row{Match::Any, {}, nullptr, act(&CMainWnd::InitMainWindow), false});
    // A size change of the root fits the window only after WM_DISPLAYCHANGE set the flag.
    router_.Add("windowsize", 0, Row{Match::Name, "root", nullptr, [this](TNotifyUI&, int) {
                                         if (!display_changed_) return;
                                         // Cleared before fitting, so the size notifications the
                                         // fit itself causes do not fit again.
                                         display_changed_ = false;
                                         FitToMonitor();
                                     }, false});
    router_.Swallow("click_wpremove");
    router_.Swallow("click_wpedit");

    // Clicks, title bar and frame.
    router_.Add("click", 0, Row{Match::Name, "closebtn", nullptr, [this](TNotifyUI&, int) {
                                    // Child windows close before the main one hides, so none stays
                                    // shown over a hidden window.
                                    CloseChildWindows();
                                    HideToTray();
                                }, true});
    // Only hides, with or without a tray: a device's arrival or a second start brings the
    // window back, and ending the program is the close button's and the tray menu's.
    router_.Add("click", 0, Row{Match::Name, "nodevice_ok_btn", nullptr,
                                [this](TNotifyUI&, int) { ShowWindow(false); }, false});
    // Clicking the lighting status label toggles whether the lighting is controlled.
    router_.Add("click", 0, Row{Match::Name, std::string(kLightingStatus), nullptr,
                                act(&CMainWnd::ToggleLightingControl), false});
    // A title bar button sends WM_SYSCOMMAND with its command to this window, so the default
    // handling minimises, maximises or restores it.
    auto syscommand = [this](std::uintptr_t command) {
        return [this, command](TNotifyUI&, int) { SendMessage(WM_SYSCOMMAND, command); };
    };
    // These rows match by reference to the button pointers InitWindow fills, not by name.
    router_.Add("click", 0, Row{Match::Reference, {}, &min_btn_, syscommand(SC_MINIMIZE), true});
    router_.Add("click", 0, Row{Match::Reference, {}, &max_btn_, syscommand(SC_MAXIMIZE), true});
    router_.Add("click", 0, Row{Match::Reference, {}, &restore_btn_, syscommand(SC_RESTORE), true});
    // The settings window opened from its button is placed beside the main window, not centred.
    router_.Add("click", 0, Row{Match::Reference, {}, &set_btn_, [this](TNotifyUI&, int) { OpenSettingsWindow(false); },
                                true});

    // Clicks by prefix and number.
    router_.Add("click", 1, Row{Match::Prefix, std::string(kDesktopSettingsPrefix), nullptr,
                                [this](TNotifyUI& msg, int n) { OpenDesktopSettings(n, msg.pSender); }, false});

    // Clicks by full name.
    router_.Add("click", 2, Row{Match::Name, "reset_repeat_btn", nullptr, [this](TNotifyUI&, int) {
                                    // Only a keyboard page has the repeat field; on any other
                                    // family the click does nothing.
                                    COrvaneUSBDevice* page = SelectedPage();
                                    if (!page || DeviceHub::FamilyOf(page->DeviceKind()) != DeviceHub::Family::Keyboard)
                                        return;
                                    // An empty text clears the typed repeat test.
                                    if (CControlUI* field = page->FindSubControl("repeat_input_richedit"))
                                        field->SetText("");
                                }, false});
    // The helpers add their rows here, after the rows above and before the rows below.
    profiles_.AddRoutes(router_);
    macros_.AddRoutes(router_);
    panels_.AddRoutes(router_);
    lights_.AddRoutes(router_);
    router_.Add("click", 2, Row{Match::Name, "device_select_prev", nullptr,
                                act(&CMainWnd::SelectPreviousDevice), false});
    router_.Add("click", 2, Row{Match::Name, "device_select_next", nullptr, act(&CMainWnd::SelectNextDevice),
                                false});
    router_.Add("click", 2, Row{Match::Name, "music_setting_btn", nullptr, act(&CMainWnd::OpenMusicWindow), false});
    router_.Add("click", 2, Row{Match::Name, "Close_bkColor_btn", nullptr, [this](TNotifyUI&, int) {
                                    // Without a selected page the click does nothing.
                                    COrvaneUSBDevice* page = SelectedPage();
                                    if (!page) return;
                                    // Slot 1 of the page's audio light settings gets a black
                                    // background.
                                    AudioLightInfo info = page->GetAudioLightSettings(1);
                                    info.bkColorR = info.bkColorG = info.bkColorB = 0;
                                    page->SetAudioLightSettings(info);
                                    // Saved before it is applied, so the profile and the device
                                    // show the same colour.
                                    page->SaveProfile();
                                    page->ApplyProfileLighting();
                                }, false});

    // The device rows come after the other click rows.
    BuildDeviceRows();
    HeadsetActions::AddRoutes(router_);

    // Both device selectors update the same selection state.
    router_.Add("selectchanged", 0,
                Row{Match::Name, "device_select", nullptr, act(&CMainWnd::OnDeviceTabSelected), false});
    router_.Add("selectchanged", 0,
                Row{Match::Name, "synchro_device_select", nullptr, act(&CMainWnd::OnDeviceTabSelected), false});

    // The colour sliders name their channel in their label and tell the audio helper.
    constexpr std::array<std::pair<const char*, std::uint64_t>, 3> kChannels = {
        {{"R", AudioRecords::kRed}, {"G", AudioRecords::kGreen}, {"B", AudioRecords::kBlue}}};
    // One row per channel: a slider named "R_light_slider" updates "R_light_label".
    for (const auto& [channel, command] : kChannels) {
        const std::string label = std::string(channel) + "_light_label";
        router_.Add("valuechanged", 0,
                    Row{Match::Name, std::string(channel) + "_light_slider", nullptr,
                        [this, label, channel, command](TNotifyUI& msg, int) {
                            // The sender must be a slider; any other control with the name is
                            // ignored.
                            const auto* slider = dynamic_cast<const CSliderUI*>(msg.pSender);
                            if (!slider) return;
                            // The audio helper gets the value only when audio lighting was
                            // started.
                            if (audio_) audio_->SendColourChannel(command, slider->GetValue());
                            // A value of 128 on the red slider shows "R 128".
                            if (CControlUI* text = FindControl(label))
                                text->SetText(std::string(channel) + " " + std::to_string(slider->GetValue()));
                        },
                        false});
    }
    // While a numbered DPI slider moves, its value is copied into the edit with the same number:
    // "zelko_DPI_slider_3" fills "zelko_DPI_edit_3".
    router_.Add("movevaluechanged", 0, Row{Match::Prefix, "zelko_DPI_slider_", nullptr, [this](TNotifyUI& msg, int n) {
                                               const auto* slider = dynamic_cast<const CSliderUI*>(msg.pSender);
                                               CControlUI* edit = FindControl("zelko_DPI_edit_" + std::to_string(n));
                                               if (slider && edit) edit->SetText(std::to_string(slider->GetValue()));
                                           }, false});
    router_.Add("killfocus", 0, Row{Match::Prefix, "zelko_DPI_edit_", nullptr, [this](TNotifyUI& msg, int n) {
                                        // Unparsable text counts as 0 before clamping.
                                        const auto typed = UiText::ParseInt(msg.pSender->GetText());
                                        // "9000" becomes 6500 and "abc" or "" becomes 200; the
                                        // clamped value replaces the text and moves the slider of
                                        // the same number.
                                        const int value = static_cast<int>(
                                            std::clamp<long long>(typed.value_or(0), kMinDpiValue, kMaxDpiValue));
                                        msg.pSender->SetText(std::to_string(value));
                                        if (auto* slider = dynamic_cast<CSliderUI*>(
                                                FindControl("zelko_DPI_slider_" + std::to_string(n))))
                                            slider->SetValue(value);
                                    }, false});
}

// The system and DPI controls of the keyboard and mouse pages act on the selected page.
void CMainWnd::BuildDeviceRows() {
    using Match = NotifyRouter::Match;
    using Row = NotifyRouter::Row;
    // The row acts only when the selected page is a keyboard page; otherwise the notification is
    // ignored.
    auto on_keyboard = [this](auto op) {
        return [this, op](TNotifyUI& msg, int n) {
            if (auto* page = dynamic_cast<COrvaneKeyboardDevice*>(SelectedPage())) op(*page, msg, n);
        };
    };
    // The same guard for mouse pages.
    auto on_mouse = [this](auto op) {
        return [this, op](TNotifyUI& msg, int n) {
            if (auto* page = dynamic_cast<COrvaneMouseDevice*>(SelectedPage())) op(*page, msg, n);
        };
    };
    // Rows matched by prefix pass the number after it to the action; the stage is given by the
    // caller.
    auto prefix = [this](std::string_view type, int stage, const char* name, NotifyRouter::Action action) {
        router_.Add(type, stage, Row{Match::Prefix, name, nullptr, std::move(action), false});
    };
    // Rows matched by full name, at stage 0.
    auto named = [this](std::string_view type, const char* name, NotifyRouter::Action action) {
        router_.Add(type, 0, Row{Match::Name, name, nullptr, std::move(action), false});
    };

    // The function tabs of the profile panel, 1 to 8, switch the selected page's function pages.
    const char* const tabs[] = {"deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
                                "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
    // Tab i selects function page i + 1: "deng_Op_tab" selects 1 and "Virtual7.1_Op_tab" selects
    // 8.
    for (int i = 0; i < 8; ++i)
        named("selectchanged", tabs[i], [this, page = i + 1](TNotifyUI&, int) {
            if (COrvaneUSBDevice* selected = SelectedPage()) selected->SelectFunctionPage(page);
        });
    prefix("selectchanged", 0, "DPI_enable_check_",
           on_mouse([](COrvaneMouseDevice& m, TNotifyUI&, int n) { m.OnDpiEnable(n); }));
    prefix("selectchanged", 0, "DPI_select_check_",
           on_mouse([](COrvaneMouseDevice& m, TNotifyUI&, int n) { m.OnDpiSelect(n); }));
    // Both page kinds have polling rate options with the same names; each cast that succeeds gets
    // the option.
    prefix("selectchanged", 0, "polling_rate_option_", [this](TNotifyUI&, int n) {
        if (auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(SelectedPage())) keyboard->OnPollingRateOption(n);
        if (auto* mouse = dynamic_cast<COrvaneMouseDevice*>(SelectedPage())) mouse->OnPollingRateOption(n);
    });
    prefix("selectchanged", 0, "repeat_delay_check_",
           on_keyboard([](COrvaneKeyboardDevice& k, TNotifyUI&, int n) { k.OnRepeatDelayOption(n); }));
    prefix("selectchanged", 0, "mouse_device_seting_option_",
           on_mouse([](COrvaneMouseDevice& m, TNotifyUI&, int n) { m.OnSettingsTab(n); }));
    // Both check boxes hand the whole pointer setting to the mouse page.
    for (const char* name : {"pointer_precision_check", "scrolls_page_check"})
        named("selectchanged", name, on_mouse([](COrvaneMouseDevice& m, TNotifyUI&, int) { m.OnPointerSetting(); }));
    // The keyboard page is given the flag control's name, so it tells the three flags apart
    // itself.
    for (const char* name : {"winlockflag_option", "wflag_option", "6flag_option"})
        named("selectchanged", name, on_keyboard([](COrvaneKeyboardDevice& k, TNotifyUI& msg, int) {
                  k.OnSystemFlag(msg.pSender->GetName());
              }));

    // The released value of a DPI slider; the moving value has its own row below.
    prefix("valuechanged", 0, "DPI_slider_",
           on_mouse([](COrvaneMouseDevice& m, TNotifyUI&, int n) { m.OnDpiSlider(n); }));
    for (const char* name : {"pointer_speed_slider", "scroll_speed_slider", "double_click_slider"})
        named("valuechanged", name, on_mouse([](COrvaneMouseDevice& m, TNotifyUI&, int) { m.OnPointerSetting(); }));
    // The slider value is passed only when the sender is a slider.
    named("valuechanged", "repeat_rate_slider", on_keyboard([](COrvaneKeyboardDevice& k, TNotifyUI& msg, int) {
              if (const auto* slider = dynamic_cast<const CSliderUI*>(msg.pSender)) k.OnRepeatRate(slider->GetValue());
          }));
    prefix("movevaluechanged", 0, "DPI_slider_",
           on_mouse([](COrvaneMouseDevice& m, TNotifyUI&, int n) { m.OnDpiSliderMoving(n); }));
    prefix("killfocus", 0, "DPI_edit_", on_mouse([](COrvaneMouseDevice& m, TNotifyUI&, int n) { m.OnDpiEdit(n); }));
    // Colour options need the window and its DPI for the colour dialog they open.
    prefix("click", 1, "DPI_color_option_",
           on_mouse([this](COrvaneMouseDevice& m, TNotifyUI&, int n) { m.OnDpiColour(n, this, dpi_); }));
}

// Routes one notification; the router's result decides whether the base class handles it too.
void CMainWnd::Notify(TNotifyUI& msg) {
    const std::string sender = msg.pSender ? msg.pSender->GetName() : std::string();
    // Timer notifications are too frequent to log.
    if (msg.sType != "timer") LOG_DEBUG(kTag, "notify %s from %s", msg.sType.c_str(), sender.c_str());
    const bool go_on = router_.Route(msg);
    // Any other notification may change the light mode, the selected page or the device state, so
    // the wish for audio levels is worked out again, even when routing stopped.
    if (msg.sType != "timer") UpdateAudioWanted();
    if (!go_on) return;
    // Reached only when the router lets the notification go on.
    WindowImplBase::Notify(msg);
}

// --- start

void CMainWnd::InitWindow() {
    LOG_DEBUG(kTag, "InitWindow");
    CResourceManager& resources = CResourceManager::GetInstance();
    // Set before the language is loaded, so texts queried during the load reach this window.
    resources.SetTextQueryInterface(this);
    if (!resources.LoadLanguage(kLanguageFile))
        LOG_WARNING(kTag, "texts stay untranslated: %s", resources.LastError().ToString().c_str());
    // The title bar buttons are kept by pointer for the reference rows of the router; any may be
    // null when the skin lacks it.
    close_btn_ = FindControl("closebtn");
    max_btn_ = FindControl("maxbtn");
    restore_btn_ = FindControl("restorebtn");
    min_btn_ = FindControl("minbtn");
    skin_btn_ = FindControl("skinbtn");
    game_mode_btn_ = FindControl("gamemodebtn");
    cloud_btn_ = FindControl("cloudbtn");
    smart_eyes_btn_ = FindControl("smarteyesbtn");
    set_btn_ = FindControl("setbtn");
    SetIcon(kIconResource);
    // The tray icon's messages come back as kTrayMessage.
    tray_.CreateTrayIcon(this, kIconResource, kTitle, kTrayMessage);
    batteries_.Refresh();
    // Until a tray click records a point, the tray menu opens at the bottom-right pixel of the
    // monitor.
    const UiRect screen = GetMonitorRect(this);
    tray_point_ = UiPoint{screen.right - 1, screen.bottom - 1};
}

// Runs on the "windowinit" notification, once the controls exist.
void CMainWnd::InitMainWindow() {
    // Other programs reach the window over the bus by registered name; nothing needs admitting.
    if (bus_) bus_->Broadcast(RegisteredMessages::kGuidNames[1], 1, 1);
    // The saved language is selected before the pages are built.
    SelectLanguage(GetSavedLanguage());
    // Pages are built before lighting sync starts and before the screen size is passed to them.
    devices_.BuildInitialPages();
    if (!lights_.StartSync()) LOG_ERROR(kTag, "the synchronised lighting thread could not be started");
    // Controls for desktop settings that this desktop has no program for are hidden from the
    // start.
    HideMissingDesktopSettings(m_pm.GetRoot());
    const UiRect screen = GetMonitorRect(this);
    screen_width_ = screen.Width();
    screen_height_ = screen.Height();
    // Every lighting page gets the monitor size in pixels.
    for (COrvaneUSBDevice* page : LightingPages()) page->SetScreenSize(screen_width_, screen_height_);
    // Shown again once the first device scan is over (UWM_PRODUCT_MSG).
    ShowWindow(false);
    // Discovery can be switched off by the options; a failure is logged and the window still runs.
    if (options_.startDiscovery && !devices_.StartDiscovery())
        LOG_ERROR(kTag, "device discovery could not be started");
    StartAudioLighting();
    // The window is fitted to its monitor once the fit timer fires.
    SetTimer(kTimerFit, kFitDelayMs);
}

// --- audio-reactive lighting

void CMainWnd::StartAudioLighting() {
    // The styles file is looked up under the default data folder and the product data folder.
    audio_ = std::make_unique<AudioLighting>(COrvaneUSBDevice::DefaultDataFolder() / AudioStyleFile::kFileName,
                                             Paths::ProductDataFolder() / AudioStyleFile::kFileName);
    // The keyboard reads the levels as 32-bit numbers, at most the 25 it is given.
    audio_->SetSinks(
        [this](std::span<const std::int32_t> levels, std::size_t count) {
            // Levels go to the first keyboard page only; without one they are dropped.
            if (COrvaneUSBDevice* page = AudioKeyboardPage()) {
                // The selected style's colour is passed before each spectrum so the keyboard draws
                // it in that colour.
                PassAudioStyleColour(*page);
                // The 32-bit levels are handed over as their raw bytes, with their count.
                page->OnAudioSpectrum(reinterpret_cast<const std::uint8_t*>(levels.data()), count);
            }
        },
        [this](std::span<const std::int32_t> values, std::size_t count) {
            if (COrvaneUSBDevice* page = AudioKeyboardPage())
                page->OnAudioParams(reinterpret_cast<const std::uint8_t*>(values.data()), count);
        });
    // The recorder helper runs only with a program path and a bus to talk over.
    if (!options_.audioRecorder.empty() && bus_) {
        AudioRecorderWatch::Options watch;
        watch.program = options_.audioRecorder;
        watch.lockFile = AudioRecorderWatch::DefaultLockFile();
        // The helper is told which window to report to.
        watch.window = static_cast<std::uint64_t>(GetHWND());
        MessageLoop* loop = CPaintManagerUI::GetMessageLoop();
        const Handle self = GetHWND();
        // The watch thread only reports; the message is shown from the UI thread.
        audio_->StartRecorder(*bus_, std::move(watch), [loop, self](const std::string&) {
            if (!loop) return;
            // The task looks the window up by its handle when it runs instead of capturing this.
            loop->Post([self] {
                if (auto* window = dynamic_cast<CMainWnd*>(CWindowWnd::FromHandle(self))) window->ShowRecorderStartFailed();
            });
        });
    }
    audio_->LoadStyles();
    UpdateAudioWanted();
}

// Does nothing after WM_DESTROY, and shows no second message while one is open.
void CMainWnd::ShowRecorderStartFailed() {
    if (destroyed_ || !IsWindow()) return;
    if (recorder_message_ && recorder_message_->IsWindow()) return;
    // Not modal: it comes from a background event and must never hold up the program,
    // its end included. It closes with its buttons or with this window.
    recorder_message_ = std::make_unique<CMsgWnd>();
    recorder_message_->SetMessage(kTitle, kRecordOpenFailed);
    // On failure the text is only logged and the message object released.
    if (!recorder_message_->Create(this, "", 0, 0, 0, 0, 0, 0)) {
        LOG_ERROR(kTag, "%s", std::string(kRecordOpenFailed).c_str());
        recorder_message_.reset();
        return;
    }
    recorder_message_->CenterWindow();
    recorder_message_->ShowWindow(true);
}

// Levels are wanted only while the first keyboard page's transport is open and its light mode is
// the music mode.
void CMainWnd::UpdateAudioWanted() {
    if (!audio_) return;
    COrvaneUSBDevice* page = AudioKeyboardPage();
    audio_->SetWanted(page && page->CommandTransport().Opened() && page->GetLightSettings().selectItem == kMusicMode);
}

// Null once the message has closed, even while its object is still held.
CMsgWnd* CMainWnd::RecorderMessage() const {
    return recorder_message_ && recorder_message_->IsWindow() ? recorder_message_.get() : nullptr;
}

void CMainWnd::PassAudioStyleColour(COrvaneUSBDevice& page) {
    // The colour as three channels, red first.
    const auto rgb = audio_->StyleFile().Styles().SelectedLightColour();
    page.SetAudioStyleColour(rgb[0], rgb[1], rgb[2]);
}

// The first page of the keyboard family, or null when there is none.
COrvaneUSBDevice* CMainWnd::AudioKeyboardPage() const {
    const auto& pages = devices_.FamilyPages(DeviceHub::Family::Keyboard);
    return pages.empty() ? nullptr : pages.front();
}

void CMainWnd::OpenMusicWindow() {
    // Opens at most one style window, and none without audio lighting.
    if (music_ || !audio_) return;
    music_ = std::make_unique<MusicWnd>(audio_->StyleFile().Styles());
    if (!music_->Create(this, "", MusicWnd::kStyle, MusicWnd::kExStyle, 0, 0, MusicWnd::kWidth, MusicWnd::kHeight)) {
        LOG_ERROR(kTag, "the audio style window could not be built");
        music_.reset();
        return;
    }
    music_->CenterWindow();
    // Result 1 stores the edited styles; any other result leaves the file as it was.
    const int result = music_->ShowModal();
    if (result == 1 && !audio_->SaveStyles(music_->Styles()))
        LOG_ERROR(kTag, "the audio styles could not be stored");
    // The colour is passed again whatever the result; audio_ is checked again after the modal
    // loop.
    if (COrvaneUSBDevice* page = AudioKeyboardPage(); page && audio_) PassAudioStyleColour(*page);
    // The window is destroyed only when it still exists after its modal loop.
    if (music_ && music_->IsWindow()) music_->DestroyWindow();
    music_.reset();
}

// --- language and fonts

int CMainWnd::GetSavedLanguage() {
    // No stored identifier (none chosen yet, or a store without the key): the default one.
    int id = kDefaultLanguageId;
    // A stored value outside the range of int counts as none stored.
    if (const auto stored = settings_.GetInteger(kSettingsKey, kLanguageValue);
        stored && *stored >= std::numeric_limits<int>::min() && *stored <= std::numeric_limits<int>::max())
        id = static_cast<int>(*stored);
    LanguageConfig config;
    // Without a readable language list the first entry is used.
    if (!config.Load(COrvaneUSBDevice::DefaultDataFolder() / LanguageConfig::kFileName)) return 0;
    // An identifier that the list lacks also gives index 0.
    return config.IndexOf(id).value_or(0);
}

// Changes fonts, texts, pages and stored choice; the same index again does nothing.
void CMainWnd::SelectLanguage(int index) {
    if (index == language_index_) return;
    std::string_view face;
    // Three indices get their own face; any other index gets the general face only when the
    // previous index was one of those three or none yet (-1). From index 0 to 3 the general face
    // is applied; from 3 to 4 the fonts stay as they are.
    if (index == 15)
        face = "Noto Sans Thai";
    else if (index == 0)
        face = "汉仪菱心体简";
    else if (index == 2)
        face = "Noto Sans CJK TC Regular";
    else if (language_index_ == 15 || language_index_ == 0 || language_index_ == 2 || language_index_ == -1)
        face = "Verdana Unicode MS";
    if (!face.empty()) ApplyFonts(face);
    language_index_ = index;

    // The list is read again here; a list that fails to load leaves At to give the entry for
    // index.
    LanguageConfig config;
    config.Load(COrvaneUSBDevice::DefaultDataFolder() / LanguageConfig::kFileName);
    const LanguageConfig::Entry entry = config.At(index);
    CResourceManager& resources = CResourceManager::GetInstance();
    resources.SetLanguage(entry.name);
    // A file that does not load leaves the texts as they were, with a warning.
    if (!resources.LoadLanguage(entry.file))
        LOG_WARNING(kTag, "language %d not loaded: %s", index, resources.LastError().ToString().c_str());
    // Every control takes its text anew in the new language.
    resources.ReloadText();
    // Every page of each family is told, headset pages included.
    for (DeviceHub::Family family : {DeviceHub::Family::Mouse, DeviceHub::Family::MousePad, DeviceHub::Family::Keyboard,
                                     DeviceHub::Family::Headset})
        for (COrvaneUSBDevice* page : devices_.FamilyPages(family)) page->OnLanguageChanged();
    // The battery indicators show their texts in the new language.
    batteries_.Refresh();
    // A list that could not be read names no language: the stored choice is kept.
    if (index >= 0 && static_cast<size_t>(index) < config.Entries().size()) StoreLanguageId(entry.id);
    if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
    // The open child windows show their texts anew.
    if (set_ && set_->IsWindow()) set_->SendMessage(WM_LANGUAGE_CHANGED, 0, 0);
    if (about_ && about_->IsWindow()) about_->SendMessage(WM_LANGUAGE_CHANGED, 0, 0);
}

// Logs only when the store took the value.
void CMainWnd::StoreLanguageId(int id) {
    if (settings_.SetInteger(kSettingsKey, kLanguageValue, id)) LOG_DEBUG(kTag, "写成功！");
}

// Both font sets are emptied before the table is installed again under the new face.
void CMainWnd::ApplyFonts(std::string_view face) {
    m_pm.RemoveAllFonts(true);
    m_pm.RemoveAllFonts(false);
    for (const FontRow& font : kFonts)
        m_pm.AddFont(font.id, std::string(face), font.size, font.bold, font.underline, false, true);
    // The default font is size 14, regular, in the same face.
    m_pm.SetDefaultFont(std::string(face), 14, false, false, false, true);
}

// --- window placement

void CMainWnd::FitToMonitor() {
    const bool visible = IsWindowVisible() && !IsIconic();
    // A hidden or minimised window is restored so it can be moved; it is hidden again at the end.
    if (!visible) SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    const UiRect monitor = GetMonitorRect(this);
    // 144 only for a monitor wider than 1500 and taller than 960 pixels: 1920x1080 gives 144 and
    // 1366x768 gives 96.
    dpi_ = monitor.Width() > 1500 && monitor.Height() > 960 ? 144 : 96;
    // Sized once at 96 DPI before the real DPI is set.
    CPaintManagerUI::SetAllDPI(96);
    MoveWindow(UiRect{0, 0, kFitWidth, kFitHeight});
    CPaintManagerUI::SetAllDPI(dpi_);
    // The window keeps its logical size at the new DPI.
    MoveWindow(UiRect{0, 0, kFitWidth * dpi_ / 96, kFitHeight * dpi_ / 96});
    CenterWindow();
    // The window ends as visible as it was when the fit began.
    ShowWindow(visible);
}

void CMainWnd::RaiseOnce() {
    // Topmost and back raises the window above the others without keeping it there.
    SetTopmost(true);
    SetTopmost(false);
}

void CMainWnd::BringToFront() {
    // The no-device link is updated before the window is shown.
    UpdateNoDeviceIndicator();
    SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    RaiseOnce();
}

void CMainWnd::UpdateNoDeviceIndicator() {
    // The link shows while no device tab is visible.
    if (CControlUI* indicator = FindControl("No_device_Link")) indicator->SetVisible(devices_.VisibleTabCount() == 0);
}

// --- tray

void CMainWnd::ToggleFromTray() {
    UpdateNoDeviceIndicator();
    const bool visible = IsWindowVisible() && !IsIconic();
    // Child windows are closed either way.
    CloseChildWindows();
    if (visible) {
        // Nobody could stop a capture of a hidden window.
        if (capture_) capture_->EndAll();
        ShowWindow(false);
        return;
    }
    // Shown first, then fitted, since FitToMonitor keeps the visibility it finds.
    ShowWindow(true);
    FitToMonitor();
    SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    RaiseOnce();
    if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
}

void CMainWnd::HideToTray() {
    // The program keeps running behind its tray icon; a desktop without a tray could
    // never bring a hidden window back, so there closing the window ends the program.
    if (capture_) capture_->EndAll();
    if (CTrayIcon::IsSystemTrayAvailable())
        ShowWindow(false);
    else
        Close();
}

// Only one popup at a time: the step menu and an older tray menu close first.
void CMainWnd::ShowTrayMenu() {
    ClosePopups();
    UiPoint point = tray_point_;
    int alignment = CMenuWnd::kAlignLeft | CMenuWnd::kAlignTop;
    // Without a known taskbar rectangle the point and alignment stay as they are.
    PlaceMenuAtTaskbar(point, alignment, taskbar_);
    tray_menu_ = std::make_unique<CMenuWnd>();
    // When the menu cannot be built, tray_menu_ is left empty.
    if (!tray_menu_->Init(nullptr, kTrayMenuXml, point, &m_pm, nullptr, alignment)) {
        LOG_ERROR(kTag, "the tray menu %s could not be shown", std::string(kTrayMenuXml).c_str());
        tray_menu_.reset();
    }
}

// Clicks a tray menu item by name, opening the menu first when it is not shown; on failure `error`
// gets the reason when given and the result is false.
bool CMainWnd::ClickTrayMenuItem(std::string_view item, std::string* error) {
    if (!tray_menu_ || !tray_menu_->IsWindow()) ShowTrayMenu();
    if (!tray_menu_) {
        if (error) *error = "the tray menu could not be shown";
        return false;
    }
    CControlUI* control = tray_menu_->FindControl(item);
    if (!control) {
        if (error) *error = "no item " + std::string(item) + " in " + std::string(kTrayMenuXml);
        return false;
    }
    // The click goes through the control, as a user's click would.
    return control->PerformUserAction("click", {}, error);
}

void CMainWnd::ClosePopups() {
    // The step menu is closed even when there is no tray menu.
    macros_.CloseStepMenu();
    if (!tray_menu_) return;
    if (tray_menu_->IsWindow()) tray_menu_->DestroyWindow();
    tray_menu_.reset();
}

// Moves the menu point off the taskbar rectangle. A rectangle at the origin and wider than tall
// puts the point just below it: {0,0,1920,40} gives y = 41 with right and top alignment. At the
// origin and taller than wide, the point goes just right of it. A rectangle at x 0 lower down puts
// the point 20 above its top; one at y 0 further right puts it 1 left of its left edge. A square
// at the origin and a rectangle away from both axes change nothing.
void CMainWnd::PlaceMenuAtTaskbar(UiPoint& point, int& alignment, const std::optional<UiRect>& taskbar) {
    if (!taskbar) return;
    const UiRect& r = *taskbar;
    const int width = r.Width();
    const int height = r.Height();
    if (r.left == 0 && r.top == 0) {
        if (height < width) {
            point.y = height + 1;
            alignment = CMenuWnd::kAlignRight | CMenuWnd::kAlignTop;
        }
        if (height > width) {
            point.x = width + 1;
            alignment = CMenuWnd::kAlignLeft | CMenuWnd::kAlignBottom;
        }
    }
    if (r.left == 0 && r.top > 0) {
        point.y = r.top - 20;
        alignment = CMenuWnd::kAlignRight | CMenuWnd::kAlignBottom;
    } else if (r.left > 0 && r.top == 0) {
        point.x = r.left - 1;
        alignment = CMenuWnd::kAlignRight | CMenuWnd::kAlignBottom;
    }
}

// --- lighting control

std::vector<COrvaneUSBDevice*> CMainWnd::LightingPages() const {
    std::vector<COrvaneUSBDevice*> pages;
    for (DeviceHub::Family family : {DeviceHub::Family::Mouse, DeviceHub::Family::MousePad, DeviceHub::Family::Keyboard})
        for (COrvaneUSBDevice* page : devices_.FamilyPages(family)) pages.push_back(page);
    return pages;
}

void CMainWnd::SetLightingControlLabel() {
    CControlUI* label = FindControl(kLightingStatus);
    if (!label) return;
    // The label's text is a language identifier and is looked up in the loaded language.
    label->SetResourceText(true);
    label->SetText(lighting_control_ ? kLightingOn : kLightingOff);
}

// Flips between 0 and 1, tells other programs over the bus, and passes the new state to every
// lighting page.
void CMainWnd::ToggleLightingControl() {
    lighting_control_ = lighting_control_ ? 0 : 1;
    if (bus_) bus_->Broadcast(RegisteredMessages::kGuidNames[1], 1, lighting_control_);
    SetLightingControlLabel();
    for (COrvaneUSBDevice* page : LightingPages()) page->SetLightingControl(lighting_control_);
}

// --- device tabs

void CMainWnd::SelectPreviousDevice() {
    CDeviceOptionUI* previous = nullptr;
    for (CDeviceOptionUI* tab : devices_.TabsInOrder()) {
        if (tab->IsSelected()) {
            if (previous) devices_.ShowDeviceTab(previous->GetTabIndex(), true, true);
            return;
        }
        // Hidden tabs are skipped as targets.
        if (tab->GetVisibleFlag()) previous = tab;
    }
}

// Shows the first visible tab after the selected one; nothing happens when there is none.
void CMainWnd::SelectNextDevice() {
    bool after_selected = false;
    for (CDeviceOptionUI* tab : devices_.TabsInOrder()) {
        if (after_selected && tab->GetVisibleFlag()) {
            devices_.ShowDeviceTab(tab->GetTabIndex(), true, true);
            return;
        }
        if (tab->IsSelected()) after_selected = true;
    }
}

// Remembers the first selected tab's index, device kind and kind index, and shows its power
// layout.
void CMainWnd::OnDeviceTabSelected() {
    devices_.UpdatePreviews();
    for (CDeviceOptionUI* tab : devices_.TabsInOrder()) {
        if (!tab->IsSelected()) continue;
        selected_tab_ = tab->GetTabIndex();
        selected_kind_ = tab->GetDeviceKind();
        // A tab without a page has kind index 0.
        selected_kind_index_ = tab->GetPage() ? tab->GetPage()->GetKindIndex() : 0;
        // The power layout is hidden for a tab whose power index is negative, and shows the tab's
        // item otherwise.
        if (auto* powers = dynamic_cast<CTabLayoutUI*>(FindControl(tab->GetPowerLayoutName()))) {
            powers->SetVisible(tab->GetPowerIndex() >= 0);
            if (tab->GetPowerIndex() >= 0) powers->SelectItem(tab->GetPowerIndex());
        }
        break;
    }
    // A recording belongs to the page shown.
    macros_.CheckRecordingPage();
}

// The page of the first tab that is both selected and visible; a selected hidden tab gives null.
COrvaneUSBDevice* CMainWnd::SelectedPage() const {
    for (CDeviceOptionUI* tab : devices_.TabsInOrder())
        if (tab->IsSelected() && tab->GetVisibleFlag()) return tab->GetPage();
    return nullptr;
}

// The first page in tab order whose kind name matches without regard to case.
COrvaneUSBDevice* CMainWnd::FindPage(std::string_view kind) const {
    for (CDeviceOptionUI* tab : devices_.TabsInOrder()) {
        COrvaneUSBDevice* page = tab->GetPage();
        if (page && UiText::EqualsNoCase(page->KindName(), kind)) return page;
    }
    return nullptr;
}

// --- child windows

void CMainWnd::ShowAccessMessage() {
    // Once per run: the same words for every device that cannot be opened.
    if (access_told_) return;
    access_told_ = true;
    CMsgWnd::ShowMessage(this, kAccessTitle, kAccessText);
}

// Each open child window is asked to close; the set, about and music windows only.
void CMainWnd::CloseChildWindows() {
    if (set_ && set_->IsWindow()) set_->SendMessage(WM_CLOSE);
    if (about_ && about_->IsWindow()) about_->SendMessage(WM_CLOSE);
    if (music_ && music_->IsWindow()) music_->SendMessage(WM_CLOSE);
}

// At most one about window; its modal loop runs inside this call.
void CMainWnd::OpenAboutWindow() {
    if (about_) return;
    about_ = std::make_unique<CAboutWnd>();
    about_->SetVersionText(options_.versionText);
    if (!about_->Create(this, "", CAboutWnd::kStyle, CAboutWnd::kExStyle, 0, 0, CAboutWnd::kWidth,
                        CAboutWnd::kHeight)) {
        LOG_ERROR(kTag, "the about window could not be built");
        about_.reset();
        return;
    }
    about_->CenterWindow();
    about_->ShowModal();
    if (about_ && about_->IsWindow()) about_->DestroyWindow();  // the loop quit while it was open
    about_.reset();
}

// At most one settings window; `centred` chooses between centring and placing it beside the main
// window.
void CMainWnd::OpenSettingsWindow(bool centred) {
    if (set_) return;
    set_ = std::make_unique<CSetWnd>();
    if (!set_->Create(this, "", CSetWnd::kStyle, CSetWnd::kExStyle, 0, 0, CSetWnd::kWidth, CSetWnd::kHeight)) {
        LOG_ERROR(kTag, "the settings window could not be built");
        set_.reset();
        return;
    }
    set_->SetDpi(dpi_);
    const UiRect own = set_->GetWindowRect();
    const UiRect main = GetWindowRect();
    // The settings window sits 30 logical pixels inside the main window's right edge and 60 below
    // its top; at 144 DPI that is 45 and 90 pixels.
    const int x = main.right - own.Width() - 30 * dpi_ / 96;
    const int y = main.top + 60 * dpi_ / 96;
    set_->SetOwner(this, language_index_);
    std::vector<CatalogueRow> rows;
    // Rows with version 0 are left out, so a device with no open page reporting firmware gets no
    // row.
    for (CatalogueRow& row : BuildUpdateRows())
        if (row.version != 0) rows.push_back(std::move(row));
    set_->SetCatalogueRows(std::move(rows));
    // The settings window shows each language entry's text in list order.
    LanguageConfig languages;
    languages.Load(COrvaneUSBDevice::DefaultDataFolder() / LanguageConfig::kFileName);
    std::vector<std::string> texts;
    for (const LanguageConfig::Entry& entry : languages.Entries()) texts.push_back(entry.text);
    set_->SetLanguageTexts(std::move(texts));
    set_->SetServiceUrl(UpdateChecker::ConfiguredBaseUrl(settings_));
    set_->SetDataFolder(Paths::ProductDataFolder());
    if (centred)
        set_->CenterWindow();
    else
        set_->MoveWindow(UiRect{x, y, x + own.Width(), y + own.Height()});
    // The window is destroyed after its modal loop only when it still exists.
    set_->ShowModal();
    if (set_ && set_->IsWindow()) set_->DestroyWindow();  // the loop quit while it was open
    set_.reset();
}

// The catalogue rows with the firmware of the connected devices and the installed program's
// version filled in.
std::vector<CatalogueRow> CMainWnd::BuildUpdateRows() const {
    std::vector<CatalogueRow> rows = DeviceCatalogue::Rows(options_.versionText);
    // By device kind, so a row never gets another device's firmware whatever the tab order.
    const std::pair<DeviceHub::Family, std::size_t> devices[] = {
        {DeviceHub::Family::Mouse, DeviceCatalogue::kMouseRow},
        {DeviceHub::Family::Keyboard, DeviceCatalogue::kKeyboardRow},
        {DeviceHub::Family::MousePad, DeviceCatalogue::kMousePadRow},
    };
    // For each family the first open page with a nonzero firmware version fills its row; later
    // pages of the family are skipped.
    for (const auto& [family, row] : devices) {
        for (COrvaneUSBDevice* page : devices_.FamilyPages(family)) {
            if (!page->CommandTransport().Opened()) continue;
            if (const std::uint16_t version = page->FirmwareVersion()) {
                rows[row].version = version;
                break;
            }
        }
    }
    rows[DeviceCatalogue::kApplicationRow].version = GetInstalledVersion();
    return rows;
}

// Parsed from the version text the window was given.
int CMainWnd::GetInstalledVersion() const { return DeviceCatalogue::ParseInstalledVersion(options_.versionText); }

// Starts the desktop's settings program for number n, or hides the control when this desktop has
// none.
void CMainWnd::OpenDesktopSettings(int n, CControlUI* sender) {
    const auto command = DesktopSettings::CommandFor(n);
    if (!command) {
        // Gone since the window was built: the control leads nowhere any more.
        LOG_WARNING(kTag, "no settings program of the desktop for %s%d", std::string(kDesktopSettingsPrefix).c_str(), n);
        if (sender) sender->SetVisible(false);
        return;
    }
    launcher_.Launch(*command);
}

// Hides each control named by the desktop settings prefix and a number that has no command on this
// desktop.
void CMainWnd::HideMissingDesktopSettings(CControlUI* root) {
    if (!root) return;
    // Controls are collected first and hidden after the walk.
    std::vector<CControlUI*> controls;
    std::function<void(CControlUI*)> walk = [&](CControlUI* c) {
        const auto split = NotifyRouter::SplitControlName(c->GetName());
        // A name without a prefix and number does not split and is skipped.
        if (split && UiText::EqualsNoCase(split->prefix, kDesktopSettingsPrefix)) controls.push_back(c);
        if (CContainerUI* container = c->AsContainer())
            for (int i = 0; i < container->GetCount(); ++i) walk(container->GetItemAt(i));
    };
    walk(root);
    for (CControlUI* c : controls) {
        // Split again: only names that split were collected.
        const int n = NotifyRouter::SplitControlName(c->GetName())->number;
        if (!DesktopSettings::CommandFor(n)) c->SetVisible(false);
    }
}

// Sends the device record only to a client of that name already on the bus; otherwise nothing is
// sent.
void CMainWnd::SendDeviceTable() {
    if (!bus_ || !bus_->HasClient(WorkToolRecord::kClientName)) return;
    const auto record = WorkToolRecord::Build();
    // WM_COPYDATA on the bus: wParam carries dwData; lParam names the sending window.
    bus_->SendTo(WorkToolRecord::kClientName, BusMessage::kCopyDataName, WorkToolRecord::kCopyDataId,
                 static_cast<std::int64_t>(GetHWND()), record);
}

// --- messages

void CMainWnd::KillMainTimer(unsigned id) { KillTimer(id); }

// Every main timer is one-shot: it is killed before its work.
void CMainWnd::OnMainTimer(unsigned timer_id) {
    KillMainTimer(timer_id);
    switch (timer_id) {
        // The fit after start-up, then a full repaint.
        case kTimerFit:
            FitToMonitor();
            if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
            break;
        case kTimerTrayMenu: ShowTrayMenu(); break;
        case ProfileActions::kTimerApply: profiles_.OnApplyTimer(); break;
        // The game switch is over: the selected page leaves game mode and the pending flag is
        // cleared.
        case kTimerGame:
            KillTimer(kTimerGame);
            game_switch_pending_ = false;
            if (COrvaneUSBDevice* page = SelectedPage()) {
                LightInfo settings = page->GetLightSettings();
                LightPanelEdits::LeaveGameMode(settings);
                ApplyLightMode(*page, settings);
            }
            UpdateAudioWanted();
            break;
        default: break;
    }
}

// The mode is shown in the lighting panel, stored, saved, applied and written to the device, in
// that order.
void CMainWnd::ApplyLightMode(COrvaneUSBDevice& page, const LightInfo& settings) {
    // A game's mode takes the device out of synchronised lighting.
    page.CommandTransport().SetSynced(false);
    if (ILightingPanel* panel = page.LightingPanel()) panel->ShowLightSettings(settings);
    page.SetLightSettings(settings);
    page.SaveProfile();
    page.ApplyProfileLighting();
    // The device settings write includes the monitor size from InitMainWindow.
    page.WriteDeviceSettings(0, 0, 1, screen_width_, screen_height_);
}

// A game message of kind 0 to 2 puts the selected page in the mode the low byte of lParam names.
void CMainWnd::OnGameMessage(const WindowMessage& msg) {
    if (msg.wParam <= 2) {
        if (COrvaneUSBDevice* page = SelectedPage()) {
            // The user's mode is kept as the old mode first, so the timer brings it back.
            LightInfo settings = page->GetLightSettings();
            // The pending flag tells EnterGameMode whether an earlier game message is still
            // waiting for its timer.
            LightPanelEdits::EnterGameMode(settings, static_cast<std::uint8_t>(msg.lParam & 0xFF), game_switch_pending_);
            game_switch_pending_ = true;
            ApplyLightMode(*page, settings);
        }
    }
    UpdateAudioWanted();
    // Any game message restarts the timer, so game mode ends kGameDelayMs after the last message.
    SetTimer(kTimerGame, kGameDelayMs);
}

// A menu click carries a MenuCmd payload; any other payload is ignored.
void CMainWnd::OnMenuCommand(const WindowMessage& msg) {
    const auto* cmd = std::any_cast<MenuCmd>(&msg.payload);
    if (!cmd) return;
    if (cmd->name == "exit") {
        CloseChildWindows();
        Close(0);
    } else if (cmd->name == "about_menu") {
        OpenAboutWindow();
    } else if (cmd->name == "setwnd_menu") {
        OpenSettingsWindow(true);
    } else {
        // Names that are not tray menu items go to the step menu.
        macros_.OnMenuCommand(cmd->name);
    }
}

// `handled` starts false; messages that leave it false get the default handling too.
LRESULT CMainWnd::HandleCustomMessage(const WindowMessage& msg, bool& handled) {
    handled = false;
    const std::uint32_t m = msg.message;
    if (m == WM_ACTIVATE) {
        // The capture and the lighting pages learn whether the window is the active one.
        active_ = msg.wParam != WA_INACTIVE;
        if (capture_) capture_->SetWindowFocus(active_);
        for (COrvaneUSBDevice* page : LightingPages()) page->SetWindowActive(active_ ? 1 : 0);
        return 0;
    }
    // The previews follow each change of visibility.
    if (m == WM_SHOWWINDOW) {
        devices_.UpdatePreviews();
        return 0;
    }
    // Minimised or restored only once the default handling has run.
    if (m == WM_SYSCOMMAND) PostMessage(kUpdatePreviewsMessage);
    if (m == WM_MOUSELEAVE || m == WM_MOUSEHOVER) {
        LOG_DEBUG(kTag, "%s", m == WM_MOUSELEAVE ? "鼠标移出" : "鼠标移入");
        // The capture and the lighting pages learn whether the pointer is over the window.
        if (capture_) capture_->SetPointerOverWindow(m == WM_MOUSEHOVER);
        for (COrvaneUSBDevice* page : LightingPages()) page->SetWindowActive(m == WM_MOUSEHOVER ? 1 : 0);
        return 0;
    }
    // A key the capture takes is marked handled and kept from the default handling.
    if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) {
        handled = OnKeyInput(msg);
        return handled ? 1 : 0;
    }
    // Buttons are offered to the capture and always get the default handling too.
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN || m == WM_RBUTTONUP ||
        m == WM_MBUTTONDOWN || m == WM_MBUTTONUP || m == WM_XBUTTONDOWN || m == WM_XBUTTONUP) {
        OnButtonInput(msg);
        return 0;
    }
    // Another start of the program or a device scan reports here; each report is counted and its
    // lParam kept, and the window comes to the front.
    if (m == RegisteredMessages::UWM_PRODUCT_MSG()) {
        LOG_INFO(kTag, "软件标示 %u，%zxd%zxd", m, static_cast<std::size_t>(msg.wParam),
                 static_cast<std::size_t>(msg.lParam));
        ++product_messages_;
        last_product_lparam_ = msg.lParam;
        BringToFront();
        return 0;
    }
    if (m == RegisteredMessages::UWM_LIGHT_CONTROL_MSG()) {
        // Only wParam 1 with a state of 0 or 1 is taken; any other pair is ignored.
        if (msg.wParam == 1 && (msg.lParam == 0 || msg.lParam == 1)) {
            lighting_control_ = static_cast<int>(msg.lParam);
            SetLightingControlLabel();
            for (COrvaneUSBDevice* page : LightingPages()) page->SetLightingControl(lighting_control_);
        }
        return 0;
    }
    // Forwarded as posted, so the installer's report does not wait for the settings window.
    if (m == RegisteredMessages::UWM_UPDATE_STATE_MSG()) {
        // The installer reports to the settings window, when one is open.
        if (set_ && set_->IsWindow()) set_->PostMessage(m, msg.wParam, msg.lParam);
        return 0;
    }
    if (m == RegisteredMessages::UWM_DEVICE_QUERY_MSG()) {
        SendDeviceTable();
        return 0;
    }
    // Stops captures, workers and the helper's watch, marks the window destroyed so posted tasks
    // do nothing, closes popups and quits the loop.
    if (m == WM_DESTROY) {
        LOG_INFO(kTag, "退出测试");
        if (capture_) capture_->EndAll();
        ShowWindow(false);
        lights_.StopSync();
        devices_.Shutdown();
        launcher_.Stop();
        // The helper's watch stops with the other workers; then the helper is told to end.
        if (audio_) audio_->StopRecorder();
        destroyed_ = true;
        ClosePopups();
        if (MessageLoop* loop = CPaintManagerUI::GetMessageLoop()) loop->Quit(0);
        handled = true;
        return 0;
    }
    // On suspend every lighting page is set to 0; on resume each gets the current state again.
    if (m == WM_POWERBROADCAST) {
        if (msg.wParam == PBT_APMRESUMEAUTOMATIC) {
            awake_ = true;
            for (COrvaneUSBDevice* page : LightingPages()) page->SetLightingControl(lighting_control_);
        } else if (msg.wParam == PBT_APMSUSPEND) {
            awake_ = false;
            for (COrvaneUSBDevice* page : LightingPages()) page->SetLightingControl(0);
        }
        return 0;
    }
    // Devices come and go while the system sleeps too: the slots and the pages must
    // not disagree after it wakes.
    if (m == DeviceHub::WM_DEVICE_ARRIVED) {
        devices_.OpenDeviceInterface(msg.wParam);
        UpdateAudioWanted();
        return 0;
    }
    if (m == DeviceHub::WM_DEVICE_REMOVED) {
        devices_.CloseDeviceInterface(msg.wParam);
        UpdateAudioWanted();
        return 0;
    }
    if (m == COrvaneUSBDevice::WM_DEVICE_EVENT) {
        if (COrvaneUSBDevice* page = devices_.Page(static_cast<int>(msg.wParam)))
            page->HandleDeviceEvent(static_cast<std::uint16_t>(msg.lParam));
        return 0;
    }
    if (m == DeviceHub::WM_SHOW_DEVICE_TAB) {
        devices_.OnShowDeviceTabMessage(static_cast<int>(msg.wParam), msg.lParam != 0);
        return 0;
    }
    if (m == DeviceHub::WM_ACCESS_DENIED) {
        ShowAccessMessage();
        return 0;
    }
    // Past this point messages are ignored while the system is suspended.
    if (!awake_) return 0;
    LRESULT result = 0;
    handled = HandleAwakeMessage(msg, result);
    return result;
}

// True only for hook messages it took and menu clicks; every other message handled here still gets
// the default handling.
bool CMainWnd::HandleAwakeMessage(const WindowMessage& msg, LRESULT& /*result*/) {
    const std::uint32_t m = msg.message;
    if (IsHookMessage(m)) {
        // The recorder and the key panel take these from here; kept for diagnostics.
        HookMessageSeen seen{m, msg.wParam, KeyHookRecord{}};
        // A payload that is neither record is not from this window's capture.
        if (const auto* key = std::any_cast<KeyHookRecord>(&msg.payload))
            seen.record = *key;
        else if (const auto* mouse = std::any_cast<MouseHookRecord>(&msg.payload))
            seen.record = *mouse;
        else
            return false;  // not from our capture
        // A bounded history: at kHookMessagesKept the oldest is dropped first.
        if (hook_messages_.size() == kHookMessagesKept) hook_messages_.pop_front();
        hook_messages_.push_back(seen);
        macros_.OnHookMessage(msg);
        // A key for the key panel's text field.
        if (const auto* key = std::get_if<KeyHookRecord>(&seen.record);
            key && m == RegisteredMessages::HookKeyMessage(0) && key_capture_.Active())
            panels_.OnCapturedKey(*key);
        return true;
    }
    if (m == kKeyCaptureMessage) {
        if (!capture_) return false;
        // wParam 1 starts a single-key capture, 0 stops it; any other value does nothing.
        if (msg.wParam == 1)
            key_capture_ = capture_->Start(InputCapture::kSingleKey);
        else if (msg.wParam == 0)
            key_capture_.Stop();
        return false;
    }
    // Each registered game message leads to OnGameMessage.
    for (std::size_t i = 0; i < RegisteredMessages::kGameNames.size(); ++i) {
        if (m == RegisteredMessages::GameMessage(i)) {
            OnGameMessage(msg);
            return false;
        }
    }
    if (m == WM_COPYDATA) {
        // Records of the audio helper (or anyone else on the bus): checked and reduced here.
        if (const auto* message = std::any_cast<BusMessage>(&msg.payload); message && audio_)
            audio_->OnCopyData(msg.wParam, message->data);
        return false;
    }
    switch (m) {
        case WM_OPEN_SETTINGS:
            OpenSettingsWindow(true);
            return false;
        case WM_CLEAR_UPDATE_MARK:
            if (set_btn_) set_btn_->SetForeImage("");
            return false;
        case WM_LANGUAGE_CHANGED:
            SelectLanguage(static_cast<int>(msg.wParam));
            return false;
        case kShowSettingProgress:
            if (CControlUI* progress = FindControl("setting_progress")) progress->SetVisible(true);
            return false;
        case kNothingMessage: return false;
        case kUpdatePreviewsMessage:
            devices_.UpdatePreviews();
            return false;
        case kDpiNoteMessage:
            LOG_DEBUG(kTag, "界面 DPI 1发生变化");
            return false;
        case WM_DPICHANGED:
            // The new DPI is the low word of wParam.
            m_pm.SetDPI(static_cast<int>(msg.wParam & 0xFFFF));
            m_pm.ResetDPIAssets();
            // The suggested window rectangle, when the message carries one.
            if (const auto* rect = std::any_cast<UiRect>(&msg.payload)) MoveWindow(*rect);
            CenterWindow();
            if (CControlUI* root = m_pm.GetRoot()) root->Invalidate();
            LOG_DEBUG(kTag, "界面 DPI 发生变化");
            return false;
        case kTrayMessage:
            tray_point_ = tray_.GetLastClickPoint();
            // A left button release toggles the window; a right release opens the tray menu from a
            // timer.
            if (msg.lParam == static_cast<std::intptr_t>(WM_LBUTTONUP))
                ToggleFromTray();
            else if (msg.lParam == static_cast<std::intptr_t>(WM_RBUTTONUP))
                SetTimer(kTimerTrayMenu, kTrayMenuDelayMs);
            return false;
        case WM_MENUCLICK:
            OnMenuCommand(msg);
            return true;
        case WM_TIMER:
            OnMainTimer(static_cast<unsigned>(msg.wParam));
            return false;
        case WM_DISPLAYCHANGE:
            LOG_DEBUG(kTag, "显示器分辨率发生变化");
            // The flag lets the next root size notification fit again.
            display_changed_ = true;
            FitToMonitor();
            return false;
        default: return false;
    }
}

// True for any of the registered hook key messages.
bool CMainWnd::IsHookMessage(std::uint32_t message) const {
    for (std::size_t i = 0; i < RegisteredMessages::kHookKeyNames.size(); ++i)
        if (message == RegisteredMessages::HookKeyMessage(i)) return true;
    return false;
}

// True when the capture took the key.
bool CMainWnd::OnKeyInput(const WindowMessage& msg) {
    if (!capture_) return false;
    const KeyMessageParam param = KeyMessageParam::Unpack(msg.lParam);
    InputCapture::Key key;
    key.scanCode = param.scanCode;
    key.extended = param.extended;
    // A press only for a down message whose key is not released: WM_KEYUP is never a press.
    key.press = !param.released && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN);
    key.repeat = param.repeat;
    return capture_->OfferKey(InputCapture::Source::Window, key);
}

// Maps a button message to a hook button and offers it to the capture with a screen position.
void CMainWnd::OnButtonInput(const WindowMessage& msg) {
    if (!capture_) return;
    InputCapture::Button button;
    switch (msg.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: button.button = HookButton::Left; break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: button.button = HookButton::Right; break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: button.button = HookButton::Middle; break;
        default: {
            // The X button's number is in the high word of wParam; any other value offers nothing.
            const std::uintptr_t extra = msg.wParam >> 16;
            if (extra != XBUTTON1 && extra != XBUTTON2) return;
            button.button = extra == XBUTTON1 ? HookButton::Back : HookButton::Forward;
        }
    }
    button.press = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_MBUTTONDOWN ||
                   msg.message == WM_XBUTTONDOWN;
    // The hooks give screen positions.
    const PointParam at = PointParam::Unpack(msg.lParam);
    // The window-relative position is moved by the window origin: a click at (10, 20) in a window
    // at (100, 50) becomes (110, 70).
    const UiRect window = GetWindowRect();
    button.x = window.left + at.x;
    button.y = window.top + at.y;
    capture_->OfferButton(InputCapture::Source::Window, button);
}

// The new session replaces any earlier script capture; false without a capture or when the session
// did not start.
bool CMainWnd::StartScriptCapture(int mode) {
    if (!capture_) return false;
    script_capture_ = capture_->Start(mode);
    return script_capture_.Active();
}

// Removes the tray icon and quits the loop; `handled` stays false so the base class runs too.
LRESULT CMainWnd::OnDestroy(const WindowMessage& /*msg*/, bool& handled) {
    tray_.DeleteTrayIcon();
    if (MessageLoop* loop = CPaintManagerUI::GetMessageLoop()) loop->Quit(0);
    handled = false;
    return 0;
}

// --- automation

CControlUI* CMainWnd::FindAutomationControl(std::string_view control, std::string* error) const {
    auto fail = [&](std::string reason) -> CControlUI* {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    // "name#N" picks one of the controls that share a name (the rows of a list).
    std::optional<long long> nth;
    // A '#' counts only with a name before it: with no colon rfind gives npos and npos + 1 is 0,
    // so "#3" is a plain name, and in "main:#3" the '#' directly after the colon is not split
    // either.
    if (const std::size_t hash = control.rfind('#'); hash != std::string_view::npos && hash > control.rfind(':') + 1) {
        nth = UiText::ParseInt(control.substr(hash + 1));
        // A negative or unparsable N fails rather than falling back to the first control.
        if (!nth || *nth < 0) return fail("no control " + std::string(control) + " (N in name#N counts from 0)");
        control = control.substr(0, hash);
    }
    auto find = [&](const CPaintManagerUI& pm, const CControlUI* within, std::string_view name) -> CControlUI* {
        // Without N the paint manager's lookup is used; with N the tree is counted from the page
        // or the root.
        if (!nth) return within ? pm.FindSubControlByName(within, name) : pm.FindControl(name);
        long long n = *nth;
        return NthNamed(within ? const_cast<CControlUI*>(within) : pm.GetRoot(), name, n);
    };
    const std::size_t colon = control.find(':');
    if (colon == std::string_view::npos) {
        if (control.empty()) return fail("no control named");
        // A bare name is looked for on the selected page first, then anywhere in the window.
        if (const CControlUI* page = SelectedPage()) {
            if (CControlUI* found = find(m_pm, page, control)) return found;
        }
        if (CControlUI* found = find(m_pm, nullptr, control)) return found;
        return fail("no control " + std::string(control));
    }
    const std::string_view scope = control.substr(0, colon);
    const std::string_view name = control.substr(colon + 1);
    if (name.empty()) return fail("no control named after " + std::string(scope) + ":");
    // "main" searches the whole window, case-insensitively.
    if (UiText::EqualsNoCase(scope, "main")) {
        if (CControlUI* found = find(m_pm, nullptr, name)) return found;
        return fail("no control " + std::string(name) + " in the main window");
    }
    // A page kind searches the first page of that kind; the scope fails when no such page exists.
    for (std::string_view kind : kPageKinds) {
        if (!UiText::EqualsNoCase(scope, kind)) continue;
        const CControlUI* page = FindPage(kind);
        if (!page) return fail("no " + std::string(kind) + " page");
        if (CControlUI* found = find(m_pm, page, name)) return found;
        return fail("no control " + std::string(name) + " on the " + std::string(kind) + " page");
    }
    // Any other scope is an open window's class name; only the first window of that class is
    // searched.
    for (CWindowWnd* window : CWindowWnd::AllWindows()) {
        auto* other = dynamic_cast<WindowImplBase*>(window);
        if (!other || other == this || window->GetWindowClassName() != scope) continue;
        if (CControlUI* found = find(other->GetPaintManager(), nullptr, name)) return found;
        return fail("no control " + std::string(name) + " in " + std::string(scope));
    }
    return fail("unknown scope " + std::string(scope) +
                " (main, keyboard, mouse, MousePad, HD, or the class of an open window)");
}

}  // namespace lumora
