/*
 * Converts between fixed-size int32 arrays, or a colour, and little-endian byte records, using
 * PutU32 and GetU32. Every decoder refuses data whose size is not exact.
 */
#include "lighting/audio_records.h"

namespace lumora {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // The least significant byte goes first: 0x01020304 becomes 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t GetU32(std::span<const std::uint8_t> data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
           static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

template <std::size_t N>
std::vector<std::uint8_t> EncodeInts(const std::array<std::int32_t, N>& values) {
    std::vector<std::uint8_t> out;
    out.reserve(N * 4);
    // The unsigned cast keeps the two's-complement bits, so -1 goes as FF FF FF FF and decodes
    // back to -1.
    for (std::int32_t value : values) PutU32(out, static_cast<std::uint32_t>(value));
    return out;
}

template <std::size_t N>
std::optional<std::array<std::int32_t, N>> DecodeInts(std::span<const std::uint8_t> data) {
    // The size must match exactly: a spectrum needs 2000 bytes, and 1999 or 2001 gives nothing.
    if (data.size() != N * 4) return std::nullopt;
    std::array<std::int32_t, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = static_cast<std::int32_t>(GetU32(data, i * 4));
    return values;
}

}  // namespace

std::vector<std::uint8_t> AudioRecords::EncodeSpectrum(const Spectrum& spectrum) { return EncodeInts(spectrum); }

std::optional<AudioRecords::Spectrum> AudioRecords::DecodeSpectrum(std::span<const std::uint8_t> data) {
    return DecodeInts<kSpectrumValues>(data);
}

std::vector<std::uint8_t> AudioRecords::EncodeParameters(const Parameters& parameters) {
    return EncodeInts(parameters);
}

std::optional<AudioRecords::Parameters> AudioRecords::DecodeParameters(std::span<const std::uint8_t> data) {
    return DecodeInts<kParameterValues>(data);
}

std::vector<std::uint8_t> AudioRecords::EncodeColour(const Colour& colour) {
    std::vector<std::uint8_t> out;
    out.reserve(kColourSize);
    PutU32(out, colour.red);
    // Decoding does not undo this, so a green of 0 comes back as 1.
    PutU32(out, colour.green == 0 ? 1 : colour.green);
    PutU32(out, colour.blue);
    // Only 12 bytes are written; the rest, up to 40, is zero.
    out.resize(kColourSize, 0);
    return out;
}

std::optional<AudioRecords::Colour> AudioRecords::DecodeColour(std::span<const std::uint8_t> data) {
    if (data.size() != kColourSize) return std::nullopt;
    // Bytes 12 to 39 are not read.
    return Colour{GetU32(data, 0), GetU32(data, 4), GetU32(data, 8)};
}

}  // namespace lumora
