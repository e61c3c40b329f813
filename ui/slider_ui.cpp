/*
 * Extends the progress control with a user-movable thumb. User actions come either straight
 * through MoveTo and ReleaseAt, or as named actions that PerformUserAction parses and clamps to
 * the range before calling them. Both paths set the value and then send their notification. "step"
 * and "thumbimage" are handled here; every other attribute and property goes to CProgressUI.
 */
#include "ui/slider_ui.h"

#include <algorithm>

namespace lumora {

std::string_view CSliderUI::GetClass() const { return "SliderUI"; }

// Matches "Slider" in any case; any other kind is left to the progress control, so a slider is
// also everything a progress is.
bool CSliderUI::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "Slider") || CProgressUI::IsA(kind);
}

bool CSliderUI::MoveTo(int value, std::string* error) {
    // When CheckReachable fails, the value stays and nothing is notified. The value is set before
    // notifying, so handlers read the new one.
    if (!CheckReachable(error, true)) return false;
    SetValue(value);
    Notify("movevaluechanged");
    return true;
}

bool CSliderUI::ReleaseAt(int value, std::string* error) {
    if (!CheckReachable(error, true)) return false;
    SetValue(value);
    Notify("valuechanged");
    return true;
}

void CSliderUI::SetThumbImage(std::string_view image) {
    // An unchanged image returns early, without invalidating.
    if (thumb_image_ == image) return;
    thumb_image_ = std::string(image);
    Invalidate();
}

void CSliderUI::SetAttribute(std::string_view name, std::string_view value) {
    if (UiText::EqualsNoCase(name, "thumbimage")) {
        SetThumbImage(value);
    } else if (UiText::EqualsNoCase(name, "step")) {
        // A value that does not parse becomes 1, and the result is kept within 1..1000000: "0"
        // gives 1, "5000000" gives 1000000.
        step_ = static_cast<int>(std::clamp<long long>(UiText::ParseInt(value).value_or(1), 1, 1000000));
    } else {
        CProgressUI::SetAttribute(name, value);
    }
}

std::optional<std::string> CSliderUI::GetProperty(std::string_view name) const {
    if (UiText::EqualsNoCase(name, "step")) return std::to_string(step_);
    if (UiText::EqualsNoCase(name, "thumbimage")) return thumb_image_;
    return CProgressUI::GetProperty(name);
}

bool CSliderUI::PerformUserAction(std::string_view type, std::string_view value, std::string* error) {
    const bool move = UiText::EqualsNoCase(type, "movevaluechanged");
    if (move || UiText::EqualsNoCase(type, "valuechanged")) {
        const auto n = IntValue(value, error);
        if (!n) return false;
        // With min 0 and max 100, the value "150" moves the thumb to 100.
        const int v = static_cast<int>(std::clamp<long long>(*n, GetMinValue(), GetMaxValue()));
        return move ? MoveTo(v, error) : ReleaseAt(v, error);
    }
    return CProgressUI::PerformUserAction(type, value, error);
}

}  // namespace lumora
