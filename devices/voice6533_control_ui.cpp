/*
 * Connects the headset page to its skin controls by name: each Show method builds a control name,
 * looks the control up and writes the value, and each getter reads the same control back. A
 * missing control is skipped when showing; reading one falls back to 0, false, -1, zeroed bands or
 * an empty string. The page is expected to show the headset's values first and read the user's
 * changes later; the panel itself keeps no state.
 */
#include "devices/voice6533_control_ui.h"

#include <algorithm>

#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/edit_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/option_ui.h"
#include "ui/slider_ui.h"

namespace lumora {
namespace {

// Shows "-" for any value the headset did not give.
std::string Shown(const std::optional<double>& value) {
    return value ? HeadsetAudio::FormatLevel(*value) : std::string("-");
}

}  // namespace

std::string_view CVoice6533ControlUI::GetClass() const { return "Voice6533Control"; }

bool CVoice6533ControlUI::IsA(std::string_view kind) const {
    // Answers true for its own class, in any case, and for every kind its base panel accepts.
    return UiText::EqualsNoCase(kind, "Voice6533Control") || CAudioPanelUI::IsA(kind);
}

std::string CVoice6533ControlUI::LevelControl(bool monitor, std::string_view part) {
    // The result must match the skin's control names exactly, spelling included.
    return std::string(monitor ? "6533_MicMoniter_" : "6533_MicIn_") + std::string(part);
}

std::string CVoice6533ControlUI::BandSlider(size_t band) { return "6533_eq_hz_slider_" + std::to_string(band); }

std::string CVoice6533ControlUI::EqOption(int type) { return "6533_eq_option_" + std::to_string(type); }

void CVoice6533ControlUI::ShowLevel(bool monitor, const LevelShown& level) {
    if (auto* slider = Child<CSliderUI>(LevelControl(monitor, "slider"))) slider->SetValue(level.slider);
    if (auto* option = Child<COptionUI>(LevelControl(monitor, "option"))) option->Selected(level.on, false);
    if (CControlUI* value = FindSubControl(LevelControl(monitor, "value"))) value->SetText(Shown(level.gain));
    if (CControlUI* range = FindSubControl(LevelControl(monitor, "range"))) {
        std::string text;
        // The range appears only when min or max is known; with just min it reads "<min> ... -",
        // and a step alone gives "+/- <step>" with no leading comma.
        if (level.min || level.max) text = Shown(level.min) + " ... " + Shown(level.max);
        if (level.step) text += (text.empty() ? "" : ", ") + std::string("+/- ") + Shown(level.step);
        range->SetText(text);
    }
}

int CVoice6533ControlUI::LevelSlider(bool monitor) const {
    const auto* slider = Child<CSliderUI>(LevelControl(monitor, "slider"));
    return slider ? slider->GetValue() : 0;
}

bool CVoice6533ControlUI::LevelSwitch(bool monitor) const {
    const auto* option = Child<COptionUI>(LevelControl(monitor, "option"));
    return option && option->IsSelected();
}

void CVoice6533ControlUI::ShowEqualiser(int type, const std::vector<std::string>& names, int custom_index,
                                        const HeadsetAudio::Bands& bands) {
    for (int t = 1; t <= kCustomType; ++t)
        if (auto* option = Child<COptionUI>(EqOption(t))) option->Selected(t == type, false);
    if (auto* combo = Child<CComboUI>("custom_eq_name_combo")) {
        // The names are rebuilt from scratch each time, so a deleted custom equaliser disappears
        // from the list.
        combo->RemoveAll();
        for (const std::string& name : names) {
            auto row = std::make_unique<CListLabelElementUI>();
            row->SetText(name);  // the user's own text, never an identifier
            combo->Add(std::move(row));
        }
        // An index outside the list selects nothing rather than a wrong row.
        const int selected = custom_index >= 0 && custom_index < static_cast<int>(names.size()) ? custom_index : -1;
        combo->SelectItem(selected, false, false);
    }
    for (size_t band = 0; band < bands.size(); ++band) ShowBand(band, bands[band]);
}

void CVoice6533ControlUI::ShowBand(size_t band, int value) {
    if (auto* slider = Child<CSliderUI>(BandSlider(band))) slider->SetValue(value);
    if (CControlUI* label = FindSubControl("6533_eq_hz_value_" + std::to_string(band)))
        label->SetText(std::to_string(value));
}

HeadsetAudio::Bands CVoice6533ControlUI::Bands() const {
    HeadsetAudio::Bands bands{};
    for (size_t band = 0; band < bands.size(); ++band)
        if (const auto* slider = Child<CSliderUI>(BandSlider(band))) bands[band] = slider->GetValue();
    return bands;
}

int CVoice6533ControlUI::SelectedCustom() const {
    const auto* combo = Child<CComboUI>("custom_eq_name_combo");
    // -1 when the combo is missing as well as when nothing is chosen.
    return combo ? combo->GetCurSel() : -1;
}

std::string CVoice6533ControlUI::TypedName() const {
    const CControlUI* edit = FindSubControl("custom_eq_name_edit");
    if (!edit) return {};
    std::string name = edit->GetText();
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!name.empty() && blank(static_cast<unsigned char>(name.back()))) name.pop_back();
    const auto first = std::find_if_not(name.begin(), name.end(), [&](char c) { return blank(static_cast<unsigned char>(c)); });
    return std::string(first, name.end());
}

void CVoice6533ControlUI::ClearTypedName() {
    if (CControlUI* edit = FindSubControl("custom_eq_name_edit")) edit->SetText("");
}

void CVoice6533ControlUI::EnableCustomNames(bool enabled) {
    // The combo, edit box and save and delete buttons are switched together.
    for (const char* name : {"custom_eq_name_combo", "custom_eq_name_edit", "hs_EQ_btn_save", "hs_EQ_btn_delete"})
        if (CControlUI* control = FindSubControl(name)) control->SetEnabled(enabled);
}

void CVoice6533ControlUI::ShowNote(std::string_view text_id) {
    if (CControlUI* note = FindSubControl("custom_eq_message")) {
        // The text is set as a resource identifier; Note reads it back with GetTextSource, not
        // GetText.
        note->SetResourceText(true);
        note->SetText(text_id);
    }
}

std::string CVoice6533ControlUI::Note() const {
    const CControlUI* note = FindSubControl("custom_eq_message");
    return note ? note->GetTextSource() : std::string();
}

}  // namespace lumora
