// lumora-audio as Lumora runs it: it joins the bus under the helper's name, holds the
// helper lock, keeps running without a sound server, and ends when told to, when the
// bus goes away and on SIGTERM. The real executable, started with ChildProcess.

#include "lighting/audio_records.h"
#include "platform/bus_frame.h"
#include "platform/bus_server.h"
#include "platform/child_process.h"
#include "platform/paths.h"
#include "platform/registered_messages.h"
#include "platform/single_instance.h"
#include "tests/platform/bus_test_support.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <thread>

namespace lumora {
namespace {

using namespace std::chrono_literals;
constexpr auto kLong = 30s;  // only reached when something is broken

class HelperProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus_.Start()) << bus_.Error(); }
    void StartHelper(ChildProcess& child) {
        std::string error;
        ASSERT_TRUE(child.Start(Paths::ExecutableFolder() / "lumora-audio", {}, &error)) << error;
    }
    bool WaitOnBus(bool on) {
        const auto deadline = std::chrono::steady_clock::now() + kLong;
        while (bus_.HasClient(AudioRecords::kRecorderName) != on)
            if (std::chrono::steady_clock::now() > deadline) return false;
            else std::this_thread::sleep_for(5ms);
        return true;
    }
    void Command(std::uint64_t command) {
        bus_.SendTo(AudioRecords::kRecorderName, RegisteredMessages::kGuidNames[4], command, 0);
    }

    testing::RuntimeFolder runtime_;
    // No sound server: the helper must keep running and keep trying.
    testing::ScopedEnv pulse_{"PULSE_SERVER", "unix:/nonexistent/lumora-test-pulse"};
    BusServer bus_;
};

TEST_F(HelperProcessTest, JoinsTheBusHoldsTheLockAndQuitsWhenTold) {
    ChildProcess helper;
    StartHelper(helper);
    ASSERT_TRUE(WaitOnBus(true));
    const auto lock = runtime_.Path() / "Halvek Trine KeyboardAudioRecord.lock";
    EXPECT_TRUE(SingleInstance::HeldByAnyone(lock));

    // The whole hand-shake and the colour do not end it; nor does a second helper,
    // which leaves the work to the first and ends at once.
    for (std::uint64_t command : {0u, 3u, 1u, 6u, 7u, 8u, 2u, 4u}) Command(command);
    bus_.SendTo(AudioRecords::kRecorderName, "WM_COPYDATA", AudioRecords::kColourId, 0,
                AudioRecords::EncodeColour({1, 2, 3}));
    ChildProcess second;
    StartHelper(second);
    ASSERT_TRUE(second.WaitFor(kLong));
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_FALSE(helper.TryReap());
    EXPECT_EQ(bus_.ClientNames().size(), 1u);

    Command(AudioRecords::kQuit);
    ASSERT_TRUE(helper.WaitFor(kLong));
    EXPECT_EQ(helper.ExitCode(), 0);
    EXPECT_FALSE(SingleInstance::HeldByAnyone(lock));
}

TEST_F(HelperProcessTest, EndsWhenTheBusClosesAndOnSigterm) {
    ChildProcess helper;
    StartHelper(helper);
    ASSERT_TRUE(WaitOnBus(true));
    bus_.Stop();
    ASSERT_TRUE(helper.WaitFor(kLong));
    EXPECT_EQ(helper.ExitCode(), 0);

    ASSERT_TRUE(bus_.Start());
    StartHelper(helper);
    ASSERT_TRUE(WaitOnBus(true));
    // Lumora blocks these signals in every thread; the helper still gets them.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    std::string error;
    EXPECT_FALSE(helper.Start("/bin/true", {}, &error));  // one child per object: the helper still runs
    ASSERT_EQ(kill(helper.Pid(), SIGTERM), 0);
    ASSERT_TRUE(helper.WaitFor(kLong));
    pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
    EXPECT_EQ(helper.ExitCode(), 0);
}

// Lumora may send its commands the moment the helper's name appears, so they can
// reach the helper in the same read as the welcome. A bus stand-in that sends the
// welcome and the end in one write shows whether the helper still acts on them.
TEST_F(HelperProcessTest, TakesCommandsThatArriveTogetherWithTheWelcome) {
    bus_.Stop();
    const std::string path = runtime_.Socket().string();
    unlink(path.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);

    ChildProcess helper;
    StartHelper(helper);
    const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer, 0);
    std::uint8_t hello[256];
    ASSERT_GT(recv(peer, hello, sizeof hello, 0), 0);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BusFrame::MakeWelcome().EncodeTo(bytes, &error)) << error;
    for (std::uint64_t command : {AudioRecords::kReportTo, AudioRecords::kReset, AudioRecords::kStart,
                                  AudioRecords::kStop, AudioRecords::kLeaveServer, AudioRecords::kQuit})
        ASSERT_TRUE(BusFrame::MakeMessage(RegisteredMessages::kGuidNames[4], command, 0, {}).EncodeTo(bytes, &error))
            << error;
    ASSERT_EQ(send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));

    // The connection stays open: only the quit command can end it.
    const bool ended = helper.WaitFor(kLong);
    close(peer);
    close(listener);
    ASSERT_TRUE(ended);
    EXPECT_EQ(helper.ExitCode(), 0);
}

TEST(ChildProcessTest, ReportsWhatCannotBeStartedAndReapsWhatEnded) {
    ChildProcess child;
    std::string error;
    EXPECT_FALSE(child.Start("/nonexistent/lumora-audio", {}, &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(child.Started());

    ASSERT_TRUE(child.Start("/bin/sh", {"-c", "exit 7"}, &error)) << error;
    ASSERT_TRUE(child.WaitFor(kLong));
    EXPECT_EQ(child.ExitCode(), 7);
    EXPECT_FALSE(child.Started());

    // Standard input is /dev/null, so a reader ends at once.
    ASSERT_TRUE(child.Start("/bin/sh", {"-c", "read line; exit 3"}, &error)) << error;
    ASSERT_TRUE(child.WaitFor(kLong));
    EXPECT_EQ(child.ExitCode(), 3);
}

}  // namespace
}  // namespace lumora
