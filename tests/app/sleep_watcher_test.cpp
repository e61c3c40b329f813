/*
 * Runs SleepWatcher against a FakeLogind on a private dbus-daemon. The watcher holds one sleep
 * delay inhibitor while the system is awake. It calls its handler on each logind PrepareForSleep
 * signal, and it lets go of that lock once the handler has run before sleep. On wake it takes a
 * fresh inhibitor. The last test drives the same path through the app, where the handler puts the
 * main window to sleep and wakes it.
 */
#include "app/sleep_watcher.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "tests/app/app_test_support.h"
#include "tests/app/fake_logind.h"

namespace lumora {
namespace {

using testing::AppFixture;
using testing::FakeLogind;
using testing::kWait;

// Polls every 5 ms until done holds or kWait has passed; a condition that turns true only after
// the deadline still counts as false.
bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(SleepWatcherTest, SleepAndWakeReachTheHandlerWhileTheDelayLockIsHeld) {
    FakeLogind logind;
    ASSERT_TRUE(logind.Ready()) << "no private dbus-daemon";
    std::mutex mutex;
    std::vector<std::pair<bool, int>> events;  // going to sleep, locks held while handling
    SleepWatcher watcher;
    ASSERT_TRUE(watcher.Start(
        [&](bool going, std::stop_token) {
            std::lock_guard lock(mutex);
            // Records how many locks logind sees while the handler runs, so events[0] can prove
            // the delay lock was still held during the sleep work.
            events.emplace_back(going, logind.LocksHeld());
        },
        logind.Address()));
    auto count = [&] {
        std::lock_guard lock(mutex);
        return events.size();
    };

    ASSERT_TRUE(WaitFor([&] { return logind.LocksHeld() == 1; }));
    ASSERT_EQ(logind.Inhibits().size(), 1u);
    EXPECT_EQ(logind.Inhibits()[0].what, "sleep");
    EXPECT_EQ(logind.Inhibits()[0].mode, "delay");

    // Only logind speaks for the system.
    logind.EmitPrepareForSleep(true, false);
    // A signal that should be ignored produces no event to wait for, so absence is only checked
    // after a fixed pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(count(), 0u);

    logind.EmitPrepareForSleep(true);
    ASSERT_TRUE(WaitFor([&] { return count() == 1; }));
    // The lock must go once the handler returns, or logind would hold off sleep until the delay
    // runs out.
    ASSERT_TRUE(WaitFor([&] { return logind.LocksHeld() == 0; })) << "the delay lock was kept through sleep";
    logind.EmitPrepareForSleep(false);
    // Waking takes a new inhibitor, which is why two Inhibit calls are expected.
    ASSERT_TRUE(WaitFor([&] { return count() == 2 && logind.LocksHeld() == 1; }));
    EXPECT_EQ(logind.Inhibits().size(), 2u);
    // Held so the handler thread cannot append while events is read.
    std::lock_guard lock(mutex);
    EXPECT_EQ(events[0], (std::pair<bool, int>{true, 1})) << "the lock went before the lights were off";
    EXPECT_FALSE(events[1].first);
}

TEST(SleepWatcherTest, WithoutABusNothingStarts) {
    testing::TempFolder folder;
    SleepWatcher watcher;
    // The address names a socket in an empty temporary folder, so connecting fails and Start must
    // report false.
    EXPECT_FALSE(watcher.Start([](bool, std::stop_token) {}, "unix:path=" + (folder.Path() / "none").string()));
    EXPECT_FALSE(watcher.Running());
    // Stop is called on a watcher that never started.
    watcher.Stop();
}

class AppSleepTest : public AppFixture {};

TEST_F(AppSleepTest, TheMainWindowSleepsAndWakesWithTheSystem) {
    FakeLogind logind;
    ASSERT_TRUE(logind.Ready()) << "no private dbus-daemon";
    LumoraApp::Options options;
    options.sleepBus = logind.Address();
    options.demoDevices = std::vector<std::string>{};
    Start(options);
    ASSERT_TRUE(PumpUntil([&] { return logind.LocksHeld() == 1; }));
    EXPECT_TRUE(Main().Awake());
    logind.EmitPrepareForSleep(true);
    ASSERT_TRUE(PumpUntil([&] { return !Main().Awake(); }));
    logind.EmitPrepareForSleep(false);
    ASSERT_TRUE(PumpUntil([&] { return Main().Awake(); }));
    // Shutting down while the watcher waits for nothing: it ends with the app.
    app_->Shutdown();
    // After shutdown the watcher's inhibitor must be released, leaving logind with no locks.
    EXPECT_TRUE(WaitFor([&] { return logind.LocksHeld() == 0; }));
}

}  // namespace
}  // namespace lumora
