#pragma once
// A WAV file read for analysis: RIFF/WAVE with integer PCM (8, 16, 24 or 32 bit) or
// IEEE float (32 or 64 bit) samples, plain or in the extensible format, mixed down
// to one channel of floats in -1..1. Files are untrusted: every chunk is checked
// against the file's size and nothing is read past it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumora {

class WavFile {
public:
    // Larger files are refused rather than read whole.
    static constexpr std::size_t kMaxFileSize = 512u * 1024u * 1024u;
    static constexpr unsigned kMaxChannels = 32;

    static std::optional<WavFile> Read(const std::filesystem::path& path, std::string* error);
    static std::optional<WavFile> Parse(std::span<const std::uint8_t> bytes, std::string* error);

    unsigned SampleRate() const { return rate_; }
    unsigned Channels() const { return channels_; }
    // One value per frame: the mean of the channels.
    const std::vector<float>& Mono() const { return mono_; }

private:
    unsigned rate_ = 0;
    unsigned channels_ = 0;
    std::vector<float> mono_;
};

}  // namespace lumora
