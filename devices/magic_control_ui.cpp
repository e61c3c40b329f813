/*
 * Shows the voice changer's state and availability by finding the skin's options by name. The
 * voice options are looked up as "magic_option_1" upward, and each loop stops at the first one it
 * does not find.
 */
#include "devices/magic_control_ui.h"

#include "ui/option_ui.h"

namespace lumora {
namespace {
// Voice options are numbered from 1; the skin offers at most this many.
constexpr int kMaxVoices = 64;
}  // namespace

std::string_view CMagicControlUI::GetClass() const { return "MagicControl"; }

bool CMagicControlUI::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "MagicControl") || CAudioPanelUI::IsA(kind);
}

std::string CMagicControlUI::VoiceOption(int voice) { return "magic_option_" + std::to_string(voice); }

void CMagicControlUI::ShowVoiceChanger(bool on, int voice) {
    if (auto* option = Child<COptionUI>("magic_enable_option")) option->Selected(on, false);
    for (int v = 1; v <= kMaxVoices; ++v) {
        auto* option = Child<COptionUI>(VoiceOption(v));
        // Stops at the first missing option, so voices numbered after a gap in the skin are never
        // reached.
        if (!option) break;
        option->Selected(v == voice, false);
    }
}

bool CMagicControlUI::SwitchOn() const {
    const auto* option = Child<COptionUI>("magic_enable_option");
    return option && option->IsSelected();
}

void CMagicControlUI::ShowVoicesAvailability(HeadsetAudio::Availability availability) {
    ShowAvailability("magic_enable_option", availability);
    for (int v = 1; v <= kMaxVoices; ++v)
        if (!ShowAvailability(VoiceOption(v), availability)) break;
}

}  // namespace lumora
