/*
 * Tests DeviceTransport against a SimHost that holds two simulated devices: a wired keyboard and a
 * receiver. Pacing is turned off on both. Each test opens a heap-held transport on one of the two
 * paths and drives commands through it. It then checks the host-to-device reports the simulator
 * recorded, the firmware memory it holds, and the result codes. Faults injected into the simulator
 * check the error codes and that a busy, unplugged or closed transport neither sends nor reads.
 * The threaded tests check that each reply reaches its own command and that Close cuts a wait
 * short.
 */
#include "transport/device_transport.h"

#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

#include "platform/logger.h"
#include "sim/sim_host.h"

// Transports live on the heap in these tests: ThreadSanitizer keeps the lock history of a
// mutex whose stack slot is reused by another object's mutex, and would join the lock
// orders of unrelated transports into a false inversion.
namespace lumora {
namespace {

using namespace std::chrono_literals;

// Fixture giving every test the same two simulated devices, along with the HID paths that open
// them.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto wired = SimHost::CommandDevice("kb");
        wired.pacing = false;
        device_ = host_.Add(wired);
        // The receiver is added with ids 0x320F/0x5088, the same pair that receiver_path_ names,
        // so opening that path reaches this device.
        auto receiver = SimHost::CommandDevice("rx", 0x320F, 0x5088, true);
        receiver.pacing = false;
        receiver_ = host_.Add(receiver);
    }
    // The commands the device saw, in order (host-to-device reports).
    static std::vector<std::vector<uint8_t>> Sent(const SimDevice& d) {
        std::vector<std::vector<uint8_t>> out;
        // Recording is a non-const member, hence the cast. Entries marked 'R' are the device's
        // replies, so keeping only 'W' leaves the commands alone.
        for (const auto& r : const_cast<SimDevice&>(d).Recording())
            if (r.direction == 'W') out.push_back(r.bytes);
        return out;
    }
    // Each byte is seed + 7·i truncated to 8 bits, e.g. seed 1 gives 1, 8, 15, … and byte 37 is
    // 260 mod 256 = 4. Seven is odd, so the values repeat only every 256 bytes, and a page written
    // at the wrong offset shows up as a mismatch.
    static std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
        return v;
    }

    SimHost host_;
    std::shared_ptr<SimDevice> device_;
    std::shared_ptr<SimDevice> receiver_;
    const std::string wired_path_ = "sim:kb#vid_320f&pid_5055&mi_01&col04";
    const std::string receiver_path_ = "sim:rx#vid_320f&pid_5088&mi_01&col04";
};

// Seal stores a little-endian 16-bit sum of bytes 3..63 in bytes 1 and 2. The report id in byte 0
// is left out. Here only byte 3 is set, so the sum is 1.
TEST(TransportFraming, ChecksumOfTheBareBeginCommand) {
    uint8_t report[64] = {0x04, 0, 0, 0x01};
    DeviceTransport::Seal(report);
    EXPECT_EQ(report[1], 0x01);
    EXPECT_EQ(report[2], 0x00);
    uint8_t full[64];
    std::fill(std::begin(full), std::end(full), 0xFF);
    DeviceTransport::Seal(full);
    // Sixty-one bytes of 0xFF sum to 15555 = 0x3CC3. A sum that also took in byte 0 or the old
    // bytes 1–2 would differ.
    EXPECT_EQ(full[1] | (full[2] << 8), (61 * 0xFF) & 0xFFFF);  // bytes 3..63 only
}

