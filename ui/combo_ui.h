#pragma once
// A drop-down choice of rows. Its text is the text of the selected row. Choosing
// a row notifies "itemselect" (wParam new index, lParam old index). While no row is
// chosen the box shows its tip ("tipvalue", a language text with resourcetext), so
// an unset choice reads as one rather than as an empty box.

#include "ui/list_owner_ui.h"

namespace lumora {

class CComboUI : public CListOwnerUI {
public:
    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;
    std::string GetText() const override;

    std::string GetTipValue() const;
    void SetTipValue(std::string_view tip);

    void SetAttribute(std::string_view name, std::string_view value) override;
    std::optional<std::string> GetProperty(std::string_view name) const override;
    bool SetProperty(std::string_view name, std::string_view value, std::string* error) override;
    std::vector<std::string> PropertyNames() const override;

private:
    std::string tip_;
};

}  // namespace lumora
