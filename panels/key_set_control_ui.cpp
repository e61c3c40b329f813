/*
 * Moves values between the panel's named child controls and a KeyAssignmentForm, and keeps the
 * edited key's current and default records. ReadForm and WriteForm walk the same name-to-field
 * tables, so each list and edit is read and written the same way. Show passes a record through
 * KeyAssignmentForm::Show into WriteForm, and Build passes ReadForm's result through
 * KeyAssignmentForm::Build into current_. CaptureKey changes current_ directly between those two.
 */
#include "panels/key_set_control_ui.h"

#include <algorithm>
#include <cstdint>

#include "ui/combo_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/option_ui.h"
#include "ui/tab_layout_ui.h"

namespace lumora {
namespace {

constexpr int kNone = KeyAssignmentForm::kNone;
// The editing area and the hint label are shown alternately; one is visible exactly when the other
// is not.
constexpr std::string_view kLayout = "keyset_layout";
constexpr std::string_view kHint = "keyset_hint_label";
constexpr std::string_view kFunctionList = "keyset_function_combo";
constexpr std::string_view kCategoryPages = "function_switch_tablayout";
constexpr std::string_view kKeyText = "keyset_keyboard_text_edit";
constexpr std::string_view kModifierPrefix = "key_ComBox_check_";
constexpr std::string_view kMacroList = "keyset_macro_combo";
constexpr std::string_view kMacroModes = "keyset_macro_over_combo";
constexpr std::string_view kRepeatArea = "keyset_macro_cycle_layout";

// The lists and edits of the form, by control name.
struct ListField {
    std::string_view name;
    // A member pointer, so a single loop in ReadForm and another in WriteForm cover every list.
    int KeyAssignmentForm::*field;
};
// Adding a pair here is enough for a control to be both read and written; a name the panel lacks
// is skipped in both directions.
constexpr ListField kLists[] = {
    {"keyset_mousekey_combo", &KeyAssignmentForm::mouseRow},
    {"keyset_mouseswing_combo", &KeyAssignmentForm::swingDirection},
    {"keyset_mousewheel_combo", &KeyAssignmentForm::wheelDirection},
    {"keyset_mousedpi_combo", &KeyAssignmentForm::dpiRow},
    {"keyset_media_combo", &KeyAssignmentForm::mediaRow},
    {"keyset_system_combo", &KeyAssignmentForm::systemRow},
    {kMacroList, &KeyAssignmentForm::macro},
    {kMacroModes, &KeyAssignmentForm::macroMode},
    {"keyset_gunkey_combo", &KeyAssignmentForm::gun},
    {"keyset_combokey_combo", &KeyAssignmentForm::shortcutRow},
};
struct EditField {
    std::string_view name;
    std::string KeyAssignmentForm::*field;
};
constexpr EditField kEdits[] = {
    {"keyset_mouseswing_delay_edit", &KeyAssignmentForm::swingDelay},
    {"keyset_mouseswing_speed_edit", &KeyAssignmentForm::swingSpeed},
    {"keyset_mouseswing_num_edit", &KeyAssignmentForm::swingCount},
    {"keyset_mousewheel_delay_edit", &KeyAssignmentForm::wheelDelay},
    {"keyset_mousewheel_speed_edit", &KeyAssignmentForm::wheelSpeed},
    {"keyset_mousewheel_num_edit", &KeyAssignmentForm::wheelCount},
    {"keyset_mousefire_interval_edit", &KeyAssignmentForm::fireInterval},
    {"keyset_mousefire_num_edit", &KeyAssignmentForm::fireCount},
    {"keyset_macro_cycle_edit", &KeyAssignmentForm::macroRepeat},
};

// Reads the item's user data as an integer, so "4" gives Dpi. A null item, text that is no
// integer, or a value outside 0..11 gives kNone.
int CategoryOf(const CControlUI* item) {
    if (!item) return kNone;
    const auto value = UiText::ParseInt(item->GetUserData());
    return value && *value >= 0 && *value < kAssignmentCategoryCount ? static_cast<int>(*value) : kNone;
}

}  // namespace

std::string_view CKeySetControlUI::GetClass() const { return "KeySetControlUI"; }

bool CKeySetControlUI::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "KeySetControl") || CVerticalLayoutUI::IsA(kind);
}

CComboUI* CKeySetControlUI::Combo(std::string_view name) const { return dynamic_cast<CComboUI*>(FindSubControl(name)); }

COptionUI* CKeySetControlUI::ModifierOption(int option) const {
    return dynamic_cast<COptionUI*>(FindSubControl(std::string(kModifierPrefix) + std::to_string(option)));
}