// A fresh transport has a 24-byte page and 512-byte blocks. Mode 1 is wired with 56-byte pages,
// and mode 2 is wireless and back to 24. A block size over 512 is refused and the old size is
// kept.
TEST(TransportFraming, ModeAndBlockSize) {
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    EXPECT_EQ(t.PageSize(), 24);
    EXPECT_EQ(t.BlockSize(), 512);
    t.SetTransportMode(1);
    EXPECT_FALSE(t.Wireless());
    EXPECT_EQ(t.PageSize(), 56);
    t.SetTransportMode(2);
    EXPECT_TRUE(t.Wireless());
    EXPECT_EQ(t.PageSize(), 24);
    EXPECT_FALSE(t.SetBlockSize(513));
    EXPECT_EQ(t.BlockSize(), 512);
    EXPECT_TRUE(t.SetBlockSize(300));
    EXPECT_EQ(t.BlockSize(), 300);
}

// Never opened: every call returns 0, no command reaches either device, and the transport is not
// busy.
TEST_F(TransportTest, ClosedTransportSendsNothing) {
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    EXPECT_EQ(t.BeginConfig(), 0);
    uint8_t info[34];
    EXPECT_EQ(t.ReadDeviceInfo(info), 0);
    EXPECT_EQ(device_->CommandsSeen(), 0u);
    EXPECT_FALSE(t.Busy());
}

// The 34-byte info block fits in one wired page of 56. On the receiver the 24-byte page splits it
// into 24 at offset 0 and 10 at offset 24. Byte 3 of each command is 0x03, byte 4 the length, and
// bytes 5–6 the offset.
TEST_F(TransportTest, DeviceInfoPagesFollowTheMode) {
    device_->Model().WithMemory([](FirmwareMemory& m) {
        for (size_t i = 0; i < m.info.size(); ++i) m.info[i] = static_cast<uint8_t>(0x30 + i);
    });
    receiver_->Model().WithMemory([](FirmwareMemory& m) { m.info.fill(0x5A); });
    struct Case {
        bool wireless;
        std::vector<std::pair<int, int>> pages;  // (length, offset)
    };
    for (const Case& c : {Case{false, {{34, 0}}}, Case{true, {{24, 0}, {10, 24}}}}) {
        SCOPED_TRACE(c.wireless);
        SimDevice& dev = c.wireless ? *receiver_ : *device_;
        auto t_owner = std::make_unique<DeviceTransport>();
        DeviceTransport& t = *t_owner;
        ASSERT_TRUE(t.Open(c.wireless ? receiver_path_ : wired_path_, c.wireless));
        uint8_t info[34] = {};
        ASSERT_EQ(t.ReadDeviceInfo(info), 1);
        const auto sent = Sent(dev);
        ASSERT_EQ(sent.size(), c.pages.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i][3], 0x03);
            EXPECT_EQ(sent[i][4], c.pages[i].first);
            EXPECT_EQ(sent[i][5] | (sent[i][6] << 8), c.pages[i].second);
        }
        EXPECT_EQ(info[0], c.wireless ? 0x5A : 0x30);
        // The last byte comes from the second page on the receiver, so this checks that page
        // landed at offset 24.
        EXPECT_EQ(info[33], c.wireless ? 0x5A : 0x30 + 33);
    }
}

