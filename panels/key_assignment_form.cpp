/*
 * Converts between the key assignment panel's control values and a key record, with no window
 * involved. Build starts from the current record and changes only the function bytes that the
 * chosen category owns. Show starts every control at kNone or empty and fills only the controls of
 * the category that the function's code selects. Capture puts a pressed key into both the form and
 * the current record, and Build later takes the key's usage from that record.
 */
#include "panels/key_assignment_form.h"

#include <algorithm>
#include <array>

#include "panels/edit_number.h"
#include "profiles/key_tables.h"

namespace lumora {
namespace {

// Rows 0-7 of kKeyboardKeyTable are the modifier keys, with rows 0-3 and rows 4-7 each in the
// order Ctrl, Shift, Alt, Win; later rows are plain keys.
constexpr std::size_t kModifierRows = 8;

// Returns the first row that matches both parameters, so the earliest of duplicate rows wins; the
// code byte is not compared because callers pick the table by code. No match gives kNone.
template <std::size_t N>
int FindRow(const std::array<KeyFunctionRow, N>& table, std::uint8_t p1, std::uint8_t p2) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].param1 == p1 && table[i].param2 == p2) return static_cast<int>(i);
    return KeyAssignmentForm::kNone;
}

// A row outside the table, kNone included, leaves `out` as it was; Build ignores the result, so
// the key keeps its current function.
template <std::size_t N>
bool TakeRow(const std::array<KeyFunctionRow, N>& table, int row, KeyFunction& out) {
    if (row < 0 || row >= static_cast<int>(N)) return false;
    out = table[static_cast<std::size_t>(row)].Function();
    return true;
}

// The keyboard key (no modifier) whose usage is `usage`: its row, or nothing.
int KeyRowOfUsage(std::uint8_t usage) {
    // Only rows past the modifiers and without a modifier byte are searched, so a usage never
    // matches a modifier row.
    for (std::size_t r = kModifierRows; r < kKeyboardKeyTable.size(); ++r) {
        const KeyFunctionRow& row = kKeyboardKeyTable[r];
        if (row.code == keyfn::kKeyboard && row.param1 == 0 && row.param2 == usage) return static_cast<int>(r);
    }
    return KeyAssignmentForm::kNone;
}

// Left and right of a modifier share an option: Ctrl 1, Shift 2, Alt 3, Win 4.
int OptionOfModifierRow(std::size_t row) { return static_cast<int>(row % 4) + 1; }

// Keeps only the field's bits: with mask 0x0F, a typed 20 becomes 4 and -1 becomes 15.
std::uint8_t Low(long long value, unsigned mask) { return static_cast<std::uint8_t>(value & mask); }

}  // namespace

std::uint8_t KeyAssignmentForm::ModifierBit(int option) {
    static constexpr std::uint8_t kBits[kModifierOptions] = {0x00, 0x01, 0x02, 0x04, 0x08};
    return option >= 0 && option < kModifierOptions ? kBits[option] : 0;
}

