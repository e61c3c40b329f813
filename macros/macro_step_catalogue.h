#pragma once
// What a macro step is called and how its row looks, and which step a key or a mouse
// button makes: the key table of the profiles layer read the way recording and the
// macro panel need it, and the macro layer's own two small tables (mouse buttons and
// mouse moves). Names are language identifiers; the panel's labels resolve them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "macros/macro_event.h"

namespace lumora {

class MacroStepCatalogue {
public:
    // Named styles of the macro panel's layout.
    static constexpr std::string_view kKeyboardStyle = "macro_label_keyboard_style";
    static constexpr std::string_view kMouseStyle = "macro_label_mouse_style";
    static constexpr std::string_view kDownStyle = "macro_label_down_style";
    static constexpr std::string_view kUpStyle = "macro_label_up_style";
    static constexpr std::string_view kTextStyle = "macro_label_text_style";

    // Mouse button bits of a "Type" 1 step.
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;
    static constexpr int kMiddleButton = 4;
    static constexpr int kBackButton = 8;
    static constexpr int kForwardButton = 16;

    // A step's row: the name label (text and style) and the mark label beside it.
    struct Look {
        std::string name;  // language identifier; empty: no name
        std::string_view nameStyle;
        std::string_view markStyle;
        std::string markText;  // the distance of a move; else empty
    };
    static Look LookOf(const MacroEvent& event);
    // The display name alone (language identifier), empty when the step has none.
    static std::string NameOf(const MacroEvent& event);

    // The key of a set-1 scan code and extended flag: "Type" 10 with the key's HID usage,
    // or "Type" 9 with its modifier bit; nothing for a key the key table does not have.
    struct KeyStep {
        int type = MacroEvent::kKey;
        int button = 0;
    };
    static std::optional<KeyStep> FromScanCode(std::uint32_t scanCode, bool extended);
};

}  // namespace lumora