// 130 settings bytes in 56-byte wired pages go as 56 + 56 + 18. That makes three commands for the
// write and three for the read.
TEST_F(TransportTest, PagedWritesLandAtTheirOffsets) {
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(wired_path_, false));
    const auto settings = Pattern(130, 1);
    ASSERT_EQ(t.WriteSettings(settings.data(), settings.size(), 100), 1);
    std::vector<uint8_t> back(130);
    ASSERT_EQ(t.ReadSettings(back.data(), back.size(), 100), 1);
    EXPECT_EQ(back, settings);
    EXPECT_EQ(Sent(*device_).size(), 6u);  // 56 + 56 + 18, twice

    const auto light = Pattern(100, 9);
    // Group 2 with a 512-byte layout puts the light data at 2 × 512 = 1024, which is where the
    // memory check below looks.
    ASSERT_EQ(t.WriteLightData(light.data(), light.size(), 2, 512), 1);
    const auto keymap = Pattern(512, 3);
    ASSERT_EQ(t.WriteKeyMap(keymap.data(), 0), 1);
    std::vector<uint8_t> keys(512);
    ASSERT_EQ(t.ReadKeyMap(keys.data()), 1);
    EXPECT_EQ(keys, keymap);
    device_->Model().WithMemory([&](FirmwareMemory& m) {
        EXPECT_TRUE(std::equal(light.begin(), light.end(), m.light.begin() + 1024));
        EXPECT_TRUE(std::equal(settings.begin(), settings.end(), m.settings.begin() + 100));
        m.key_leds.assign(170, 0x11);
        m.status = {87, 2, 0, 0, 5, 6};
    });
    std::vector<uint8_t> leds(170);
    // The key-LED map read fills 170 bytes, the 512-byte block divided by 3 with the remainder
    // dropped.
    ASSERT_EQ(t.ReadKeyLedMap(leds.data()), 1);  // 512 / 3 bytes
    EXPECT_EQ(leds, std::vector<uint8_t>(170, 0x11));
    uint8_t status[6] = {};
    ASSERT_EQ(t.ReadStatus(status, 6, 0), 1);
    EXPECT_EQ(status[0], 87);
    EXPECT_EQ(status[4], 5);

    // An offset that would not fit the 16-bit field is refused before anything is sent.
    device_->ClearRecording();
    // Group 200 × 512 = 102400, beyond 0xFFFF.
    EXPECT_EQ(t.WriteLightData(light.data(), light.size(), 200, 512), 0);
    // Group 128 would wrap onto group 0; a layout running past 0xFFFF would wrap its tail.
    EXPECT_EQ(t.WriteLightData(light.data(), light.size(), 128, 512), 0);
    const std::vector<uint8_t> two_layouts(1024, 1);
    // Group 127 starts at 65024, and 1024 bytes would run to 66048, past 65536.
    EXPECT_EQ(t.WriteLightData(two_layouts.data(), two_layouts.size(), 127, 512), 0);
    // 0xFFC0 is 65472, and 130 bytes would end at 65602.
    EXPECT_EQ(t.WriteSettings(settings.data(), settings.size(), 0xFFC0), 0);
    uint8_t big[64];
    // A 57-byte status read, one byte more than a wired page, is refused as well.
    EXPECT_EQ(t.ReadStatus(big, 57, 0), 0);
    // None of the refused calls reached the device, which proves the checks run before the first
    // page.
    EXPECT_TRUE(Sent(*device_).empty());
}

// On the receiver, a key-map write to bank 1 fails with -201 and sends nothing. WriteBlock56 pages
// in 56-byte steps regardless of the 24-byte wireless page.
TEST_F(TransportTest, KeyMapBankAndBlock56) {
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(receiver_path_, true));
    const auto keymap = Pattern(512, 3);
    EXPECT_EQ(t.WriteKeyMap(keymap.data(), 1), -201);
    EXPECT_TRUE(Sent(*receiver_).empty());

    const auto recoil = Pattern(120, 5);
    ASSERT_EQ(t.WriteBlock56(recoil.data(), recoil.size()), 1);
    const auto sent = Sent(*receiver_);
    ASSERT_EQ(sent.size(), 3u);  // 56 + 56 + 8 even though the wireless page is 24
    EXPECT_EQ(sent[0][4], 56);
    // Byte 5 of the second command is the low offset byte, 56.
    EXPECT_EQ(sent[1][5], 56);
    EXPECT_EQ(sent[2][4], 8);
}

