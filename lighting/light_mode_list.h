#pragma once
// The light modes one device kind offers, as "default_light.json" lists them in its
// "DefaultLightName" array (element = kind index), and the translation between a mode's
// position (the profile's `SelectItem`) and the code the device's settings record carries.
//
// Plain data for the UI thread; the file is read by DeviceLightLists.

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

struct LightMode {
    std::string name;  // text identifier, translated for display
    bool visible = true;
    int32_t value = 0;  // the device's code for the mode

    bool operator==(const LightMode&) const = default;
};

class LightModeList {
public:
    // The code that leaves a keyboard's lights to the host; the codes below go out as it.
    static constexpr uint8_t kHostCode = 0xFE;
    static constexpr int32_t kHostModes[2] = {29, 30};

    // Replaces the list with `modes` (an array of mode objects); members of the wrong
    // type read as missing. Anything but an array gives an empty list.
    void Assign(const Json::Value& modes);
    void Clear() { modes_.clear(); }

    size_t Size() const { return modes_.size(); }
    bool Empty() const { return modes_.empty(); }
    const std::vector<LightMode>& Modes() const { return modes_; }

    // The code sent for a mode position: the mode's value, with 29 and 30 sent as 0xFE.
    // A position beyond the list, or a value that is no byte, goes out as the position
    // itself (logged), so the device gets a defined code instead of garbage.
    uint8_t CodeForPosition(int position) const;
    // The position for a code read back from the device: the first mode whose value is
    // the code; 0xFE keeps `current`; a code no mode has is taken as the position.
    int PositionForCode(uint8_t code, int current) const;

private:
    std::vector<LightMode> modes_;
};

}  // namespace lumora
