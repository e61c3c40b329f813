/*
 * Converts between slider values and DPI. TextToSlider parses the edit's text and passes it to
 * DpiToSlider, which clamps to the span that SliderToDpi gives.
 */
#include "devices/dpi_scale.h"

#include <algorithm>

#include "ui/ui_text.h"

namespace lumora {

int DpiScale::SliderToDpi(int slider) const {
    const int v = std::clamp(slider, 0, static_cast<int>(highest_));
    if (TwoRanges() && v > kSecondRangeStart)
        return step_ * kSecondRangeStart + v * kSecondRangeStep + lowest_ - kSecondRangeStep * kSecondRangeStart;
    return v * step_ + lowest_;
}

int DpiScale::DpiToSlider(int dpi) const {
    // std::clamp needs lower ≤ upper, so the max keeps the upper bound at least lowest_ even when
    // the highest DPI is smaller.
    const int number = std::clamp(dpi, static_cast<int>(lowest_), std::max<int>(lowest_, HighestDpi()));
    int slider = 0;
    if (TwoRanges() && number > kSecondRangeFromDpi)
        slider = (number - lowest_ - kSecondRangeFromDpi) / kSecondRangeStep + kSecondRangeStart;
    else if (step_ != 0)
        slider = (number - lowest_) / step_;
    return std::clamp(slider, 0, static_cast<int>(highest_));
}

int DpiScale::TextToSlider(std::string_view text) const {
    // Text that is not a number reads 0 through value_or and ends at the lowest slider value. The
    // clamp keeps huge numbers within int before narrowing.
    const auto typed = UiText::ParseInt(text.empty() ? std::string_view("0") : text);
    const long long number = std::clamp<long long>(typed.value_or(0), 0, 1'000'000);
    return DpiToSlider(static_cast<int>(number));
}

}  // namespace lumora
