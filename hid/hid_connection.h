#pragma once
// One open device node: a pollable descriptor that carries one report per read or
// write with hidraw's framing (numbered reports start with their ID; unnumbered
// reports have no ID byte on read and a 0 byte on write), plus what the node is.
//
// The records of this process that read and write the same node (a device's command
// collection and its event collection) share one connection. The kernel hands every
// input report to each open file of a node, so with a file each, every command reply
// would also wake the thread that waits for device events. Here a report is read once,
// by whichever record is reading, and goes to the records whose collection declares its
// ID (Receive). A record that waits without a time limit (an event thread) stops
// watching the node while command traffic runs on it: the readers of that traffic hand
// it its reports, and it watches the node again once the traffic has been quiet for
// kQuiet.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "hid/hid_types.h"

namespace lumora {

class HidConnection {
public:
    // A record reading through this connection.
    struct Reader {
        std::vector<uint8_t> ids;  // input report IDs of the record's collection
        bool numbered = true;      // reports start with their ID; else ID 0 is put in front
        int wake_fd = -1;          // the record's eventfd: a report was queued for it
        // Times its wait ended without bringing it a report (someone else's, a check).
        std::atomic<uint64_t> idle_wakes{0};
        // Guarded by the connection.
        std::deque<std::vector<uint8_t>> queue;
        bool parked = false;  // a waiting record that leaves the node to the command traffic
        std::chrono::steady_clock::time_point last_foreign{};
    };
    // Reports kept for a record that is not reading right now (as the kernel's ring per file).
    static constexpr size_t kMaxQueued = 64;
    static constexpr std::chrono::milliseconds kQuiet{100};

    HidConnection(int fd, std::string node, HidIdentity identity, std::vector<uint8_t> descriptor);
    ~HidConnection();
    HidConnection(const HidConnection&) = delete;
    HidConnection& operator=(const HidConnection&) = delete;

    int Fd() const { return fd_; }
    const std::string& Node() const { return node_; }
    const HidIdentity& Identity() const { return identity_; }
    const std::vector<uint8_t>& Descriptor() const { return descriptor_; }
    // The device hung up under a transfer: nothing more will come through this node. Every
    // record waiting in Receive returns.
    void MarkHungUp();
    bool HungUp() const { return hung_up_.load(); }
    // True for the first caller only: the hang-up is reported once per connection.
    bool FirstHangUpReport() { return !hang_up_reported_.exchange(true); }

    void Attach(Reader& reader);
    // The record's queued reports are dropped.
    void Detach(Reader& reader);
    // Waits up to timeout_ms (kInfinite: no limit) for the reader's next input report and
    // puts it into `out` (capacity bytes, the ID byte first). Reports of the node's other
    // collections read meanwhile go to their records. Returns the report's length; 0 on
    // time-out, when abort_fd became readable or on a read error; -1 when the node hung up.
    long Receive(Reader& reader, uint8_t* out, size_t capacity, uint32_t timeout_ms, int abort_fd);

private:
    // One report from the node, handed to every record that takes it; its length when the
    // reader takes it too, else 0; -1 when the node hung up.
    long ReadOneLocked(Reader& reader, uint8_t* out, size_t capacity, bool waits_long);
    void MarkHungUpLocked();
    bool BusyLocked(std::chrono::steady_clock::time_point now) const;

    int fd_;
    std::string node_;
    HidIdentity identity_;
    std::vector<uint8_t> descriptor_;
    std::atomic<bool> hung_up_{false};
    std::atomic<bool> hang_up_reported_{false};

    std::mutex mutex_;
    std::vector<Reader*> readers_;                     // guarded by mutex_
    int timed_readers_ = 0;                            // guarded by mutex_: readers with a time limit waiting now
    std::chrono::steady_clock::time_point last_timed_{};  // guarded by mutex_: when one last stopped waiting
};

}  // namespace lumora
