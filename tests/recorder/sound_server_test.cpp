// lumora-audio against a real sound server: a private PulseAudio with a null sink as
// the default output, fed by paplay. Skipped where no such server can be started.

#include "lighting/audio_records.h"
#include "platform/bus_message.h"
#include "platform/bus_server.h"
#include "platform/child_process.h"
#include "platform/paths.h"
#include "platform/registered_messages.h"
#include "recorder/frequency_analyzer.h"
#include "recorder/pulse_monitor.h"
#include "tests/platform/bus_test_support.h"
#include "tests/recorder/private_sound_server.h"
#include "tests/recorder/wav_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>

namespace lumora {
namespace {

using namespace std::chrono_literals;
constexpr auto kLong = 30s;  // only reached when something is broken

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
        if (!server_.Available()) GTEST_SKIP() << "no pulseaudio and paplay to start a sound server with";
        testing::WriteFile(folder_ / "sine.wav", testing::ToneWav(1000, 0.5, 48000, 2, 48000 * 3 / 2));
        if (!server_.Start()) GTEST_SKIP() << "no sound server could be started here";
        bus_.SetMessageHandler([this](const BusMessage& message) {
            if (message.name != BusMessage::kCopyDataName) return false;
            records_.Add(message);
            return true;
        });
        ASSERT_TRUE(bus_.Start()) << bus_.Error();
    }
    void TearDown() override {
        if (helper_.Started()) {
            bus_.SendTo(AudioRecords::kRecorderName, RegisteredMessages::kGuidNames[4], AudioRecords::kQuit, 0);
            helper_.WaitFor(kLong);
        }
        server_.Stop();
    }
    void Play() { EXPECT_TRUE(server_.Play(folder_ / "sine.wav")); }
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
                    FrequencyAnalyzer::BinOf(1000, 48000) &&
                s[FrequencyAnalyzer::BinOf(1000, 48000)] > 1000)
                ++n;
        return n;
    }

    testing::TempFolder folder_;
    testing::RuntimeFolder runtime_;
    testing::PrivateSoundServer server_{runtime_.Path() / "pulse-test"};
    testing::ScopedEnv home_{"HOME", server_.Environment()[0].second};
    testing::ScopedEnv pulseRuntime_{"PULSE_RUNTIME_PATH", server_.Environment()[1].second};
    testing::ScopedEnv pulseState_{"PULSE_STATE_PATH", server_.Environment()[2].second};
    testing::ScopedEnv pulseServer_{"PULSE_SERVER", server_.Environment()[3].second};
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

    // Played again until enough has arrived: a slow machine may join late.
    ASSERT_TRUE(WaitUntil([&] {
        Play();
        return SineSpectra() >= 20;
    })) << Spectra().size() << " spectra";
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
    server_.Stop();
    ASSERT_TRUE(server_.Start());
    const std::size_t before = SineSpectra();
    ASSERT_TRUE(WaitUntil([&] {
        Play();
        return SineSpectra() >= before + 20;
    }));
    EXPECT_FALSE(helper_.TryReap());
}

// However long the back-off has grown, a server that comes back is found when its
// socket appears: with a back-off of an hour only that can bring the monitor back.
TEST_F(SoundServerTest, AMonitorFindsARestartedServerWithoutWaitingOutItsBackOff) {
    pa_mainloop* loop = pa_mainloop_new();
    ASSERT_NE(loop, nullptr);
    {
        PulseMonitor monitor(pa_mainloop_get_api(loop), [](std::span<const float>) {});
        monitor.SetRetryWaits(std::chrono::hours(1), std::chrono::hours(1));
        const auto runUntil = [&](const std::function<bool()>& done) {
            const auto deadline = std::chrono::steady_clock::now() + kLong;
            while (!done()) {
                if (std::chrono::steady_clock::now() > deadline) return false;
                pa_mainloop_prepare(loop, 20000);
                pa_mainloop_poll(loop);
                pa_mainloop_dispatch(loop);
            }
            return true;
        };
        monitor.Connect();
        ASSERT_TRUE(runUntil([&] { return monitor.Connected(); }));

        server_.Stop();
        ASSERT_TRUE(runUntil([&] { return !monitor.Connected(); }));
        // Let the failed context settle and the hour's wait begin before the server returns.
        pa_mainloop_iterate(loop, 0, nullptr);
        ASSERT_TRUE(server_.Start());
        EXPECT_TRUE(runUntil([&] { return monitor.Connected(); }));
    }
    pa_mainloop_free(loop);
}

}  // namespace
}  // namespace lumora
