// The watch thread that keeps lumora-audio running: start and hand-shake, restart
// after the helper ended, a failed start reported once per run of failures with a
// growing wait, and a helper started by someone else left alone.

#include "lighting/audio_recorder_watch.h"
#include "platform/bus_client.h"
#include "platform/registered_messages.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "tests/platform/bus_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <tuple>

namespace lumora {
namespace {

using namespace std::chrono_literals;
constexpr auto kLong = 30s;  // only reached when something is broken

bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kLong;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class AudioRecorderWatchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus_.Start()) << bus_.Error(); }
    AudioRecorderWatch::Options Options(std::filesystem::path program) {
        AudioRecorderWatch::Options o;
        o.program = std::move(program);
        o.lockFile = AudioRecorderWatch::DefaultLockFile();
        o.window = 77;
        o.checkPeriod = 20ms;
        o.firstRetry = 5ms;
        o.lastRetry = 20ms;
        return o;
    }
    std::unique_ptr<AudioRecorderWatch> Watch(std::filesystem::path program) {
        return std::make_unique<AudioRecorderWatch>(bus_, Options(std::move(program)),
                                                    [this](const std::string&) { ++reports_; });
    }
    void WriteScript(const std::filesystem::path& path, const std::string& body) {
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    testing::RuntimeFolder runtime_;
    testing::TempFolder folder_;
    testing::ScopedEnv pulse_{"PULSE_SERVER", "unix:/nonexistent/lumora-test-pulse"};
    BusServer bus_;
    std::atomic<int> reports_{0};
};

TEST_F(AudioRecorderWatchTest, StartsTheHelperAndStartsItAgainWhenItEnds) {
    auto watch = Watch(Paths::ExecutableFolder() / "lumora-audio");
    EXPECT_FALSE(watch->Handshake());  // nobody on the bus yet
    ASSERT_TRUE(watch->Start());
    ASSERT_TRUE(WaitUntil([&] { return watch->HelperOnBus(); }));
    EXPECT_EQ(watch->Starts(), 1u);
    EXPECT_TRUE(watch->SendColour({1, 0, 2}));

    // Told to end (as at the program's end), it goes; the watch brings it back.
    ASSERT_TRUE(watch->SendEndCommands());
    ASSERT_TRUE(WaitUntil([&] { return watch->Starts() == 2 && watch->HelperOnBus(); }));
    EXPECT_EQ(watch->FailedStarts(), 0u);
    EXPECT_EQ(reports_, 0);

    // The program's end: the thread is joined, the helper told to end and reaped.
    watch->Stop();
    ASSERT_TRUE(watch->SendEndCommands());
    watch.reset();
    EXPECT_TRUE(WaitUntil([&] { return !bus_.HasClient(AudioRecords::kRecorderName); }));
    EXPECT_FALSE(SingleInstance::HeldByAnyone(AudioRecorderWatch::DefaultLockFile()));
}

// A helper that has just ended may still be listed on the bus: the next one is started
// only once the name is free, so its hand-shake reaches it and not the one going away.
TEST_F(AudioRecorderWatchTest, TheNextHelperStartsOnceTheLastHasLeftTheBus) {
    auto going = std::make_unique<BusClient>();
    ASSERT_TRUE(going->Connect(std::string(AudioRecords::kRecorderName), kLong)) << going->Error();
    auto watch = Watch(Paths::ExecutableFolder() / "lumora-audio");
    ASSERT_TRUE(watch->Start());
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(watch->Starts(), 0u);
    going.reset();
    ASSERT_TRUE(WaitUntil([&] { return watch->Starts() == 1 && watch->HelperOnBus(); }));
    // Lumora's bus going away ends it.
    watch->Stop();
    watch.reset();
    bus_.Stop();
    EXPECT_TRUE(WaitUntil([&] { return !SingleInstance::HeldByAnyone(AudioRecorderWatch::DefaultLockFile()); }));
}

