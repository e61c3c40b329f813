/*
 * Implements the lighting panel as thin wrappers that find a named child control, cast it to the
 * expected type and set or read one value. ShowLightSettings and ShowAudioLightSettings spread a
 * settings record over the controls. ReadAudioLightSettings collects the audio controls back into
 * audio_, the copy kept between calls. ApplyModeLayout turns the LightModeLayout row of the
 * selected mode into enabled and shown groups, and runs again whenever the mode or the sync offer
 * changes.
 */
#include "lighting/light_control_ui.h"

#include <cstdio>

#include "lighting/light_mode_layout.h"
#include "lighting/light_panel_edits.h"
#include "platform/logger.h"
#include "ui/check_box_ui.h"
#include "ui/color_palette_ui.h"
#include "ui/combo_ui.h"
#include "ui/edit_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/slider_ui.h"
#include "ui/tab_layout_ui.h"
#include "ui/ui_text.h"

namespace lumora {
namespace {

constexpr const char* kTag = "lighting";
constexpr std::string_view kChannelEdits[] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
constexpr std::string_view kAudioEdits[] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
// The audio show and read methods need all eleven of these controls; if any one is missing they
// log it and do nothing else.
constexpr std::string_view kAudioControls[] = {
    "light_combo_audiomodeSelect", "deng_7audiocolor_check", "audio_BkColor_check",  "audio_FgColor_check",
    "deng_audioColor_Pallet",      "deng_audiocolordp_btn",  "deng_audioedit_R",     "deng_audioedit_G",
    "deng_audioedit_B",            "light_audiocolor_layout", "audiocolorpallet_layout"};

std::string Decimal(int value) { return std::to_string(value); }

std::uint32_t AudioColour(const AudioLightInfo& info) { return LightPanelEdits::AudioArgb(info); }

}  // namespace

std::string_view CLightControlUI::GetClass() const { return "LightControl"; }

bool CLightControlUI::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "LightControl") || CVerticalLayoutUI::IsA(kind);
}

template <typename T>
T* CLightControlUI::Find(std::string_view name) const {
    // A control that exists under the name but has another type casts to null, and callers treat
    // it as missing.
    return dynamic_cast<T*>(FindSubControl(name));
}

int CLightControlUI::ListPosition(std::string_view name) const {
    const auto* list = Find<CListOwnerUI>(name);
    return list ? list->GetCurSel() : -1;
}

void CLightControlUI::SelectList(std::string_view name, int position) {
    if (auto* list = Find<CListOwnerUI>(name)) list->SelectItem(position, false, false);
}

int CLightControlUI::Slider(std::string_view name) const {
    const auto* slider = Find<CSliderUI>(name);
    return slider ? slider->GetValue() : 0;
}

void CLightControlUI::SetSlider(std::string_view name, int value) {
    if (auto* slider = Find<CSliderUI>(name)) slider->SetValue(value);
}

void CLightControlUI::Enable(std::string_view name, bool on) {
    if (CControlUI* control = FindSubControl(name)) control->SetEnabled(on);
}

void CLightControlUI::Show(std::string_view name, bool on) {
    if (CControlUI* control = FindSubControl(name)) control->SetVisible(on);
}

void CLightControlUI::SetCheck(std::string_view name, bool on) {
    if (auto* check = Find<COptionUI>(name)) check->Selected(on, false);
}

bool CLightControlUI::Checked(std::string_view name) const {
    const auto* check = Find<COptionUI>(name);
    return check && check->IsSelected();
}

void CLightControlUI::FillModeList(const std::vector<std::string>& names, const std::vector<bool>& visible,
                                   int brightness_max, int speed_max) {
    if (auto* list = Find<CListOwnerUI>("light_combo_modeSelect")) {
        // The rows are rebuilt from scratch, so positions in the list always match positions in
        // `names`.
        list->RemoveAll();
        for (size_t i = 0; i < names.size(); ++i) {
            auto row = std::make_unique<CListLabelElementUI>();
            row->SetFixedHeight(kItemHeight);
            row->SetResourceText(true);
            row->SetText(names[i]);
            row->SetUserData(names[i]);
            // A name with no matching entry in a shorter `visible` is added hidden; three names
            // with two flags hide the third.
            row->SetVisible(i < visible.size() && visible[i]);
            list->Add(std::move(row));
        }
    }
    if (auto* slider = Find<CSliderUI>("deng_light_slider")) slider->SetMaxValue(brightness_max);
    if (auto* slider = Find<CSliderUI>("deng_speed_slider")) slider->SetMaxValue(speed_max);
}

