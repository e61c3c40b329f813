#pragma once
// What a device page and the main window need of a page's lighting panel (the control
// "LightControlItem" of the page). The device layer reaches the panel only through this
// interface; CLightControlUI implements it.

#include <string>
#include <vector>

#include "profiles/profile_records.h"

namespace lumora {

class ILightingPanel {
public:
    virtual ~ILightingPanel() = default;
    // 1 keyboard, 2 mouse, 3 mouse pad, 7 headset: picks the layout table.
    virtual void SetPanelKind(int kind) = 0;
    // The mode names (text identifiers), which of them show, and the slider maxima.
    virtual void FillModeList(const std::vector<std::string>& names, const std::vector<bool>& visible,
                              int brightness_max, int speed_max) = 0;
    // The light settings record in the controls, without notifications.
    virtual void ShowLightSettings(const LightInfo& info) = 0;
    // Whether "deng_same_mode" may show (another device can follow).
    virtual void SetSyncOffered(bool offered) = 0;
    // Shows the audio-lighting record (colours, style, rainbow flag).
    virtual void ShowAudioLightSettings(const AudioLightInfo& info) = 0;
    // The record as the panel's controls show it; `take_swatch` also takes the swatch colour.
    virtual AudioLightInfo ReadAudioLightSettings(bool take_swatch) = 0;
    // The keyboard's custom colour group list (no notification); -1 when none is selected.
    virtual void SelectCustomGroup(int group) = 0;
    virtual int SelectedCustomGroup() const = 0;
};

}  // namespace lumora
