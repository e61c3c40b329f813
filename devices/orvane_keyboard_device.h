#pragma once
// The keyboard's page and the keyboard protocol: on connect it reads the keyboard's key
// and LED layout (matched with the program's key numbering through the default key
// codes), loads the current profile and reads the keyboard's settings record into it;
// the user's changes go back as the settings record, the key map, the macro image and
// the custom colour layout. The byte layouts are the codecs' (KeyboardSettingsRecord,
// KeyMapCodec, KeyLightFrame, MacroImage); this class orchestrates the commands and the
// page's controls.
//
// Threads: everything runs on the UI thread except OnDeviceEvent, which the event thread
// calls; it only arms the reload timer or posts the event to HandleDeviceEvent.
//
// Writes that depend on the layout (key map, colour uploads, frames) send nothing until
// a layout was read: before that the keyboard's slots and LED positions are unknown.
// Its light effects are KeyboardLightEffects; in the host-driven modes 29 and 30 the
// page's light thread sends each frame by the key LED map.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "devices/device_info_block.h"
#include "devices/key_light_frame.h"
#include "devices/keyboard_settings_record.h"
#include "devices/led_colour.h"
#include "devices/orvane_usb_device.h"
#include "profiles/keyboard_profiledata.h"

namespace lumora {

class MacroList;

class COrvaneKeyboardDevice : public COrvaneUSBDevice {
public:
    static constexpr int kCustomColourMode = 20;
    static constexpr int kHostModeA = 29;
    static constexpr int kHostModeB = 30;
    static constexpr int kFnKeyIndex = 110;
    static constexpr int kPollingOptions = 4;
    static constexpr int kRepeatDelayOptions = 4;
    static constexpr std::string_view kKeyPanel = "keyboard_device_key_light";

    COrvaneKeyboardDevice();
    // Stops the workers while the whole object still stands.
    ~COrvaneKeyboardDevice() override;

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    // --- operations of the base, as the keyboard does them
    // Registers the page as a notifier of its window (only the keyboard's page hears the
    // paint manager beside the main window's router), then binds its controls.
    void InitPage() override;
    void ConnectDevice() override;
    void ReloadFromDevice() override;
    void ReadPowerStatus() override;
    bool QueryLinkAlive() override;
    int LoadProfile() override;
    void RefreshPage() override;
    void ReloadProfile() override;
    void TakeProfileRecords() override;
    std::vector<int> CollectUsedMacros() override;
    // 1 when written, else the first failing command result; 0 (nothing sent) while the
    // device is closed or no layout was read, and when the keyboard now reports another
    // slot count than the layout was read with.
    int WriteKeyAssignments(int page, const std::vector<KeyListEntry>& keys) override;
    int WriteCurrentKeyAssignments(int page) override;
    // 0 written (or nothing to write), a positive count when the image does not fit the
    // keyboard's macro memory (nothing sent), -1 when it could not be written. Until the
    // next successful write the key map sends macro keys with their default codes.
    int WriteMacros(const std::vector<int>& macros) override;
    // Writes the settings record built from the profile as record `record`, byte 0 =
    // `profile`; 1, or the first failing command result.
    int WriteDeviceSettings(int record, int profile, int x, int width, int height) override;
    void SelectFunctionPage(int page) override;
    void OnLanguageChanged() override;
    // The profile's light settings, per-light records, effect list and, in the custom
    // colour mode, the selected colour group.
    int ApplyProfileLighting() override;
    // The keyboard's own breathing (columns along the wheel) and static (bands along it).
    void RenderBreathing() override;
    void RenderStatic() override;
    void LoadLightFiles() override;
    void SetKindIndex(int index) override;
    void SetLightSettings(const LightInfo& settings) override;
    std::vector<KeyListEntry> CurrentKeyList() const override { return key_list_; }
    void StoreKeyList(const std::vector<KeyListEntry>& keys) override;
    void SetAudioLightSettings(const AudioLightInfo& info) override;
    void BindPageControls() override;
    void HandleDeviceEvent(uint16_t usage) override;
    // `data` holds the 25 audio band levels (32-bit each; `count` is how many values they
    // were reduced from): the music mode draws them in the profile's audio style.
    void OnAudioSpectrum(const uint8_t* data, size_t count) override;
    void SetAudioStyleColour(uint8_t red, uint8_t green, uint8_t blue) override;
    // The profile's audio lighting (and the audio style's colour) as the music mode draws it.
    static MusicStyle MusicStyleOf(const AudioLightInfo& info, Rgb peak);
    // Effect state reset, ripple mask application and ripple spreading.
    void RenderExtra1() override;
    void RenderExtra2() override;
    void RenderExtra3() override;

