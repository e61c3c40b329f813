// The capture service: messages by mode, what is swallowed, one source at a time,
// captures that belong to their owners, and the evdev source end to end.

#include "platform/input_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/manual_clock.h"
#include "platform/message_catalogue.h"
#include "platform/registered_messages.h"
#include "tests/platform/fake_input_tree.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::FakeInputTree;
using Source = InputCapture::Source;

std::uint32_t Id(std::string_view name) { return MessageCatalogue::Process().Register(name); }

InputCapture::Options WithoutEvdev() {
    InputCapture::Options options;
    options.evdev = false;
    return options;
}

InputCapture::Key Press(std::uint8_t scan, bool extended = false) { return {scan, extended, true, false}; }
InputCapture::Key Release(std::uint8_t scan, bool extended = false) { return {scan, extended, false, false}; }

class InputCaptureTest : public ::testing::Test {
protected:
    InputCapture::Sink Sink() {
        return [this](const InputCapture::Event& event) { events_.push_back(event); };
    }
    std::vector<InputCapture::Event> Take() { return std::exchange(events_, {}); }
    static KeyHookRecord KeyOf(const InputCapture::Event& event) { return std::get<KeyHookRecord>(event.record); }
    static MouseHookRecord MouseOf(const InputCapture::Event& event) { return std::get<MouseHookRecord>(event.record); }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    MessageLoop loop_{clock_};
    std::vector<InputCapture::Event> events_;
    InputCapture capture_{loop_, Sink(), WithoutEvdev()};
};

TEST_F(InputCaptureTest, EachModeHasTheHookMessagesOfItsName) {
    struct Case {
        int mode;
        std::string_view key, mouse;
        bool recording;
    };
    const Case cases[] = {
        {1, "WM_HOOK_KEY_SINGLEKEY_MSG", {}, false},
        {2, "WM_HOOK_KEY_HITKEY_MSG", {}, false},
        {4, "WM_HOOK_KEY_KBMACRO_MSG", "WM_HOOK_KEY_MSMACRO_MSG", true},
        {8, "WM_HOOK_KEY_KBMACROPREVIOUS_MSG", "WM_HOOK_KEY_MSMACROPREVIOUS_MSG", true},
        {16, "WM_HOOK_KEY_KBMACROLATER_MSG", "WM_HOOK_KEY_MSMACROLATER_MSG", true},
        {32, "WM_HOOK_KEY_KBMACROSINGLE_MSG", "WM_HOOK_KEY_MSMACROSINGLE_MSG", true},
        {256, "WM_HOOK_MOU_SINGLEKEY_MSG", {}, false},
        {512, "WM_HOOK_MOU_HITKEY_MSG", {}, false},
        {1024, "WM_HOOK_MOU_KBMACRO_MSG", {}, false},
        {64, {}, {}, false},
    };
    const auto& names = RegisteredMessages::kHookKeyNames;
    for (const Case& c : cases) {
        EXPECT_EQ(InputCapture::KeyMessageName(c.mode), c.key) << c.mode;
        EXPECT_EQ(InputCapture::MouseMessageName(c.mode), c.mouse) << c.mode;
        EXPECT_EQ(InputCapture::IsRecording(c.mode), c.recording) << c.mode;
        // Both are among the names the program registers.
        for (std::string_view name : {c.key, c.mouse}) {
            if (!name.empty()) {
                EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
            }
        }
    }
}

