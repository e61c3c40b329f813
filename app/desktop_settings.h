#pragma once
// The desktop's own keyboard and mouse settings, where the "windowdeviceset_" controls
// lead: the settings programs of GNOME and KDE, those of the running desktop
// (XDG_CURRENT_DESKTOP) first. Number 0 is the keyboard's page, 1 the mouse's, as the
// control panel pages the controls open elsewhere.

#include <optional>
#include <string>
#include <vector>

namespace lumora {

class DesktopSettings {
public:
    static constexpr int kKeyboard = 0;
    static constexpr int kMouse = 1;

    // The command line that opens settings page `n`; nothing for another number or when
    // no known settings program is installed.
    static std::optional<std::vector<std::string>> CommandFor(int n);
};

}  // namespace lumora
