#pragma once
// A device page: the model of one device kind and its page in the main window at once.
// It is a container of the control tree (built from the kind's page skin), the receiver
// of the notifications of its own controls, and the owner of the device's two command
// channels, its lighting state (through LightEngine), its profile data (in the device
// classes) and its lighting and event threads.
//
// Threads: everything but the worker passes runs on the UI thread. The lighting thread
// ("light:KIND") only renders into the engine (which locks its colours, settings and key
// buffers) and reads the transports' atomic flags; an event thread ("event:KIND") runs for
// each open record of the event transport (a keyboard or mouse has one for the cable and
// one for the receiver), reads it and hands the usage to OnDeviceEvent with the kind of
// connection its path names. Worker threads never touch controls; they reach the window
// through IDeviceOwner.
//
// Building a page (what the main window's AddDevicePage does): create it from the page
// skin, put it into the tree, then SetPageXmlName, SetOwner, SetKeyCount, SetLedCount,
// SetTabIndex, SetPowerPanelFlag, SetProfileName, SetKindName, SetPowerPanel,
// SetIdentity, SetKindIndex, SetLightFileBaseName, then InitPage; SetTab once its tab
// header is built. An event record is opened before StartWorker(Worker::Event) and closed
// only after StopWorker(Worker::Event): the event threads read the records.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "devices/led_colour.h"
#include "devices/light_engine.h"
#include "devices/light_streamer.h"
#include "devices/light_tables.h"
#include "hid/interface_slot.h"
#include "lighting/device_light_lists.h"
#include "platform/clock.h"
#include "platform/worker_thread.h"
#include "profiles/profile_records.h"
#include "transport/device_transport.h"
#include "ui/horizontal_layout_ui.h"
#include "ui/notify_pump.h"
#include "ui/notify_ui.h"

namespace lumora {

class CBasicProfiledata;
class CContainerUI;
class CDeviceKeyButtonUI;
class CDeviceProfileUI;
class CMacroControlUI;
class CKeySetControlUI;
class CDeviceOptionUI;
class CMpDevicePowerUI;
class CTabLayoutUI;
class IDeviceOwner;
class ILightingPanel;
class StopEvent;

class COrvaneUSBDevice : public CHorizontalLayoutUI,
                         public CNotifyPump,
                         public INotifyUI,
                         private LightStreamer::Device {
public:
    using KeyMap = std::map<uint32_t, uint32_t>;
    enum class Worker { Lighting, Event };

    // The frame buffer holds 170 LEDs; the key levels 170 keys.
    static constexpr int kMaxLeds = static_cast<int>(LightEngine::kMaxLights);
    static constexpr int kMaxKeys = static_cast<int>(LightEngine::kKeyLevels - 1);

    // Posted to the owner (wParam the tab index, lParam the usage) for an event report
    // that the page handles on the UI thread (HandleDeviceEvent).
    static constexpr std::uint32_t WM_DEVICE_EVENT = 3095;
    // Event usages of keyboard and mouse: settings changed, state lost, a click.
    static constexpr uint16_t kEventSettingsChanged = 0x401;
    static constexpr uint16_t kEventResync = 0x402;
    static constexpr uint16_t kEventClick = 0x403;
    // Delay of the reload a device asks for.
    static constexpr unsigned kReloadDelayMs = 50;

    // The device tab timers the main window runs for the page.
    static constexpr unsigned kTimerFramePump = 1000;
    static constexpr unsigned kTimerDeviceReady = 1001;
    static constexpr unsigned kTimerReload = 1002;
    static constexpr unsigned kTimerSpare1 = 1003;
    static constexpr unsigned kTimerSpare2 = 1004;
    static constexpr unsigned kTimerPowerStatus = 1005;
    static constexpr unsigned kTimerLinkWatchdog = 1007;

    COrvaneUSBDevice();
    ~COrvaneUSBDevice() override;

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    // The notification filter: only notifications of this page's own controls reach its
    // message map (CNotifyPump); a same-named control of another page is ignored.
    void Notify(TNotifyUI& msg) override;
    // Leaving a paint manager also leaves its notifier list.
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) override;