TEST_F(InputCaptureTest, WindowKeysAreSwallowedAndReportedWhileCapturing) {
    EXPECT_FALSE(capture_.OfferKey(Source::Window, Press(0x1E)));
    EXPECT_TRUE(Take().empty());

    auto session = capture_.Start(InputCapture::kRecordAppend);
    const auto start = clock_->Now();
    EXPECT_TRUE(capture_.OfferKey(Source::Window, Press(0x1E)));
    clock_->Advance(100ms);
    EXPECT_TRUE(capture_.OfferKey(Source::Window, {0x1E, false, true, true}));  // auto-repeat: swallowed, not reported
    EXPECT_TRUE(capture_.OfferKey(Source::Window, Release(0x1E)));
    EXPECT_TRUE(capture_.OfferKey(Source::Window, Press(0x1C, true)));          // keypad Enter
    EXPECT_TRUE(capture_.OfferKey(Source::Window, Press(0)));                   // a key without a scan code
    auto events = Take();
    ASSERT_EQ(events.size(), 3u);
    const std::uint32_t message = Id("WM_HOOK_KEY_KBMACRO_MSG");
    const auto ms = [](Clock::TimePoint t) {
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
    };
    EXPECT_EQ(events[0].message, message);
    EXPECT_EQ(events[0].wParam, kHookKeyDown);
    EXPECT_EQ(KeyOf(events[0]), (KeyHookRecord{0x1E, 0, ms(start)}));
    EXPECT_EQ(events[1].wParam, kHookKeyUp);
    EXPECT_EQ(KeyOf(events[1]), (KeyHookRecord{0x1E, KeyHookRecord::kReleased, ms(start) + 100}));
    EXPECT_TRUE(KeyOf(events[2]).Extended());
    EXPECT_EQ(KeyOf(events[2]).scanCode, 0x1Cu);

    // The lock keys keep working (not swallowed) and are still reported; Pause shares
    // Num Lock's code without the extended flag and is swallowed.
    const std::pair<InputCapture::Key, bool> locks[] = {
        {Press(0x3A), false}, {Press(0x45, true), false}, {Press(0x46), false}, {Press(0x45), true}};
    for (const auto& [key, swallowed] : locks) EXPECT_EQ(capture_.OfferKey(Source::Window, key), swallowed) << int(key.scanCode);
    EXPECT_EQ(Take().size(), 4u);

    // A mode without a message still swallows.
    session.Stop();
    session = capture_.Start(64);
    EXPECT_TRUE(capture_.OfferKey(Source::Window, Press(0x1E)));
    EXPECT_TRUE(Take().empty());
}

TEST_F(InputCaptureTest, ButtonsAreReportedWithTheirPositionAndBothSideButtonsCount) {
    auto session = capture_.Start(InputCapture::kRecordBefore);
    using B = HookButton;
    const std::tuple<B, bool, std::uintptr_t, std::uint32_t> cases[] = {
        {B::Left, true, kHookLeftDown, 0},       {B::Left, false, kHookLeftUp, 0},
        {B::Right, true, kHookRightDown, 0},     {B::Middle, false, kHookMiddleUp, 0},
        // Back held, Forward pressed and let go, then Back let go: four events.
        {B::Back, true, kHookExtraDown, 1u << 16},    {B::Forward, true, kHookExtraDown, 2u << 16},
        {B::Forward, false, kHookExtraUp, 2u << 16},  {B::Back, false, kHookExtraUp, 1u << 16},
    };
    for (const auto& [button, press, wParam, data] : cases) capture_.OfferButton(Source::Window, {button, press, 10, -20});
    const auto events = Take();
    ASSERT_EQ(events.size(), std::size(cases));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].message, Id("WM_HOOK_KEY_MSMACROPREVIOUS_MSG"));
        EXPECT_EQ(events[i].wParam, std::get<2>(cases[i])) << i;
        EXPECT_EQ(MouseOf(events[i]).mouseData, std::get<3>(cases[i])) << i;
        EXPECT_EQ(MouseOf(events[i]).x, 10);
        EXPECT_EQ(MouseOf(events[i]).y, -20);
    }
    // Single-key capture takes keys only.
    session.Stop();
    session = capture_.Start(InputCapture::kSingleKey);
    capture_.OfferButton(Source::Window, {B::Left, true, 0, 0});
    EXPECT_TRUE(capture_.OfferKey(Source::Window, Press(0x1E)));
    const auto single = Take();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].message, Id("WM_HOOK_KEY_SINGLEKEY_MSG"));
}

