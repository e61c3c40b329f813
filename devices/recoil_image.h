#pragma once
// The mouse's recoil image: the macro image layout with exactly four records, one per
// recoil pattern (gun slot 0 to 3), written with WriteBlock56 from offset 0.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "devices/macro_image.h"

namespace lumora {

class RecoilImage {
public:
    static constexpr std::size_t kPatterns = 4;
    using Patterns = std::array<MacroImage::Record, kPatterns>;

    // Nothing when the image would not fit the 16-bit size fields.
    static std::optional<std::vector<std::uint8_t>> Build(const Patterns& patterns);
    // The steps of the pattern files "ShootData_0.Shoot" to "ShootData_3.Shoot" in a
    // folder, packed; a file that cannot be read is a pattern without steps.
    static Patterns ReadPatterns(const std::filesystem::path& folder);
    static std::filesystem::path PatternPath(const std::filesystem::path& folder, std::size_t pattern);
};

}  // namespace lumora