    // --- virtual operations, in slot order. LoadProfile, LoadProfileFiles, GetProfileName
    // and SaveProfile do here what every device class does with its profile data (a bare
    // page has none): the current profile's file comes from the profile name, is loaded
    // with LoadEntry and saved with Save.
    virtual void InitPage();                                                     // 1
    virtual int ApplyProfileLighting();                                          // 2
    virtual void RenderBreathing();                                              // 3
    virtual void RenderBreathingFourColour();                                    // 4
    virtual void RenderStatic();                                                 // 5
    virtual void RenderColourCycle();                                            // 6
    virtual void RenderFlash();                                                  // 7
    virtual void RenderFlashFourColour();                                        // 8
    virtual void RenderOff();                                                    // 9
    virtual void RefreshLights();                                                // 10
    virtual void SetLedColour(int index, LedColour colour);                      // 11
    virtual LedColour GetLedColour(int index) const;                             // 12
    virtual void ConnectDevice();                                                // 13
    virtual void ReloadFromDevice();                                             // 14
    virtual void OnSpareTimer1();                                                // 15
    virtual void OnSpareTimer2();                                                // 16
    virtual void ReadPowerStatus();                                              // 17
    virtual bool QueryLinkAlive();                                               // 18
    virtual int LoadProfile();                                                   // 19
    virtual void RefreshPage();                                                  // 20
    virtual void ValidateMacroAssignments();                                     // 21
    virtual void ReloadProfile();                                                // 22
    virtual std::vector<int> CollectUsedMacros();                                // 23
    virtual int WriteKeyAssignments(int page, const std::vector<KeyListEntry>& keys);  // 24
    virtual int WriteCurrentKeyAssignments(int page);                            // 25
    virtual int WriteMacros(const std::vector<int>& macros);                     // 26
    virtual int WriteDeviceSettings(int record, int profile, int x, int width, int height);  // 27
    virtual void LoadLightFiles();                                               // 28
    virtual void StoreKeyMap(const KeyMap& map);                                 // 29
    virtual void FadeKey(int key, int mode);                                     // 30
    virtual void LightHeldKeys();                                                // 31
    virtual void RotateRippleRing(int direction);                                // 32
    virtual void ClearKeyStates();                                               // 33
    virtual void SelectFunctionPage(int page);                                   // 34
    virtual int GetFunctionPage() const;                                         // 35
    virtual void LoadProfileFiles();                                             // 36
    virtual std::string GetProfileName();                                        // 37
    virtual void SaveProfile();                                                  // 38
    virtual void SetKindIndex(int index);                                        // 39
    virtual int GetKindIndex() const;                                            // 40
    virtual void SetLightSettings(const LightInfo& settings);                    // 41
    virtual void SetAudioLightSettings(const AudioLightInfo& info);              // 42
    virtual AudioLightInfo GetAudioLightSettings(int mode);                      // 43
    // Stores the index; a page with a key panel also opens that key in it.
    virtual void SelectPanelEntry(int index);                                    // 44
    virtual void OnAudioSpectrum(const uint8_t* data, size_t count);             // 45
    virtual void OnAudioParams(const uint8_t* data, size_t count);               // 46
    virtual void BindPageControls();                                             // 47
    virtual LightInfo GetLightSettings() const;                                  // 48
    virtual void RenderExtra1();                                                 // 49
    virtual void RenderExtra2();                                                 // 50
    virtual void RenderExtra3();                                                 // 51

    // The selected audio style's colour (red, green, blue 0 to 255); the keyboard's music
    // mode draws its peak marks in it. Other pages draw no music.
    virtual void SetAudioStyleColour(uint8_t /*red*/, uint8_t /*green*/, uint8_t /*blue*/) {}

    // The device's firmware version, from the information block last read on the command
    // channel (bytes 2 and 3, little-endian); 0 while the channel is closed or no block
    // was read. The update check lists the device by it.
    virtual uint16_t FirmwareVersion() const;

