#pragma once
// The program's one top-level window: it hosts the device pages and their tabs, routes
// every notification of its controls by type and control name (NotifyRouter), acts on
// the window messages of its worker threads, of other programs and of the system,
// owns the tray icon and its menu, the modal child windows, the choice of language and
// fonts and the fitting to the monitor, and cleans up when it is destroyed.
//
// Device discovery and hot-plug live in DeviceHub; this window forwards its messages
// there. Everything here runs on the UI thread.
//
// Extending it: new skin elements are rows of ElementTable(); notification rows are
// added in BuildRouter(); window messages in HandleCustomMessage.

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/battery_tray.h"
#include "app/device_hub.h"
#include "app/light_actions.h"
#include "app/macro_actions.h"
#include "app/notify_router.h"
#include "app/panel_actions.h"
#include "app/profile_actions.h"
#include "platform/input_capture.h"
#include "lighting/audio_lighting.h"
#include "ui/tray_icon.h"
#include "platform/process_launcher.h"
#include "platform/settings_store.h"
#include "ui/ui_rect.h"
#include "ui/window_impl_base.h"

namespace lumora {

class BusServer;
class CAboutWnd;
class CMenuWnd;
class COrvaneUSBDevice;
class CSetWnd;
struct CatalogueRow;
class CMsgWnd;
class MusicWnd;

class CMainWnd : public WindowImplBase {
public:
    static constexpr std::string_view kClassName = "MainWnd";
    static constexpr std::string_view kSkin = "XML_MAIN";
    static constexpr std::string_view kTitle = "Halvek Trine 1.02";
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 572;
    // The size FitToMonitor gives the window, in logical pixels.
    static constexpr int kFitWidth = 1000;
    static constexpr int kFitHeight = 640;
    // WS_POPUP, WS_VISIBLE, WS_CLIPSIBLINGS, WS_CLIPCHILDREN, WS_CAPTION, WS_SYSMENU,
    // WS_MINIMIZEBOX: no resize border, no maximise box.
    static constexpr std::uint32_t kStyle = 0x96CA0000;
    static constexpr int kIconResource = 107;
    // The language file loaded when the window starts; the saved language replaces it.
    static constexpr std::string_view kLanguageFile = "lan_cn.xml";
    static constexpr std::string_view kTrayMenuXml = "menu.xml";
    // Language identifiers of the message about a device the user may not open.
    static constexpr std::string_view kAccessTitle = "device_access_title";
    static constexpr std::string_view kAccessText = "device_access_text";
    // Controls that open the desktop's own keyboard (0) and mouse (1) settings.
    static constexpr std::string_view kDesktopSettingsPrefix = "windowdeviceset_";
    // Scopes of automation control names besides "main": the page kind names.
    static constexpr std::array<std::string_view, 4> kPageKinds = {"keyboard", "mouse", "MousePad", "HD"};

    // Settings store key and value of the language, and the identifier looked for
    // when none is stored.
    static constexpr std::string_view kSettingsKey = "SOFTWARE\\Halvek Trine Keyboard";
    static constexpr std::string_view kLanguageValue = "LANGUAGE";
    static constexpr int kDefaultLanguageId = 520;

    // Window messages of the program.
    static constexpr std::uint32_t kTrayMessage = 1025;
    static constexpr std::uint32_t WM_LANGUAGE_CHANGED = 3089;
    static constexpr std::uint32_t WM_OPEN_SETTINGS = 3093;
    static constexpr std::uint32_t WM_CLEAR_UPDATE_MARK = 3094;
    static constexpr std::uint32_t kShowSettingProgress = 3072;
    static constexpr std::uint32_t kNothingMessage = 3330;
    static constexpr std::uint32_t kDpiNoteMessage = 1224;
    // wParam 1: capture one key for the key panel; 0: end that capture (a recording
    // goes on).
    static constexpr std::uint32_t kKeyCaptureMessage = 1054;
    // Posted after a window state change: the device previews follow it.
    static constexpr std::uint32_t kUpdatePreviewsMessage = 3341;
    // WM_POWERBROADCAST events.
    static constexpr std::uintptr_t PBT_APMSUSPEND = 4;
    static constexpr std::uintptr_t PBT_APMRESUMEAUTOMATIC = 18;
    static constexpr std::uintptr_t WA_INACTIVE = 0;