// Only a keyboard (kind 1) hides the DPI and gun key items; any other kind shows every item.
// Because has_key_ is false, the editing area and the buttons stay off until SelectKey.
void CKeySetControlUI::Init(int device_kind) {
    device_kind_ = device_kind;
    has_key_ = false;
    if (CComboUI* functions = Combo(kFunctionList)) {
        for (int i = 0; i < functions->GetCount(); ++i) {
            CControlUI* item = functions->GetItemAt(i);
            const int category = CategoryOf(item);
            const bool mouse_only = category == static_cast<int>(AssignmentCategory::Dpi) ||
                                    category == static_cast<int>(AssignmentCategory::GunKey);
            item->SetVisible(!(device_kind == kDeviceKeyboard && mouse_only));
        }
    }
    // Pages share one window: each panel's modifier options form a group of their own.
    const std::string group = "keyset_modifier_" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    for (int i = 0; i < KeyAssignmentForm::kModifierOptions; ++i)
        if (COptionUI* option = ModifierOption(i)) option->SetGroup(group);
    ShowEditingArea(false);
    EnableButtons(false);
}

// --- macro choices

void CKeySetControlUI::FillMacros(const std::vector<std::string>& names) {
    CComboUI* list = Combo(kMacroList);
    if (!list) return;
    // The selection is cleared before the rows are removed. Names are then added in order, so each
    // index is its macro number.
    list->SelectItem(kNone, false, false);
    list->RemoveAll();
    for (const std::string& name : names) AddMacroChoice(name);
}

void CKeySetControlUI::AddMacroChoice(std::string_view name) {
    CComboUI* list = Combo(kMacroList);
    if (!list) return;
    auto row = std::make_unique<CListLabelElementUI>();
    row->SetFixedHeight(kMacroItemHeight);
    row->SetText(name);  // the user's own name, no language identifier
    list->Add(std::move(row));
}

void CKeySetControlUI::RenameMacroChoice(int number, std::string_view name) {
    CComboUI* list = Combo(kMacroList);
    if (!list || name.empty() || number < 0 || number >= list->GetCount()) return;
    list->GetItemAt(number)->SetText(name);
}

void CKeySetControlUI::RemoveMacroChoice(int number) {
    CComboUI* list = Combo(kMacroList);
    if (!list || number < 0 || number >= list->GetCount()) return;
    // Removing the selected row would select a neighbour with an item event, and that
    // would assign another macro to the key.
    if (list->GetCurSel() == number) list->SelectItem(kNone, false, false);
    list->RemoveAt(number);
}

std::size_t CKeySetControlUI::MacroCount() const {
    const CComboUI* list = Combo(kMacroList);
    // Returns zero when the list is missing; Show uses this value as the bound on the macro
    // numbers it selects.
    return list ? static_cast<std::size_t>(list->GetCount()) : 0;
}

// --- records and controls

void CKeySetControlUI::SelectKey(const KeyListEntry& entry) {
    // has_key_ is set before Show so that WriteForm may show the editing area. Both records are
    // set before Show because Show compares the record with current_.
    has_key_ = true;
    ShowEditingArea(true);
    current_ = KeyAssignment::CurrentOf(entry);
    default_ = KeyAssignment::DefaultOf(entry);
    Show(current_);
}

void CKeySetControlUI::Show(const KeyAssignment& record) {
    // The comparison is made before the call. Only when the record shown is the current one does
    // current_ take the shown record, which may have lost its keyboard parameters; showing the
    // default leaves current_ alone unless the two are equal.
    const bool is_current = record == current_;
    const KeyAssignmentForm::Shown shown = KeyAssignmentForm::Show(record, default_, MacroCount());
    if (is_current) current_ = shown.record;
    WriteForm(shown.form);
}

KeyListEntry CKeySetControlUI::Build() {
    // Without a selected key the controls are not read, and the entry returned is the last one
    // kept.
    if (has_key_) current_ = KeyAssignmentForm::Build(ReadForm(), current_, default_);
    return Entry();
}

KeyAssignmentForm CKeySetControlUI::ReadForm() const {
    KeyAssignmentForm form;
    // An item the device is not offered (a script may still pick it) is no category.
    if (const CComboUI* functions = Combo(kFunctionList)) {
        const CControlUI* item = functions->GetItemAt(functions->GetCurSel());
        form.category = item && item->GetVisibleFlag() ? CategoryOf(item) : kNone;
    }
    for (const ListField& list : kLists)
        if (const CComboUI* combo = Combo(list.name)) form.*list.field = combo->GetCurSel();
    for (const EditField& edit : kEdits)
        if (const CControlUI* control = FindSubControl(edit.name)) form.*edit.field = control->GetText();
    for (int i = 0; i < KeyAssignmentForm::kModifierOptions; ++i) {
        // The first checked option wins; if none is checked, modifierOption stays at kNone.
        if (const COptionUI* option = ModifierOption(i); option && option->IsSelected()) {
            form.modifierOption = i;
            break;
        }
    }
    // The key name comes from key_name_ rather than the edit's text, because the edit shows the
    // name's text in the current language and not the identifier.
    form.keyName = key_name_;
    if (const CControlUI* repeat = FindSubControl(kRepeatArea)) form.repeatShown = repeat->GetVisibleFlag();
    return form;
}

