// Capturing keys and buttons in the running program: the emulated keyboard and mouse
// as the input devices, the window's own key and button input, the key capture
// message, and what ends a capture; the events reach the main window as the hook
// messages.

#include <algorithm>

#include "app/main_wnd.h"
#include "platform/message_catalogue.h"
#include "tests/app/app_test_support.h"

namespace lumora {
namespace {

using testing::AppFixture;

// Each test starts an app whose only devices are an emulated keyboard and mouse, with demo pacing
// and discovery switched off.
class CaptureTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        LumoraApp::Options options;
        options.demoDevices = std::vector<std::string>{"keyboard", "mouse"};
        options.demoPacing = false;
        options.startDiscovery = false;
        Start(options);
    }

    // Returns the reply text even when the status is not 0, so the caller's own comparison still
    // runs and the failure shows the text.
    std::string Run(const std::vector<std::string>& args) {
        const BusReply reply = Ctl(args);
        EXPECT_EQ(reply.status, 0) << reply.text;
        return reply.text;
    }
    // Emulated device input reaches the window through the loop, so tests pump here before reading
    // the kept hook messages; false when PumpUntil gives up.
    bool WaitForMessages(std::size_t count) {
        return PumpUntil([&] { return Main().HookMessages().size() >= count; });
    }
    // Splits the capture log at each newline: "a\nb\n" gives "a" (at 0, end 1), then "b" (at 2,
    // end 3), and stops at 4.
    std::vector<std::string> Log() {
        std::vector<std::string> lines;
        std::string text = Run({"capture", "log"});
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
};

TEST_F(CaptureTest, ARecordingReadsTheDevicesAndTheWindowOneSourceAtATime) {
    EXPECT_EQ(Run({"capture", "start", "append"}), "");
    EXPECT_EQ(Run({"capture", "status"}),
              "mode: 4\nwindow focus: no\npointer over window: no\nevdev: reading 2, refused 0 (permission), failed 0\n");
    // Key 30 appears in the log as scan 0x1e; the repeat below adds no message, so press (256) and
    // release (257) make the two awaited.
    EXPECT_EQ(Run({"sim", "input", "keyboard", "key", "30", "press"}), "keyboard: key 30 press, read by 1\n");
    Run({"sim", "input", "keyboard", "key", "30", "repeat"});
    Run({"sim", "input", "keyboard", "key", "30", "release"});
    ASSERT_TRUE(WaitForMessages(2));

    // The window has the focus: its keys count and are taken; the devices' are the same keys.
    Run({"input", "focus", "in"});
    // With the window focused, this device press of key 31 leaves no log entry; only the window's
    // keys 32 and 58 appear, as scans 0x20 and 0x3a.
    Run({"sim", "input", "keyboard", "key", "31", "press"});
    EXPECT_EQ(Run({"input", "key", "32", "press"}), "taken\n");
    // Passed on, yet still recorded: scan 0x3a is in the log below.
    EXPECT_EQ(Run({"input", "key", "58", "press"}), "passed on\n");  // Caps Lock keeps working
    // Back and Forward held together, both reported; the pointer is not over the window.
    Run({"sim", "input", "mouse", "button", "back", "press"});
    Run({"sim", "input", "mouse", "button", "forward", "press"});
    ASSERT_TRUE(WaitForMessages(6));
    // Over the window, its clicks count, at their place on the screen.
    Run({"input", "pointer", "in"});
    // The position is given in window coordinates and is logged in screen coordinates: window.left
    // + 10 and window.top + 20.
    Run({"input", "button", "left", "press", "10", "20"});
    const UiRect window = Main().GetWindowRect();
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "WM_HOOK_KEY_KBMACRO_MSG 256 scan=0x1e ext=0",
                         "WM_HOOK_KEY_KBMACRO_MSG 257 scan=0x1e ext=0",
                         "WM_HOOK_KEY_KBMACRO_MSG 256 scan=0x20 ext=0",
                         "WM_HOOK_KEY_KBMACRO_MSG 256 scan=0x3a ext=0",
                         "WM_HOOK_KEY_MSMACRO_MSG 523 x=0 y=0 xbutton=1",
                         "WM_HOOK_KEY_MSMACRO_MSG 523 x=0 y=0 xbutton=2",
                         "WM_HOOK_KEY_MSMACRO_MSG 513 x=" + std::to_string(window.left + 10) +
                             " y=" + std::to_string(window.top + 20) + " xbutton=0",
                     }));
    const auto& kept = Main().HookMessages();
    // The kept message id is the one the process catalogue registers for the name shown in the
    // log.
    EXPECT_EQ(kept.front().message, MessageCatalogue::Process().Register("WM_HOOK_KEY_KBMACRO_MSG"));

    // Stopped: the devices are not read, the window's keys pass.
    Run({"capture", "stop"});
    EXPECT_EQ(Run({"sim", "input", "keyboard", "key", "30", "press"}), "keyboard: key 30 press, not read (no recording runs)\n");
    EXPECT_EQ(Run({"input", "key", "30", "press"}), "passed on\n");
    EXPECT_EQ(Run({"capture", "status"}), "mode: none\nwindow focus: yes\npointer over window: yes\nevdev: not reading\n");
}

