/*
 * Tests the lock that lets only one program instance run, and the lumora-msg tool that sends a
 * named message to a running instance over the bus socket. Each test first makes a RuntimeFolder,
 * and default-constructed SingleInstance and BusServer objects then use its lock and socket paths.
 * One test forks a child that holds the lock and a listening socket and then kills it, to show
 * that what the child leaves behind does not stop a later start. RunLumoraMsg spawns the tool from
 * the test executable's folder with its stderr captured, so the LumoraMsg tests can check both the
 * exit code and the error text.
 */
#include "platform/bus_client.h"
#include "platform/bus_server.h"
#include "platform/paths.h"
#include "platform/single_instance.h"

#include "tests/platform/bus_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::Collector;
using testing::LogCatcher;
using testing::RuntimeFolder;

TEST(SingleInstanceTest, OneHolderAtATime) {
    RuntimeFolder runtime;
    SingleInstance first;
    EXPECT_EQ(first.LockFile(), runtime.Lock());
    SingleInstance second;
    EXPECT_EQ(first.TryAcquire(), SingleInstance::Result::Acquired);
    // A holder that asks again gets Acquired again rather than AlreadyRunning.
    EXPECT_EQ(first.TryAcquire(), SingleInstance::Result::Acquired);
    // The lock excludes even a second object in the same process, not only other processes.
    EXPECT_EQ(second.TryAcquire(), SingleInstance::Result::AlreadyRunning);
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(second.TryAcquire(), SingleInstance::Result::Acquired);
    // Release gives up the lock but leaves the lock file in place.
    EXPECT_TRUE(std::filesystem::exists(runtime.Lock()));
}

TEST(SingleInstanceTest, LockFileIsClosedToOthersEvenWhenLeftOpenBefore) {
    RuntimeFolder runtime;
    { std::ofstream(runtime.Lock()) << "old\n"; }
    // A leftover file readable by others; TryAcquire must narrow it to owner-only 0600 even though
    // the file already existed.
    ASSERT_EQ(chmod(runtime.Lock().c_str(), 0644), 0);
    SingleInstance instance;
    ASSERT_EQ(instance.TryAcquire(), SingleInstance::Result::Acquired);
    struct stat st {};
    ASSERT_EQ(stat(runtime.Lock().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SingleInstanceTest, NoLockFileMeansFailureNotAClaim) {
    LogCatcher log;
    SingleInstance nowhere{std::filesystem::path()};
    // An empty path yields Failed, which a caller must not read as either holding the lock or
    // another instance running.
    EXPECT_EQ(nowhere.TryAcquire(), SingleInstance::Result::Failed);
    SingleInstance missingFolder("/nonexistent-folder/x.lock");
    EXPECT_EQ(missingFolder.TryAcquire(), SingleInstance::Result::Failed);
    // Unlike AlreadyRunning, Failed comes with error text.
    EXPECT_FALSE(missingFolder.Error().empty());
}

// A process that takes the lock and binds the socket the way a running instance
// does, then is killed: what it leaves behind must not block the next start.
TEST(SingleInstanceTest, StaleLockAndSocketOfAKilledInstanceDoNotBlock) {
    RuntimeFolder runtime;
    // The child writes one byte on this pipe once it holds both the lock and the socket, so the
    // parent checks only after both exist.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No other thread runs at the fork, so the child may use the library.
        close(ready[0]);
        SingleInstance instance(runtime.Lock());
        if (instance.TryAcquire() != SingleInstance::Result::Acquired) _exit(2);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zero-filled and at most size-1 bytes are copied, so sun_path always
        // stays zero-terminated.
        std::strncpy(address.sun_path, runtime.Socket().c_str(), sizeof address.sun_path - 1);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) _exit(3);
        char ok = 1;
        if (write(ready[1], &ok, 1) != 1) _exit(4);
        // The child stays alive until SIGKILL, so neither its lock nor its socket is released in
        // an orderly way.
        for (;;) pause();
    }
    // With the parent's write end closed, a child that exits before writing gives EOF, read
    // returns 0 and the assertion fails instead of hanging.
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1) << "the child could not take the lock and socket";
    close(ready[0]);

    SingleInstance instance;
    EXPECT_EQ(instance.TryAcquire(), SingleInstance::Result::AlreadyRunning);
    {
        BusServer refused;
        LogCatcher log;
        EXPECT_FALSE(refused.Start());  // the child's socket still answers
    }

    // SIGKILL runs no cleanup, so the socket file stays on disk while the kernel drops the child's
    // lock.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(runtime.Socket()));  // left behind

    // The same object that got AlreadyRunning can acquire once the holder has died.
    EXPECT_EQ(instance.TryAcquire(), SingleInstance::Result::Acquired);
    BusServer server;
    Collector<BusMessage> messages;
    server.SetMessageHandler([&](const BusMessage& m) {
        messages.Add(m);
        return true;
    });
    // Start must succeed even though the killed child's socket file is still there.
    ASSERT_TRUE(server.Start()) << server.Error();
    BusClient second;
    ASSERT_TRUE(second.Connect("lumora", 30s)) << second.Error();
    // wParam 0 and lParam 1; the handler checks lParam to confirm the message came through the new
    // server.
    ASSERT_TRUE(second.Send("Halvek Trine Keyboard", 0, 1));
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_EQ(messages.Items()[0].lParam, 1);
    server.Stop();
}

