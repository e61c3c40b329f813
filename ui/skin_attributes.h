#pragma once
// The skin attributes the UI library and its renderer act on, per kind of control.
// A control keeps any attribute a skin gives it, but one outside these lists changes
// nothing on screen: a typo, or a DuiLib attribute we do not draw. The builder warns
// about those, so a skin says what it means. Controls of higher layers that read
// attributes of their own say so by overriding CControlUI::KnowsAttribute.

#include <string_view>

namespace lumora {

class CControlUI;

class SkinAttributes {
public:
    // Whether a control of any kind the control is (IsA) acts on the attribute.
    static bool Known(const CControlUI& control, std::string_view name);
    // Attributes of a skin's <Window> element.
    static bool KnownWindowAttribute(std::string_view name);
    // Attributes whose value names an image.
    static bool IsImage(std::string_view name);
};

}  // namespace lumora
