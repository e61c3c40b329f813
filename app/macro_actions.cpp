/*
 * Handles the macro panel of each device page: buttons, the macro list, the step menu and
 * recording. AddRoutes registers handlers with a NotifyRouter; each handler walks up from the
 * sending control to find the page and the macro panel, calls a panel method, then saves or
 * reports the outcome in a message box. StartRecording binds a panel's recorder to an input
 * capture session and locks part of the page, OnHookMessage feeds hooked key and mouse messages to
 * the recorder, and StopRecording unlocks the page and saves. Raw panel and page pointers kept
 * across events are used only while the panel's weak life token has not expired.
 */
#include "app/macro_actions.h"

#include <algorithm>
#include <chrono>

#include "app/main_wnd.h"
#include "devices/orvane_usb_device.h"
#include "macros/macro_control_ui.h"
#include "macros/macro_key_references.h"
#include "panels/key_set_control_ui.h"
#include "platform/logger.h"
#include "platform/message_catalogue.h"
#include "platform/message_loop.h"
#include "profiles/basic_profiledata.h"
#include "profiles/device_profile_ui.h"
#include "ui/file_dialog.h"
#include "ui/menu_wnd.h"
#include "ui/msg_wnd.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/ui_renderer.h"
#include "ui/window_message.h"