    // --- setters of the page's construction (AddDevicePage)
    void SetPageXmlName(std::string name) { page_xml_name_ = std::move(name); }
    void SetOwner(IDeviceOwner* owner) { owner_ = owner; }
    // Resizes the key-button list (0 to kMaxKeys).
    void SetKeyCount(int count);
    // Resizes the light buttons, LED colours and zone records when the count changes
    // (0 to kMaxLeds); every LED colour and zone record is zero afterwards.
    void SetLedCount(int count);
    void SetTabIndex(int index) { tab_index_ = index; }
    // The kind shows a power panel (the mouse); the panel hears of it once it is given too.
    void SetPowerPanelFlag(int flag);
    void SetProfileName(std::string name) { profile_name_ = std::move(name); }
    // The data-folder name ("mouse", "keyboard", "MousePad", "HD"); the profile data gets
    // DefaultProfilePath as its default profile.
    void SetKindName(std::string name);
    void SetLightFileBaseName(std::string name) { light_file_base_name_ = std::move(name); }
    void SetPowerPanel(CMpDevicePowerUI* panel);
    // Also copies the device kind and the role.
    void SetIdentity(const InterfaceSlot& identity);
    void SetTab(CDeviceOptionUI* tab) { tab_ = tab; }

    // Frames are sent only while set; taking control on a keyboard (kind 1) also claims
    // the lighting on the device.
    void SetLightingControl(int flag);
    // Main window active or hovered: the preview is redrawn while set.
    void SetWindowActive(int flag) { window_active_ = flag; }
    // The main window pauses the power status reads (ReadPowerStatus does nothing then).
    void SetStatusReadsPaused(bool paused) { status_reads_paused_ = paused; }
    bool StatusReadsPaused() const { return status_reads_paused_; }
    // The screen size the mouse's settings record carries, taken once at start.
    void SetScreenSize(int width, int height) {
        screen_width_ = width;
        screen_height_ = height;
    }
    int ScreenWidth() const { return screen_width_; }
    int ScreenHeight() const { return screen_height_; }

    // An event report the device sent, on the UI thread: the keyboard and the mouse take
    // their on-board profile and mode changes from it. Nothing here.
    virtual void HandleDeviceEvent(uint16_t usage);
    // The page is on screen (its tab selected, the window shown): the light thread renders
    // for the preview even when no frame goes to the device. Any thread.
    void SetPreviewShown(bool shown);
    // The preview brought up to date now, on the UI thread, for someone who asks for it
    // while no preview is shown (a script's `get`): the effect is run up to now first.
    void RefreshPreviewNow();
    bool PreviewShown() const override { return preview_shown_.load(); }

    // --- getters
    const InterfaceSlot& Identity() const { return identity_; }
    uint16_t DeviceKind() const { return device_kind_; }
    uint16_t Role() const { return role_; }
    DeviceTransport& CommandTransport() { return command_; }
    DeviceTransport& EventTransport() { return events_; }
    const std::string& PageXmlName() const { return page_xml_name_; }
    const std::string& ProfileName() const { return profile_name_; }
    const std::string& KindName() const { return kind_name_; }
    const std::string& LightFileBaseName() const { return light_file_base_name_; }
    IDeviceOwner* Owner() const { return owner_.load(); }
    int KeyCount() const { return static_cast<int>(key_buttons_.size()); }
    int LedCount() const { return static_cast<int>(light_buttons_.size()); }
    // Null where no button of that number was bound.
    CDeviceKeyButtonUI* KeyButton(int index) const;
    CDeviceKeyButtonUI* LightButton(int index) const;
    int TabIndex() const { return tab_index_.load(); }
    int PowerPanelFlag() const { return power_panel_flag_; }
    bool HasPowerPanel() const { return power_panel_flag_ != 0; }
    CMpDevicePowerUI* PowerPanel() const { return power_panel_; }
    CDeviceOptionUI* Tab() const { return tab_; }
    int LightingControl() const { return lighting_control_.load(); }
    int WindowActive() const { return window_active_.load(); }
    int PanelEntry() const { return panel_entry_; }
    AudioLightInfo AudioLightSettings() const { return audio_light_; }
    // The profile data of the device class; null on a bare page.
    CBasicProfiledata* ProfileData() const { return profile_data_; }
    LightEngine& Engine() { return engine_; }
    // The light thread's pass (tests run it on their own thread).
    LightStreamer& Streamer() { return streamer_; }
    std::vector<LightZone> ZoneRecords() const;
    // The per-light records, one per light (cut or filled up to the light count), to the engine.
    void SetZoneRecords(std::vector<LightZone> zones);
    // The lighting panel "LightControlItem" of the page, when it has one.
    ILightingPanel* LightingPanel();
    // The page's light settings shown in its lighting panel.
    void ShowLightingPanel();
    // The device kind of the panel's layouts: a receiver counts as its device.
    int PanelKind() const;
    // The profile panel "DeviceProfileItem" bound by BindProfilePanel; null without one.
    CDeviceProfileUI* ProfilePanel() const { return profile_panel_; }
    // The macro panel "MacroControlItem" bound by BindMacroPanel; null without one.
    CMacroControlUI* MacroPanel() const { return macro_panel_; }
    // The key assignment panel "KeySetControlItem" bound by BindKeySetPanel; null without one.
    CKeySetControlUI* KeySetPanel() const { return key_set_panel_; }

