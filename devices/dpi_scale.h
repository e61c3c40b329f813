#pragma once
// The mouse's DPI encoding: the profile and the wire carry a stage's resolution as a
// slider value; the page shows DPI. The sensor, the step, the highest slider value and
// the lowest DPI come from the device information block. Sensor 0x3325 has two ranges:
// the step up to slider 48 (5000 DPI and below), 200 DPI per slider step above.

#include <cstdint>
#include <string_view>

#include "devices/device_info_block.h"

namespace lumora {

class DpiScale {
public:
    static constexpr int kSecondRangeStart = 48;
    static constexpr int kSecondRangeStep = 200;
    static constexpr int kSecondRangeFromDpi = 5000;

    DpiScale() = default;
    DpiScale(std::uint16_t sensor, std::uint8_t step, std::uint16_t highest_slider, std::uint16_t lowest_dpi)
        : sensor_(sensor), step_(step), highest_(highest_slider), lowest_(lowest_dpi) {}
    static DpiScale FromInfo(const DeviceInfoBlock& info) {
        return {info.SensorCode(), info.DpiStep(), info.HighestSlider(), info.LowestDpi()};
    }

    // The DPI shown for a slider value (the value is first kept within the slider range).
    int SliderToDpi(int slider) const;
    // A typed DPI as a slider value: kept within the sensor's range (lowest DPI to the
    // DPI of the highest slider value) first, so the result always fits the slider.
    int DpiToSlider(int dpi) const;
    // The same from the edit's text: empty reads "0", a text that is no number too.
    int TextToSlider(std::string_view text) const;

    int SliderMax() const { return highest_; }
    // What the DPI edit box accepts: 0 to highest slider value × step.
    int EditMax() const { return static_cast<int>(highest_) * step_; }
    int LowestDpi() const { return lowest_; }
    int HighestDpi() const { return SliderToDpi(highest_); }
    bool TwoRanges() const { return sensor_ == DeviceInfoBlock::kTwoRangeSensor; }

private:
    std::uint16_t sensor_ = 0;
    std::uint8_t step_ = 0;
    std::uint16_t highest_ = 0;
    std::uint16_t lowest_ = 0;
};

}  // namespace lumora