namespace lumora {

namespace {
constexpr const char* kTag = "macros";
constexpr std::string_view kTitle = "message_title";
constexpr std::string_view kProfileNotWritten = "message_profile_not_written";

// Starts at the control itself, then follows parents; gives the nearest control of type T, or null
// when none is found or control is null.
template <typename T>
T* Ancestor(CControlUI* control) {
    for (CControlUI* c = control; c; c = c->GetParent()) {
        if (auto* found = dynamic_cast<T*>(c)) return found;
    }
    return nullptr;
}

// A step menu item that starts a capture: its mode and rule (0: the rule of the panel's
// constant-delay option).
struct MenuCapture {
    std::string_view name;
    int mode;
    int rule;
};
// Looked up by menu item name in OnMenuCommand; a rule of 0 is replaced there by RuleOfOption.
constexpr MenuCapture kMenuCaptures[] = {
    {"redio_previous_record_time", MacroRecorder::kBefore, 0},
    {"redio_previous_constant_time", MacroRecorder::kBefore, MacroRecorder::kConstantDelay},
    {"redio_previous_ignore_time", MacroRecorder::kBefore, MacroRecorder::kNoDelay},
    {"redio_later_record_time", MacroRecorder::kAfter, 0},
    {"redio_later_constant_time", MacroRecorder::kAfter, MacroRecorder::kConstantDelay},
    {"redio_later_ignore_time", MacroRecorder::kAfter, MacroRecorder::kNoDelay},
    {"macro_action_edit", MacroRecorder::kReplace, MacroRecorder::kNoDelay},
};

int RuleOfOption(const CMacroControlUI& panel) {
    return panel.IsConstantDelaySelected() ? MacroRecorder::kConstantDelay : MacroRecorder::kRecordedDelay;
}

}  // namespace

MacroActions::MacroActions(CMainWnd& window) : window_(window) {}

MacroActions::~MacroActions() = default;

COrvaneUSBDevice* MacroActions::PageOf(CControlUI* control) { return Ancestor<COrvaneUSBDevice>(control); }

CMacroControlUI* MacroActions::PanelOf(CControlUI* control) { return Ancestor<CMacroControlUI>(control); }

// The raw pointer is handed out only while the panel's life token is alive, so a destroyed panel
// gives null, not a dangling pointer.
CMacroControlUI* MacroActions::RecordingPanel() const {
    return recording_life_.expired() ? nullptr : recording_panel_;
}

void MacroActions::AddRoutes(NotifyRouter& router) {
    using Match = NotifyRouter::Match;
    using Row = NotifyRouter::Row;
    // Wraps an Operation into a router handler; a sender that is not inside both a page and a
    // macro panel is ignored.
    auto on = [this](Operation op) {
        return [this, op](TNotifyUI& msg, int) {
            COrvaneUSBDevice* page = PageOf(msg.pSender);
            CMacroControlUI* panel = PanelOf(msg.pSender);
            if (page && panel) (this->*op)(*page, *panel);
        };
    };
    // A step operation, then the macro is saved.
    auto step = [this](void (CMacroControlUI::*op)()) {
        // The macro is saved after every step change, so edits reach the store without a separate
        // save.
        return [this, op](TNotifyUI& msg, int) {
            if (CMacroControlUI* panel = PanelOf(msg.pSender)) {
                (panel->*op)();
                Save(*panel);
            }
        };
    };
    const std::pair<const char*, Operation> buttons[] = {
        {"macro_btn_starredio", &MacroActions::StartFromButton},
        {"macro_btn_name_add", &MacroActions::CreateMacro},
        {"macro_btn_name_sub", &MacroActions::DeleteMacro},
        {"macro_btn_name_edit", &MacroActions::RenameMacro},
        {"macro_btn_import", &MacroActions::ImportMacro},
        {"macro_btn_export", &MacroActions::ExportMacro},
    };
    // Each button in the table gets the same kind of route, differing only in the operation it
    // calls.
    for (const auto& [name, op] : buttons) router.Add("click", 2, Row{Match::Name, name, nullptr, on(op), false});
    router.Add("click", 2, Row{Match::Name, "macro_btn_stopredio", nullptr,
                               [this](TNotifyUI&, int) { StopRecording(); }, false});
    router.Add("click", 2, Row{Match::Name, "macro_btn_save", nullptr, [this](TNotifyUI& msg, int) {
                                   if (CMacroControlUI* panel = PanelOf(msg.pSender)) Save(*panel);
                               }, false});
    router.Add("click", 2, Row{Match::Name, "macro_btn_cancel", nullptr, [](TNotifyUI& msg, int) {
                                   if (CMacroControlUI* panel = PanelOf(msg.pSender)) panel->ShowSelectedMacro();
                               }, false});
    const std::pair<const char*, void (CMacroControlUI::*)()> moves[] = {
        {"macro_btn_up", &CMacroControlUI::MoveStepUp},
        {"macro_btn_down", &CMacroControlUI::MoveStepDown},
        {"macro_btn_uptop", &CMacroControlUI::MoveStepToTop},
        {"macro_btn_downbottom", &CMacroControlUI::MoveStepToBottom},
        {"macro_btn_delete", &CMacroControlUI::DeleteStep},
        {"macro_btn_deleteall", &CMacroControlUI::DeleteAllSteps},
    };
    for (const auto& [name, op] : moves) router.Add("click", 2, Row{Match::Name, name, nullptr, step(op), false});
    for (const char* name : {"macro_inset_moveleftkey_btn", "macro_inset_moverightkey_btn", "macro_inset_moveupkey_btn",
                             "macro_inset_movedownkey_btn"}) {
        // The sender's own name says which step to make; the macro is saved only when
        // MakeStepByHand made one.
        router.Add("click", 2, Row{Match::ExactName, name, nullptr, [this](TNotifyUI& msg, int) {
                                       CMacroControlUI* panel = PanelOf(msg.pSender);
                                       if (panel && panel->MakeStepByHand(msg.pSender->GetName())) Save(*panel);
                                   }, false});
    }
    router.Add("itemselect", 0, Row{Match::Name, "macro_name_list", nullptr, [](TNotifyUI& msg, int) {
                                        if (CMacroControlUI* panel = PanelOf(msg.pSender)) panel->ShowSelectedMacro();
                                    }, false});
    // Leaving the delay field saves the macro, so an edited delay is stored without pressing save.
    router.Add("killfocus", 0, Row{Match::Name, std::string(CMacroControlUI::kDelayEditName), nullptr,
                                   [this](TNotifyUI& msg, int) {
                                       if (CMacroControlUI* panel = PanelOf(msg.pSender)) Save(*panel);
                                   }, false});
    // Activating a step row opens the step menu for that row's page and panel.
    router.Add("itemactivate", 0, Row{Match::Name, std::string(CMacroControlUI::kStepRowName), nullptr,
                                      on(&MacroActions::OpenStepMenu), false});
}

// --- macros

void MacroActions::CreateMacro(COrvaneUSBDevice& page, CMacroControlUI& panel) {
    std::string name;
    // A full list takes no new macro, without a word.
    const CMacroControlUI::Result result = panel.CreateMacro(&name);
    // NotWritten is reported; only Done also offers the new name as a macro choice in the key
    // panel.
    if (result == CMacroControlUI::Result::NotWritten) ShowMessage(kNotWritten);
    if (result == CMacroControlUI::Result::Done)
        if (CKeySetControlUI* keys = page.KeySetPanel()) keys->AddMacroChoice(name);
}

void MacroActions::RenameMacro(COrvaneUSBDevice& page, CMacroControlUI& panel) {
    const CMacroControlUI::Renamed renamed = panel.RenameMacro();
    switch (renamed.result) {
        case CMacroControlUI::RenameResult::Taken: ShowMessage("message_text_5"); break;
        case CMacroControlUI::RenameResult::NotWritten: ShowMessage(kNotWritten); break;
        case CMacroControlUI::RenameResult::Renamed:
            // Macro keys show their macro's name.
            if (CKeySetControlUI* keys = page.KeySetPanel()) keys->RenameMacroChoice(renamed.number, renamed.name);
            page.RefreshKeyLabels();
            break;
        default: break;
    }
}

void MacroActions::DeleteMacro(COrvaneUSBDevice& page, CMacroControlUI& panel) {
    // Up to two questions: whether to delete at all, then whether to go on when the current key
    // list uses the macro.
    if (!Ask("message_text_4")) return;
    const int number = panel.GetSelectedMacro();
    if (number < 0) return;
    // A local copy of the key list; it is edited and stored back only if RemoveMacro changed it.
    std::vector<KeyListEntry> keys = page.CurrentKeyList();
    // Nothing changes before the user agrees.
    if (MacroKeyReferences::UsesMacro(keys, number) && !Ask("message_text_2")) return;
    const CMacroControlUI::Result result = panel.DeleteMacro(number);
    if (result == CMacroControlUI::Result::NotWritten) ShowMessage(kNotWritten);
    if (result != CMacroControlUI::Result::Done) return;
    CKeySetControlUI* key_panel = page.KeySetPanel();
    if (key_panel) key_panel->RemoveMacroChoice(number);

    // The list no longer has the macro; the keys of every profile follow it.
    CDeviceProfileUI* profiles = page.ProfilePanel();
    CBasicProfiledata* data = page.ProfileData();
    if (profiles && data) {
        // Keys of the other profiles lose the macro too; any profile that could not be written
        // gets one message.
        const auto others = MacroKeyReferences::RemoveMacroFromOtherProfiles(*profiles, *data, number);
        if (others.notWritten > 0) ShowMessage(kProfileNotWritten);
    }
    if (MacroKeyReferences::RemoveMacro(keys, number)) {
        page.StoreKeyList(keys);
        WriteKeysToDevice(page);
    }
    // Later macros moved down one place: the key open in the key panel and the labels
    // show the numbers the key list now holds.
    if (key_panel && key_panel->HasKey()) page.SelectPanelEntry(page.PanelEntry());
    page.RefreshKeyLabels();
}

void MacroActions::WriteKeysToDevice(COrvaneUSBDevice& page) {
    // A negative result is an error; a positive one is a count put into message_text_16, e.g. 3
    // gives that text with 3 in it. The key assignments and profile are written in every case.
    const int result = page.WriteMacros(page.CollectUsedMacros());
    if (result < 0) {
        ShowMessage("message_text_7");
    } else if (result > 0) {
        // The number goes into the text; the text is never a format.
        ShowMessage(ProfileActions::FormatCount(CResourceManager::GetInstance().Text("message_text_16"), result));
    }
    page.WriteCurrentKeyAssignments(0);
    page.SaveProfile();
}

void MacroActions::ImportMacro(COrvaneUSBDevice& page, CMacroControlUI& panel) {
    const auto path = CFileDialog::GetOpenFileName(&window_, CFileDialog::kMacroFilter,
                                                   CResourceManager::GetInstance().Text("macro_import_title"));
    if (!path) return;
    std::string name;
    switch (panel.ImportMacro(*path, &name)) {
        case CMacroControlUI::Result::NotAMacro: ShowMessage(kNotAMacro); break;
        case CMacroControlUI::Result::NotWritten: ShowMessage(kNotWritten); break;
        case CMacroControlUI::Result::Done:
            if (CKeySetControlUI* keys = page.KeySetPanel()) keys->AddMacroChoice(name);
            break;
        default: break;
    }
}

void MacroActions::ExportMacro(COrvaneUSBDevice& /*page*/, CMacroControlUI& panel) {
    const int selected = panel.GetSelectedMacro();
    // No selection, or an index past the list, exports nothing.
    if (selected < 0 || static_cast<std::size_t>(selected) >= panel.List().Size()) return;
    // The macro's name proposes the file's; a name is no path.
    std::string proposed = panel.List().Entries()[static_cast<std::size_t>(selected)].name;
    // A macro named "a/b" proposes the file name "a_b".
    std::replace(proposed.begin(), proposed.end(), '/', '_');
    const auto path = CFileDialog::GetSaveFileName(&window_, CFileDialog::kMacroFilter, proposed,
                                                   CResourceManager::GetInstance().Text("macro_export_title"));
    if (!path) return;
    if (panel.ExportMacro(*path) == CMacroControlUI::Result::NotWritten) ShowMessage(kNotWritten);
}

void MacroActions::Save(CMacroControlUI& panel) {
    if (panel.SaveMacro() == CMacroControlUI::Result::NotWritten) ShowMessage(kNotWritten);
}

// --- the step menu

void MacroActions::OpenStepMenu(COrvaneUSBDevice& page, CMacroControlUI& panel) {
    // Only one step menu is open at a time. Without a cursor position it opens at the window's
    // centre: a window at left 100, top 50, 800 by 600 gives (500, 350).
    CloseStepMenu();
    UiPoint point;
    IUiRenderer* renderer = CPaintManagerUI::GetRenderer();
    if (const auto cursor = renderer ? renderer->CursorPosition() : std::nullopt) {
        point = *cursor;
    } else {
        const UiRect window = window_.GetWindowRect();
        point = UiPoint{window.left + window.Width() / 2, window.top + window.Height() / 2};
    }
    step_menu_ = std::make_unique<CMenuWnd>();
    if (!step_menu_->Init(nullptr, CMacroControlUI::kStepMenuXml, point, &window_.GetPaintManager(), nullptr,
                          kMenuAlignment)) {
        LOG_ERROR(kTag, "the step menu %s could not be shown", std::string(CMacroControlUI::kStepMenuXml).c_str());
        step_menu_.reset();
        return;
    }
    // The panel and page are remembered only once the menu is shown; the life token keeps
    // OnMenuCommand from using a panel that is gone.
    menu_panel_ = &panel;
    menu_page_ = &page;
    menu_life_ = panel.LifeToken();
}

void MacroActions::CloseStepMenu() {
    if (!step_menu_) return;
    if (step_menu_->IsWindow()) step_menu_->DestroyWindow();
    step_menu_.reset();
}

bool MacroActions::OnMenuCommand(std::string_view name) {
    // Returns false when the menu's panel is gone or the name is neither a capture item nor a step
    // MakeStepByHand accepts.
    CMacroControlUI* panel = menu_life_.expired() ? nullptr : menu_panel_;
    COrvaneUSBDevice* page = panel ? menu_page_ : nullptr;
    if (!panel || !page) return false;
    for (const MenuCapture& capture : kMenuCaptures) {
        if (capture.name != name) continue;
        // "redio_later_record_time" gives mode kAfter and, its rule being 0, the rule of the
        // panel's constant-delay option.
        StartRecording(*page, *panel, capture.mode, capture.rule ? capture.rule : RuleOfOption(*panel));
        return true;
    }
    if (!panel->MakeStepByHand(name)) return false;
    Save(*panel);
    return true;
}

// --- recording

void MacroActions::StartFromButton(COrvaneUSBDevice& page, CMacroControlUI& panel) {
    // The record button always appends, with the rule the panel's option selects.
    StartRecording(page, panel, MacroRecorder::kAppend, RuleOfOption(panel));
}

void MacroActions::StartRecording(COrvaneUSBDevice& page, CMacroControlUI& panel, int mode, int rule) {
    // One recording at a time: starting another stops the current one, which saves it.
    if (Recording()) StopRecording();
    recording_panel_ = &panel;
    recording_page_ = &page;
    recording_life_ = panel.LifeToken();
    // The recorder starts before the capture, so the first hooked message already finds it active.
    panel.Recorder().Begin(mode, rule, NowMs());
    panel.SetRecordingLook(true);
    if (InputCapture* capture = window_.Capture()) session_ = capture->Start(mode, [this] { OnCaptureEnded(); });
    // Without a capture the panel still records nothing until it is stopped.
    if (!session_.Active()) LOG_WARNING(kTag, "no capture for the recording: nothing will be recorded");
    LockPage(page, true);
    LOG_INFO(kTag, "%s page: recording in mode %d, delay rule %d", page.KindName().c_str(), mode, rule);
}

void MacroActions::StopRecording(bool report) {
    CMacroControlUI* panel = RecordingPanel();
    // Panel and page are taken into locals before the fields are cleared; the rest works from
    // these locals.
    COrvaneUSBDevice* page = recording_page_;
    recording_panel_ = nullptr;
    recording_page_ = nullptr;
    recording_life_.reset();
    session_.Stop();
    // When the panel has expired, stopping the session is all that is done.
    if (!panel || !page) return;
    panel->Recorder().End();
    panel->SetRecordingLook(false);
    LockPage(*page, false);
    LOG_INFO(kTag, "%s page: recording stopped", page->KindName().c_str());
    // With report set, a failed save shows a message; otherwise it is only logged.
    if (report)
        Save(*panel);
    else if (panel->SaveMacro() == CMacroControlUI::Result::NotWritten)
        LOG_ERROR(kTag, "the recorded macro could not be saved");
}

void MacroActions::OnCaptureEnded() {
    // Hidden window, or another capture took over: the recording is over.
    if (Recording()) StopRecording();
}

// The recording stops when its panel is gone or another page has been selected.
void MacroActions::CheckRecordingPage() {
    if (!Recording()) return;
    if (RecordingPanel() && window_.SelectedPage() == recording_page_) return;
    StopRecording();
}

// Disables the device selector, the profile combo and menu, and the key set panel while recording;
// passing false re-enables them.
void MacroActions::LockPage(COrvaneUSBDevice& page, bool locked) {
    if (CControlUI* selector = window_.FindControl("device_select_layout")) selector->SetEnabled(!locked);
    // No other profile becomes current, but the function tabs below the profiles stay
    // usable: the other panels (lighting, system, pointer) can be used while recording.
    if (CDeviceProfileUI* profiles = page.ProfilePanel())
        for (std::string_view name : {"device_profile_combo", "profile_menu_layout"})
            if (CControlUI* control = profiles->FindSubControl(name)) control->SetEnabled(!locked);
    // No key is assigned while its macro may be half recorded; the panel's own buttons
    // keep telling whether changes wait to be written.
    if (CControlUI* keys = page.KeySetPanel()) keys->SetEnabled(!locked);
}

void MacroActions::OnHookMessage(const WindowMessage& msg) {
    CMacroControlUI* panel = RecordingPanel();
    if (!panel || !panel->Recorder().Active()) return;
    const int mode = panel->Recorder().Mode();
    MessageCatalogue& catalogue = MessageCatalogue::Process();
    // Message ids are looked up by name for the recorder's mode, so hooks of another mode do not
    // match.
    if (msg.message == catalogue.Register(InputCapture::KeyMessageName(mode))) {
        // A payload of the wrong type is ignored; WM_KEYDOWN and WM_SYSKEYDOWN count as presses,
        // anything else as a release.
        const auto* key = std::any_cast<KeyHookRecord>(&msg.payload);
        if (!key) return;
        const bool press = msg.wParam == WM_KEYDOWN || msg.wParam == WM_SYSKEYDOWN;
        panel->Recorder().OnKey(press, key->scanCode, key->Extended(), key->time);
    } else if (msg.message == catalogue.Register(InputCapture::MouseMessageName(mode))) {
        const auto* button = std::any_cast<MouseHookRecord>(&msg.payload);
        if (!button) return;
        // The stop button's screen rectangle goes with each button event so the recorder knows
        // where that button is.
        panel->Recorder().OnButton(static_cast<std::uint32_t>(msg.wParam), *button, StopButtonRect(*panel),
                                   button->time);
    }
}

// Null when the button or renderer is missing. A window at (100, 50) and a button at (20, 30)-(80,
// 60) in it give (120, 80)-(180, 110).
std::optional<UiRect> MacroActions::StopButtonRect(CMacroControlUI& panel) const {
    CControlUI* stop = panel.Find("macro_btn_stopredio");
    IUiRenderer* renderer = CPaintManagerUI::GetRenderer();
    if (!stop || !renderer) return std::nullopt;
    const auto in_window = renderer->ControlRect(*stop);
    if (!in_window) return std::nullopt;
    // The hooks give screen positions: the window's place plus the button's in it.
    const UiRect window = window_.GetWindowRect();
    return UiRect{window.left + in_window->left, window.top + in_window->top, window.left + in_window->right,
                  window.top + in_window->bottom};
}

std::uint32_t MacroActions::NowMs() const {
    MessageLoop* loop = CPaintManagerUI::GetMessageLoop();
    // The loop's clock is used when a loop is set, so a replaced clock drives the timestamps;
    // otherwise the steady clock is used.
    const auto now = loop ? loop->GetClock().Now().time_since_epoch() : std::chrono::steady_clock::now().time_since_epoch();
    // Cut to 32 bits, the milliseconds wrap roughly every 49.7 days.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// --- messages

void MacroActions::ShowMessage(std::string_view text) { CMsgWnd::ShowMessage(&window_, kTitle, text); }

// Only a box result of 1 counts as yes.
bool MacroActions::Ask(std::string_view text) { return CMsgWnd::ShowMessage(&window_, kTitle, text) == 1; }

}  // namespace lumora
