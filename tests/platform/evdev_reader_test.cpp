// The evdev source: devices found in a made-up sysfs tree, records read through
// pipes, nothing opened or read while no capture runs, refusals reported.

#include "platform/evdev_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "tests/platform/fake_input_tree.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::FakeInputTree;
using Input = EvdevReader::Input;

// What the reader hands over, kept for the test thread.
class Batches {
public:
    EvdevReader::Handler Handler() {
        return [this](std::uint64_t generation, std::vector<Input> inputs) {
            std::lock_guard lock(mutex_);
            for (const Input& input : inputs) seen_.emplace_back(generation, input);
            changed_.notify_all();
        };
    }
    // The first `count` inputs, once they are there (fewer when they do not come).
    std::vector<std::pair<std::uint64_t, Input>> Take(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10s, [&] { return seen_.size() >= count; });
        auto taken = std::move(seen_);
        seen_.clear();
        return taken;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::uint64_t, Input>> seen_;
};

class EvdevReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree_.Add(3, "Orvane K1 RGB Keyboard", FakeInputTree::Keyboard());
        tree_.Add(10, "Orvane M1 Mouse", FakeInputTree::Mouse());
        // Neither keys nor buttons (a lid switch), and not a device at all.
        tree_.Add(4, "Lid Switch", FakeInputTree::Bitmap({KEY_UNKNOWN}), true, "21");
        std::filesystem::create_directories(tree_.Sysfs() / "input7");
        // A node the user may not read.
        tree_.Add(12, "Locked Keyboard", FakeInputTree::Keyboard());
    }

    EvdevReader::Options Options() {
        EvdevReader::Options options;
        options.find = [roots = tree_.Roots()] { return EvdevDeviceFinder(roots).Find(); };
        options.open = [this](const EvdevNode& node) {
            opens_.fetch_add(1);
            if (node.path == tree_.Node(12)) {
                errno = EACCES;
                return -1;
            }
            return ::open(node.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        };
        options.watch = tree_.Dev();
        return options;
    }

    FakeInputTree tree_;
    Batches batches_;
    std::atomic<int> opens_{0};
};

TEST_F(EvdevReaderTest, FinderKeepsKeyboardsAndMiceInNodeOrder) {
    const auto nodes = EvdevDeviceFinder(tree_.Roots()).Find();
    EXPECT_EQ(nodes, (std::vector<EvdevNode>{{tree_.Node(3), "Orvane K1 RGB Keyboard"},
                                             {tree_.Node(10), "Orvane M1 Mouse"},
                                             {tree_.Node(12), "Locked Keyboard"}}));
    // A missing or unreadable tree finds nothing.
    EXPECT_TRUE(EvdevDeviceFinder({tree_.Sysfs() / "nowhere", tree_.Dev()}).Find().empty());
}

TEST_F(EvdevReaderTest, ReadsKeysAndButtonsOnlyWhileStarted) {
    EvdevReader reader(Options(), batches_.Handler());
    ASSERT_TRUE(reader.Usable());
    // Asleep: nothing looked for, nothing open.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(opens_.load(), 0);
    EXPECT_TRUE(tree_.Unread(3));
    EXPECT_EQ(reader.GetStatus(), EvdevReader::Status{});

    reader.Start(7);
    // The refusal is counted, not fatal: the other two are read.
    EXPECT_EQ(reader.GetStatus(), (EvdevReader::Status{true, 2, 1, 0}));
    const int keyboard = tree_.Writer(3);
    const int mouse = tree_.Writer(10);
    ASSERT_GE(keyboard, 0);
    ASSERT_GE(mouse, 0);
    ASSERT_TRUE(FakeInputTree::Key(keyboard, KEY_A, 1));
    ASSERT_TRUE(FakeInputTree::Key(keyboard, KEY_A, 2));
    // Movement and reports are not keys; a record cut in two still arrives whole.
    ASSERT_TRUE(FakeInputTree::Write(mouse, {FakeInputTree::Record(EV_REL, REL_X, 5)}));
    const input_event side = FakeInputTree::Record(EV_KEY, BTN_SIDE, 1);
    const auto* bytes = reinterpret_cast<const char*>(&side);
    ASSERT_EQ(::write(mouse, bytes, 10), 10);
    std::this_thread::sleep_for(10ms);
    ASSERT_EQ(::write(mouse, bytes + 10, sizeof side - 10), static_cast<ssize_t>(sizeof side - 10));
    // Out of range values and codes are dropped.
    ASSERT_TRUE(FakeInputTree::Write(keyboard, {FakeInputTree::Record(EV_KEY, KEY_A, 7),
                                                FakeInputTree::Record(EV_KEY, KEY_MAX + 1, 1),
                                                FakeInputTree::Record(EV_KEY, KEY_A, 0)}));
    auto seen = batches_.Take(4);
    // Devices are read in turn: order holds per device.
    std::vector<Input> keys, buttons;
    for (const auto& [generation, input] : seen) {
        EXPECT_EQ(generation, 7u);
        (input.code == BTN_SIDE ? buttons : keys).push_back(input);
    }
    EXPECT_EQ(keys, (std::vector<Input>{{KEY_A, 1}, {KEY_A, 2}, {KEY_A, 0}}));
    EXPECT_EQ(buttons, (std::vector<Input>{{BTN_SIDE, 1}}));

    reader.Stop();
    EXPECT_EQ(reader.GetStatus(), EvdevReader::Status{});
    // Closed: the pipes have no reader any more, and a new start opens them anew.
    tree_.CloseWriter(keyboard);
    tree_.CloseWriter(mouse);
    EXPECT_TRUE(tree_.Unread(3));
    EXPECT_TRUE(tree_.Unread(10));
    const int opensBefore = opens_.load();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(opens_.load(), opensBefore);

    reader.Start(8);
    const int again = tree_.Writer(3);
    ASSERT_GE(again, 0);
    ASSERT_TRUE(FakeInputTree::Key(again, KEY_Z, 1));
    seen = batches_.Take(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::pair<std::uint64_t, Input>{8, {KEY_Z, 1}}));
}

TEST_F(EvdevReaderTest, AGoneDeviceIsDroppedAndANewOneIsPickedUp) {
    EvdevReader reader(Options(), batches_.Handler());
    reader.Start(1);
    const int keyboard = tree_.Writer(3);
    const int mouse = tree_.Writer(10);
    ASSERT_GE(keyboard, 0);
    ASSERT_GE(mouse, 0);
    // Unplugged: the keyboard's last events still arrive after it hangs up.
    ASSERT_TRUE(FakeInputTree::Key(keyboard, KEY_ESC, 1));
    tree_.Remove(3);
    tree_.CloseWriter(keyboard);
    EXPECT_EQ(batches_.Take(1).size(), 1u);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (reader.GetStatus().open != 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
    EXPECT_EQ(reader.GetStatus().open, 1u);

    // Plugged in during the recording: its node appears after its sysfs entry.
    tree_.Add(20, "New Keyboard", FakeInputTree::Keyboard(), false);
    ::mkfifo(tree_.Node(20).c_str(), 0600);
    const int added = tree_.Writer(20);
    ASSERT_GE(added, 0);
    ASSERT_TRUE(FakeInputTree::Key(added, KEY_LEFTCTRL, 1));
    ASSERT_TRUE(FakeInputTree::Key(mouse, BTN_LEFT, 1));
    const auto seen = batches_.Take(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(reader.GetStatus().open, 2u);
}

}  // namespace
}  // namespace lumora