void CLightControlUI::ShowLightSettings(const LightInfo& info) {
    SelectMode(info.selectItem);
    SetBrightness(info.light);
    SetSpeed(info.speed);
    SetChannels(LightPanelEdits::Argb(info));
    SetPaletteColour(LightPanelEdits::Argb(info));
    SetMulticolour(info.multiColor != 0);
    SelectSubMode(info.zzccLedMode);
    SetDirection(info.fx);
    // The layout is applied again after every value is set, so the row of info.selectItem has the
    // last word on what is enabled.
    ApplyModeLayout(info.selectItem);
}

void CLightControlUI::ApplyModeLayout(int position) {
    const LightModeLayout row = LightModeLayout::For(kind_, position);
    if (!row.known) return;
    // The base state, then the row.
    Show("deng_same_mode", row.SyncShown(sync_offered_));
    Enable("lighteffect_layout", true);
    Enable("deng_7color_check", row.multicolour);
    Enable("deng_color_layout", row.colour);
    Enable("colorpallet_layout", row.colour);
    Enable("deng_light_layout", row.brightness);
    Enable("deng_speed_layout", row.speed);
    Enable("deng_fx_layout", row.direction);
    // Mouse, mouse pad and headset stop here; the keyboard-only groups, tab page and direction
    // texts are left alone for them.
    if (kind_ != LightModeLayout::kKeyboard) return;
    Show("deng_speed_layout", !row.speedHidden);
    Show("lightcustom_layout", row.customShown);
    Show("light_combo_ZZCCmodeSelectLayout", row.subModeShown);
    Show("light_combo_AudiomodeSelectLayout", row.audioModeShown);
    Enable("light_color_layout", row.lightColour);
    if (auto* tabs = Find<CTabLayoutUI>("light_color_tablayout")) tabs->SelectItem(row.colourTabPage, false);
    // "deng_FXL_check" takes the text for direction 1 and "deng_FXR_check" the text for direction
    // 0, matching which box SetDirection checks.
    if (CControlUI* left = FindSubControl("deng_FXL_check")) left->SetText(row.directionOneText);
    if (CControlUI* right = FindSubControl("deng_FXR_check")) right->SetText(row.directionZeroText);
}

void CLightControlUI::SetSyncOffered(bool offered) {
    sync_offered_ = offered;
    // With nothing selected the position is -1, which for a keyboard or mouse falls to the default
    // row and disables every group.
    ApplyModeLayout(SelectedMode());
}

void CLightControlUI::ShowAudioLightSettings(const AudioLightInfo& info) {
    for (std::string_view name : kAudioControls) {
        if (!FindSubControl(name)) {
            LOG_ERROR(kTag, " SetAudioLightInfo control is NULL (%.*s)", static_cast<int>(name.size()), name.data());
            return;
        }
    }
    // audio_ is stored only once every control is known to exist, so a failed show leaves the
    // previous record for ReadAudioLightSettings.
    audio_ = info;
    SelectList("light_combo_audiomodeSelect", info.audioMode);
    // A nonzero colorTypeFlags means foreground. Only then is the seven-colour box set; otherwise
    // it keeps its current state.
    if (info.colorTypeFlags) {
        SetCheck("audio_BkColor_check", false);
        SetCheck("audio_FgColor_check", true);
        SetCheck("deng_7audiocolor_check", info.sevenColorFlags != 0);
    } else {
        SetCheck("audio_BkColor_check", true);
        SetCheck("audio_FgColor_check", false);
    }
    const std::uint32_t colour = AudioColour(info);
    // The ARGB value is split into bytes: 0xFF204060 gives the edits 32, 64 and 96, and the alpha
    // byte is not shown.
    const int channels[] = {static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                            static_cast<int>(colour & 0xFF)};
    for (int c = 0; c < 3; ++c)
        if (auto* edit = Find<CEditUI>(kAudioEdits[c])) edit->SetText(Decimal(channels[c]));
    if (auto* palette = Find<CColorPaletteUI>("deng_audioColor_Pallet")) palette->SetSelectColor(colour);
    if (CControlUI* swatch = FindSubControl("deng_audiocolordp_btn")) swatch->SetBkColor(colour);
    // Audio mode 3 is the one mode whose colour groups are disabled.
    const bool colours = info.audioMode != 3;
    Enable("light_audiocolor_layout", colours);
    Enable("audiocolorpallet_layout", colours);
}