struct ToolRun {
    int exitCode = -1;
    std::string errorText;
};

// Runs lumora-msg with the given arguments and returns its exit code and everything it wrote to
// stderr.
ToolRun RunLumoraMsg(std::vector<std::string> args) {
    std::string tool = (Paths::ExecutableFolder() / "lumora-msg").string();
    args.insert(args.begin(), tool);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int err[2];
    // Both pipe ends are close-on-exec, so the tool keeps only the dup2 copy on fd 2; when the
    // tool exits, that copy closes and the read loop below ends.
    if (pipe2(err, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read loop would never see EOF.
    close(err[1]);
    ToolRun run;
    // If the spawn fails, exitCode stays -1 and errorText says the tool could not start.
    if (rc != 0) {
        close(err[0]);
        run.errorText = "cannot start " + tool;
        return run;
    }
    char buffer[1024];
    ssize_t n;
    while ((n = read(err[0], buffer, sizeof buffer)) > 0) run.errorText.append(buffer, static_cast<std::size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool ended by a signal also reports -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(LumoraMsgTest, SendsToTheRunningInstance) {
    RuntimeFolder runtime;
    std::filesystem::path data = runtime.Path() / "record.bin";
    // The four-byte string constructor keeps the embedded zero byte, so the file is exactly 01 02
    // 00 03.
    std::ofstream(data, std::ios::binary) << std::string("\x01\x02\x00\x03", 4);

    BusServer server;
    Collector<BusMessage> messages;
    server.SetMessageHandler([&](const BusMessage& m) {
        messages.Add(m);
        // Returning false for Not_Ours makes the instance drop that message, and the tool must
        // then exit with 3.
        return m.name != "Not_Ours";
    });
    ASSERT_TRUE(server.Start()) << server.Error();

    // A name the instance drops is a failure the caller hears of.
    ToolRun dropped = RunLumoraMsg({"Not_Ours"});
    EXPECT_EQ(dropped.exitCode, 3);
    EXPECT_NE(dropped.errorText.find("not one of"), std::string::npos) << dropped.errorText;

    // The negative hex LPARAM -0x10 must arrive as -16.
    ToolRun run = RunLumoraMsg({"Game_Kill", "2", "-0x10", "--data", data.string()});
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    run = RunLumoraMsg({"Halvek Trine Keyboard"});
    EXPECT_EQ(run.exitCode, 0) << run.errorText;
    // Three messages, because the handler still sees the dropped one before refusing it.
    ASSERT_TRUE(messages.WaitFor(3));
    auto got = messages.Items();
    got.erase(got.begin());  // the dropped one
    EXPECT_EQ(got[0].sender, "lumora-msg");
    EXPECT_EQ(got[0].name, "Game_Kill");
    EXPECT_EQ(got[0].wParam, 2u);
    EXPECT_EQ(got[0].lParam, -16);
    EXPECT_EQ(got[0].data, (std::vector<std::uint8_t>{1, 2, 0, 3}));
    EXPECT_EQ(got[1].name, "Halvek Trine Keyboard");
    EXPECT_EQ(got[1].wParam, 0u);
    EXPECT_EQ(got[1].lParam, 0);
    server.Stop();
}

TEST(LumoraMsgTest, ReportsMistakesAndAMissingInstance) {
    RuntimeFolder runtime;
    std::filesystem::path big = runtime.Path() / "big.bin";
    // One byte over the bus data limit, so the tool must refuse this file with exit code 3.
    std::ofstream(big, std::ios::binary) << std::string(BusFrame::kMaxDataBlock + 1, 'x');
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    // No server runs in this test, so a valid call exits with 1; malformed arguments exit with 2
    // and bad data files with 3.
    const Case cases[] = {
        {{"Game_Start"}, 1, "not running"},
        {{}, 2, "usage"},
        {{"Game_Start", "1", "2", "3"}, 2, "usage"},
        {{"Game_Start", "-1"}, 2, "WPARAM"},
        {{"Game_Start", "1", "12abc"}, 2, "LPARAM"},
        {{"Game_Start", "--data"}, 2, "usage"},
        {{"Game_Start", "--verbose"}, 2, "unknown option"},
        {{"bad\tname"}, 2, "message name"},
        {{"Game_Start", "--data", big.string()}, 3, "larger than"},
        {{"Game_Start", "--data", (runtime.Path() / "missing").string()}, 3, "cannot open"},
    };
    for (const Case& c : cases) {
        ToolRun run = RunLumoraMsg(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(run.exitCode, c.exitCode) << joined << run.errorText;
        EXPECT_NE(run.errorText.find(c.says), std::string::npos) << joined << run.errorText;
    }
}

}  // namespace
}  // namespace lumora
