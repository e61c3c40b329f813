/*
 * Adds one property, tipvalue, to those of the list owner. SetAttribute, GetProperty and
 * SetProperty catch that name case-insensitively and pass every other name on to CListOwnerUI.
 */
#include "ui/combo_ui.h"

#include "ui/resource_manager.h"

namespace lumora {

std::string_view CComboUI::GetClass() const { return "ComboUI"; }

bool CComboUI::IsA(std::string_view kind) const { return UiText::EqualsNoCase(kind, "Combo") || CListOwnerUI::IsA(kind); }

std::string CComboUI::GetText() const {
    // With no row at the current selection, the list owner's own text is used.
    if (const CControlUI* row = GetItemAt(GetCurSel())) return row->GetText();
    return CListOwnerUI::GetText();
}

std::string CComboUI::GetTipValue() const {
    // With resource text on, the stored tip is a text id resolved by the resource manager.
    if (IsResourceText()) return CResourceManager::GetInstance().Text(tip_);
    return tip_;
}

void CComboUI::SetTipValue(std::string_view tip) {
    tip_ = tip;
    Invalidate();
}

void CComboUI::SetAttribute(std::string_view name, std::string_view value) {
    if (UiText::EqualsNoCase(name, "tipvalue")) {
        SetTipValue(value);
    } else {
        CListOwnerUI::SetAttribute(name, value);
    }
}

std::optional<std::string> CComboUI::GetProperty(std::string_view name) const {
    if (UiText::EqualsNoCase(name, "tipvalue")) return GetTipValue();
    return CListOwnerUI::GetProperty(name);
}

bool CComboUI::SetProperty(std::string_view name, std::string_view value, std::string* error) {
    // Any text is a valid tip, so this property never fails.
    if (!UiText::EqualsNoCase(name, "tipvalue")) return CListOwnerUI::SetProperty(name, value, error);
    SetTipValue(value);
    return true;
}

std::vector<std::string> CComboUI::PropertyNames() const {
    auto names = CListOwnerUI::PropertyNames();
    names.emplace_back("tipvalue");
    return names;
}

}  // namespace lumora