AudioLightInfo CLightControlUI::ReadAudioLightSettings(bool take_swatch) {
    for (std::string_view name : kAudioControls) {
        if (!FindSubControl(name)) {
            LOG_ERROR(kTag, "GetAudioLightInfo control is NULL (%.*s)", static_cast<int>(name.size()), name.data());
            // A missing control returns the last stored record unchanged.
            return audio_;
        }
    }
    // The R/G/B edits and the palette are not read here; only the mode, the seven-colour flag and
    // the colour type come from the controls.
    int mode = ListPosition("light_combo_audiomodeSelect");
    LightPanelEdits::StorePosition(mode, audio_.audioMode);
    audio_.sevenColorFlags = Checked("deng_7audiocolor_check") ? 1 : 0;
    // The previous colour type is passed in along with both checkbox states.
    audio_.colorTypeFlags = LightPanelEdits::ColourType(Checked("audio_BkColor_check"), Checked("audio_FgColor_check"),
                                                        audio_.colorTypeFlags);
    if (take_swatch)
        if (CControlUI* swatch = FindSubControl("deng_audiocolordp_btn"))
            swatch->SetBkColor(AudioColour(audio_));
    return audio_;
}

void CLightControlUI::SelectMode(int position) {
    SelectList("light_combo_modeSelect", position);
    ApplyModeLayout(position);
}

void CLightControlUI::SetChannelText(int channel, std::string_view text) {
    // Channels outside 0..2 are ignored on set and read as empty text.
    if (channel < 0 || channel > 2) return;
    if (auto* edit = Find<CEditUI>(kChannelEdits[channel])) edit->SetText(text);
}

std::string CLightControlUI::ChannelText(int channel) const {
    if (channel < 0 || channel > 2) return {};
    const auto* edit = Find<CEditUI>(kChannelEdits[channel]);
    return edit ? edit->GetText() : std::string();
}

void CLightControlUI::SetChannels(std::uint32_t argb) {
    // Writes each byte as decimal text, so 0xFF102030 fills the edits with "16", "32" and "48".
    SetChannelText(0, Decimal(static_cast<int>((argb >> 16) & 0xFF)));
    SetChannelText(1, Decimal(static_cast<int>((argb >> 8) & 0xFF)));
    SetChannelText(2, Decimal(static_cast<int>(argb & 0xFF)));
}

void CLightControlUI::SetPaletteColour(std::uint32_t argb) {
    if (auto* palette = Find<CColorPaletteUI>("deng_Color_Pallet")) palette->SetSelectColor(argb);
    SetSwatchColour(argb);
}

std::uint32_t CLightControlUI::PaletteColour() const {
    const auto* palette = Find<CColorPaletteUI>("deng_Color_Pallet");
    // A missing palette reads as opaque black.
    return palette ? palette->GetSelectColor() : 0xFF000000u;
}

void CLightControlUI::SetSwatchColour(std::uint32_t argb) {
    if (CControlUI* swatch = FindSubControl("deng_colordp_btn")) swatch->SetBkColor(argb);
}

void CLightControlUI::SetMulticolour(bool on) { SetCheck("deng_7color_check", on); }

bool CLightControlUI::Multicolour() const { return Checked("deng_7color_check"); }

void CLightControlUI::SetDirection(int direction) {
    SetCheck("deng_FXL_check", direction == 1);
    // Only 1 checks the left box; 0, 2 or any other value checks the right one.
    SetCheck("deng_FXR_check", direction != 1);
}

std::uint32_t CLightControlUI::PresetColour(std::string_view name) const {
    const CControlUI* button = FindSubControl(name);
    // A missing button reads as 0, which has zero alpha and so differs from any opaque preset
    // colour.
    return button ? button->GetBkColor() : 0;
}

std::uint32_t CLightControlUI::AudioPaletteColour() const {
    const auto* palette = Find<CColorPaletteUI>("deng_audioColor_Pallet");
    return palette ? palette->GetSelectColor() : 0xFF000000u;
}

std::string CLightControlUI::AudioChannelText(int channel) const {
    // An out-of-range channel and a missing edit are both logged and read as empty text.
    if (channel < 0 || channel > 2) {
        LOG_ERROR(kTag, "GetLightAudioColor control is NULL (channel %d)", channel);
        return {};
    }
    const auto* edit = Find<CEditUI>(kAudioEdits[channel]);
    if (!edit) LOG_ERROR(kTag, "GetLightAudioColor control is NULL");
    return edit ? edit->GetText() : std::string();
}

}  // namespace lumora
