#pragma once
// The tray icon's part in power: its tooltip lists each connected wireless device with
// its battery level and charge state under the program's title, and a low battery is
// announced once as a tray message (BatteryWatch decides when). Texts come from the
// language files and follow a language change (Refresh).
//
// The device hub hands it every status block a power panel shows and tells it when a
// device's tab goes. UI thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/battery_watch.h"

namespace lumora {

class CTrayIcon;

class BatteryTray {
public:
    BatteryTray(CTrayIcon& tray, std::string_view title) : tray_(tray), title_(title) {}

    void OnStatus(std::string_view kind, std::span<const std::uint8_t> status);
    void OnDeviceGone(std::string_view kind);
    // Writes the tooltip anew (texts of the language in force).
    void Refresh();

    // The tooltip as it should read now.
    std::string Tooltip() const;
    const BatteryWatch& Watch() const { return watch_; }

private:
    CTrayIcon& tray_;
    std::string title_;
    BatteryWatch watch_;
};

}  // namespace lumora
