/*
 * Checks ProcessLauncher: children are reaped by the launcher itself once they end, Stop leaves
 * running children alive but refuses new launches, and FindProgram looks up executables along PATH
 * or takes a full path.
 */
#include "platform/process_launcher.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/platform/temp_folder.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

bool Eventually(const std::function<bool()>& done) {
    // Polls up to 30000 times, 1 ms apart, about 30 seconds, then checks once more so the result
    // reflects the final state.
    for (int i = 0; i < 30000 && !done(); ++i) std::this_thread::sleep_for(1ms);
    return done();
}

// A child that ended is reaped by the launcher: no zombie is left for anyone to wait for.
TEST(ProcessLauncherTest, ChildrenAreReapedWhenTheyEnd) {
    ProcessLauncher launcher;
    const auto first = launcher.Launch({"sh", "-c", "exit 3"});
    const auto second = launcher.Launch({"sh", "-c", "sleep 0.05"});
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(Eventually([&] { return launcher.Running() == 0; }));
    for (pid_t pid : {*first, *second}) {
        errno = 0;
        // ECHILD shows the pid was already reaped by the launcher, so no zombie remains.
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
    // A missing program and an empty argument list both give an empty result.
    EXPECT_FALSE(launcher.Launch({"lumora-there-is-no-such-program"}));
    EXPECT_FALSE(launcher.Launch({}));
}

// Stopping leaves a running child alone and refuses later launches.
TEST(ProcessLauncherTest, StopLeavesRunningChildrenAndRefusesMore) {
    ProcessLauncher launcher;
    const auto sleeper = launcher.Launch({"sleep", "30"});
    ASSERT_TRUE(sleeper);
    launcher.Stop();
    // Signal 0 only tests that the process still exists.
    EXPECT_EQ(::kill(*sleeper, 0), 0);  // still there
    EXPECT_FALSE(launcher.Launch({"true"}));
    ::kill(*sleeper, SIGKILL);
    ::waitpid(*sleeper, nullptr, 0);
}

TEST(ProcessLauncherTest, ProgramsAreFoundOnThePath) {
    testing::TempFolder bin;
    const auto tool = bin / "lumora-test-tool";
    std::ofstream(tool) << "#!/bin/sh\n";
    // Only this file gets execute permission; not-executable keeps the mode it was written with
    // and must be skipped.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    std::ofstream(bin / "not-executable") << "#!/bin/sh\n";
    // The first PATH entry does not exist, so the search must pass over it and go on.
    testing::ScopedEnv path("PATH", "/nonexistent:" + bin.Path().string());
    EXPECT_EQ(ProcessLauncher::FindProgram("lumora-test-tool"), tool);
    EXPECT_FALSE(ProcessLauncher::FindProgram("not-executable"));
    EXPECT_FALSE(ProcessLauncher::FindProgram("lumora-missing"));
    EXPECT_FALSE(ProcessLauncher::FindProgram(""));
    // A full path is taken as it stands, without the PATH search.
    EXPECT_EQ(ProcessLauncher::FindProgram(tool.string()), tool);
}

}  // namespace
}  // namespace lumora
