// Feeds arbitrary bytes to the WAV reader of lumora-audio --input and analyses what
// it accepts; the same bytes also go to the decoders of the records the helper and
// Lumora exchange.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "lighting/audio_records.h"
#include "recorder/frequency_analyzer.h"
#include "recorder/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumora;
    const std::span<const std::uint8_t> bytes(data, size);
    AudioRecords::DecodeSpectrum(bytes);
    AudioRecords::DecodeParameters(bytes);
    AudioRecords::DecodeColour(bytes);
    const auto wav = WavFile::Parse(bytes, nullptr);
    if (!wav) return 0;
    FrequencyAnalyzer analyzer;
    const auto& mono = wav->Mono();
    analyzer.Push(std::span<const float>(mono.data(), std::min<std::size_t>(mono.size(), 4096)),
                  [](const AudioRecords::Spectrum&) {});
    return 0;
}
