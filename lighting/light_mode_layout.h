#pragma once
// Which control groups of the lighting panel a mode uses, by device kind: what the panel
// enables, shows or hides when a mode position is selected. Pure data, so the rules can
// be checked without a window; the panel applies a row to its controls.

#include <cstdint>
#include <string_view>

namespace lumora {

struct LightModeLayout {
    // Device kinds the panel knows (keyboard, mouse, mouse pad, headset).
    static constexpr int kKeyboard = 1;
    static constexpr int kMouse = 2;
    static constexpr int kMousePad = 3;
    static constexpr int kHeadset = 7;

    // False for a device kind without a table: the panel leaves its layout as it is.
    bool known = false;
    // Enabled groups. `colour` covers "deng_color_layout" and "colorpallet_layout".
    bool multicolour = false;
    bool colour = false;
    bool brightness = false;
    bool speed = false;
    bool direction = false;
    // "deng_same_mode" may show (when synchronisation is offered too).
    bool sync = false;
    // Keyboard only: "light_color_layout" enabled, the speed group hidden, and the
    // groups shown for the custom colours (20), the sub-mode list (17) and the audio
    // mode list (29), with the page of "light_color_tablayout".
    bool lightColour = true;
    bool speedHidden = false;
    bool customShown = false;
    bool subModeShown = false;
    bool audioModeShown = false;
    int colourTabPage = 0;
    // Keyboard only: the text identifiers of "deng_FXL_check" and "deng_FXR_check".
    std::string_view directionOneText;
    std::string_view directionZeroText;

    // The row of `position` for `kind`.
    static LightModeLayout For(int kind, int position);
    // "deng_same_mode" is shown only when the row allows it and synchronisation is offered.
    bool SyncShown(bool offered) const { return sync && offered; }
};

}  // namespace lumora
