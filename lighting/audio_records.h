#pragma once
// The records Lumora and the audio-capture helper (lumora-audio) exchange as
// WM_COPYDATA over the bus, and the names and commands of that exchange. Every
// number is a 32-bit little-endian integer. A record is only taken at its exact
// size: shorter or longer data is refused, never cut or padded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lumora {

class AudioRecords {
public:
    // dwData of the records.
    static constexpr std::uint64_t kSpectrumId = 1;    // helper -> Lumora
    static constexpr std::uint64_t kParametersId = 2;  // helper -> Lumora
    static constexpr std::uint64_t kColourId = 10;     // Lumora -> helper

    static constexpr std::size_t kSpectrumValues = 500;
    static constexpr std::size_t kParameterValues = 6;
    static constexpr std::size_t kSpectrumSize = kSpectrumValues * 4;     // 2000
    static constexpr std::size_t kParametersSize = kParameterValues * 4;  // 24
    static constexpr std::size_t kColourSize = 40;

    // The helper's bus name (its window title) and the name of its lock file in the
    // runtime folder (its mutex), both the product name with a suffix.
    static constexpr std::string_view kRecorderName = "Halvek Trine KeyboardAUDIORECORD";
    static constexpr std::string_view kRecorderLockName = "Halvek Trine KeyboardAudioRecord";
    static constexpr std::string_view kRecorderProgram = "lumora-audio";

    // wParam of UWM_AUDIO_TOOL_MSG, Lumora -> helper.
    enum Command : std::uint64_t {
        kReportTo = 0,       // lParam: the window to report to; first of the hand-shake
        kStart = 1,          // capture and report while something plays; last of the hand-shake
        kStop = 2,           // stop capturing; first of the program end
        kReset = 3,          // forget what was analysed; second of the hand-shake
        kLeaveServer = 4,    // let go of the sound server; second of the program end
        kQuit = 5,           // exit; last of the program end
        kRed = 6,            // lParam: a colour channel value
        kGreen = 7,
        kBlue = 8,
    };

    using Spectrum = std::array<std::int32_t, kSpectrumValues>;
    using Parameters = std::array<std::int32_t, kParameterValues>;
    struct Colour {
        std::uint32_t red = 0;
        std::uint32_t green = 0;
        std::uint32_t blue = 0;
        bool operator==(const Colour&) const = default;
    };

    static std::vector<std::uint8_t> EncodeSpectrum(const Spectrum& spectrum);
    static std::optional<Spectrum> DecodeSpectrum(std::span<const std::uint8_t> data);
    static std::vector<std::uint8_t> EncodeParameters(const Parameters& parameters);
    static std::optional<Parameters> DecodeParameters(std::span<const std::uint8_t> data);
    // Red, green and blue, then 28 zero bytes. A green of 0 goes as 1.
    static std::vector<std::uint8_t> EncodeColour(const Colour& colour);
    static std::optional<Colour> DecodeColour(std::span<const std::uint8_t> data);
};

}  // namespace lumora