    // Timers of the window (1055, applying a chosen profile, is ProfileActions').
    static constexpr unsigned kTimerFit = 1011;
    static constexpr unsigned kTimerTrayMenu = 1032;
    static constexpr unsigned kTimerGame = 1066;
    static constexpr unsigned kGameDelayMs = 5000;
    // The keyboard's mode position that turns sound into light.
    static constexpr std::uint8_t kMusicMode = 29;

    // One skin element the window's CreateControl turns into an object. Element
    // names compare without case; any name not in the table gives nothing.
    struct ElementRow {
        std::string_view element;
        std::function<std::unique_ptr<CControlUI>(CMainWnd&)> create;
    };
    static const std::vector<ElementRow>& ElementTable();

    struct Options {
        // Start the discovery thread when the window initialises. Off, discovery passes
        // are run with RunDiscoveryPass on the UI thread (tests).
        bool startDiscovery = true;
        // Shown in the about window.
        std::string versionText;
        // The input-capture service: where evdev finds devices (the demo's emulated ones).
        InputCapture::Options capture;
        // The audio-capture helper to start and watch (lumora-audio beside the program);
        // none when empty.
        std::filesystem::path audioRecorder;
    };

    // A hook message as it reached the window (tests, diagnostics, automation).
    struct HookMessageSeen {
        std::uint32_t message = 0;
        std::uintptr_t wParam = 0;
        std::variant<KeyHookRecord, MouseHookRecord> record;
    };
    static constexpr std::size_t kHookMessagesKept = 256;

    CMainWnd();
    explicit CMainWnd(Options options);
    ~CMainWnd() override;

    // Creates the window the way start-up does: no owner, title, style and size
    // above, icon 107, centred. false when the skin could not be built (GetSkinError()
    // names file and line).
    bool CreateMainWindow();

    std::string GetWindowClassName() const override;
    std::string GetSkinFile() const override;
    void InitWindow() override;
    std::unique_ptr<CControlUI> CreateControl(std::string_view element_name) override;
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(const WindowMessage& msg, bool& handled) override;

    // A page class of our own for a page element (tests, tools): replaces the element
    // table's row for that element name.
    void OverrideElement(std::string element, std::function<std::unique_ptr<CControlUI>()> create);

    // --- operations of the main window
    void InitMainWindow();
    int GetSavedLanguage();
    void SelectLanguage(int index);
    void StoreLanguageId(int id);
    void ApplyFonts(std::string_view face);
    void FitToMonitor();
    void BringToFront();
    void ToggleFromTray();
    void ShowTrayMenu();
    // Clicks an item of the tray menu ("menu.xml"), opening the menu first when it is not
    // open; false (with the reason) when there is no such item.
    bool ClickTrayMenuItem(std::string_view item, std::string* error);
    void HideToTray();
    // Menu alignment flags: 2 left, 4 top, 8 right, 16 bottom. `taskbar` is the
    // taskbar's rectangle, when there is one.
    static void PlaceMenuAtTaskbar(UiPoint& point, int& alignment, const std::optional<UiRect>& taskbar);
    void ToggleLightingControl();
    void SelectPreviousDevice();
    void SelectNextDevice();
    void OnDeviceTabSelected();
    void CloseChildWindows();
    // Tells the user, once per run, that a device is there but may not be opened, and
    // what to do about it (in the message window).
    void ShowAccessMessage();
    void OpenAboutWindow();
    // The settings window, modal: beside the main window ("setbtn"), or centred on it
    // (the tray menu, WM_OPEN_SETTINGS). Nothing while one is open.
    void OpenSettingsWindow(bool centred);
    // The update catalogue with this opening's current versions: the firmware of the
    // connected mouse, keyboard and mouse pad (0 when not connected) and the installed
    // version of the program.
    std::vector<CatalogueRow> BuildUpdateRows() const;
    // The build's version as a number ("1.02" gives 102).
    int GetInstalledVersion() const;
    // The audio-lighting style window ("music_setting_btn"); one at a time.
    void OpenMusicWindow();
    void SendDeviceTable();
    // "windowdeviceset_" n: opens the desktop's keyboard (0) or mouse (1) settings.
    void OpenDesktopSettings(int n, CControlUI* sender);
    // Hides the "windowdeviceset_" controls under `root` that lead nowhere on this desktop.
    void HideMissingDesktopSettings(CControlUI* root);
    virtual void OnMainTimer(unsigned timer_id);
    // Closes the pop-up windows (the tray menu).
    void ClosePopups();
    void UpdateNoDeviceIndicator();