// wParam 1 starts a single-key capture that takes keys only from the window; wParam 0 ends it.
TEST_F(CaptureTest, TheKeyCaptureMessageTakesOneKeyFromTheWindowAndLeavesARecordingAlone) {
    Main().SendMessage(CMainWnd::kKeyCaptureMessage, 1);
    ASSERT_NE(Main().Capture(), nullptr);
    EXPECT_EQ(Main().Capture()->Mode(), InputCapture::kSingleKey);
    // Code 0x61 is logged as scan 0x1d with ext=1.
    EXPECT_EQ(Run({"input", "key", "0x61", "press"}), "taken\n");  // right Ctrl
    // Never from the devices.
    EXPECT_EQ(Run({"sim", "input", "keyboard", "key", "30", "press"}), "keyboard: key 30 press, not read (no recording runs)\n");
    EXPECT_EQ(Log(), std::vector<std::string>{"WM_HOOK_KEY_SINGLEKEY_MSG 256 scan=0x1d ext=1"});
    Main().SendMessage(CMainWnd::kKeyCaptureMessage, 0);
    EXPECT_FALSE(Main().Capture()->Capturing());
    EXPECT_EQ(Run({"input", "key", "30", "press"}), "passed on\n");

    // The key panel's edit gaining and losing the focus during a recording changes nothing.
    Run({"capture", "start", "after"});
    Main().SendMessage(CMainWnd::kKeyCaptureMessage, 1);
    Main().SendMessage(CMainWnd::kKeyCaptureMessage, 0);
    EXPECT_EQ(Main().Capture()->Mode(), InputCapture::kRecordAfter);
    // A script cannot start one either then.
    const BusReply refused = Ctl({"capture", "start", "single"});
    // Status 3 marks a refusal, distinct from the status 2 that usage errors get.
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.text, "refused: a recording runs\n");
}

// The end callback must run exactly once when the window is hidden, and the session must report
// itself inactive.
TEST_F(CaptureTest, HidingTheWindowEndsTheCapture) {
    int ended = 0;
    auto session = Main().Capture()->Start(InputCapture::kRecordAppend, [&] { ++ended; });
    EXPECT_EQ(Ctl({"notify", "click", "main:closebtn"}).status, 0);
    // The close click is only handled by the loop, so it is run until idle before the window's
    // state is checked.
    app_->Loop().RunUntilIdle();
    EXPECT_FALSE(Main().IsWindowVisible());
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(session.Active());
    EXPECT_EQ(Run({"sim", "input", "keyboard", "key", "30", "press"}), "keyboard: key 30 press, not read (no recording runs)\n");
}

// Each case is identified in failures by its second argument.
TEST_F(CaptureTest, CommandsAndTheirErrors) {
    struct Case {
        std::vector<std::string> args;
        std::int32_t status;
        std::string text;
    };
    // "0" is rejected as a mode while "0x20" is accepted, and the last accepted start leaves the
    // mode at kRecordReplace.
    const Case cases[] = {
        {{"input", "key", "0", "press"}, 2, "input: key code must be 1 to 0x2ff\n"},
        {{"input", "key", "30", "hold"}, 2, "input: expected press, release or repeat\n"},
        {{"input", "button", "wheel", "press"}, 2, "input: unknown button wheel (left, right, middle, back, forward)\n"},
        {{"input", "button", "left", "press", "5"}, 2, "input: expected button NAME press|release [X Y]\n"},
        {{"input", "button", "left", "press", "-1", "5"}, 2, "input: X and Y are a position in the window, 0 to 32767\n"},
        {{"input", "focus", "sideways"}, 2, "input: expected focus in|out\n"},
        {{"input", "jump", "high"}, 2, "input: expected key, button, focus or pointer\n"},
        {{"capture", "start"}, 2, "capture: expected start MODE\n"},
        {{"capture", "start", "0"}, 2, "capture: MODE is single, append, before, after, replace or a number\n"},
        {{"capture", "stop", "now"}, 2, "capture: stop takes no argument\n"},
        {{"capture", "pause"}, 2, "capture: expected start MODE, stop, status or log\n"},
        {{"capture", "start", "0x20"}, 0, ""},
    };
    for (const Case& c : cases) {
        const BusReply reply = Ctl(c.args);
        EXPECT_EQ(reply.status, c.status) << c.args[1];
        EXPECT_EQ(reply.text, c.text) << c.args[1];
    }
    EXPECT_EQ(Main().Capture()->Mode(), InputCapture::kRecordReplace);
}

}  // namespace
}  // namespace lumora