// Only the Default category returns `defaults` whole, key index included; every other case keeps
// the key index and spare byte of `current`. A category of kNone or above 11 reaches the default
// case and returns `current` unchanged.
KeyAssignment KeyAssignmentForm::Build(const KeyAssignmentForm& form, const KeyAssignment& current,
                                       const KeyAssignment& defaults) {
    KeyAssignment out = current;
    KeyFunction& f = out.function;
    switch (static_cast<AssignmentCategory>(form.category)) {
        case AssignmentCategory::Default: return defaults;
        case AssignmentCategory::MouseButton: TakeRow(kMouseButtonTable, form.mouseRow, f); break;
        case AssignmentCategory::Swing: {
            // Delay goes in the high nibble and speed in the low one, so delay 3 and speed 5 give
            // 0x35. The count keeps 7 bits, and direction 1 (right) sets the top bit.
            const auto p1 = Low(EditNumber::Read(form.swingDelay), 0x0F) << 4 | Low(EditNumber::Read(form.swingSpeed), 0x0F);
            const auto p2 = Low(EditNumber::Read(form.swingCount), 0x7F) | (form.swingDirection == 1 ? 0x80 : 0x00);
            f = {keyfn::kHorizontalSwing, static_cast<std::uint8_t>(p1), static_cast<std::uint8_t>(p2)};
            break;
        }
        case AssignmentCategory::Wheel: {
            const auto p1 = Low(EditNumber::Read(form.wheelDelay), 0x0F) << 4 | Low(EditNumber::Read(form.wheelSpeed), 0x0F);
            const std::uint8_t count = Low(EditNumber::Read(form.wheelCount), 0x7F);
            // Down is the count as a negative 8-bit number; a count of 0 becomes 0x80.
            const std::uint8_t p2 =
                form.wheelDirection == 1 ? static_cast<std::uint8_t>((128 - count) | 0x80) : count;
            // A count of 5 down gives (128 - 5) | 0x80 = 0xFB, which Show reads back as 5.
            f = {keyfn::kVerticalWheel, static_cast<std::uint8_t>(p1), p2};
            break;
        }
        case AssignmentCategory::Dpi: TakeRow(kDpiTable, form.dpiRow, f); break;
        case AssignmentCategory::Fire:
            f = {keyfn::kFire, Low(EditNumber::Read(form.fireInterval), 0xFF), Low(EditNumber::Read(form.fireCount), 0xFF)};
            break;
        case AssignmentCategory::KeyboardKey:
            // The key itself comes from the capture, kept in the current record.
            f = {keyfn::kKeyboard, ModifierBit(form.modifierOption),
                 form.keyName.empty() ? std::uint8_t{0} : current.function.param2};
            break;
        case AssignmentCategory::Media: TakeRow(kMediaTable, form.mediaRow, f); break;
        case AssignmentCategory::System: TakeRow(kSystemTable, form.systemRow, f); break;
        case AssignmentCategory::Macro: {
            // A macro number outside one byte, kNone included, leaves the function unchanged.
            if (form.macro < 0 || form.macro > 0xFF) break;
            // A macro chosen before a mode plays in mode 0.
            const int mode = form.macroMode == kNone ? 0 : form.macroMode;
            const auto number = static_cast<std::uint8_t>(form.macro);
            // Mode 4 stores the repeat count with code kMacroRepeat, and modes 0-3 store the mode
            // itself with kMacroMode; any other mode leaves the function unchanged.
            if (mode == kRepeatMode)
                f = {keyfn::kMacroRepeat, number, Low(EditNumber::Read(form.macroRepeat), 0xFF)};
            else if (mode >= 0 && mode < kRepeatMode)
                f = {keyfn::kMacroMode, number, static_cast<std::uint8_t>(mode)};
            break;
        }
        case AssignmentCategory::GunKey:
            if (form.gun >= 0 && form.gun < kGuns) f = {keyfn::kGunKey, static_cast<std::uint8_t>(form.gun), 0};
            break;
        case AssignmentCategory::Shortcut: TakeRow(kShortcutTable, form.shortcutRow, f); break;
        default: break;
    }
    return out;
}

