#pragma once
// The key assignment panel's record of one key's function: the key's position in the
// device's key list, the three bytes of the function, and a spare byte that is neither
// stored nor sent. The profile keeps a current and a default record per key
// (KeyListEntry); the panel edits the current one.

#include <cstdint>

#include "profiles/profile_records.h"

namespace lumora {

// The function list's categories: each item of "keyset_function_combo" carries one as
// decimal text in its user data, and "function_switch_tablayout" shows the page of the
// same number.
enum class AssignmentCategory : int {
    Default = 0,
    MouseButton = 1,
    Swing = 2,
    Wheel = 3,
    Dpi = 4,
    Fire = 5,
    KeyboardKey = 6,
    Media = 7,
    System = 8,
    Macro = 9,
    GunKey = 10,
    Shortcut = 11,
};
inline constexpr int kAssignmentCategoryCount = 12;

struct KeyAssignment {
    std::uint16_t keyIndex = 0;
    KeyFunction function;
    std::uint8_t spare = 0;

    static KeyAssignment CurrentOf(const KeyListEntry& entry) { return {entry.keyIndex, entry.assignment, 0}; }
    static KeyAssignment DefaultOf(const KeyListEntry& entry) {
        return {entry.defaultKeyIndex, entry.defaultAssignment, 0};
    }
    // The key list entry that holds this record as current and `defaults` as default.
    static KeyListEntry Entry(const KeyAssignment& current, const KeyAssignment& defaults) {
        return {current.keyIndex, current.function, defaults.keyIndex, defaults.function};
    }

    bool operator==(const KeyAssignment&) const = default;
};

}  // namespace lumora