    // The current profile's key list as the page holds it (empty on a page without keys),
    // and a changed one stored into the page and its profile data (memory only; the
    // page's SaveProfile writes it).
    virtual std::vector<KeyListEntry> CurrentKeyList() const;
    virtual void StoreKeyList(const std::vector<KeyListEntry>& keys);
    // Every key button shows the label of its key's function in the current language; a
    // function without a label leaves the button as it is.
    void RefreshKeyLabels();
    // The window's language changed: the texts the page composes itself (not the skin's
    // own, which the resource manager reloads) are shown in the new language.
    virtual void OnLanguageChanged();
    // The key panel takes the device's macro names again and shows the key it has open
    // as the key list now holds it.
    void RefreshKeyPanel();
    // The names of the device's macro list ("macro.config"), in list order.
    std::vector<std::string> MacroNames() const;

    // --- files
    // "DefaultData" beside the program (the UI library's instance path), with a trailing separator.
    static std::filesystem::path DefaultDataFolder();
    // DefaultDataFolder + kind name + ".Json".
    std::filesystem::path DefaultProfilePath() const;
    // <XDG data>/Halvek Trine Keyboard/<kind name>/, each folder created when missing;
    // empty (and logged) when there is no data folder or no usable kind name.
    std::filesystem::path UserDataFolder() const;
    // UserDataFolder + profile name + ".Json"; empty when the profile name is not a plain
    // identifier (none yet, or a hand-edited list), so no path ever ends in "/.Json".
    std::filesystem::path CurrentProfilePath() const;

    static uint8_t StepCounter(uint8_t direction, uint8_t limit, uint8_t position, uint8_t step) {
        return LightTables::StepCounter(direction, limit, position, step);
    }

    // The lists `LoadLightFiles` fills: mode names, visible flags and codes, area names,
    // light-file names and macro names.
    const DeviceLightLists& LightLists() const { return light_lists_; }
    // The code each position of the loaded mode list goes out as in a settings record:
    // the list's value, or the position when the value is no byte.
    std::vector<int32_t> ModeCodesOfList() const;

    // --- workers. StartWorker restarts the lighting thread, and the event threads: one for
    // each open event record, none for a closed one. StopWorker interrupts the event
    // threads' blocking reads through the HID layer, waits at most 1000 ms (logging a
    // time-out) and always joins; true when the workers ended in time or were not running.
    bool StartWorker(Worker which);
    bool StopWorker(Worker which);
    // For the event threads: whether any runs.
    bool WorkerRunning(Worker which) const;
    // Both workers; the device classes call it first in their destructors.
    void StopWorkers();

protected:
    using CControlUI::Notify;

    // One pass of the lighting thread: renders and sends what is due, then sleeps until
    // the next change (see LightStreamer).
    void LightingThreadStep(const StopEvent& stop);
    // The page's clock: the loop's when a loop is set (tests step it), else the monotonic one.
    static const Clock& PageClock();