KeyAssignmentForm::Shown KeyAssignmentForm::Show(const KeyAssignment& record, const KeyAssignment& defaults,
                                                 std::size_t macroCount) {
    // A default-built form has every list at kNone and every edit empty, so only the chosen
    // category's controls get values.
    Shown shown{{}, record};
    KeyAssignmentForm& form = shown.form;
    // The comparison includes the key index and spare byte, so a record that differs from the
    // default only there still shows its function's category.
    if (record == defaults) {
        form.category = static_cast<int>(AssignmentCategory::Default);
        return shown;
    }
    const auto [code, p1, p2] = record.function;
    auto category = [&](AssignmentCategory c) { form.category = static_cast<int>(c); };
    switch (code) {
        case keyfn::kMouseButton:
            category(AssignmentCategory::MouseButton);
            form.mouseRow = FindRow(kMouseButtonTable, p1, p2);
            break;
        case keyfn::kHorizontalSwing:
            category(AssignmentCategory::Swing);
            form.swingDelay = std::to_string(p1 >> 4);
            form.swingSpeed = std::to_string(p1 & 0x0F);
            form.swingCount = std::to_string(p2 & 0x7F);
            form.swingDirection = (p2 & 0x80) ? 1 : 0;
            break;
        case keyfn::kVerticalWheel:
            category(AssignmentCategory::Wheel);
            form.wheelDelay = std::to_string(p1 >> 4);
            form.wheelSpeed = std::to_string(p1 & 0x0F);
            form.wheelDirection = (p2 & 0x80) ? 1 : 0;
            // This inverts Build: 0xFB gives direction 1 and count 128 - 0x7B = 5. A byte of 0x80
            // shows 128, which Build cuts with 0x7F to 0 and writes again as 0x80.
            form.wheelCount = std::to_string((p2 & 0x80) ? 128 - (p2 & 0x7F) : p2);
            break;
        case keyfn::kDpi:
            category(AssignmentCategory::Dpi);
            form.dpiRow = FindRow(kDpiTable, p1, p2);
            break;
        case keyfn::kFire:
            category(AssignmentCategory::Fire);
            form.fireInterval = std::to_string(p1);
            form.fireCount = std::to_string(p2);
            break;
        case keyfn::kKeyboard:
            // A modifier byte above 128 is shown as a shortcut row, looked up by both parameters.
            if (p1 > 128) {
                category(AssignmentCategory::Shortcut);
                form.shortcutRow = FindRow(kShortcutTable, p1, p2);
                break;
            }
            category(AssignmentCategory::KeyboardKey);
            // The option is the first modifier row whose modifier byte equals p1. The key name is
            // set only when p2 names a key row, and the record keeps its bytes either way.
            if (p1 != 0) {
                form.modifierOption = 0;  // several modifier bits are no option: shown as none
                for (std::size_t r = 0; r < kModifierRows; ++r) {
                    if (kKeyboardKeyTable[r].param1 == p1) {
                        form.modifierOption = OptionOfModifierRow(r);
                        break;
                    }
                }
                if (const int row = KeyRowOfUsage(p2); row != kNone)
                    form.keyName = std::string(KeyboardKeyName(static_cast<std::size_t>(row)));
            } else if (const int row = KeyRowOfUsage(p2); row != kNone) {
                form.modifierOption = 0;
                form.keyName = std::string(KeyboardKeyName(static_cast<std::size_t>(row)));
            } else {
                // When there is neither a modifier nor a known key, the shown record's parameters
                // are cleared and the modifier option stays kNone.
                shown.record.function.param1 = 0;
                shown.record.function.param2 = 0;
            }
            break;
        case keyfn::kConsumer:
            category(AssignmentCategory::Media);
            form.mediaRow = FindRow(kMediaTable, p1, p2);
            break;
        case keyfn::kSystem:
            category(AssignmentCategory::System);
            form.systemRow = FindRow(kSystemTable, p1, p2);
            break;
        case keyfn::kMacroMode:
            category(AssignmentCategory::Macro);
            // A macro number at or past the list's end leaves both macro and mode unselected; a
            // mode byte of 4 or more shows no mode.
            if (p1 < macroCount) {
                form.macro = p1;
                form.macroMode = p2 < kRepeatMode ? p2 : kNone;
            }
            break;
        case keyfn::kMacroRepeat:
            category(AssignmentCategory::Macro);
            form.macroRepeat = std::to_string(p2);
            form.macroMode = kRepeatMode;
            // Mode and count are shown whatever the number is; the macro and the repeat area
            // appear only when the number is in the list.
            if (p1 < macroCount) {
                form.macro = p1;
                form.repeatShown = true;
            }
            break;
        case keyfn::kGunKey:
            category(AssignmentCategory::GunKey);
            form.gun = p1 < kGuns ? p1 : kNone;
            break;
        case keyfn::kShortcutPanel: category(AssignmentCategory::Shortcut); break;
        // Any other code leaves the category at kNone, so the panel hides its editing area.
        default: break;
    }
    return shown;
}

void KeyAssignmentForm::Capture(KeyAssignmentForm& form, KeyAssignment& current, std::size_t keyRow) {
    // Rows at or past kScanCodeRowCount, or rows without the keyboard code, change nothing.
    if (keyRow >= kScanCodeRowCount) return;
    const KeyFunctionRow& row = kKeyboardKeyTable[keyRow];
    if (row.code != keyfn::kKeyboard) return;
    // A modifier key checks its option, empties the key name and makes the function that modifier
    // alone, with param2 0.
    if (keyRow < kModifierRows) {
        form.modifierOption = OptionOfModifierRow(keyRow);
        form.keyName.clear();
        current.function = {keyfn::kKeyboard, row.param1, 0};
        return;
    }
    // A plain key pressed with no option chosen checks option 0, whose bit is 0.
    if (form.modifierOption == kNone) form.modifierOption = 0;
    form.keyName = std::string(KeyboardKeyName(keyRow));
    // The usage goes into `current` because Build takes param2 from there whenever the key name is
    // not empty.
    current.function = {keyfn::kKeyboard, ModifierBit(form.modifierOption), row.param2};
}

}  // namespace lumora