    // --- keyboard operations
    // Reads the information block, the key slot table and the key LED table and builds the
    // key slot and key LED maps. A failed read or a slot count beyond 170 ends it (the
    // configuration is still closed), keeps the previous maps and leaves the layout unread.
    void ReadLayout();
    // Reads the active on-board profile's settings record into the light settings and the
    // flags and saves the profile. A record that could not be read is not used: the last
    // good one stays (and is used again while the device is closed).
    void ReadDeviceSettings();
    // Sends the custom colour list as the custom colour layout (mode position 20 only).
    void UploadCustomColours();
    // Paints one light with the current colour in custom colour mode, stores the layout
    // into the profile's selected group and sends it to a wired keyboard. Nothing while
    // the lighting panel's group list shows no group or another one than the page's.
    void PaintCustomKey(int light);
    // The selected group's colours from the profile into the custom colour list, then
    // UploadCustomColours.
    void ReloadCustomColours();
    // Custom colour group `group` chosen: selected in the lighting panel (no notification),
    // kept as the profile's group index and the page's group, and saved. A group outside
    // the profile's range changes nothing.
    void SelectCustomGroup(int group);
    // Every light of the custom colour list in the current colour (on) or black, sent,
    // stored as the group the panel has selected and saved; nothing, as for painting,
    // while the panel's group list shows no group or another one.
    void FillCustomColours(bool on);

    // --- the page's system controls, as the main window hands them over
    void OnPollingRateOption(int option);
    void OnRepeatDelayOption(int option);
    void OnRepeatRate(int value);
    // "winlockflag_option", "wflag_option" or "6flag_option" changed.
    void OnSystemFlag(std::string_view control);

    // --- state
    CKeyboardProfiledata& Profile() { return profile_; }
    bool LayoutRead() const { return layout_read_; }
    const DeviceInfoBlock& Info() const { return info_; }
    // Key slot and LED position of each key index (255: not on this keyboard).
    const std::vector<uint8_t>& SlotMap() const { return slot_map_; }
    const std::vector<uint8_t>& LedMap() const { return led_map_; }
    const KeyboardSettingsRecord& LastRecord() const { return last_record_; }
    const KeyboardSettingsRecord& PreviousRecord() const { return previous_record_; }
    int ActiveProfile() const { return active_profile_; }
    const std::vector<KeyListEntry>& KeyList() const { return key_list_; }
    const SystemWords& System() const { return system_; }
    bool MacrosOnDevice() const { return macros_on_device_; }
    std::vector<RgbaColor>& CustomColours() { return custom_colours_; }
    // The device's code of each light mode position; empty until a mode list is loaded.
    void SetModeCodes(std::vector<int> codes) { mode_codes_ = std::move(codes); }
    const std::vector<int>& ModeCodes() const { return mode_codes_; }

protected:
    void OnDeviceEvent(uint16_t kind, uint16_t usage) override;
    // Frames go out only in the host-driven modes or while synchronised, and only once a
    // layout was read.
    bool HostDrivesLights() const override;
    // The frame by the key LED map the keyboard reported (KeyLightFrame).
    size_t EncodeFrame(const LightFrame& frame, uint8_t* out, size_t capacity) override;

private:
    // The group a paint or fill changes: the page's, as long as the lighting panel (when
    // there is one) shows that group; none while its list shows no group or another.
    std::optional<int> PaintedGroup();
    // The macro list of the device folder, and how macro keys go out with it.
    MacroList ReadMacroList() const;
    int CurrentModePosition() const { return GetLightSettings().selectItem; }
    // The system words into the page's controls.
    void ShowSystemControls();
    void ShowRepeatDelay(int option);
    void SaveSystem();
    // Sends `length` bytes of a 512-byte colour frame as custom colour layout `layout`.
    int SendLayout(const uint8_t* frame, size_t length, int layout);
    // The layout as the light thread reads it, copied after each ReadLayout.
    void PublishHostMap();
    // The audio lighting and the style colour to the light engine.
    void ApplyMusicStyle();

    CKeyboardProfiledata profile_;
    DeviceInfoBlock info_;
    bool layout_read_ = false;
    size_t slots_ = 0;  // N the layout was read with
    std::array<uint8_t, 512> slot_mirror_{};
    std::array<uint8_t, 512> led_mirror_{};
    std::vector<uint8_t> slot_map_;
    std::vector<uint8_t> led_map_;
    KeyboardSettingsRecord last_record_;  // as read, byte 1 turned into the mode position
    KeyboardSettingsRecord last_raw_;     // as read, used again while the device is closed
    KeyboardSettingsRecord previous_record_;
    bool have_record_ = false;
    int active_profile_ = 0;
    std::vector<KeyListEntry> key_list_;
    SystemWords system_{};
    std::vector<int> mode_codes_;
    std::vector<RgbaColor> custom_colours_;
    bool macros_on_device_ = true;
    Rgb audio_style_colour_{};
    // The light thread's copy of the layout.
    mutable std::mutex host_map_lock_;
    bool host_layout_read_ = false;
    size_t host_slots_ = 0;
    std::array<uint8_t, KeyLightFrame::kMaxPositions> host_led_map_{};
};

}  // namespace lumora