// 168 bytes make three 56-byte pages, so a bad status on page two leaves page three unsent.
TEST_F(TransportTest, DeviceStatusAndReplyFaults) {
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(wired_path_, false));
    const auto data = Pattern(168, 2);

    // Status 0xFE on the second page: -103, the third page never goes out.
    device_->InjectFault({SimFault::Kind::StatusFE, 2});
    EXPECT_EQ(t.WriteSettings(data.data(), data.size(), 0), -103);
    EXPECT_EQ(Sent(*device_).size(), 2u);

    device_->InjectFault({SimFault::Kind::StatusFF, 1});
    // Status 0xFF maps to -102, while 0xFE above maps to -103.
    EXPECT_EQ(t.BeginConfig(), -102);
    // A reply left over from another command is skipped once.
    device_->InjectFault({SimFault::Kind::WrongReply, 1, 0, 1});
    EXPECT_EQ(t.BeginConfig(), 1);
    // Twice in a row: the command was not answered; nothing from another command is taken as its reply.
    device_->InjectFault({SimFault::Kind::WrongReply, 1, 0, 2});
    uint8_t info[34];
    EXPECT_EQ(t.ReadDeviceInfo(info), 0);
    // The stray real reply is skipped by the next command, which still succeeds.
    EXPECT_EQ(t.ClaimLighting(), 1);
    // No reply at all: 0 after the time-out.
    device_->InjectFault({SimFault::Kind::NoReply, 1});
    // With no reply the command ends in 0 once the time-out passes. Busy is clear afterwards, so a
    // failed transaction does not leave the transport marked busy.
    EXPECT_EQ(t.EndConfig(), 0);
    EXPECT_FALSE(t.Busy());
}

// On the wired transport QueryWirelessLink is true without sending a command.
TEST_F(TransportTest, WirelessLink) {
    auto wired_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& wired = *wired_owner;
    ASSERT_TRUE(wired.Open(wired_path_, false));
    EXPECT_TRUE(wired.QueryWirelessLink());
    EXPECT_EQ(device_->CommandsSeen(), 0u);

    auto t_owner = std::make_unique<DeviceTransport>();

    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(receiver_path_, true));
    EXPECT_TRUE(t.QueryWirelessLink());
    receiver_->Model().WithMemory([](FirmwareMemory& m) { m.wireless_link_up = false; });
    EXPECT_FALSE(t.QueryWirelessLink());
    // With the receiver's link flag down, the query is false and configuration commands fail with
    // -101.
    EXPECT_EQ(t.BeginConfig(), -101);  // the receiver cannot reach the device
    receiver_->Model().WithMemory([](FirmwareMemory& m) { m.wireless_link_up = true; });
    receiver_->InjectFault({SimFault::Kind::LinkDown, 1});
    // The LinkDown fault hits one command only, so the next BeginConfig succeeds.
    EXPECT_EQ(t.BeginConfig(), -101);
    EXPECT_EQ(t.BeginConfig(), 1);
}

TEST_F(TransportTest, LightFramesArePagedDroppedWhileBusyAndNotSentWireless) {
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(wired_path_, false));
    const auto frame = Pattern(510, 4);
    ASSERT_EQ(t.StreamLightFrame(frame.data(), frame.size()), 1);
    auto sent = Sent(*device_);
    // 510 bytes are nine full 56-byte pages plus 6, so the tenth page carries 6 bytes at offset
    // 504.
    ASSERT_EQ(sent.size(), 10u);  // 170 LEDs x 3 bytes in 56-byte pages
    EXPECT_EQ(sent[9][4], 510 - 9 * 56);
    EXPECT_EQ(sent[9][5] | (sent[9][6] << 8), 9 * 56);
    EXPECT_EQ(device_->Model().FramesStreamed(), 1u);

    // While a command waits for its (late) reply, frame pages are dropped, not queued.
    device_->ClearRecording();
    // The reply to the next command is held back (300 in the fault). The thread below polls Busy
    // for up to about 1000 ms, so the frame is streamed while BeginConfig waits.
    device_->InjectFault({SimFault::Kind::LateReply, 1, 300});
    std::thread command([&] { EXPECT_EQ(t.BeginConfig(), 1); });
    for (int i = 0; i < 1000 && !t.Busy(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(t.Busy());
    // The dropped frame still returns 1. Only the BeginConfig command (0x01) appears in the
    // recording.
    EXPECT_EQ(t.StreamLightFrame(frame.data(), frame.size()), 1);
    command.join();
    sent = Sent(*device_);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][3], 0x01);

    auto wireless_owner = std::make_unique<DeviceTransport>();

    DeviceTransport& wireless = *wireless_owner;
    ASSERT_TRUE(wireless.Open(receiver_path_, true));
    // The frame call on the receiver returns 1 but sends nothing.
    EXPECT_EQ(wireless.StreamLightFrame(frame.data(), frame.size()), 1);
    EXPECT_TRUE(Sent(*receiver_).empty());
}