    // --- state
    DeviceHub& Devices() { return devices_; }
    const DeviceHub& Devices() const { return devices_; }
    // One discovery pass on the calling (UI) thread, for runs without the thread.
    bool RunDiscoveryPass() { return devices_.Discovery().Pass(); }
    const CTrayIcon& Tray() const { return tray_; }
    CTrayIcon& Tray() { return tray_; }
    CMenuWnd* TrayMenu() const { return tray_menu_.get(); }
    // The batteries of wireless devices in the tray's tooltip, and the low-battery message.
    BatteryTray& Batteries() { return batteries_; }
    CAboutWnd* AboutWindow() const { return about_.get(); }
    CSetWnd* SettingsWindow() const { return set_.get(); }
    MusicWnd* MusicWindow() const { return music_.get(); }
    // "Record open failed!" while it is shown; null otherwise.
    CMsgWnd* RecorderMessage() const;
    // Audio-reactive lighting: the styles, the helper and its records.
    AudioLighting& Audio() { return *audio_; }
    // Tells the helper whether the sound is wanted: while the first keyboard page is
    // connected in its music mode. Called wherever a page's lighting may have changed.
    void UpdateAudioWanted();
    int LightingControl() const { return lighting_control_; }
    int LanguageIndex() const { return language_index_; }
    int Dpi() const { return dpi_; }
    bool Awake() const { return awake_; }
    bool IsActive() const { return active_; }
    int ScreenWidth() const { return screen_width_; }
    int ScreenHeight() const { return screen_height_; }
    int SelectedTabIndex() const { return selected_tab_; }
    const NotifyRouter& Router() const { return router_; }
    ProfileActions& Profiles() { return profiles_; }
    MacroActions& Macros() { return macros_; }
    PanelActions& Panels() { return panels_; }
    LightActions& Lights() { return lights_; }
    // Where the taskbar is (the renderer tells; headless none unless set).
    void SetTaskbarRect(std::optional<UiRect> rect) { taskbar_ = rect; }
    // The profile new pages start with (the profile list keeps it).
    std::string CurrentProfileName() const { return {}; }
    SettingsStore& Settings() { return settings_; }

    // The running instance's bus, for messages to other programs; null without one.
    void SetBus(BusServer* bus) { bus_ = bus; }
    BusServer* GetBus() const { return bus_; }

    // --- automation
    // CONTROL as lumora-ctl takes it: "name", or "scope:name" with scope "main", a
    // page kind, or the class name of another open window ("MsgWnd", "SetWnd"). A bare
    // name is looked up on the selected page first, then in the main window. "name#N"
    // is the N-th control of that name (from 0) where rows repeat a name. null (with
    // the reason) when there is no such control.
    CControlUI* FindAutomationControl(std::string_view control, std::string* error) const;
    // The page of the selected visible device tab; null while there is none.
    COrvaneUSBDevice* SelectedPage() const;
    // The page of a kind ("keyboard", "mouse", "MousePad", "HD"); null while it does not exist.
    COrvaneUSBDevice* FindPage(std::string_view kind) const;

    // --- input capture (macro recording and single-key capture)
    // The service the recorder and the key panel start captures with; its events come
    // back to this window as the hook messages. Null only without a message loop.
    InputCapture* Capture() { return capture_.get(); }
    // A capture started by a script (lumora-ctl capture); replaces the previous one.
    bool StartScriptCapture(int mode);
    void StopScriptCapture() { script_capture_.Stop(); }
    // The last hook messages received while awake, oldest first.
    const std::deque<HookMessageSeen>& HookMessages() const { return hook_messages_; }
    void ClearHookMessages() { hook_messages_.clear(); }

