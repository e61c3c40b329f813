/*
 * Chooses the command line of an installed desktop settings program that opens its keyboard or
 * mouse page, preferring the programs of the running desktop.
 */
#include "app/desktop_settings.h"

#include <cstdlib>
#include <string_view>

#include "platform/process_launcher.h"
#include "ui/ui_text.h"

namespace lumora {
namespace {

struct SettingsProgram {
    std::string_view desktop;  // as XDG_CURRENT_DESKTOP names it
    std::string_view program;
    std::string_view keyboard;  // the argument that opens each page
    std::string_view mouse;
};

constexpr SettingsProgram kPrograms[] = {
    {"GNOME", "gnome-control-center", "keyboard", "mouse"},
    {"KDE", "systemsettings", "kcm_keyboard", "kcm_mouse"},  // Plasma 6
    {"KDE", "kcmshell5", "kcm_keyboard", "kcm_mouse"},       // Plasma 5
};

// XDG_CURRENT_DESKTOP may list several names split by colons, compared without case:
// "ubuntu:GNOME" matches "GNOME". When it is unset or empty, no desktop counts as running.
bool RunningDesktop(std::string_view desktop) {
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    std::string_view list = current ? current : "";
    while (!list.empty()) {
        const size_t colon = list.find(':');
        if (UiText::EqualsNoCase(list.substr(0, colon), desktop)) return true;
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace

std::optional<std::vector<std::string>> DesktopSettings::CommandFor(int n) {
    if (n != kKeyboard && n != kMouse) return std::nullopt;
    // The first pass takes only programs of the running desktop and the second the rest, each in
    // table order: on KDE systemsettings is tried before kcmshell5, and elsewhere GNOME's program
    // comes first.
    for (const bool running : {true, false}) {
        for (const SettingsProgram& p : kPrograms) {
            if (RunningDesktop(p.desktop) != running) continue;
            // A program FindProgram cannot find is skipped, so the next entry gets its turn.
            if (!ProcessLauncher::FindProgram(p.program)) continue;
            return std::vector<std::string>{std::string(p.program), std::string(n == kKeyboard ? p.keyboard : p.mouse)};
        }
    }
    return std::nullopt;
}

}  // namespace lumora