void CKeySetControlUI::WriteForm(const KeyAssignmentForm& form) {
    const int item = FunctionItemOf(form.category);
    // A category with no offered item hides the editing area. Otherwise the area is shown only
    // while a key is selected, and the function list and the page follow the category.
    if (item == kNone) {
        ShowEditingArea(false);
    } else {
        if (has_key_) ShowEditingArea(true);
        if (CComboUI* functions = Combo(kFunctionList)) functions->SelectItem(item, false, false);
        ShowCategoryPage(form.category);
    }
    // The lists, edits and options of every category are written, so the controls of other
    // categories are cleared or unselected.
    for (const ListField& list : kLists)
        if (CComboUI* combo = Combo(list.name)) combo->SelectItem(form.*list.field, false, false);
    for (const EditField& edit : kEdits)
        if (CControlUI* control = FindSubControl(edit.name)) control->SetText(form.*edit.field);
    for (int i = 0; i < KeyAssignmentForm::kModifierOptions; ++i)
        if (COptionUI* option = ModifierOption(i)) option->Selected(i == form.modifierOption, false);
    SetKeyName(form.keyName);
    if (CControlUI* repeat = FindSubControl(kRepeatArea)) repeat->SetVisible(form.repeatShown);
}

// Returns the first visible item of the category; a hidden item counts as not offered.
int CKeySetControlUI::FunctionItemOf(int category) const {
    const CComboUI* functions = Combo(kFunctionList);
    if (!functions || category == kNone) return kNone;
    for (int i = 0; i < functions->GetCount(); ++i) {
        const CControlUI* item = functions->GetItemAt(i);
        if (item->GetVisibleFlag() && CategoryOf(item) == category) return i;
    }
    return kNone;
}

void CKeySetControlUI::ShowCategoryPage(int category) {
    // The page index is the category number itself; kNone leaves the current page as it is.
    if (auto* pages = dynamic_cast<CTabLayoutUI*>(FindSubControl(kCategoryPages)); pages && category != kNone)
        pages->SelectItem(category, false);
}

void CKeySetControlUI::ShowEditingArea(bool shown) {
    if (CControlUI* layout = FindSubControl(kLayout)) layout->SetVisible(shown);
    if (CControlUI* hint = FindSubControl(kHint)) hint->SetVisible(!shown);
}

// --- events

void CKeySetControlUI::OnFunctionSelected() {
    const KeyAssignmentForm form = ReadForm();
    ShowCategoryPage(form.category);
    // Only a switch to the keyboard category clears the key name and every modifier option; other
    // categories keep what their controls held.
    if (form.category != static_cast<int>(AssignmentCategory::KeyboardKey)) return;
    SetKeyName({});
    for (int i = 0; i < KeyAssignmentForm::kModifierOptions; ++i)
        if (COptionUI* option = ModifierOption(i)) option->Selected(false, false);
}

void CKeySetControlUI::OnMacroModeSelected() {
    const CComboUI* modes = Combo(kMacroModes);
    if (CControlUI* repeat = FindSubControl(kRepeatArea))
        repeat->SetVisible(modes && modes->GetCurSel() == KeyAssignmentForm::kRepeatMode);
}

void CKeySetControlUI::OnModifierOption(int option) {
    if (option < 0 || option >= KeyAssignmentForm::kModifierOptions) return;
    for (int i = 0; i < KeyAssignmentForm::kModifierOptions; ++i)
        if (COptionUI* o = ModifierOption(i)) o->Selected(i == option, false);
}

void CKeySetControlUI::CaptureKey(std::size_t key_row) {
    // Nothing happens while no key is selected. Capture changes current_ itself, so the captured
    // usage is in the record before Build runs. Only the modifier options and the key text are
    // written back; the other controls stay as they are.
    if (!has_key_) return;
    KeyAssignmentForm form = ReadForm();
    KeyAssignmentForm::Capture(form, current_, key_row);
    for (int i = 0; i < KeyAssignmentForm::kModifierOptions; ++i)
        if (COptionUI* option = ModifierOption(i)) option->Selected(i == form.modifierOption, false);
    SetKeyName(form.keyName);
}

void CKeySetControlUI::SetKeyName(const std::string& name) {
    key_name_ = name;
    // The field shows the name's text in the current language.
    if (CControlUI* key = FindSubControl(kKeyText)) {
        key->SetResourceText(true);
        key->SetText(key_name_);
    }
}

void CKeySetControlUI::ShowDefault() {
    // The default is only shown, not applied; the buttons are enabled so that saving or cancelling
    // is offered.
    Show(default_);
    EnableButtons(true);
}

void CKeySetControlUI::Cancel() {
    // current_ is shown again and the buttons are disabled.
    Show(current_);
    EnableButtons(false);
}

void CKeySetControlUI::EnableButtons(bool enabled) {
    for (std::string_view name : kActionButtons)
        if (CControlUI* button = FindSubControl(name)) button->SetEnabled(enabled);
}

bool CKeySetControlUI::ButtonsEnabled() const {
    // Only the save button's state is read; without that button the result is false.
    const CControlUI* save = FindSubControl("key_butt_prosave");
    return save && save->IsEnabled();
}

}  // namespace lumora
