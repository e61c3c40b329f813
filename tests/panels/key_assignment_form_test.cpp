// The key assignment panel's rules between its controls and a key record: Build, Show
// and the key capture, on the function tables of the keyboard and the mouse.

#include "panels/key_assignment_form.h"

#include <gtest/gtest.h>

#include "profiles/key_tables.h"

namespace lumora {
namespace {

using Form = KeyAssignmentForm;
constexpr int kNone = Form::kNone;

constexpr KeyAssignment kCurrent{7, {0x20, 0x00, 0x04}, 0x5A};
constexpr KeyAssignment kDefault{7, {0x20, 0x00, 0x05}, 0};

std::size_t KeyRow(std::string_view name) {
    for (std::size_t row = 0; row < kKeyboardKeyTable.size(); ++row)
        if (KeyboardKeyName(row) == name) return row;
    ADD_FAILURE() << "no key " << name;
    return 0;
}

Form Category(AssignmentCategory category) {
    Form form;
    form.category = static_cast<int>(category);
    return form;
}

struct BuildCase {
    const char* what;
    Form form;
    KeyFunction expected;
};

TEST(KeyAssignmentFormTest, BuildsEachCategorysRecordFromItsControls) {
    auto with = [](AssignmentCategory category, auto fill) {
        Form form = Category(category);
        fill(form);
        return form;
    };
    using C = AssignmentCategory;
    const BuildCase cases[] = {
        {"mouse button row 2", with(C::MouseButton, [](Form& f) { f.mouseRow = 2; }), {0x10, 0x02, 0x00}},
        {"swing delay cut to 4 bits", with(C::Swing, [](Form& f) {
             f.swingDelay = "20";
             f.swingSpeed = "3";
             f.swingCount = "5";
             f.swingDirection = 0;
         }), {0x11, 0x43, 0x05}},
        {"swing right sets bit 7", with(C::Swing, [](Form& f) {
             f.swingCount = "200";
             f.swingDirection = 1;
         }), {0x11, 0x00, 0x80 | (200 & 0x7F)}},
        {"wheel down 3", with(C::Wheel, [](Form& f) {
             f.wheelCount = "3";
             f.wheelDirection = 1;
         }), {0x12, 0x00, 0xFD}},
        {"wheel down 0", with(C::Wheel, [](Form& f) {
             f.wheelCount = "0";
             f.wheelDirection = 1;
         }), {0x12, 0x00, 0x80}},
        {"wheel up, text no number", with(C::Wheel, [](Form& f) {
             f.wheelCount = "x9";
             f.wheelSpeed = "2";
             f.wheelDirection = 0;
         }), {0x12, 0x02, 0x00}},
        {"DPI row", with(C::Dpi, [](Form& f) { f.dpiRow = 2; }), {0x13, 0x03, 0x00}},
        {"fire, low bytes", with(C::Fire, [](Form& f) {
             f.fireInterval = "300";
             f.fireCount = "7";
         }), {0x14, 300 & 0xFF, 7}},
        {"keyboard key: Shift with the captured key", with(C::KeyboardKey, [](Form& f) {
             f.modifierOption = 2;
             f.keyName = "keyboard_key_A";
         }), {0x20, 0x02, 0x04}},
        {"keyboard key: empty field", with(C::KeyboardKey, [](Form& f) { f.modifierOption = 4; }), {0x20, 0x08, 0x00}},
        {"media row 1", with(C::Media, [](Form& f) { f.mediaRow = 1; }), {0x30, 0xCD, 0x00}},
        {"system row 2", with(C::System, [](Form& f) { f.systemRow = 2; }), {0x40, 0x04, 0x00}},
        {"macro 3 in mode 2", with(C::Macro, [](Form& f) {
             f.macro = 3;
             f.macroMode = 2;
         }), {0x70, 3, 2}},
        {"macro 1 repeated 9 times", with(C::Macro, [](Form& f) {
             f.macro = 1;
             f.macroMode = Form::kRepeatMode;
             f.macroRepeat = "9";
         }), {0x71, 1, 9}},
        {"gun 3", with(C::GunKey, [](Form& f) { f.gun = 3; }), {0x72, 3, 0}},
        {"shortcut Ctrl+C", with(C::Shortcut, [](Form& f) { f.shortcutRow = 4; }), {0x20, 0x01, 0x06}},
        // A category whose list has no (or no valid) selection keeps the record.
        {"mouse button, nothing selected", Category(C::MouseButton), kCurrent.function},
        {"DPI row beyond the table", with(C::Dpi, [](Form& f) { f.dpiRow = 3; }), kCurrent.function},
        {"macro, none selected", with(C::Macro, [](Form& f) { f.macroMode = 1; }), kCurrent.function},
        {"gun beyond the four", with(C::GunKey, [](Form& f) { f.gun = 4; }), kCurrent.function},
        {"no category", Form{}, kCurrent.function},
    };
    for (const BuildCase& c : cases) {
        const KeyAssignment built = Form::Build(c.form, kCurrent, kDefault);
        EXPECT_EQ(built.function, c.expected) << c.what;
        // The key index and the spare byte are the current record's.
        EXPECT_EQ(built.keyIndex, kCurrent.keyIndex) << c.what;
        EXPECT_EQ(built.spare, kCurrent.spare) << c.what;
    }
    EXPECT_EQ(Form::Build(Category(AssignmentCategory::Default), kCurrent, kDefault), kDefault);
}

TEST(KeyAssignmentFormTest, ShowsRecordsAsTheirCategoriesControls) {
    const KeyAssignment defaults{2, {0x10, 0x01, 0x00}, 0};
    auto show = [&](KeyFunction f, std::size_t macros = 4) {
        return Form::Show({2, f, 0}, defaults, macros);
    };

    Form wheel = show({0x12, 0x21, 0xFD}).form;
    EXPECT_EQ(wheel.category, static_cast<int>(AssignmentCategory::Wheel));
    EXPECT_EQ(wheel.wheelDirection, 1);
    EXPECT_EQ(wheel.wheelCount, "3");
    EXPECT_EQ(wheel.wheelDelay, "2");
    EXPECT_EQ(wheel.wheelSpeed, "1");
    EXPECT_EQ(show({0x12, 0x00, 0x80}).form.wheelCount, "128");
    EXPECT_EQ(show({0x12, 0x00, 0x05}).form.wheelDirection, 0);

    Form swing = show({0x11, 0x43, 0x85}).form;
    EXPECT_EQ(swing.swingDelay, "4");
    EXPECT_EQ(swing.swingSpeed, "3");
    EXPECT_EQ(swing.swingCount, "5");
    EXPECT_EQ(swing.swingDirection, 1);

    // Ctrl with C is shown as the keyboard category: Ctrl and the key C.
    Form ctrl_c = show({0x20, 0x01, 0x06}).form;
    EXPECT_EQ(ctrl_c.category, static_cast<int>(AssignmentCategory::KeyboardKey));
    EXPECT_EQ(ctrl_c.modifierOption, 1);
    EXPECT_EQ(ctrl_c.keyName, "keyboard_key_C");
    // Right Alt alone: its option, no key.
    Form alt = show({0x20, 0x40, 0x00}).form;
    EXPECT_EQ(alt.modifierOption, 3);
    EXPECT_EQ(alt.keyName, "");
    // A usage no key has: no key, and the record loses its parameters.
    const auto unknown = show({0x20, 0x00, 0xF0});
    EXPECT_EQ(unknown.form.modifierOption, kNone);
    EXPECT_EQ(unknown.record.function, (KeyFunction{0x20, 0x00, 0x00}));

    Form macro = show({0x70, 2, 3}).form;
    EXPECT_EQ(macro.category, static_cast<int>(AssignmentCategory::Macro));
    EXPECT_EQ(macro.macro, 2);
    EXPECT_EQ(macro.macroMode, 3);
    EXPECT_FALSE(macro.repeatShown);
    // A macro beyond the list shows no macro and no mode.
    Form gone = show({0x70, 4, 1}).form;
    EXPECT_EQ(gone.macro, kNone);
    EXPECT_EQ(gone.macroMode, kNone);
    Form repeat = show({0x71, 1, 12}).form;
    EXPECT_EQ(repeat.macroMode, Form::kRepeatMode);
    EXPECT_EQ(repeat.macroRepeat, "12");
    EXPECT_TRUE(repeat.repeatShown);
    Form repeat_gone = show({0x71, 9, 12}).form;
    EXPECT_EQ(repeat_gone.macro, kNone);
    EXPECT_FALSE(repeat_gone.repeatShown);

    EXPECT_EQ(show({0x72, 1, 0}).form.gun, 1);
    EXPECT_EQ(show({0x72, 9, 0}).form.gun, kNone);
    EXPECT_EQ(show({0x13, 0x02, 0x00}).form.dpiRow, 1);
    EXPECT_EQ(show({0x30, 0x83, 0x01}).form.mediaRow, 0);
    EXPECT_EQ(show({0x40, 0x02, 0x00}).form.systemRow, 1);
    EXPECT_EQ(show({0x10, 0x08, 0x00}).form.mouseRow, 4);
    EXPECT_EQ(show({0x14, 40, 3}).form.fireInterval, "40");
    EXPECT_EQ(show({0xB0, 0, 0}).form.category, static_cast<int>(AssignmentCategory::Shortcut));
    // A code no category has: no category (the editing area hides).
    EXPECT_EQ(show({0x99, 0, 0}).form.category, kNone);

    // A record equal to the default shows the default category, even a macro's code.
    const KeyAssignment macro_default{5, {0x70, 0, 0}, 0};
    EXPECT_EQ(Form::Show(macro_default, macro_default, 0).form.category, 0);
}

TEST(KeyAssignmentFormTest, CapturedKeysMakeKeyboardRecords) {
    Form form = Category(AssignmentCategory::KeyboardKey);
    KeyAssignment current{3, {0x20, 0x00, 0x00}, 0};

    // Right Shift: the Shift option, no key, the modifier's own bit.
    Form::Capture(form, current, KeyRow("keyboard_key_RShift"));
    EXPECT_EQ(form.modifierOption, 2);
    EXPECT_EQ(form.keyName, "");
    EXPECT_EQ(current.function, (KeyFunction{0x20, 0x20, 0x00}));
    // Built, it becomes the left-hand Shift bit.
    EXPECT_EQ(Form::Build(form, current, current).function, (KeyFunction{0x20, 0x02, 0x00}));

    // With Alt selected, F5.
    form.modifierOption = 3;
    Form::Capture(form, current, KeyRow("keyboard_key_F5"));
    EXPECT_EQ(form.keyName, "keyboard_key_F5");
    EXPECT_EQ(current.function, (KeyFunction{0x20, 0x04, 0x3E}));
    EXPECT_EQ(Form::Build(form, current, current).function, (KeyFunction{0x20, 0x04, 0x3E}));

    // No option selected: option 0.
    form.modifierOption = kNone;
    Form::Capture(form, current, KeyRow("keyboard_key_A"));
    EXPECT_EQ(form.modifierOption, 0);
    EXPECT_EQ(current.function, (KeyFunction{0x20, 0x00, 0x04}));

    // A row without a scan code changes nothing.
    const KeyAssignment before = current;
    Form::Capture(form, current, kScanCodeRowCount);
    EXPECT_EQ(current, before);
}

}  // namespace
}  // namespace lumora
