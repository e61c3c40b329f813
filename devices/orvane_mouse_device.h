#pragma once
// The mouse's page and the mouse protocol: its button layout, its settings record with
// five DPI stages, polling rate and angle correction, the macro and recoil images, and
// the page's DPI and pointer controls. Like the keyboard (whose key map and macro rules
// it shares through the codecs) but with button indexes 0 to 10 (170: absent), and,
// through the receiver, a link check before every phase of a write: a mouse whose link
// is down gets nothing further.
//
// Threads: everything runs on the UI thread except OnDeviceEvent (the event thread),
// which only arms the reload timer or posts the event to HandleDeviceEvent.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "devices/device_info_block.h"
#include "devices/dpi_scale.h"
#include "devices/mouse_settings_record.h"
#include "devices/orvane_usb_device.h"
#include "profiles/mouse_profiledata.h"

namespace lumora {

class CDeviceKeyButtonUI;
class CShootControlUI;
class CWindowWnd;
class MacroList;

class COrvaneMouseDevice : public COrvaneUSBDevice {
public:
    static constexpr int kStages = 5;
    static constexpr int kPollingOptions = 5;
    static constexpr int kReactiveFadeMode = 6;
    // The light the logo button shows: the single light of the last group, under the logo.
    static constexpr int kLogoLight = 14;
    static constexpr std::string_view kActiveThumb = "Control/SliderBar1_Thumb.png";
    static constexpr std::string_view kOtherThumb = "Control/SliderBar2_Thumb.png";

    COrvaneMouseDevice();
    // Stops the workers while the whole object still stands.
    ~COrvaneMouseDevice() override;

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    // --- operations of the base, as the mouse does them
    void InitPage() override;
    void RefreshLights() override;
    void ConnectDevice() override;
    void ReloadFromDevice() override;
    void ReadPowerStatus() override;
    bool QueryLinkAlive() override;
    int LoadProfile() override;
    void RefreshPage() override;
    void ReloadProfile() override;
    void TakeProfileRecords() override;
    std::vector<int> CollectUsedMacros() override;
    // As the keyboard's; 0 also when a link check fails.
    int WriteKeyAssignments(int page, const std::vector<KeyListEntry>& keys) override;
    int WriteCurrentKeyAssignments(int page) override;
    int WriteMacros(const std::vector<int>& macros) override;
    // Writes the first 66 bytes of the record built from the profile, with byte 59 = x
    // and the screen size; 1, the first failing result, or 0 when a link check failed.
    int WriteDeviceSettings(int record, int profile, int x, int width, int height) override;
    void SelectFunctionPage(int page) override;
    int ApplyProfileLighting() override;
    void LoadLightFiles() override;
    void SetKindIndex(int index) override;
    void SetLightSettings(const LightInfo& settings) override;
    std::vector<KeyListEntry> CurrentKeyList() const override { return key_list_; }
    void StoreKeyList(const std::vector<KeyListEntry>& keys) override;
    void BindPageControls() override;
    void HandleDeviceEvent(uint16_t usage) override;

    // --- mouse operations
    // The information block (sensor and DPI range) and the key slot table; a failed read
    // ends it (the configuration is still closed) and keeps the previous map.
    void ReadLayout();
    // The active on-board profile's record: light settings and the active DPI stage into
    // the profile. 1 when read; 0 (nothing changed) when the link is down or a read failed.
    int ReadDeviceSettings();
    // Sends the four recoil patterns of the device folder as the recoil image: 1, the
    // first failing command result, 0 when the link is down, or kRecoilTooLarge (nothing
    // sent) when the patterns do not fit the image's 16-bit sizes.
    static constexpr int kRecoilTooLarge = -300;
    int WriteRecoilData();
    // The recoil editor "ShootControlItem"; null without one.
    CShootControlUI* ShootPanel() const { return shoot_panel_; }
    // Wave, ripple and reactive fade.
    void RenderExtra1() override;
    void RenderExtra2() override;
    void RenderExtra3() override;
    // Every light starts the reactive fade anew (mode 6 only); any thread.
    bool TriggerReactiveFade();
    // A light painted over the picture: it keeps the panel's colour at the page's
    // brightness over whatever the mode shows, in the profile's per-light records. Black
    // gives the light back to the mode. A light outside the mouse's changes nothing.
    void PaintLight(int light);

    // --- the page's controls, as the main window hands them over
    void OnDpiSelect(int stage);
    void OnDpiEnable(int stage);
    void OnDpiSlider(int stage);
    void OnDpiSliderMoving(int stage);
    void OnDpiEdit(int stage);
    // Opens the colour palette for the stage's colour (not while one is open).
    void OnDpiColour(int stage, CWindowWnd* owner, int dpi);
    void OnPollingRateOption(int option);
    // The pointer controls read back into the profile.
    void OnPointerSetting();
    void OnSettingsTab(int tab);

    // --- state
    CMouseProfiledata& Profile() { return profile_; }
    bool LayoutRead() const { return layout_read_; }
    const DeviceInfoBlock& Info() const { return info_; }
    const DpiScale& Dpi() const { return dpi_; }
    const std::vector<uint8_t>& SlotMap() const { return slot_map_; }
    const MouseSettingsRecord& LastRecord() const { return last_record_; }
    const MouseSettingsRecord& PreviousRecord() const { return previous_record_; }
    int ActiveProfile() const { return active_profile_; }
    const std::vector<KeyListEntry>& KeyList() const { return key_list_; }
    const std::vector<DpiStage>& Stages() const { return stages_; }
    const SystemWords& System() const { return system_; }
    bool MacrosOnDevice() const { return macros_on_device_; }
    void SetModeCodes(std::vector<int> codes) { mode_codes_ = std::move(codes); }
    const std::vector<int>& ModeCodes() const { return mode_codes_; }

protected:
    void OnDeviceEvent(uint16_t kind, uint16_t usage) override;

private:
    // Through the receiver every phase of a write asks for the link first.
    bool LinkUp();
    MacroList ReadMacroList() const;
    int ActiveStage() const;
    // The stages and the polling rate into the page's controls.
    void ShowDpiControls();
    void ShowPointerControls();
    // Every slider's value back into its stage, then stored, saved and written.
    void CommitStages();
    void WriteSettingsNow();

    CMouseProfiledata profile_;
    DeviceInfoBlock info_;
    DpiScale dpi_;
    bool layout_read_ = false;
    size_t slots_ = 0;
    std::array<uint8_t, 512> slot_mirror_{};
    std::vector<uint8_t> slot_map_;
    MouseSettingsRecord last_record_;
    MouseSettingsRecord last_raw_;
    MouseSettingsRecord previous_record_;
    bool have_record_ = false;
    int active_profile_ = 0;
    std::vector<KeyListEntry> key_list_;
    std::vector<DpiStage> stages_;
    SystemWords system_{};
    std::vector<int> mode_codes_;
    bool macros_on_device_ = true;
    std::vector<CDeviceKeyButtonUI*> second_row_;
    CDeviceKeyButtonUI* logo_ = nullptr;
    CShootControlUI* shoot_panel_ = nullptr;
};

}  // namespace lumora
