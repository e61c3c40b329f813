// Where the monitor looks for the sound server's socket while it waits to reconnect.

#include "recorder/pulse_monitor.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumora {
namespace {

TEST(PulseMonitorTest, ServerSocketFollowsLibpulsesOrderOfPlaces) {
    struct Case {
        std::optional<std::string> server, runtime, xdg;
        std::string socket;
    };
    const Case cases[] = {
        {"unix:/tmp/p/native", "/r", "/x", "/tmp/p/native"},
        {"/tmp/p/native other.host", std::nullopt, std::nullopt, "/tmp/p/native"},
        {"{0123abc}unix:/tmp/p/native", std::nullopt, std::nullopt, "/tmp/p/native"},
        // A network server has no socket to watch; nor does a broken entry.
        {"tcp:localhost:4713", "/r", "/x", ""},
        {"{unclosed unix:/tmp/p/native", std::nullopt, std::nullopt, ""},
        {std::nullopt, "/r", "/x", "/r/native"},
        {"", std::nullopt, "/x", "/x/pulse/native"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        testing::ScopedEnv server("PULSE_SERVER", c.server);
        testing::ScopedEnv runtime("PULSE_RUNTIME_PATH", c.runtime);
        testing::ScopedEnv xdg("XDG_RUNTIME_DIR", c.xdg);
        EXPECT_EQ(PulseMonitor::ServerSocket(), c.socket) << c.server.value_or("(unset)");
    }
}

}  // namespace
}  // namespace lumora
