#pragma once
// Light settings as the effect suites give them to the effects: the mode position, its
// speed, multi-colour and direction, the fixed colour and the brightness.

#include <cstdint>

#include "devices/light_tables.h"
#include "profiles/profile_records.h"

namespace lumora::testing {

inline LightInfo LightSettings(uint8_t mode, uint8_t speed, uint8_t multi, uint8_t fx, Rgb fixed, uint8_t light) {
    return LightInfo{.selectItem = mode,
                     .light = light,
                     .speed = speed,
                     .fx = fx,
                     .multiColor = multi,
                     .red = fixed.red,
                     .green = fixed.green,
                     .blue = fixed.blue};
}

}  // namespace lumora::testing
