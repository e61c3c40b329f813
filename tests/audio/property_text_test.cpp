// The library's text answers: read bounded by the buffer, parsed strictly.
#include "audio/property_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace lumora {
namespace {

template <size_t N>
void PutUnits(std::array<std::byte, N>& buffer, std::u16string_view units) {
    // Copies the units in host byte order, cut at the buffer's size, so a longer string is left
    // with no terminating zero.
    std::memcpy(buffer.data(), units.data(), std::min(units.size() * 2, buffer.size()));
}

TEST(PropertyText, ReadsOnlyWhatEndsInsideTheBuffer) {
    std::array<std::byte, 16> buffer{};  // room for 7 units and the end
    PutUnits(buffer, u"0.29");
    EXPECT_EQ(PropertyText::Read(buffer), "0.29");

    // Eight units fill all 16 bytes, so no zero unit ends the text and it is refused.
    PutUnits(buffer, u"12345678");  // fills all 8 units: no end inside
    EXPECT_EQ(PropertyText::Read(buffer), std::nullopt);

    buffer.fill(std::byte{0});
    // é is outside the accepted text, so the whole answer is refused.
    PutUnits(buffer, u"1\u00e92");  // not plain text
    EXPECT_EQ(PropertyText::Read(buffer), std::nullopt);

    buffer.fill(std::byte{0});
    // All zeros read as empty text. An empty span has no room even for the end, so it is refused.
    EXPECT_EQ(PropertyText::Read(buffer), "");
    EXPECT_EQ(PropertyText::Read(std::span<const std::byte>()), std::nullopt);
}

// "123" with its end needs 8 bytes and fits exactly. "1234" needs 10, so nothing is written and
// the 0x55 fill stays.
TEST(PropertyText, WritesWithItsEndOrNotAtAll) {
    std::array<std::byte, 8> buffer;
    buffer.fill(std::byte{0x55});
    EXPECT_TRUE(PropertyText::Write("123", buffer));
    EXPECT_EQ(PropertyText::Read(buffer), "123");
    buffer.fill(std::byte{0x55});
    EXPECT_FALSE(PropertyText::Write("1234", buffer));
    EXPECT_EQ(buffer[0], std::byte{0x55});
}

// A number is an optional leading minus, digits and at most one dot, and the dot may lead. A plus
// sign, spaces, exponents, hex, nan and inf are refused. An integer takes no dot and must fit in
// int32, so 2147483648 is a number but not an integer.
TEST(PropertyText, ParsesNumbersStrictly) {
    struct Case {
        const char* text;
        std::optional<double> number;
        std::optional<int32_t> integer;
    };
    const Case cases[] = {
        {"0.290000", 0.29, std::nullopt},
        {"-12.5", -12.5, std::nullopt},
        {"3", 3.0, 3},
        {"-1", -1.0, -1},
        {".5", 0.5, std::nullopt},
        {"2147483647", 2147483647.0, 2147483647},
        {"2147483648", 2147483648.0, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"+1", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt},
        {"0.5abc", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"--1", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PropertyText::ParseNumber(c.text), c.number) << '"' << c.text << '"';
        EXPECT_EQ(PropertyText::ParseInteger(c.text), c.integer) << '"' << c.text << '"';
    }
}

// Every comma splits and empty fields are kept: n commas give n + 1 fields, and empty text is one
// empty field. That empty field then fails the integer check, which is how "1,0,0,0,,0,3" is
// refused as a feature answer.
TEST(PropertyText, SplitsAtEveryComma) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(PropertyText::SplitFields("1,0,,3"), (V{"1", "0", "", "3"}));
    EXPECT_EQ(PropertyText::SplitFields("7"), (V{"7"}));
    EXPECT_EQ(PropertyText::SplitFields(""), (V{""}));
    EXPECT_EQ(PropertyText::SplitFields("1,"), (V{"1", ""}));
}

}  // namespace
}  // namespace lumora