    // --- LightStreamer::Device, on the light thread
    // The command transport is open and not synced.
    bool Renders() const override;
    // Open and synced: the colours come from synchronised lighting.
    bool Follows() const override;
    // Lighting control held, a wired transport and HostDrivesLights().
    bool SendsFrames() const override;
    // Whether the device shows the host's frames in its current mode (all but the
    // keyboard, which does only in its host-driven positions).
    virtual bool HostDrivesLights() const { return true; }
    // The frame as the device takes it: 3 bytes per light, colour × alpha / 256.
    size_t EncodeFrame(const LightFrame& frame, uint8_t* out, size_t capacity) override;
    // StreamLightFrame on the command transport.
    bool SendFrame(const uint8_t* bytes, size_t length) override;
    // One pass of an event thread: one blocking read of its record, unpacked; the first
    // usage of the first data element goes to OnDeviceEvent. A record that is closed or
    // whose device hung up has nothing more to give: the thread then waits to be stopped.
    void EventThreadStep(const StopEvent& stop, HidDevice& record);
    // The device class's reaction to an event report of the device, on an event thread: it
    // may only arm tab timers and post to the owner. `device_kind` is the connection's own
    // kind from its path (kKindKeyboard for the cable, kKindKeyboardReceiver through the
    // receiver, ...), whichever record it came through. Nothing here.
    virtual void OnDeviceEvent(uint16_t device_kind, uint16_t usage);
    // Hands an event report to HandleDeviceEvent on the UI thread (any thread).
    void PostDeviceEvent(uint16_t usage);

    // ReadPowerStatus of keyboard and mouse: the 6-byte status block to the power panel,
    // byte 3 telling whether the device is reached through its receiver. Nothing while
    // the device is closed, the reads are paused or the receiver cannot reach it.
    void ReadStatusBlock();
    // QueryLinkAlive of keyboard and mouse: open, through the receiver, and the link up.
    bool ReceiverLinkAlive();

    // The settings write of the pages whose record carries bytes of the device's own (pad,
    // headset): those go back as read, so with nothing read since the connect the record is
    // read first (`read_record`) and a failed read sends nothing. `encode` then gives the
    // record's bytes, told whether that read happened just now; they are written at
    // `offset` between BeginConfig and EndConfig. 0 while closed, else the first failing
    // result, else EndConfig's.
    int WriteRecordAsRead(bool record_read, const std::function<int()>& read_record,
                          const std::function<std::vector<uint8_t>(bool read_now)>& encode, uint16_t offset,
                          const char* what);
    // The read side of such a record: the page leaves synchronised lighting, then the
    // active profile's number (settings byte 0) and `window` at `offset_of(profile)` are
    // read. 0 while closed, else the transport's result; a failure is logged and the
    // caller keeps the record it had.
    int ReadRecordWindow(uint8_t& profile, std::span<uint8_t> window, uint16_t (*offset_of)(uint8_t), const char* what);

    // Binds the "key_" and "light_" buttons among the children of a panel.
    void BindButtonsIn(CContainerUI* panel);

    // Gives every visible light button its light's colour and alpha.
    void ShowPreview(const LightFrame& frame);
    // Arms a timer of this page's tab through the owner (any thread).
    void ArmTabTimer(unsigned timer_id, unsigned delay_ms);
    // The binding of the page's profile panel, part of every page's BindPageControls: the
    // panel learns the device kind and the folders, loads its list, and its current
    // profile becomes the page's profile name.
    void BindProfilePanel();
    // The binding of the macro panel, when the page has one: the panel gets the data
    // folder and loads the device's macro list.
    void BindMacroPanel();
    // The binding of the key panel, when the page has one: the panel learns the device
    // kind (1 keyboard, 2 mouse) and the macro names.
    void BindKeySetPanel(int device_kind);
    // The binding of the lighting panel, when the page has one: it learns the device kind
    // whose layouts it shows.
    void BindLightingPanel();
    void AttachProfileData(CBasicProfiledata* data) { profile_data_ = data; }
    // `LoadLightFiles` of the device classes: fills the light lists for the kind index from
    // the default data and the profile folder (`macro_list_file` names the macro list
    // there), and tells the profile data the kind index, the built-in mode count and
    // where the light configuration lies.
    void LoadLightLists(std::string_view macro_list_file);
    // `ApplyProfileLighting` of the device classes: the profile's light settings, per-light
    // records and effect list (the light file of the mode) go to the engine.
    int ApplyLightingFromProfile();
    // `LoadProfile` and `ReloadProfile` of the pages with a key list (keyboard, mouse): the
    // current profile, or the factory profile when the page has none (shown, never saved),
    // is read into the profile data; the page takes its records from it
    // (TakeProfileRecords) and its lighting is applied. A reload then saves the profile
    // and refreshes the page.
    int LoadKeyedProfile();
    void ReloadKeyedProfile();
    // The hook of LoadKeyedProfile: the page copies what it keeps of the freshly loaded
    // profile (key list, DPI stages, system words).
    virtual void TakeProfileRecords();
    // The loop's clock when a loop is set (tests step it), else the monotonic clock.
    static Clock::TimePoint Now();

