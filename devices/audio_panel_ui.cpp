/*
 * A vertical layout whose named children are enabled or disabled with a tooltip saying why; it
 * remembers each child's skin tooltip so that text can be put back.
 */
#include "devices/audio_panel_ui.h"

namespace lumora {

bool CAudioPanelUI::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "AudioPanel") || CVerticalLayoutUI::IsA(kind);
}

bool CAudioPanelUI::ShowAvailability(std::string_view name, HeadsetAudio::Availability availability) {
    CControlUI* control = FindSubControl(name);
    if (!control) return false;
    // The skin tooltip is saved only the first time a name is seen, before any change made here,
    // so kAvailable restores the skin's own text.
    auto tip = skin_tips_.find(name);
    if (tip == skin_tips_.end()) tip = skin_tips_.emplace(std::string(name), control->GetToolTipSource()).first;
    switch (availability) {
        case HeadsetAudio::Availability::kAvailable:
            control->SetEnabled(true);
            control->SetToolTip(tip->second);
            break;
        case HeadsetAudio::Availability::kUnsupported:
            control->SetEnabled(false);
            control->SetToolTip(kUnsupportedTip);
            break;
        case HeadsetAudio::Availability::kAbsent:
            control->SetEnabled(false);
            control->SetToolTip(kAbsentTip);
            break;
    }
    return true;
}

}  // namespace lumora
