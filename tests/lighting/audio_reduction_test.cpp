// The records exchanged with the audio helper, byte for byte, and the reduction of
// spectra to the keyboard's band levels.

#include "lighting/audio_lighting.h"
#include "lighting/audio_records.h"
#include "lighting/audio_spectrum_reducer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace lumora {
namespace {

using Spectrum = AudioRecords::Spectrum;

// Sets all 500 values of the spectrum to the same number.
Spectrum Filled(std::int32_t value) {
    Spectrum s{};
    s.fill(value);
    return s;
}

TEST(AudioRecordsTest, SpectrumAndParametersAreLittleEndianInt32sOfExactSize) {
    Spectrum spectrum{};
    spectrum[0] = 1;
    spectrum[1] = -2;
    spectrum[499] = 0x12345678;
    // 500 int32 values at 4 bytes each make 2000 bytes.
    const auto bytes = AudioRecords::EncodeSpectrum(spectrum);
    ASSERT_EQ(bytes.size(), 2000u);
    // -2 in two's complement little-endian is FE FF FF FF.
    EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8)),
              (std::vector<std::uint8_t>{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ((std::vector<std::uint8_t>(bytes.end() - 4, bytes.end())),
              (std::vector<std::uint8_t>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(AudioRecords::DecodeSpectrum(bytes), spectrum);

    const AudioRecords::Parameters parameters = {48000, 1024, 500, 2000, -90, 0};
    // Six int32 fields at 4 bytes each make 24 bytes.
    const auto p = AudioRecords::EncodeParameters(parameters);
    ASSERT_EQ(p.size(), 24u);
    EXPECT_EQ(p[0], 0x80);  // 48000 = 0xBB80
    EXPECT_EQ(p[1], 0xBB);
    EXPECT_EQ(AudioRecords::DecodeParameters(p), parameters);

    // Any other size is refused, not cut or padded.
    for (std::size_t size : {0u, 1u, 1999u, 2001u, 4000u})
        EXPECT_FALSE(AudioRecords::DecodeSpectrum(std::vector<std::uint8_t>(size))) << size;
    for (std::size_t size : {0u, 20u, 23u, 25u, 2000u})
        EXPECT_FALSE(AudioRecords::DecodeParameters(std::vector<std::uint8_t>(size))) << size;
}

TEST(AudioRecordsTest, ColourRecordSendsGreenZeroAsOne) {
    // A 40-byte record with red at offset 0, green at 4 and blue at 8; a green of 0 is written as
    // 1.
    const auto bytes = AudioRecords::EncodeColour({0, 0, 0});
    std::vector<std::uint8_t> expected(40, 0);
    expected[4] = 1;
    EXPECT_EQ(bytes, expected);
    const auto full = AudioRecords::EncodeColour({9, 3, 7});
    EXPECT_EQ(full[0], 9);
    EXPECT_EQ(full[4], 3);
    EXPECT_EQ(full[8], 7);
    EXPECT_EQ(AudioRecords::DecodeColour(full), (AudioRecords::Colour{9, 3, 7}));
    // 12 bytes is not the 40-byte record size, so decoding fails.
    EXPECT_FALSE(AudioRecords::DecodeColour(std::vector<std::uint8_t>(12)));
}

TEST(AudioSpectrumReducerTest, EqualSpectraLetLevelsFadeByQuarters) {
    AudioSpectrumReducer reducer;
    // A jump of 100 in every used value gives levels of 100 on the first packet.
    reducer.Add(Filled(100));
    EXPECT_EQ(reducer.CurrentLevels()[0], 100);
    std::vector<std::int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        reducer.Add(Filled(100));
        seen.push_back(reducer.CurrentLevels()[24]);
    }
    // With no difference each level is the last one divided by 4 in integer arithmetic: 100, 25,
    // 6, 1, 0.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{25, 6, 1, 0}));
}

TEST(AudioSpectrumReducerTest, ConstantDifferenceOfFourGivesFourFiveFive) {
    AudioSpectrumReducer reducer;
    std::vector<std::int32_t> seen;
    for (int packet = 1; packet <= 4; ++packet) {
        // Alternating 0 and 4 keeps every difference at 4.
        reducer.Add(Filled(packet % 2 ? 4 : 0));
        seen.push_back(reducer.CurrentLevels()[7]);
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{4, 5, 5, 5}));
}

TEST(AudioSpectrumReducerTest, OnlyTheFirstFourValuesOfEachBandCount) {
    AudioSpectrumReducer reducer;
    Spectrum s{};
    // Band b covers values 5b to 5b + 4, but only 5b to 5b + 3 are used, so these 1000s must have
    // no effect.
    for (std::size_t band = 0; band < 25; ++band) s[band * 5 + 4] = 1000;  // the fifth value of each band
    for (std::size_t i = 125; i < 500; ++i) s[i] = 1000;                 // and everything from 125 on
    s[0] = 8;                                                             // band 0's first value
    s[123] = 40;                                                          // band 24's fourth value
    reducer.Add(s);
    // Band 0 gets 8 / 4 = 2 and band 24 gets 40 / 4 = 10.
    EXPECT_EQ(reducer.CurrentLevels()[0], 2);
    EXPECT_EQ(reducer.CurrentLevels()[24], 10);
    for (std::size_t band = 1; band < 24; ++band) EXPECT_EQ(reducer.CurrentLevels()[band], 0) << band;
}

TEST(AudioSpectrumReducerTest, ExtremeValuesSaturateInsteadOfOverflowing) {
    AudioSpectrumReducer reducer;
    const std::int32_t low = std::numeric_limits<std::int32_t>::min();
    const std::int32_t high = std::numeric_limits<std::int32_t>::max();
    reducer.Add(Filled(low));
    // Going from minimum to maximum is a difference of 2^32 - 1 in each value, far beyond int32,
    // so every level clamps at the maximum.
    reducer.Add(Filled(high));
    for (std::int32_t level : reducer.CurrentLevels()) {
        EXPECT_EQ(level, high);
    }
    // 2^32 - 1 per value: (high + 4 × (2^32 - 1)) / 4 stays clamped, never wraps negative.
    reducer.Add(Filled(low));
    EXPECT_EQ(reducer.CurrentLevels()[3], high);
}

TEST(AudioLightingTest, KeyboardGetsTheLevelsAfterPackets3And6AndParametersAtOnce) {
    AudioLighting audio("", "");
    std::vector<std::vector<std::int32_t>> spectra;
    std::vector<std::size_t> counts;
    std::vector<std::vector<std::int32_t>> parameters;
    audio.SetSinks(
        [&](std::span<const std::int32_t> values, std::size_t count) {
            spectra.emplace_back(values.begin(), values.end());
            counts.push_back(count);
        },
        [&](std::span<const std::int32_t> values, std::size_t count) {
            EXPECT_EQ(count, 6u);
            parameters.emplace_back(values.begin(), values.end());
        });
    std::vector<std::size_t> calledAfter;
    for (std::size_t packet = 1; packet <= 7; ++packet) {
        // Odd packets are filled with 40 and even ones with 0, so every difference is 40.
        EXPECT_TRUE(audio.OnCopyData(AudioRecords::kSpectrumId, AudioRecords::EncodeSpectrum(Filled(packet % 2 ? 40 : 0))));
        if (spectra.size() > calledAfter.size()) calledAfter.push_back(packet);
    }
    // Levels go to the keyboard sink every third packet, while parameters are passed on as soon as
    // they arrive.
    EXPECT_EQ(calledAfter, (std::vector<std::size_t>{3, 6}));
    ASSERT_EQ(spectra.size(), 2u);
    EXPECT_EQ(spectra[0].size(), 25u);
    // The count passed along is the spectrum's 500 values, not the 25 band levels.
    EXPECT_EQ(counts[0], 500u);
    EXPECT_EQ(spectra[0][0], 52);  // levels 40, (40 + 160) / 4 = 50, (50 + 160) / 4 = 52
    EXPECT_TRUE(audio.OnCopyData(AudioRecords::kParametersId, AudioRecords::EncodeParameters({1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(parameters, (std::vector<std::vector<std::int32_t>>{{1, 2, 3, 4, 5, 6}}));

    // Wrong sizes, empty data and other dwData are dropped and leave the state alone.
    const unsigned before = audio.Reducer().PacketCounter();
    EXPECT_FALSE(audio.OnCopyData(AudioRecords::kSpectrumId, std::vector<std::uint8_t>(2001)));
    EXPECT_FALSE(audio.OnCopyData(AudioRecords::kSpectrumId, std::vector<std::uint8_t>(1999)));
    // 28 bytes is not the 24-byte parameter size.
    EXPECT_FALSE(audio.OnCopyData(AudioRecords::kParametersId, std::vector<std::uint8_t>(28)));
    EXPECT_FALSE(audio.OnCopyData(AudioRecords::kSpectrumId, {}));
    EXPECT_FALSE(audio.OnCopyData(3, AudioRecords::EncodeSpectrum(Filled(1))));
    // An unchanged packet counter shows that rejected records never reached the reducer.
    EXPECT_EQ(audio.Reducer().PacketCounter(), before);
    EXPECT_EQ(parameters.size(), 1u);
}

}  // namespace
}  // namespace lumora
