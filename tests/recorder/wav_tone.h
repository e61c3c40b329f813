/*
 * Builds 16-bit PCM WAV files in memory for tests and writes them to disk. ToneWav samples a sine
 * and puts the same value on every channel of a frame. PcmWav puts the 44-byte RIFF header in
 * front of those samples and stores each sample little-endian. WriteFile saves the bytes.
 */
#pragma once
// Test WAV files made on the spot: a sine or silence, 16-bit PCM.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

namespace lumora::testing {

// Appends the lowest `bytes` bytes of value, least significant first: 0x1234 with 2 gives 0x34
// then 0x12. Callers here pass only 2 or 4.
inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A canonical 16-bit PCM file of interleaved samples.
inline std::vector<std::uint8_t> PcmWav(const std::vector<std::int16_t>& samples, unsigned rate, unsigned channels) {
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    // The RIFF size counts everything after its own field: 4 bytes for WAVE, 24 for the fmt chunk
    // and 8 for the data header make 36, plus the samples.
    PutLe(out, 36 + bytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    // Format tag 1 is integer PCM.
    PutLe(out, 1, 2);
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    // Byte rate and block align follow from 2 bytes per sample per channel: 48000 Hz stereo gives
    // 192000 bytes a second and 4 bytes a frame.
    PutLe(out, rate * channels * 2, 4);
    PutLe(out, channels * 2, 2);
    PutLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, bytes, 4);
    // The cast keeps the two's-complement bit pattern, so -1 is written as FF FF.
    for (std::int16_t sample : samples) PutLe(out, static_cast<std::uint16_t>(sample), 2);
    return out;
}

// A sine on every channel; amplitude 0 gives silence.
inline std::vector<std::uint8_t> ToneWav(double frequency, double amplitude, unsigned rate, unsigned channels,
                                         std::size_t frames) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i) {
        // i / rate is the time of frame i in seconds, so a 1000 Hz tone at 48000 Hz repeats every
        // 48 frames.
        const double v = amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
        for (unsigned c = 0; c < channels; ++c) samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
    }
    return PcmWav(samples, rate, channels);
}

// Replaces any existing file. The temporary stream is flushed and closed at the end of the
// statement.
inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace lumora::testing