    std::mutex& SettingsLock() { return settings_lock_; }
    std::mutex& ZoneLock() { return zone_lock_; }
    // Guarded by SettingsLock.
    std::vector<LedEffectStep>& LightSequence() { return light_sequence_; }
    int& SequenceLength() { return sequence_length_; }
    int& SequencePosition() { return sequence_position_; }
    // Guarded by ZoneLock.
    std::vector<LightZone>& Zones() { return zones_; }

    KeyMap& KeySlotMap() { return key_slot_map_; }
    KeyMap& KeyLedMap() { return key_led_map_; }
    const KeyMap& StoredKeyMap() const { return stored_key_map_; }
    bool IsKeyboardOrMouse() const;

private:
    // The current (or factory) profile into the profile data and the page; LoadKeyedProfile's body.
    void ReadKeyedProfile();
    void ShowPowerLayoutWhenReady();
    // The event records, in the order of the event threads.
    static constexpr size_t kEventRecords = 2;
    HidDevice& EventRecord(size_t index);
    WorkerThread& EventWorker(size_t index);
    bool StopEventWorkers();

    // identity
    InterfaceSlot identity_;
    uint16_t device_kind_ = 0;
    uint16_t role_ = 0;
    // channels
    DeviceTransport command_;
    DeviceTransport events_;
    // names
    std::string page_xml_name_;
    std::string profile_name_;
    std::string light_file_base_name_;
    std::string kind_name_;
    // UI links
    std::vector<CDeviceKeyButtonUI*> key_buttons_;
    std::vector<CDeviceKeyButtonUI*> light_buttons_;
    CTabLayoutUI* function_switch_ = nullptr;
    CTabLayoutUI* key_function_switch_ = nullptr;
    CControlUI* lighting_panel_ = nullptr;
    CDeviceProfileUI* profile_panel_ = nullptr;
    CMacroControlUI* macro_panel_ = nullptr;
    CKeySetControlUI* key_set_panel_ = nullptr;
    CMpDevicePowerUI* power_panel_ = nullptr;
    CDeviceOptionUI* tab_ = nullptr;
    std::atomic<IDeviceOwner*> owner_{nullptr};
    CBasicProfiledata* profile_data_ = nullptr;
    // lighting
    LightEngine engine_;
    LightStreamer streamer_{engine_, *this};
    std::atomic<bool> preview_shown_{false};
    mutable std::mutex zone_lock_;
    std::vector<LightZone> zones_;
    std::mutex settings_lock_;
    std::vector<LedEffectStep> light_sequence_;
    int sequence_length_ = 0;
    int sequence_position_ = 0;
    AudioLightInfo audio_light_{};
    DeviceLightLists light_lists_;
    // reactive keys (levels and ripple ring live in the engine)
    KeyMap key_slot_map_;
    KeyMap key_led_map_;
    KeyMap stored_key_map_;
    // flags
    std::atomic<int> lighting_control_{1};
    std::atomic<int> window_active_{1};
    int function_page_ = 1;
    std::atomic<int> tab_index_{-1};  // read by workers arming tab timers
    int panel_entry_ = -1;
    int power_panel_flag_ = 0;
    bool power_panel_flag_set_ = false;
    int kind_index_ = 0;
    bool status_reads_paused_ = false;
    int screen_width_ = 0;
    int screen_height_ = 0;
    // workers, made on first start (they are named after the kind)
    std::unique_ptr<WorkerThread> lighting_worker_;
    std::array<std::unique_ptr<WorkerThread>, kEventRecords> event_workers_;
};

}  // namespace lumora