    // UWM_PRODUCT_MSG as received (tests and diagnostics).
    int ProductMessageCount() const { return product_messages_; }
    std::intptr_t LastProductLParam() const { return last_product_lparam_; }

protected:
    LRESULT OnDestroy(const WindowMessage& msg, bool& handled) override;

private:
    static std::unique_ptr<CControlUI> BuildSubTree(CMainWnd& window, std::string_view file);
    void BuildRouter();
    void BuildDeviceRows();
    // Messages acted on only while the system is awake; true when handled here.
    bool HandleAwakeMessage(const WindowMessage& msg, LRESULT& result);
    void OnMenuCommand(const WindowMessage& msg);
    void OnGameMessage(const WindowMessage& msg);
    // Out of synchronised lighting, the settings shown, stored and written to the device.
    void ApplyLightMode(COrvaneUSBDevice& page, const LightInfo& settings);
    void SetWindowHiddenOnPages(int flag);
    // Keyboard, mouse and mouse pad pages: those that take lighting control.
    std::vector<COrvaneUSBDevice*> LightingPages() const;
    void SetLightingControlLabel();
    void StartAudioLighting();
    // The first keyboard page, which takes the audio records; null without one.
    COrvaneUSBDevice* AudioKeyboardPage() const;
    // The selected audio style's colour to the keyboard (its music mode's peak marks).
    void PassAudioStyleColour(COrvaneUSBDevice& page);
    void ShowRecorderStartFailed();
    void RaiseOnce();
    void KillMainTimer(unsigned id);
    // Key and button input of the window for the capture; true when the key was taken.
    bool OnKeyInput(const WindowMessage& msg);
    void OnButtonInput(const WindowMessage& msg);
    bool IsHookMessage(std::uint32_t message) const;

    Options options_;
    DeviceHub devices_;
    ProfileActions profiles_;
    MacroActions macros_;
    PanelActions panels_;
    LightActions lights_;
    // A game message switched the selected device and its timer has not run yet.
    bool game_switch_pending_ = false;
    NotifyRouter router_;
    CTrayIcon tray_;
    BatteryTray batteries_{tray_, kTitle};
    SettingsStore settings_;
    ProcessLauncher launcher_;
    std::unique_ptr<CMenuWnd> tray_menu_;
    std::unique_ptr<CAboutWnd> about_;
    std::unique_ptr<CSetWnd> set_;
    std::unique_ptr<MusicWnd> music_;
    std::unique_ptr<CMsgWnd> recorder_message_;
    std::unique_ptr<AudioLighting> audio_;
    std::map<std::string, std::function<std::unique_ptr<CControlUI>()>, std::less<>> overrides_;
    std::optional<UiRect> taskbar_;
    UiPoint tray_point_;
    std::unique_ptr<InputCapture> capture_;
    InputCapture::Session key_capture_;
    InputCapture::Session script_capture_;
    std::deque<HookMessageSeen> hook_messages_;
    BusServer* bus_ = nullptr;

    // Title-bar buttons, found by InitWindow.
    CControlUI* close_btn_ = nullptr;
    CControlUI* max_btn_ = nullptr;
    CControlUI* restore_btn_ = nullptr;
    CControlUI* min_btn_ = nullptr;
    CControlUI* skin_btn_ = nullptr;
    CControlUI* game_mode_btn_ = nullptr;
    CControlUI* cloud_btn_ = nullptr;
    CControlUI* smart_eyes_btn_ = nullptr;
    CControlUI* set_btn_ = nullptr;

    int lighting_control_ = 1;
    int language_index_ = -1;
    int dpi_ = 96;
    bool display_changed_ = false;
    bool active_ = false;
    bool awake_ = true;
    bool destroyed_ = false;
    bool access_told_ = false;
    int screen_width_ = 0;
    int screen_height_ = 0;
    int selected_tab_ = -1;
    int selected_kind_ = 0;
    int selected_kind_index_ = 0;
    int product_messages_ = 0;
    std::intptr_t last_product_lparam_ = 0;
};

}  // namespace lumora