TEST_F(InputCaptureTest, OneSourceAtATime) {
    auto session = capture_.Start(InputCapture::kRecordAppend);
    // Evdev never swallows: it has no grab.
    EXPECT_FALSE(capture_.OfferKey(Source::Evdev, Press(0x1E)));
    capture_.OfferButton(Source::Evdev, {HookButton::Left, true, 0, 0});
    EXPECT_EQ(Take().size(), 2u);

    // The window has the focus: its keys count, evdev's are its duplicates.
    capture_.SetWindowFocus(true);
    EXPECT_FALSE(capture_.OfferKey(Source::Evdev, Press(0x1F)));
    EXPECT_TRUE(capture_.OfferKey(Source::Window, Press(0x1F)));
    capture_.OfferButton(Source::Evdev, {HookButton::Left, true, 0, 0});  // the pointer is elsewhere
    EXPECT_EQ(Take().size(), 2u);

    // The pointer is over the window: its buttons count.
    capture_.SetPointerOverWindow(true);
    capture_.OfferButton(Source::Evdev, {HookButton::Right, true, 0, 0});
    capture_.OfferButton(Source::Window, {HookButton::Right, true, 0, 0});
    const auto events = Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].wParam, kHookRightDown);
}

TEST_F(InputCaptureTest, ACaptureBelongsToItsOwner) {
    int endedA = 0, endedC = 0, endedD = 0, endedF = 0;
    auto a = capture_.Start(InputCapture::kRecordAppend, [&] { ++endedA; });
    EXPECT_TRUE(a.Active());
    // Single-key capture (the key panel's edit gaining the focus) does not end a recording.
    auto b = capture_.Start(InputCapture::kSingleKey);
    EXPECT_FALSE(b.Active());
    b.Stop();
    EXPECT_TRUE(a.Active());
    EXPECT_EQ(capture_.Mode(), InputCapture::kRecordAppend);

    // Another recording replaces it; its owner is told; its Stop no longer ends anything.
    auto c = capture_.Start(InputCapture::kRecordAfter, [&] { ++endedC; });
    EXPECT_FALSE(a.Active());
    EXPECT_EQ(endedA, 1);
    a.Stop();
    EXPECT_TRUE(c.Active());
    // Its owner stops it: nobody is called back.
    c.Stop();
    EXPECT_FALSE(capture_.Capturing());
    EXPECT_EQ(endedC, 0);

    // A recording replaces a single-key capture.
    auto d = capture_.Start(InputCapture::kSingleKey, [&] { ++endedD; });
    auto e = capture_.Start(InputCapture::kRecordBefore);
    EXPECT_EQ(endedD, 1);
    EXPECT_TRUE(e.Active());
    // A moved session still owns it; its owner going away ends it.
    {
        InputCapture::Session moved = std::move(e);
        EXPECT_TRUE(moved.Active());
        EXPECT_FALSE(e.Active());
    }
    EXPECT_FALSE(capture_.Capturing());
    EXPECT_FALSE(capture_.OfferKey(Source::Window, Press(0x1E)));

    // Hiding the window ends any capture and tells its owner.
    auto f = capture_.Start(InputCapture::kSingleKey, [&] { ++endedF; });
    capture_.EndAll();
    EXPECT_EQ(endedF, 1);
    EXPECT_FALSE(f.Active());
    EXPECT_TRUE(Take().empty());
}

TEST_F(InputCaptureTest, SessionsOutliveTheService) {
    int ended = 0;
    auto service = std::make_unique<InputCapture>(loop_, Sink(), WithoutEvdev());
    auto session = service->Start(InputCapture::kRecordAppend, [&] { ++ended; });
    service.reset();
    EXPECT_FALSE(session.Active());
    session.Stop();
    EXPECT_EQ(ended, 0);
}

// --- the evdev source, with its thread

class EvdevCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree_.Add(3, "Keyboard", FakeInputTree::Keyboard());
        tree_.Add(5, "Mouse", FakeInputTree::Mouse());
        tree_.Add(6, "Locked Mouse", FakeInputTree::Mouse());
        InputCapture::Options options;
        options.reader.find = [roots = tree_.Roots()] { return EvdevDeviceFinder(roots).Find(); };
        options.reader.open = [this](const EvdevNode& node) {
            if (node.path == tree_.Node(6)) {
                errno = EPERM;
                return -1;
            }
            return ::open(node.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        };
        options.reader.watch.clear();
        capture_ = std::make_unique<InputCapture>(
            loop_, [this](const InputCapture::Event& event) { events_.push_back(event); }, std::move(options));
        capture_->SetPointerQuery([] { return std::optional<std::pair<int, int>>({300, 400}); });
    }

    // Runs the loop until `count` events came (false when they did not).
    bool Pump(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (events_.size() < count && std::chrono::steady_clock::now() < deadline) {
            loop_.RunUntilIdle();
            std::this_thread::sleep_for(1ms);
        }
        return events_.size() >= count;
    }
    // Waits until the reader has posted a batch the loop has not run yet.
    bool Queued() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!loop_.HasReadyWork() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        return loop_.HasReadyWork();
    }

    FakeInputTree tree_;
    MessageLoop loop_;
    std::vector<InputCapture::Event> events_;
    std::unique_ptr<InputCapture> capture_;
};

TEST_F(EvdevCaptureTest, RecordingReadsTheDevicesAndNothingElseDoes) {
    ASSERT_TRUE(capture_->EvdevAvailable());
    // Single-key capture never reads evdev.
    auto session = capture_->Start(InputCapture::kSingleKey);
    EXPECT_FALSE(capture_->EvdevStatus().reading);
    EXPECT_TRUE(tree_.Unread(3));

    session = capture_->Start(InputCapture::kRecordAppend);
    // The node it may not read is reported; the others are read.
    EXPECT_EQ(capture_->EvdevStatus(), (EvdevReader::Status{true, 2, 1, 0}));
    const int keyboard = tree_.Writer(3);
    const int mouse = tree_.Writer(5);
    ASSERT_GE(keyboard, 0);
    ASSERT_GE(mouse, 0);
    ASSERT_TRUE(FakeInputTree::Key(keyboard, KEY_RIGHTCTRL, 1));
    ASSERT_TRUE(FakeInputTree::Key(keyboard, KEY_RIGHTCTRL, 2));  // held: repeats are dropped
    ASSERT_TRUE(FakeInputTree::Key(keyboard, KEY_RIGHTCTRL, 0));
    ASSERT_TRUE(Pump(2));
    ASSERT_TRUE(FakeInputTree::Key(mouse, BTN_EXTRA, 1));
    ASSERT_TRUE(Pump(3));
    loop_.RunUntilIdle();
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[0].wParam, kHookKeyDown);
    EXPECT_EQ(std::get<KeyHookRecord>(events_[0].record).scanCode, 0x1Du);
    EXPECT_TRUE(std::get<KeyHookRecord>(events_[0].record).Extended());
    EXPECT_EQ(events_[1].wParam, kHookKeyUp);
    EXPECT_EQ(events_[2].message, MessageCatalogue::Process().Register("WM_HOOK_KEY_MSMACRO_MSG"));
    EXPECT_EQ(std::get<MouseHookRecord>(events_[2].record), (MouseHookRecord{300, 400, 2u << 16,
                                                                             std::get<MouseHookRecord>(events_[2].record).time}));

    // What was read for a capture that has ended since is not delivered, even to
    // the recording that follows it.
    events_.clear();
    ASSERT_TRUE(FakeInputTree::Key(keyboard, KEY_A, 1));
    ASSERT_TRUE(Queued());
    session = capture_->Start(InputCapture::kRecordAfter);
    loop_.RunUntilIdle();
    EXPECT_TRUE(events_.empty());

    // Stopped: every node is closed again.
    session.Stop();
    EXPECT_FALSE(capture_->EvdevStatus().reading);
    tree_.CloseWriter(keyboard);
    tree_.CloseWriter(mouse);
    EXPECT_TRUE(tree_.Unread(3));
    EXPECT_TRUE(tree_.Unread(5));
}

}  // namespace
}  // namespace lumora
