#pragma once
// One of the four named colour styles of audio-reactive lighting; each colour
// component is a level from 0 to 9.

#include <array>
#include <cstdint>
#include <string>

namespace lumora {

struct AudioStyle {
    static constexpr std::uint8_t kMaxLevel = 9;

    std::string name;
    std::array<std::uint8_t, 3> colour{};  // red, green, blue

    bool operator==(const AudioStyle&) const = default;
};

}  // namespace lumora