TEST_F(TransportTest, UnplugInTheMiddleOfAPagedWrite) {
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(wired_path_, false));
    // The device disappears at the third command of a 400-byte write. The result may be 0 or -1,
    // depending on where the unplug catches the transaction.
    device_->InjectFault({SimFault::Kind::Unplug, 3});
    const auto data = Pattern(400, 1);
    const int result = t.WriteSettings(data.data(), data.size(), 0);
    EXPECT_TRUE(result == 0 || result == -1) << result;
    EXPECT_EQ(device_->CommandsSeen(), 3u);
    EXPECT_FALSE(HidDevice::IsPathPresent(wired_path_));
    // Until discovery closes it, commands fail at once without touching anything.
    EXPECT_LE(t.BeginConfig(), 0);
    t.Close();
    EXPECT_EQ(t.BeginConfig(), 0);
}

// A command on the receiver that never gets a reply is interrupted by Close from another thread.
// It returns 0 well before the time-out.
TEST_F(TransportTest, CloseInterruptsAWaitingTransaction) {
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(receiver_path_, true));
    receiver_->InjectFault({SimFault::Kind::NoReply, 1});
    std::atomic<int> result{99};
    const auto start = std::chrono::steady_clock::now();
    std::thread command([&] { result = t.BeginConfig(); });
    for (int i = 0; i < 1000 && !t.Busy(); ++i) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    t.Close();
    command.join();
    EXPECT_EQ(result.load(), 0);
    // Not a timing assertion on the code path, a guard that Close did not sit out the 5 s time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

// A transaction that has passed its opened check holds the I/O lock and is about to
// read its reply when Close comes: the read must not begin, whatever the reply does.
TEST_F(TransportTest, CloseRefusesATransferThatIsAboutToStart) {
    // The test plays the part of a transaction: it holds the I/O lock, writes a sealed BeginConfig
    // command through Primary directly, and waits up to 5 s for the device's reply to be recorded.
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(wired_path_, false));
    uint8_t request[64] = {DeviceTransport::kReportId, 0, 0, 0x01};
    DeviceTransport::Seal(request);
    std::unique_lock io(t.IoLock());
    ASSERT_EQ(t.Primary().Write(request, sizeof request, nullptr, 1000), 1);
    auto replied = [&] {
        for (const auto& r : device_->Recording())
            if (r.direction == 'R') return true;
        return false;
    };
    for (int i = 0; i < 5000 && !replied(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(replied());
    std::thread closer([&] { t.Close(); });
    while (t.Opened()) std::this_thread::yield();
    std::this_thread::sleep_for(20ms);  // whatever Close interrupts at once has been interrupted
    uint8_t reply[64];
    uint32_t got = 99;
    // A reply is waiting, yet the read returns 0 and reports 0 bytes.
    EXPECT_EQ(t.Primary().Read(reply, sizeof reply, &got, 1000), 0);
    EXPECT_EQ(got, 0u);
    io.unlock();
    closer.join();
    EXPECT_FALSE(t.Primary().IsOpen());
    // A closed and reopened record is not left cancelled.
    ASSERT_TRUE(t.Open(wired_path_, false));
    EXPECT_EQ(t.BeginConfig(), DeviceTransport::kSuccess);
}

// Frames and status reads run on two threads while the main thread runs 100 configuration cycles.
// Each settings write is 66 bytes, a 56-byte page plus a 10-byte page. A dropped frame still
// returns 1, so any result other than 1 counts as a reply mismatch.
TEST_F(TransportTest, CommandsFramesAndStatusFromSeveralThreads) {
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(wired_path_, false));
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::thread lights([&] {
        const auto frame = Pattern(510, 8);
        while (!stop)
            if (t.StreamLightFrame(frame.data(), frame.size()) != 1) ++failures;
    });
    std::thread status([&] {
        uint8_t block[6];
        while (!stop)
            if (t.ReadStatus(block, 6, 0) != 1) ++failures;
    });
    const auto settings = Pattern(66, 3);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(t.BeginConfig(), 1);
        ASSERT_EQ(t.WriteSettings(settings.data(), settings.size(), 0), 1);
        ASSERT_EQ(t.EndConfig(), 1);
    }
    stop = true;
    lights.join();
    status.join();
    // Frames may be dropped, but no thread ever takes another's reply.
    EXPECT_EQ(failures.load(), 0);
    std::vector<uint8_t> back(66);
    // Reading the settings back after the threads stop shows the last write reached memory intact.
    ASSERT_EQ(t.ReadSettings(back.data(), back.size(), 0), 1);
    EXPECT_EQ(back, settings);
}