TEST_F(AudioRecorderWatchTest, AFailedStartIsReportedOncePerRunOfFailures) {
    const auto program = folder_ / "helper";
    auto watch = Watch(program);  // no such file yet
    ASSERT_TRUE(watch->Start());
    ASSERT_TRUE(WaitUntil([&] { return watch->FailedStarts() >= 3; }));
    EXPECT_EQ(reports_, 1);

    // A helper that ends with an error before it reaches Lumora is a failed start too,
    // and still part of the same run.
    WriteScript(program, "exit 3");
    const unsigned before = watch->FailedStarts();
    ASSERT_TRUE(WaitUntil([&] { return watch->FailedStarts() >= before + 2; }));
    EXPECT_EQ(reports_, 1);

    // A start that works ends the run; the next failure is reported again.
    std::filesystem::remove(program);
    std::filesystem::copy_file(Paths::ExecutableFolder() / "lumora-audio", program);
    ASSERT_TRUE(WaitUntil([&] { return watch->HelperOnBus(); }));
    std::filesystem::remove(program);
    ASSERT_TRUE(watch->SendEndCommands());
    ASSERT_TRUE(WaitUntil([&] { return reports_ == 2; }));
    watch->Stop();
}

TEST_F(AudioRecorderWatchTest, AHelperStartedElsewhereIsLeftAlone) {
    SingleInstance other(AudioRecorderWatch::DefaultLockFile());
    ASSERT_EQ(other.TryAcquire(), SingleInstance::Result::Acquired);
    auto watch = Watch(Paths::ExecutableFolder() / "lumora-audio");
    ASSERT_TRUE(watch->Start());
    std::this_thread::sleep_for(100ms);  // several checks
    EXPECT_EQ(watch->Starts(), 0u);
    other.Release();
    ASSERT_TRUE(WaitUntil([&] { return watch->HelperOnBus(); }));
    // Stopping does not wait for a check period, and the thread is joined.
    const auto before = std::chrono::steady_clock::now();
    watch->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    watch->SendEndCommands();
}

// The helper's side of the conversation, played by a bus client of the helper's name.
TEST_F(AudioRecorderWatchTest, CommandsGoToTheHelperInTheirGroups) {
    auto watch = Watch(Paths::ExecutableFolder() / "lumora-audio");
    BusClient helper;
    ASSERT_TRUE(helper.Connect(AudioRecords::kRecorderName, kLong)) << helper.Error();
    ASSERT_TRUE(WaitUntil([&] { return watch->HelperOnBus(); }));
    using C = std::tuple<std::string, std::uint64_t, std::int64_t>;
    auto next = [&] {
        auto m = helper.Receive(kLong);
        return m ? C{m->name, m->wParam, m->lParam} : C{"none", 0, 0};
    };
    const std::string command(RegisteredMessages::kGuidNames[4]);

    ASSERT_TRUE(watch->Handshake());
    EXPECT_EQ(next(), (C{command, 0, 77}));
    EXPECT_EQ(next(), (C{command, 3, 0}));
    EXPECT_EQ(next(), (C{command, 1, 0}));

    // Only a change of need is sent; a hand-shake while nothing listens ends with a stop.
    watch->SetWanted(false);
    watch->SetWanted(false);
    EXPECT_EQ(next(), (C{command, 2, 0}));
    ASSERT_TRUE(watch->Handshake());
    EXPECT_EQ(next(), (C{command, 0, 77}));
    EXPECT_EQ(next(), (C{command, 3, 0}));
    EXPECT_EQ(next(), (C{command, 1, 0}));
    EXPECT_EQ(next(), (C{command, 2, 0}));
    watch->SetWanted(true);
    EXPECT_EQ(next(), (C{command, 1, 0}));

    ASSERT_TRUE(watch->SendCommand(AudioRecords::kGreen, 5));
    EXPECT_EQ(next(), (C{command, 7, 5}));
    ASSERT_TRUE(watch->SendColour({3, 0, 9}));
    auto colour = helper.Receive(kLong);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->name, "WM_COPYDATA");
    EXPECT_EQ(colour->wParam, 10u);
    EXPECT_EQ(colour->data, AudioRecords::EncodeColour({3, 1, 9}));

    ASSERT_TRUE(watch->SendEndCommands());
    EXPECT_EQ(next(), (C{command, 2, 0}));
    EXPECT_EQ(next(), (C{command, 4, 0}));
    EXPECT_EQ(next(), (C{command, 5, 0}));

    // With the helper gone every group is skipped.
    helper.Close();
    ASSERT_TRUE(WaitUntil([&] { return !watch->HelperOnBus(); }));
    EXPECT_FALSE(watch->Handshake());
    EXPECT_FALSE(watch->SendEndCommands());
    EXPECT_FALSE(watch->SendColour({1, 1, 1}));
}

}  // namespace
}  // namespace lumora
