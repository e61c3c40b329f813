#pragma once
// The lighting panel of a device page ("LightControlItem"): the mode list, brightness and
// speed, direction, the single colour (palette, presets, R/G/B edits, swatch), the
// keyboard's sub-mode and custom colour group lists, the audio-lighting colours and the
// "deng_same_mode" button. It only shows and reads values; the main window's handlers
// change the page's settings. Which groups are enabled or shown follows LightModeLayout.
//
// UI thread only. Controls are found by name inside the panel on first use, so every
// page has its own; a missing control reads as nothing selected, 0 or an empty text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lighting/lighting_panel.h"
#include "ui/vertical_layout_ui.h"

namespace lumora {

class CLightControlUI : public CVerticalLayoutUI, public ILightingPanel {
public:
    static constexpr int kItemHeight = 30;

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    // 1 keyboard, 2 mouse, 3 mouse pad, 7 headset.
    void SetPanelKind(int kind) override { kind_ = kind; }
    int PanelKind() const { return kind_; }
    // The mode names (text identifiers), which of them show, and the slider maxima.
    void FillModeList(const std::vector<std::string>& names, const std::vector<bool>& visible, int brightness_max,
                      int speed_max) override;
    void ShowLightSettings(const LightInfo& info) override;
    // The groups of the mode at `position` for the panel's kind (other kinds: unchanged).
    void ApplyModeLayout(int position);
    void SetSyncOffered(bool offered) override;
    bool SyncOffered() const { return sync_offered_; }

    // ILightingPanel
    void ShowAudioLightSettings(const AudioLightInfo& info) override;
    AudioLightInfo ReadAudioLightSettings(bool take_swatch) override;

    // --- accessors for the handlers; a missing control reads as -1, 0, 0xFF000000 or ""
    void SelectMode(int position);  // no notification, then ApplyModeLayout
    int SelectedMode() const { return ListPosition("light_combo_modeSelect"); }
    void SelectCustomGroup(int group) override { SelectList("light_combo_custommodeSelect", group); }
    int SelectedCustomGroup() const override { return ListPosition("light_combo_custommodeSelect"); }
    void SelectSubMode(int position) { SelectList("light_combo_ZZCCmodeSelect", position); }
    int SelectedSubMode() const { return ListPosition("light_combo_ZZCCmodeSelect"); }
    void SetBrightness(int value) { SetSlider("deng_light_slider", value); }
    int Brightness() const { return Slider("deng_light_slider"); }
    void SetSpeed(int value) { SetSlider("deng_speed_slider", value); }
    int Speed() const { return Slider("deng_speed_slider"); }
    // Channel 0 red, 1 green, 2 blue.
    void SetChannelText(int channel, std::string_view text);
    std::string ChannelText(int channel) const;
    void SetChannels(std::uint32_t argb);
    void SetPaletteColour(std::uint32_t argb);  // the swatch too
    std::uint32_t PaletteColour() const;
    void SetSwatchColour(std::uint32_t argb);
    void SetMulticolour(bool on);  // no notification
    bool Multicolour() const;
    void SetDirection(int direction);  // no notification
    // The background colour of "color_option_" n or "audiocolor_option_" n (0: no such button).
    std::uint32_t PresetColour(std::string_view name) const;
    std::uint32_t AudioPaletteColour() const;
    std::string AudioChannelText(int channel) const;

private:
    template <typename T>
    T* Find(std::string_view name) const;
    int ListPosition(std::string_view name) const;
    void SelectList(std::string_view name, int position);
    int Slider(std::string_view name) const;
    void SetSlider(std::string_view name, int value);
    void Enable(std::string_view name, bool on);
    void Show(std::string_view name, bool on);
    void SetCheck(std::string_view name, bool on);
    bool Checked(std::string_view name) const;

    int kind_ = 0;
    bool sync_offered_ = false;
    AudioLightInfo audio_{};
};

}  // namespace lumora
