/*
 * Maps macro steps to display names and row styles, and scan codes to steps. NameOf searches
 * kKeyboardKeyTable, with plain keys from row kFirstPlainKey on and modifiers in the rows before
 * it, or the two local mouse tables. LookOf builds on NameOf and picks its styles by step kind.
 * FromScanCode uses the index of a matching row of kKeyboardScanCodeTable as a row of
 * kKeyboardKeyTable, so the two tables must stay row for row in step.
 */
#include "macros/macro_step_catalogue.h"

#include <array>

#include "profiles/key_tables.h"

namespace lumora {
namespace {

// The first row of the key table that is no modifier.
constexpr std::size_t kFirstPlainKey = 8;

struct MouseStepRow {
    int button;
    std::string_view name;
};
// In this order: the first row of a button names it.
constexpr std::array<MouseStepRow, 5> kMouseSteps = {{
    {MacroStepCatalogue::kLeftButton, "mouse_key_left"},
    {MacroStepCatalogue::kRightButton, "mouse_key_right"},
    {MacroStepCatalogue::kMiddleButton, "mouse_key_middle"},
    {MacroStepCatalogue::kForwardButton, "mouse_key_forward"},
    {MacroStepCatalogue::kBackButton, "mouse_key_back"},
}};

struct MouseMoveRow {
    int kind;  // "Type", with 0x80 for "down"
    std::string_view name;
};
constexpr std::array<MouseMoveRow, 4> kMouseMoves = {{
    {MacroEvent::kMouseMoveX | 0x80, "mouse_move_to_left_text"},
    {MacroEvent::kMouseMoveX, "mouse_move_to_right_text"},
    {MacroEvent::kMouseMoveY | 0x80, "mouse_move_to_up_text"},
    {MacroEvent::kMouseMoveY, "mouse_move_to_down_text"},
}};

bool IsKeyRow(const KeyFunctionRow& row) { return row.code == keyfn::kKeyboard; }

}  // namespace

std::string MacroStepCatalogue::NameOf(const MacroEvent& event) {
    switch (event.type) {
        case MacroEvent::kKey:
            for (std::size_t row = kFirstPlainKey; row < kKeyboardKeyTable.size(); ++row) {
                const KeyFunctionRow& key = kKeyboardKeyTable[row];
                // Only keyboard rows with no modifier bit match, compared by their usage in
                // param2; the first match wins.
                if (IsKeyRow(key) && key.param1 == 0 && key.param2 == event.button)
                    return std::string(KeyboardKeyName(row));
            }
            return {};
        case MacroEvent::kModifierKey:
            for (std::size_t row = 0; row < kFirstPlainKey; ++row)
                if (kKeyboardKeyTable[row].param1 == event.button) return std::string(KeyboardKeyName(row));
            return {};
        case MacroEvent::kMouseButton:
            for (const MouseStepRow& step : kMouseSteps)
                if (step.button == event.button) return std::string(step.name);
            return {};
        case MacroEvent::kMouseMoveX:
        case MacroEvent::kMouseMoveY: {
            // Example: kMouseMoveX with "down" gives 4 | 0x80 = 132, "mouse_move_to_left_text";
            // released, it gives 4, "to right".
            const int kind = event.type | (event.IsDown() ? 0x80 : 0);
            for (const MouseMoveRow& move : kMouseMoves)
                if (move.kind == kind) return std::string(move.name);
            return {};
        }
        default: return {};
    }
}

MacroStepCatalogue::Look MacroStepCatalogue::LookOf(const MacroEvent& event) {
    Look look;
    look.name = NameOf(event);
    const bool keyboard = event.type == MacroEvent::kKey || event.type == MacroEvent::kModifierKey;
    // Kinds 1 through 5 all take the mouse style, 2 and 3 included.
    const bool mouse = event.type >= MacroEvent::kMouseButton && event.type <= MacroEvent::kMouseMoveY;
    look.nameStyle = keyboard ? kKeyboardStyle : mouse ? kMouseStyle : kTextStyle;
    if (event.type == MacroEvent::kMouseMoveX || event.type == MacroEvent::kMouseMoveY) {
        look.markStyle = kTextStyle;
        // The button field holds the distance of a move, so it is shown as a number.
        look.markText = std::to_string(event.button);
    } else if (keyboard || event.type == MacroEvent::kMouseButton) {
        look.markStyle = event.IsDown() ? kDownStyle : kUpStyle;
    } else {
        // Kinds 2 and 3 (and any the program does not know) show no name and no mark.
        look.markStyle = kTextStyle;
    }
    return look;
}

std::optional<MacroStepCatalogue::KeyStep> MacroStepCatalogue::FromScanCode(std::uint32_t scanCode, bool extended) {
    for (std::size_t row = 0; row < kKeyboardScanCodeTable.size(); ++row) {
        const ScanCodeRow& scan = kKeyboardScanCodeTable[row];
        // The table's extended value counts as set when it is nonzero; the first row matching both
        // values is used.
        if (scan.scanCode != scanCode || (scan.extended != 0) != extended) continue;
        const KeyFunctionRow& key = kKeyboardKeyTable[row];
        // A row with a usage in param2 becomes a plain key step; a row with none becomes a
        // modifier step carrying its param1 bit.
        if (key.param2 != 0) return KeyStep{MacroEvent::kKey, key.param2};
        return KeyStep{MacroEvent::kModifierKey, key.param1};
    }
    return std::nullopt;
}

}  // namespace lumora
