/*
 * A device option button that records its device kind, label and bound pages, swaps its icon
 * images to match the kind, and, when selected, also switches a bound power tab layout. Its kind
 * and label are exposed as named properties alongside the base option's.
 */
#include "devices/device_option_ui.h"

#include "hid/interface_slot.h"
#include "ui/image_locator.h"
#include "ui/paint_manager_ui.h"
#include "ui/tab_layout_ui.h"

namespace lumora {

std::string_view CDeviceOptionUI::GetClass() const { return "DeviceOption"; }

bool CDeviceOptionUI::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "DeviceOption") || COptionUI::IsA(kind);
}

void CDeviceOptionUI::BindTabLayout(std::string_view layout, int index) {
    page_layout_ = layout;
    page_index_ = index;
    // Besides the fields, the binding is also set through the attribute interface, the same way a
    // skin would set it.
    SetAttribute("bindtablayoutname", layout);
    SetAttribute("bindtabindex", std::to_string(index));
}

void CDeviceOptionUI::BindPowerLayout(std::string_view layout, int index) {
    power_layout_ = layout;
    power_index_ = index;
}

void CDeviceOptionUI::SetDeviceKind(int kind) {
    device_kind_ = kind;
    // Unknown kinds keep the generic device icon, and a receiver shows the same icon as its
    // device.
    const char* icon = "device";
    switch (kind) {
    case kKindKeyboard:
    case kKindKeyboardReceiver: icon = "keyboard"; break;
    case kKindMouse:
    case kKindMouseReceiver: icon = "mouse"; break;
    case kKindMousePad: icon = "mousepad"; break;
    case kKindHeadset: icon = "headset"; break;
    default: break;
    }
    // The skin's descriptions keep where the icon goes; only the picture changes.
    const std::string base = std::string("common/device_ico/") + icon;
    // Each state's description keeps its other settings and gets a new file; for example, a
    // keyboard's hot image becomes common/device_ico/keyboard_hot.png.
    for (const char* state : {"normal", "hot", "selected"}) {
        const std::string attribute = std::string(state) + "image";
        const std::string description = GetAttribute(attribute).value_or(std::string());
        SetAttribute(attribute, ImageLocator::WithFile(description, base + "_" + state + ".png"));
    }
}

void CDeviceOptionUI::SetLabel(std::string_view label) {
    label_ = label;
    SetText(label);
}

void CDeviceOptionUI::Selected(bool selected, bool trigger_event) {
    COptionUI::Selected(selected, trigger_event);
    // The power tab switches only on selection, with a bound power layout and index and an owning
    // manager; a control of another kind under that name is ignored.
    if (!IsSelected() || power_layout_.empty() || power_index_ < 0 || !GetManager()) return;
    if (auto* power = dynamic_cast<CTabLayoutUI*>(GetManager()->FindControl(power_layout_)))
        power->SelectItem(power_index_);
}

std::optional<std::string> CDeviceOptionUI::GetProperty(std::string_view name) const {
    // Names match in any letter case, and unknown names fall through to the base option.
    if (UiText::EqualsNoCase(name, "devicekind")) return std::to_string(device_kind_);
    if (UiText::EqualsNoCase(name, "tabindex")) return std::to_string(tab_index_);
    if (UiText::EqualsNoCase(name, "label")) return label_;
    return COptionUI::GetProperty(name);
}

std::vector<std::string> CDeviceOptionUI::PropertyNames() const {
    auto names = COptionUI::PropertyNames();
    names.insert(names.end(), {"devicekind", "tabindex", "label"});
    return names;
}

}  // namespace lumora
