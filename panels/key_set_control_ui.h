#pragma once
// The key assignment panel of a keyboard or mouse page: it edits the function of the key
// the user clicked on the device picture. The user picks a category in the function list
// and fills that category's controls; Build turns them into the key's record and Show
// puts a record back into them (the rules are KeyAssignmentForm's). The main window
// applies every change at once to the page's key list in memory and writes to the device
// and the profile file only on "key_butt_prosave"; the three action buttons tell whether
// changes wait for that.
//
// Set-up, with the page: Init with the device kind, FillMacros with the names of the
// device's macro list. UI thread only; controls are looked up by name inside the panel.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "panels/key_assignment_form.h"
#include "ui/vertical_layout_ui.h"

namespace lumora {

class CComboUI;
class COptionUI;

class CKeySetControlUI : public CVerticalLayoutUI {
public:
    static constexpr int kMacroItemHeight = 30;
    static constexpr int kDeviceKeyboard = 1;
    static constexpr int kDeviceMouse = 2;
    // The three buttons that tell whether changes wait for the device.
    static constexpr std::string_view kActionButtons[] = {"key_butt_keysave", "key_butt_keycancel",
                                                          "key_butt_prosave"};

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    // A keyboard (1) is offered no DPI and no gun key functions; the editing area hides
    // until a key is selected.
    void Init(int device_kind);
    int DeviceKind() const { return device_kind_; }

    // The macro list's names in list order: an item's index is its macro number.
    void FillMacros(const std::vector<std::string>& names);
    void AddMacroChoice(std::string_view name);
    // Nothing for an empty name or a number that is not in the list.
    void RenameMacroChoice(int number, std::string_view name);
    void RemoveMacroChoice(int number);
    std::size_t MacroCount() const;

    // A key was clicked on the picture: its entry is shown and becomes the one edited.
    void SelectKey(const KeyListEntry& entry);
    bool HasKey() const { return has_key_; }
    // The entry edited: the current and the default record.
    KeyListEntry Entry() const { return KeyAssignment::Entry(current_, default_); }
    const KeyAssignment& Current() const { return current_; }
    const KeyAssignment& Default() const { return default_; }

    // The record into the controls, without any item notification. A record that is no
    // category hides the editing area.
    void Show(const KeyAssignment& record);
    // The controls into a record, which becomes the current one; the entry is returned.
    KeyListEntry Build();
    // What the controls hold.
    KeyAssignmentForm ReadForm() const;

    // --- the panel's own events (the main window then applies)
    // The function list chose a category: its page shows; the keyboard category starts
    // with no key and no modifier.
    void OnFunctionSelected();
    // The repeat count shows only for the repeat mode.
    void OnMacroModeSelected();
    // Modifier option n alone is selected.
    void OnModifierOption(int option);
    // A key of the key table (a row with a scan code) was pressed while the key text
    // field had the focus.
    void CaptureKey(std::size_t key_row);
    // "key_butt_keydefalut": the default shown, not applied.
    void ShowDefault();
    // "key_butt_keycancel": the current record shown again.
    void Cancel();

    void EnableButtons(bool enabled);
    bool ButtonsEnabled() const;

private:
    void WriteForm(const KeyAssignmentForm& form);
    CComboUI* Combo(std::string_view name) const;
    COptionUI* ModifierOption(int option) const;
    // The function list's item of a category that is offered; -1 when none is.
    int FunctionItemOf(int category) const;
    void ShowCategoryPage(int category);
    void ShowEditingArea(bool shown);
    void SetKeyName(const std::string& name);

    int device_kind_ = 0;
    bool has_key_ = false;
    KeyAssignment current_;
    KeyAssignment default_;
    // The name identifier of the key in the key text field (the field shows its text).
    std::string key_name_;
};

}  // namespace lumora
