// WAV files as the helper reads them and the spectra it computes, in process and
// through `lumora-audio --input FILE --print`.

#include "recorder/frequency_analyzer.h"
#include "recorder/wav_file.h"
#include "platform/paths.h"
#include "tests/platform/temp_folder.h"
#include "tests/recorder/wav_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace lumora {
namespace {

using testing::ToneWav;

// Collects every spectrum the analyzer emits during one Push; a partial final frame yields
// nothing.
std::vector<AudioRecords::Spectrum> Analyse(const std::vector<float>& samples) {
    std::vector<AudioRecords::Spectrum> out;
    FrequencyAnalyzer analyzer;
    analyzer.Push(samples, [&](const AudioRecords::Spectrum& s) { out.push_back(s); });
    return out;
}

// Returns the first bin holding the largest value.
std::size_t Peak(const AudioRecords::Spectrum& s) {
    return static_cast<std::size_t>(std::max_element(s.begin(), s.end()) - s.begin());
}

TEST(WavFileTest, ReadsPcmAndFloatFilesMixedToMono) {
    std::string error;
    // The ToneWav arguments are frequency, amplitude, sample rate, channels and frame count, as
    // the asserts that follow show.
    const auto stereo = WavFile::Parse(ToneWav(1000, 0.5, 44100, 2, 4410), &error);
    ASSERT_TRUE(stereo) << error;
    EXPECT_EQ(stereo->SampleRate(), 44100u);
    EXPECT_EQ(stereo->Channels(), 2u);
    ASSERT_EQ(stereo->Mono().size(), 4410u);
    EXPECT_NEAR(*std::max_element(stereo->Mono().begin(), stereo->Mono().end()), 0.5f, 0.01f);

    // A float file, one channel: 0.25, -1.
    std::vector<std::uint8_t> f = ToneWav(0, 0, 8000, 1, 0);
    // These are offsets of the standard 44-byte header: format tag at 20, block align at 32, bits
    // per sample at 34, data size at 40.
    f[20] = 3;   // IEEE float
    f[32] = 4;   // block align
    f[34] = 32;  // bits
    // The tone has zero frames, so the two floats appended here are the whole data chunk.
    for (float v : {0.25f, -1.0f}) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        testing::PutLe(f, u, 4);
    }
    f[40] = 8;  // data length
    const auto floats = WavFile::Parse(f, &error);
    ASSERT_TRUE(floats) << error;
    EXPECT_EQ(floats->Mono(), (std::vector<float>{0.25f, -1.0f}));

    // A data chunk that claims more than the file holds is read as far as it goes.
    auto cut = ToneWav(440, 0.5, 8000, 1, 100);
    // The tone writes 16-bit mono, 200 bytes; removing 50 bytes leaves 150 bytes, so 75 samples
    // are read.
    cut.resize(cut.size() - 50);
    const auto partial = WavFile::Parse(cut, &error);
    ASSERT_TRUE(partial) << error;
    EXPECT_EQ(partial->Mono().size(), 75u);
}

