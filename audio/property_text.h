#pragma once
// The text the library answers a property read with: UTF-16 units ended by a 0 unit
// inside the value buffer. Read bounded by the buffer and parsed strictly (the whole
// text is the number, nothing before or after it), since a plug-in or a device may
// answer anything.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class PropertyText {
public:
    // The answer at the start of `buffer` as ASCII; nothing when no 0 unit ends it inside
    // the buffer or a unit is not printable ASCII.
    static std::optional<std::string> Read(std::span<const std::byte> buffer);
    // Puts `text` and its 0 unit at the start of `buffer`; false (buffer untouched) when
    // it does not fit.
    static bool Write(std::string_view text, std::span<std::byte> buffer);

    // Decimal integer with an optional '-', within 32 bits.
    static std::optional<int32_t> ParseInteger(std::string_view text);
    // Decimal number ("0.29", "-12.5", "3"), finite.
    static std::optional<double> ParseNumber(std::string_view text);
    // Fields between the commas ("a,,b" has an empty second field).
    static std::vector<std::string_view> SplitFields(std::string_view text);

    // Numbers as the library writes them: "%f" and "%d".
    static std::string FormatFloat(double value);
    static std::string FormatInteger(int32_t value);
};

}  // namespace lumora
