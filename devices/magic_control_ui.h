#pragma once
// The headset's voice changer panel ("MagicControl", skin "MagicControl.xml"): the switch
// "magic_enable_option" and the voices "magic_option_" 1 and up. It shows what the
// headset page gives it; the page acts on the user's choices. UI thread only.

#include <string>
#include <string_view>

#include "devices/audio_panel_ui.h"

namespace lumora {

class CMagicControlUI : public CAudioPanelUI {
public:
    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    static std::string VoiceOption(int voice);
    // The switch and the voice (1 and up; anything else selects none).
    void ShowVoiceChanger(bool on, int voice);
    bool SwitchOn() const;
    // Every voice option follows the voice changer's availability.
    void ShowVoicesAvailability(HeadsetAudio::Availability availability);
};

}  // namespace lumora
