#pragma once
// A made-up /sys/class/input and /dev/input for the evdev reader: each device is a
// sysfs entry with its name and capabilities, and its node a named pipe the test
// writes struct input_event records into once the reader has it open.

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "platform/evdev_device_finder.h"
#include "tests/platform/temp_folder.h"

namespace lumora::testing {

class FakeInputTree {
public:
    FakeInputTree() {
        std::filesystem::create_directories(Sysfs());
        std::filesystem::create_directories(Dev());
    }
    ~FakeInputTree() {
        for (int fd : writers_) ::close(fd);
    }

    std::filesystem::path Sysfs() const { return root_ / "sys"; }
    std::filesystem::path Dev() const { return root_ / "dev"; }
    EvdevDeviceFinder::Roots Roots() const { return {Sysfs(), Dev()}; }
    std::string Node(int number) const { return (Dev() / ("event" + std::to_string(number))).string(); }

    // A capabilities bitmap as sysfs prints it: words of a long, most significant
    // first, without leading zero words.
    static std::string Bitmap(std::initializer_list<unsigned> bits) {
        constexpr unsigned kWord = sizeof(unsigned long) * 8;
        std::vector<unsigned long> words;
        for (unsigned bit : bits) {
            if (words.size() <= bit / kWord) words.resize(bit / kWord + 1, 0);
            words[bit / kWord] |= 1UL << (bit % kWord);
        }
        if (words.empty()) return "0";
        std::string text;
        char word[32];
        for (auto it = words.rbegin(); it != words.rend(); ++it) {
            std::snprintf(word, sizeof word, "%lx", *it);
            text += (text.empty() ? "" : " ") + std::string(word);
        }
        return text;
    }
    static std::string Keyboard() { return Bitmap({KEY_ESC, KEY_A, KEY_Z, KEY_LEFTCTRL, KEY_KPENTER}); }
    static std::string Mouse() { return Bitmap({BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA}); }

    // The sysfs entry "eventN" (with "device" holding name and capabilities) and,
    // with `node`, the pipe standing for /dev/input/eventN.
    void Add(int number, const std::string& name, const std::string& keys, bool node = true,
             const std::string& ev = "120013") {
        const auto device = Sysfs() / ("event" + std::to_string(number)) / "device";
        std::filesystem::create_directories(device / "capabilities");
        std::ofstream(device / "name") << name << "\n";
        std::ofstream(device / "capabilities" / "ev") << ev << "\n";
        std::ofstream(device / "capabilities" / "key") << keys << "\n";
        if (node) ::mkfifo(Node(number).c_str(), 0600);
    }

    // Our end of node N once the reader has it open (a pipe takes a writer only while
    // it has a reader); -1 when it was not opened in time. The writer stays open:
    // closing it looks like the device going away.
    int Writer(int number, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const int fd = ::open(Node(number).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                writers_.push_back(fd);
                return fd;
            }
            if (std::chrono::steady_clock::now() >= deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Nobody reads node N now (the check opens nothing).
    bool Unread(int number) const {
        const int fd = ::open(Node(number).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        return fd < 0 && errno == ENXIO;
    }
    // Unplugged: the entry and the node go.
    void Remove(int number) {
        std::filesystem::remove_all(Sysfs() / ("event" + std::to_string(number)));
        std::filesystem::remove(Node(number));
    }
    void CloseWriter(int fd) {
        writers_.erase(std::remove(writers_.begin(), writers_.end(), fd), writers_.end());
        ::close(fd);
    }

    static input_event Record(unsigned short type, unsigned short code, int value) {
        input_event event;
        std::memset(&event, 0, sizeof event);
        event.type = type;
        event.code = code;
        event.value = value;
        return event;
    }
    static bool Write(int fd, std::initializer_list<input_event> events) {
        const std::vector<input_event> records(events);
        const auto size = static_cast<ssize_t>(records.size() * sizeof(input_event));
        return ::write(fd, records.data(), static_cast<std::size_t>(size)) == size;
    }
    // A key or button event as a keyboard sends it: scan, the event, a report.
    static bool Key(int fd, unsigned short code, int value) {
        return Write(fd, {Record(EV_MSC, MSC_SCAN, 0x70004), Record(EV_KEY, code, value), Record(EV_SYN, SYN_REPORT, 0)});
    }

private:
    TempFolder root_;
    std::vector<int> writers_;
};

}  // namespace lumora::testing