// Pulling the device out again and again under traffic: every call returns, nothing leaks or races.
TEST_F(TransportTest, RepeatedUnplugUnderTraffic) {
    // Open and Close run on this thread under open_lock, while a second thread writes and streams
    // nonstop and ignores every result. The wait before each unplug grows from 200 µs to 1190 µs,
    // so unplugs fall at different points of a transaction.
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    std::mutex open_lock;  // discovery's role: one thread opens and closes
    std::atomic<bool> stop{false};
    std::thread traffic([&] {
        const auto data = Pattern(200, 1);
        const auto frame = Pattern(510, 2);
        while (!stop) {
            t.WriteSettings(data.data(), data.size(), 0);
            t.StreamLightFrame(frame.data(), frame.size());
        }
    });
    for (int cycle = 0; cycle < 100; ++cycle) {
        {
            std::lock_guard lock(open_lock);
            t.Open(wired_path_, false);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + cycle * 10));
        device_->Unplug();
        {
            std::lock_guard lock(open_lock);
            t.Close();
        }
        device_->Plug();
    }
    stop = true;
    traffic.join();
    // After all cycles the same transport still opens and completes a command.
    EXPECT_TRUE(t.Open(wired_path_, false));
    EXPECT_EQ(t.BeginConfig(), 1);
}

TEST_F(TransportTest, DebugDumpsUseTheTwoLineFormat) {
    std::vector<std::string> lines;
    // Only "transport" lines are captured, at debug level. BeginConfig is expected to log six
    // lines.
    Logger::SetLevel(LogLevel::Debug);
    Logger::SetSink([&](LogLevel, std::string_view tag, std::string_view text) {
        if (tag == "transport") lines.emplace_back(text);
    });
    auto t_owner = std::make_unique<DeviceTransport>();
    DeviceTransport& t = *t_owner;
    ASSERT_TRUE(t.Open(wired_path_, false));
    ASSERT_EQ(t.BeginConfig(), 1);
    // The sink is reset before any ASSERT, so an early return cannot leave the logger writing into
    // the local vector after it is gone.
    Logger::SetSink(nullptr);
    Logger::ConfigureFromEnvironment();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "命令");
    // The first data line holds the first 32 bytes in groups of four, with wider gaps after the
    // first three groups. It begins 04 01 00 01: the report id, the sealed checksum of 1, and
    // command 0x01.
    EXPECT_EQ(lines[1],
              "04 01 00 01   00 00 00 00   00 00 00 00   00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  "
              "00 00 00 00");
    EXPECT_EQ(lines[3], "返回");
    // The reply dump begins with the same four bytes as the command.
    EXPECT_EQ(lines[4].substr(0, 11), "04 01 00 01");
}

}  // namespace
}  // namespace lumora
