/*
 * Converts between property values and the NUL-terminated UTF-16 text the library exchanges,
 * limited to printable ASCII, and parses or formats the numbers inside. Units are copied with
 * memcpy, so buffers of any alignment work.
 */
#include "audio/property_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace lumora {

std::optional<std::string> PropertyText::Read(std::span<const std::byte> buffer) {
    std::string text;
    const size_t units = buffer.size() / sizeof(char16_t);
    for (size_t i = 0; i < units; ++i) {
        char16_t unit;
        std::memcpy(&unit, buffer.data() + i * sizeof unit, sizeof unit);
        if (unit == 0) return text;
        // Any control character or non-ASCII unit rejects the whole answer; an odd trailing byte
        // is never looked at.
        if (unit < 0x20 || unit >= 0x7F) return std::nullopt;
        text += static_cast<char>(unit);
    }
    return std::nullopt;  // no terminator inside the buffer
}

bool PropertyText::Write(std::string_view text, std::span<std::byte> buffer) {
    // E.g. "0.290000" needs (8 + 1) * 2 = 18 bytes; bytes after the terminator are left as they
    // were.
    if ((text.size() + 1) * sizeof(char16_t) > buffer.size()) return false;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char16_t unit = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        std::memcpy(buffer.data() + i * sizeof unit, &unit, sizeof unit);
    }
    return true;
}

std::optional<int32_t> PropertyText::ParseInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12x", "+1" and values beyond int32 fail.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> PropertyText::ParseNumber(std::string_view text) {
    // Plain decimals only: from_chars would also take "inf", "nan" and exponents.
    bool digits = false, point = false;
    // Only a leading minus and a single point are allowed: "-1.5" passes, while "1-2", "1e3" and
    // "-" do not.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') digits = true;
        else if (c == '.' && !point) point = true;
        else if (!(c == '-' && i == 0)) return std::nullopt;
    }
    if (!digits) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<std::string_view> PropertyText::SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    while (true) {
        const size_t comma = text.find(',');
        // "a,,b" gives "a", "" and "b"; an empty text gives one empty field.
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return fields;
        text.remove_prefix(comma + 1);
    }
}

std::string PropertyText::FormatFloat(double value) {
    char text[400];  // "%f" of the largest double fits
    // Six decimals: 0.29 gives "0.290000".
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string PropertyText::FormatInteger(int32_t value) { return std::to_string(value); }

}  // namespace lumora
