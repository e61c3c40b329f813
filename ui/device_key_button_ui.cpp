/*
 * Keeps a key colour and brightness beside the usual button state, and reads and writes them
 * through skin attributes and automation properties. Colour and brightness changes both end in
 * SetKeyColor, which asks the paint manager to repaint the colour only when a value actually
 * changed. SetProperty checks values strictly, then stores them through SetAttribute, which is
 * also the skin path. Every name this class does not handle goes on to CButtonUI.
 */
#include "ui/device_key_button_ui.h"

#include <algorithm>

#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"

namespace lumora {

namespace {
// One test for the three spellings, shared by SetAttribute, GetProperty and SetProperty so that
// all three accept the same names.
bool IsColourName(std::string_view name) {
    return UiText::EqualsNoCase(name, "colour") || UiText::EqualsNoCase(name, "color") ||
           UiText::EqualsNoCase(name, "keycolor");
}
}  // namespace

std::string_view CDeviceKeyButtonUI::GetClass() const { return "DeviceKeyButton"; }

bool CDeviceKeyButtonUI::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "DeviceKeyButton") || CButtonUI::IsA(kind);
}

void CDeviceKeyButtonUI::SetKeyColor(std::uint32_t colour, int brightness) {
    // Clamped before the comparison, so 300 is stored as 255, and a later 300 against a stored 255
    // with the same colour does nothing. Without a manager the values are still stored, but no
    // repaint is asked for.
    brightness = std::clamp(brightness, 0, 255);
    if (colour == colour_ && brightness == brightness_) return;
    colour_ = colour;
    brightness_ = brightness;
    if (CPaintManagerUI* manager = GetManager()) manager->InvalidateColour(this);
}

void CDeviceKeyButtonUI::SetLit(bool lit) {
    if (lit_ == lit) return;
    lit_ = lit;
    Invalidate();
}

std::string CDeviceKeyButtonUI::GetLegend() const {
    if (!own_function_ || legend_.empty()) return {};
    return IsResourceText() ? CResourceManager::GetInstance().Text(legend_) : legend_;
}

void CDeviceKeyButtonUI::SetOwnFunction(bool own) {
    if (own_function_ == own) return;
    own_function_ = own;
    Invalidate();
}

void CDeviceKeyButtonUI::SetAttribute(std::string_view name, std::string_view value) {
    // Only the first "text" is kept as the legend, so text set later does not replace it. "text"
    // still falls through to CButtonUI::SetAttribute below.
    if (UiText::EqualsNoCase(name, "text") && legend_.empty()) legend_ = value;  // the skin's, first
    if (IsColourName(name)) {
        // Skin values are lenient: an unreadable colour becomes 0, and a bad brightness becomes 0
        // or is clamped to 0..255.
        SetKeyColor(UiText::ParseColour(value).value_or(0));
    } else if (UiText::EqualsNoCase(name, "brightness")) {
        SetBrightness(static_cast<int>(std::clamp<long long>(UiText::ParseInt(value).value_or(0), 0, 255)));
    } else if (UiText::EqualsNoCase(name, "lit")) {
        SetLit(UiText::ParseBool(value).value_or(false));
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

std::optional<std::string> CDeviceKeyButtonUI::GetProperty(std::string_view name) const {
    if (IsColourName(name)) return UiText::FormatColour(colour_);
    if (UiText::EqualsNoCase(name, "brightness")) return std::to_string(brightness_);
    if (UiText::EqualsNoCase(name, "lit")) return UiText::FormatBool(lit_);
    return CButtonUI::GetProperty(name);
}

bool CDeviceKeyButtonUI::SetProperty(std::string_view name, std::string_view value, std::string* error) {
    // Validation only: unlike a skin, a bad value is rejected, so "300" for brightness fails here
    // instead of being clamped.
    if (IsColourName(name)) {
        if (!UiText::ParseColour(value)) return Fail(error, "not a colour: " + std::string(value));
    } else if (UiText::EqualsNoCase(name, "brightness")) {
        const auto n = IntValue(value, error);
        if (!n) return false;
        if (*n < 0 || *n > 255) return Fail(error, "brightness is 0..255");
    } else if (UiText::EqualsNoCase(name, "lit")) {
        if (!BoolValue(value, error)) return false;
    } else {
        return CButtonUI::SetProperty(name, value, error);
    }
    // The checked value is stored by the same parsing that skins go through.
    SetAttribute(name, value);
    return true;
}

std::vector<std::string> CDeviceKeyButtonUI::PropertyNames() const {
    auto names = CButtonUI::PropertyNames();
    // Only "colour" is listed, although "color" and "keycolor" are accepted too.
    names.insert(names.end(), {"colour", "brightness", "lit"});
    return names;
}

}  // namespace lumora