TEST(WavFileTest, RefusesDamagedOrUnsupportedFiles) {
    const auto good = ToneWav(440, 0.5, 8000, 1, 16);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // Each case breaks one header byte. Offset 19 is the high byte of the format chunk size, and
    // offset 12 is the start of the "fmt " chunk identifier.
    for (const Case& c : {Case{"not RIFF", 0, 'X'}, Case{"not WAVE", 8, 'X'}, Case{"format 2", 20, 2},
                          Case{"12 bits", 34, 12}, Case{"no channels", 22, 0}, Case{"block align", 32, 7},
                          Case{"format chunk longer than the file", 19, 0x7F}, Case{"no fmt", 12, 'x'}}) {
        auto bad = good;
        bad[c.at] = c.value;
        std::string error;
        EXPECT_FALSE(WavFile::Parse(bad, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    // Cut at 40 bytes, the header ends before the data size.
    EXPECT_FALSE(WavFile::Parse(std::vector<std::uint8_t>(good.begin(), good.begin() + 40), &error));
    EXPECT_FALSE(WavFile::Parse({}, &error));
}

TEST(FrequencyAnalyzerTest, ASinePeaksInItsBinAndSilenceIsZero) {
    for (unsigned rate : {44100u, 48000u}) {
        for (double frequency : {100.0, 1000.0, 5000.0}) {
            std::string error;
            const auto wav = WavFile::Parse(ToneWav(frequency, 0.8, rate, 1, rate / 2), &error);
            ASSERT_TRUE(wav) << error;
            const auto spectra = Analyse(wav->Mono());
            // Half a second holds rate / 2 samples, and only whole frames produce a spectrum.
            ASSERT_EQ(spectra.size(), rate / 2 / FrequencyAnalyzer::kFrameSize);
            for (const auto& s : spectra) {
                EXPECT_EQ(Peak(s), FrequencyAnalyzer::BinOf(frequency, rate)) << frequency << " Hz at " << rate;
                // -2 dBFS, less the window's loss between bins.
                EXPECT_GT(s[Peak(s)], 1700);
                EXPECT_LE(s[Peak(s)], FrequencyAnalyzer::kFullScale);
            }
        }
    }
    // Three frames of zeros give exactly three spectra, each all zero.
    const auto silence = Analyse(std::vector<float>(3 * FrequencyAnalyzer::kFrameSize, 0.0f));
    ASSERT_EQ(silence.size(), 3u);
    for (const auto& s : silence) EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](std::int32_t v) { return v == 0; }));
    // Anything that is not a finite sample counts as silence.
    std::vector<float> junk(FrequencyAnalyzer::kFrameSize, std::numeric_limits<float>::quiet_NaN());
    // NaN and infinity are both read as zero, so the spectrum stays at zero.
    junk[3] = std::numeric_limits<float>::infinity();
    const auto cleaned = Analyse(junk);
    ASSERT_EQ(cleaned.size(), 1u);
    EXPECT_EQ(*std::max_element(cleaned[0].begin(), cleaned[0].end()), 0);
}

// The tool as a user or script runs it.
std::string RunPrint(const std::filesystem::path& wav, int* status) {
    // The tool is expected beside the test executable.
    const auto tool = Paths::ExecutableFolder() / "lumora-audio";
    // Paths are single-quoted for the shell, and stderr is merged so that error text can be
    // checked.
    const std::string command = "'" + tool.string() + "' --input '" + wav.string() + "' --print 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    *status = pipe ? pclose(pipe) : -1;
    return out;
}

TEST(LumoraAudioToolTest, InputPrintsOneSpectrumPerFrame) {
    testing::TempFolder folder;
    testing::WriteFile(folder / "sine.wav", ToneWav(1000, 0.7, 48000, 2, 48000 / 4));
    testing::WriteFile(folder / "silence.wav", ToneWav(0, 0, 22050, 1, 22050 / 4));
    int status = 0;
    std::istringstream sine(RunPrint(folder / "sine.wav", &status));
    EXPECT_EQ(status, 0);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(sine, line)) {
        if (line.starts_with("#")) continue;
        std::istringstream values(line);
        std::vector<std::int32_t> v{std::istream_iterator<std::int32_t>(values), {}};
        // Each spectrum line holds 500 values.
        ASSERT_EQ(v.size(), 500u);
        EXPECT_EQ(std::max_element(v.begin(), v.end()) - v.begin(), 21);  // 1000 Hz × 1024 / 48000 = 21.3
        ++lines;
    }
    // 48000 / 4 gives 12000 samples, so 11 whole frames of 1024.
    EXPECT_EQ(lines, 48000u / 4 / 1024);

    std::istringstream silence(RunPrint(folder / "silence.wav", &status));
    EXPECT_EQ(status, 0);
    lines = 0;
    while (std::getline(silence, line)) {
        if (line.starts_with("#")) continue;
        // A silent line holds only zeros and spaces.
        EXPECT_EQ(line.find_first_not_of("0 "), std::string::npos);
        ++lines;
    }
    // 22050 / 4 gives 5512 samples, so 5 whole frames.
    EXPECT_EQ(lines, 22050u / 4 / 1024);

    // Four bytes of "RIFF" alone must fail with a nonzero status and an error message that names
    // RIFF.
    testing::WriteFile(folder / "bad.wav", {'R', 'I', 'F', 'F'});
    const std::string refused = RunPrint(folder / "bad.wav", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(refused.find("RIFF"), std::string::npos) << refused;
}

}  // namespace
}  // namespace lumora
