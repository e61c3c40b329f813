#pragma once
// What the key assignment panel's controls hold, and the panel's three rules between
// them and a key record: Build (controls to record), Show (record to controls) and
// Capture (a key pressed while the key text field has the focus). Pure, so that every
// rule is tested without a window; CKeySetControlUI moves the values in and out of
// its controls.
//
// Numbers in edits are text, read as decimal (text that is no number reads 0) and cut
// to the bits their field has. A list without a selection is kNone.

#include <cstddef>
#include <string>

#include "panels/key_assignment.h"

namespace lumora {

struct KeyAssignmentForm {
    static constexpr int kNone = -1;
    // Items of the modifier options "key_ComBox_check_" 0..4: none, Ctrl, Shift, Alt, Win.
    static constexpr int kModifierOptions = 5;
    // Items of "keyset_macro_over_combo": playback modes 0..3, then "repeat a number of times".
    static constexpr int kMacroModes = 5;
    static constexpr int kRepeatMode = 4;
    static constexpr int kGuns = 4;
    static constexpr int kDirections = 2;

    int category = kNone;  // kNone: the record has no category and the editing area hides
    int mouseRow = kNone;  // "keyset_mousekey_combo"
    int swingDirection = kNone;  // "keyset_mouseswing_combo": 0 left, 1 right
    std::string swingDelay, swingSpeed, swingCount;
    int wheelDirection = kNone;  // "keyset_mousewheel_combo": 0 up, 1 down
    std::string wheelDelay, wheelSpeed, wheelCount;
    int dpiRow = kNone;
    std::string fireInterval, fireCount;
    int modifierOption = kNone;
    std::string keyName;  // name identifier of the key in "keyset_keyboard_text_edit"; empty: the edit is empty
    int mediaRow = kNone;
    int systemRow = kNone;
    int macro = kNone;      // "keyset_macro_combo": the macro number
    int macroMode = kNone;  // "keyset_macro_over_combo"
    std::string macroRepeat;
    bool repeatShown = false;  // "keyset_macro_cycle_layout"
    int gun = kNone;
    int shortcutRow = kNone;

    bool operator==(const KeyAssignmentForm&) const = default;

    // The record the controls make. Bytes 0-1 and 5 are those of `current`; a category
    // whose list has no selection keeps `current` as it is.
    static KeyAssignment Build(const KeyAssignmentForm& form, const KeyAssignment& current,
                               const KeyAssignment& defaults);

    struct Shown;
    // The controls a record shows, with `macroCount` macros in the device's list. A record
    // equal to the default shows the default category.
    static Shown Show(const KeyAssignment& record, const KeyAssignment& defaults, std::size_t macroCount);

    // Row `keyRow` of the key table was pressed (a row with a scan code, 0 to 112): the
    // modifier option and key text change, and so does the current record.
    static void Capture(KeyAssignmentForm& form, KeyAssignment& current, std::size_t keyRow);

    // The modifier bit of option 1..4 (Ctrl 0x01, Shift 0x02, Alt 0x04, Win 0x08); 0 otherwise.
    static std::uint8_t ModifierBit(int option);
};

struct KeyAssignmentForm::Shown {
    KeyAssignmentForm form;
    // The record after showing it: a keyboard key that no key table row names loses its
    // parameters.
    KeyAssignment record;
};

}  // namespace lumora
