/*
 * Maps a device kind and a mode position to a LightModeLayout row. The row says which of the five
 * groups a mode enables and whether the sync button is offered. For keyboards only, it also sets
 * the extra shown groups, the colour tab page and the two direction texts. Each kind has its own
 * switch over positions, and positions not listed get a row with everything disabled.
 */
#include "lighting/light_mode_layout.h"

namespace lumora {
namespace {

constexpr std::string_view kRightToLeft = "light_set_right_to_left_text";
constexpr std::string_view kLeftToRight = "light_set_left_to_right_text";

// Sets the five enable flags in table order: multicolour, colour, brightness, speed, direction.
LightModeLayout Row(bool multicolour, bool colour, bool brightness, bool speed, bool direction, bool sync = false) {
    LightModeLayout row;
    // Only this helper sets known, so every row from a kind table is known, including its default
    // all-off row.
    row.known = true;
    row.multicolour = multicolour;
    row.colour = colour;
    row.brightness = brightness;
    row.speed = speed;
    row.direction = direction;
    row.sync = sync;
    return row;
}

LightModeLayout Keyboard(int position) {
    LightModeLayout row;
    // The texts lambda writes into the row captured by reference, so it must run after `row` has
    // been assigned from Row, or that assignment would wipe the texts.
    auto texts = [&row](std::string_view one, std::string_view zero) {
        row.directionOneText = one;
        row.directionZeroText = zero;
    };
    switch (position) {
    case 1: case 2: row = Row(true, true, true, true, true); break;
    case 3: case 24:
        row = Row(true, true, true, true, true);
        texts("light_set_clockwise_text", "light_set_anticlockwise_text");
        break;
    // Keyboard rows with lightColour false also disable "light_color_layout"; the others keep the
    // struct's default for it.
    case 4: row = Row(false, false, true, true, false, true); row.lightColour = false; break;
    case 5: case 23: row = Row(true, true, true, true, false, true); break;
    case 6: row = Row(true, true, true, false, false, true); break;
    case 7: case 8: case 9: case 10: case 13: case 14: case 15: case 22: case 25:
        row = Row(true, true, true, true, false);
        break;
    case 11: case 26: row = Row(false, false, true, true, false); row.lightColour = false; break;
    case 12:
        row = Row(true, true, true, true, true);
        texts("light_set_down_to_up_text", "light_set_up_to_down_text");
        break;
    case 16: row = Row(true, true, true, false, false); break;
    case 17:
        row = Row(false, false, true, true, false);
        row.speedHidden = true;
        row.subModeShown = true;
        row.lightColour = false;
        break;
    case 18:
        row = Row(false, false, true, false, true);
        row.lightColour = false;
        texts("light_set_outside_to_inside_text", "light_set_inside_to_outside_text");
        break;
    case 20:
        row = Row(false, true, true, false, false);
        row.speedHidden = true;
        row.customShown = true;
        break;
    case 21:
        row = Row(true, true, true, true, true);
        texts("light_set_up_to_down_text", "light_set_down_to_up_text");
        break;
    case 27: row = Row(false, false, true, true, false); break;
    // Position 28 enables no group but still offers sync.
    case 28: row = Row(false, false, false, false, false, true); break;
    case 29:
        row = Row(true, true, true, false, true);
        row.speedHidden = true;
        row.audioModeShown = true;
        // The audio mode shows its colours on tab page 1 of "light_color_tablayout".
        row.colourTabPage = 1;
        break;
    case 30: row = Row(false, false, true, false, false); row.lightColour = false; break;
    default: row = Row(false, false, false, false, false); break;
    }
    // Rows that set no direction texts get right-to-left for direction 1 and left-to-right for
    // direction 0, as position 1 does.
    if (row.directionOneText.empty()) texts(kRightToLeft, kLeftToRight);
    return row;
}

LightModeLayout Mouse(int position) {
    switch (position) {
    case 0: case 5: return Row(true, true, true, true, true);
    case 1: return Row(false, false, true, true, false, true);
    case 2: case 4: case 6: return Row(true, true, true, true, false, true);
    case 3: return Row(false, true, true, false, false, true);
    case 7: case 8: return Row(false, false, true, true, false);
    case 9: return Row(false, false, false, false, false, true);
    default: return Row(false, false, false, false, false);
    }
}

// Mouse pad and headset share one table.
LightModeLayout PadOrHeadset(int position) {
    switch (position) {
    case 0: return Row(true, true, true, true, true);
    case 1: return Row(false, false, true, true, false, true);
    case 2: case 4: return Row(true, true, true, true, false, true);
    case 3: return Row(false, true, true, false, false, true);
    // Positions 5, 6 and 7 fall to the default and disable every group.
    case 8: return Row(false, false, false, false, false, true);
    default: return Row(false, false, false, false, false);
    }
}

}  // namespace

LightModeLayout LightModeLayout::For(int kind, int position) {
    switch (kind) {
    case kKeyboard: return Keyboard(position);
    case kMouse: return Mouse(position);
    case kMousePad:
    case kHeadset: return PadOrHeadset(position);
    // Any other kind gets a default-constructed row, not one built by Row.
    default: return LightModeLayout{};
    }
}

}  // namespace lumora
