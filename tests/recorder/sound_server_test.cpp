// lumora-audio against a real sound server: a private PulseAudio with a null sink as
// the default output, fed by paplay. Skipped where no such server can be started.

#include "lighting/audio_records.h"
#include "platform/bus_message.h"
#include "platform/bus_server.h"
#include "platform/child_process.h"
#include "platform/paths.h"
#include "platform/registered_messages.h"
#include "recorder/spectrum_analyzer.h"
#include "tests/platform/bus_test_support.h"
#include "tests/recorder/wav_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>

namespace lumora {
namespace {

using namespace std::chrono_literals;
constexpr auto kLong = 30s;  // only reached when something is broken

std::filesystem::path FindProgram(const char* name) {
    for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const auto path = std::filesystem::path(folder) / name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kLong) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        pulseaudio_ = FindProgram("pulseaudio");
        paplay_ = FindProgram("paplay");
        if (pulseaudio_.empty() || paplay_.empty()) GTEST_SKIP() << "no pulseaudio and paplay to start a sound server with";
        std::ofstream(folder_ / "server.pa") << "load-module module-null-sink sink_name=lumora_test\n"
                                                "set-default-sink lumora_test\n"
                                                "load-module module-native-protocol-unix auth-anonymous=1 socket="
                                             << Socket().string() << "\n";
        testing::WriteFile(folder_ / "sine.wav", testing::ToneWav(1000, 0.5, 48000, 2, 48000 * 3 / 2));
        if (!StartServer()) GTEST_SKIP() << "no sound server could be started here";
        bus_.SetMessageHandler([this](const BusMessage& message) {
            if (message.name == BusMessage::kCopyDataName) records_.Add(message);
        });
        ASSERT_TRUE(bus_.Start()) << bus_.Error();
    }
    void TearDown() override {
        if (helper_.Started()) {
            bus_.SendTo(AudioRecords::kRecorderName, RegisteredMessages::kGuidNames[4], AudioRecords::kQuit, 0);
            helper_.WaitFor(kLong);
        }
        StopServer();
    }

    std::filesystem::path Socket() const { return runtime_.Path() / "pulse-test" / "native"; }
    bool StartServer() {
        std::filesystem::create_directories(Socket().parent_path());
        std::string error;
        if (!server_.Start(pulseaudio_, {"-n", "-F", (folder_ / "server.pa").string(), "--daemonize=no",
                                         "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                                         "--system=no"}, &error))
            return false;
        return WaitUntil([&] { return std::filesystem::exists(Socket()) || server_.TryReap(); }, 10s) &&
               server_.Started();
    }
    void StopServer() {
        if (!server_.Started()) return;
        kill(server_.Pid(), SIGTERM);
        server_.WaitFor(kLong);
        std::filesystem::remove(Socket());
    }
    void Play() {
        ChildProcess player;
        std::string error;
        ASSERT_TRUE(player.Start(paplay_, {(folder_ / "sine.wav").string()}, &error)) << error;
        ASSERT_TRUE(player.WaitFor(kLong));
        EXPECT_EQ(player.ExitCode(), 0);
    }
    std::vector<AudioRecords::Spectrum> Spectra() {
        std::vector<AudioRecords::Spectrum> out;
        for (const BusMessage& m : records_.Items())
            if (m.wParam == AudioRecords::kSpectrumId)
                if (auto s = AudioRecords::DecodeSpectrum(m.data)) out.push_back(*s);
        return out;
    }
    // Spectra whose loudest bin is the 1 kHz bin.
    std::size_t SineSpectra() {
        std::size_t n = 0;
        for (const auto& s : Spectra())
            if (static_cast<std::size_t>(std::max_element(s.begin(), s.end()) - s.begin()) ==
                    SpectrumAnalyzer::BinOf(1000, 48000) &&
                s[SpectrumAnalyzer::BinOf(1000, 48000)] > 1000)
                ++n;
        return n;
    }

    testing::TempFolder folder_;
    testing::RuntimeFolder runtime_;
    testing::ScopedEnv home_{"HOME", folder_.Path().string()};
    testing::ScopedEnv pulseRuntime_{"PULSE_RUNTIME_PATH", (runtime_.Path() / "pulse-test").string()};
    testing::ScopedEnv pulseState_{"PULSE_STATE_PATH", (folder_ / "state").string()};
    testing::ScopedEnv pulseServer_{"PULSE_SERVER", "unix:" + Socket().string()};
    std::filesystem::path pulseaudio_;
    std::filesystem::path paplay_;
    ChildProcess server_;
    ChildProcess helper_;
    BusServer bus_;
    testing::Collector<BusMessage> records_;
};

TEST_F(SoundServerTest, SpectraOfWhatPlaysReachLumoraAndSurviveAServerRestart) {
    std::string error;
    ASSERT_TRUE(helper_.Start(Paths::ExecutableFolder() / "lumora-audio", {}, &error)) << error;
    ASSERT_TRUE(WaitUntil([&] { return bus_.HasClient(AudioRecords::kRecorderName); }));
    for (std::uint64_t command : {AudioRecords::kReportTo, AudioRecords::kReset, AudioRecords::kStart})
        bus_.SendTo(AudioRecords::kRecorderName, RegisteredMessages::kGuidNames[4], command, 1);

    // Nothing plays: nothing is recorded or sent.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(records_.Size(), 0u);

    Play();
    ASSERT_TRUE(WaitUntil([&] { return SineSpectra() >= 20; })) << Spectra().size() << " spectra";
    const auto first = records_.Items().front();
    EXPECT_EQ(first.wParam, AudioRecords::kParametersId);
    EXPECT_EQ(AudioRecords::DecodeParameters(first.data),
              (AudioRecords::Parameters{48000, 1024, 500, 2000, -90, 0}));

    // Once it has stopped playing the records stop too.
    ASSERT_TRUE(WaitUntil([&] {
        const std::size_t before = records_.Size();
        std::this_thread::sleep_for(300ms);
        return records_.Size() == before;
    }));

    // The server goes away and comes back: the helper finds it again.
    StopServer();
    ASSERT_TRUE(StartServer());
    const std::size_t before = SineSpectra();
    ASSERT_TRUE(WaitUntil([&] {
        Play();
        return SineSpectra() >= before + 20;
    }));
    EXPECT_FALSE(helper_.TryReap());
}

}  // namespace
}  // namespace lumora
