#include "hid/hid_connection.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace lumora {
namespace {

using SteadyClock = std::chrono::steady_clock;

// What a node answers once its device is gone: hidraw says EIO or ENODEV, a socket
// channel whose far end closed says EPIPE or ECONNRESET.
bool IsHangUpError(int error) {
    return error == EIO || error == ENODEV || error == EPIPE || error == ECONNRESET || error == ENOTCONN;
}

bool Takes(const HidConnection::Reader& reader, uint8_t id) {
    return !reader.numbered || std::find(reader.ids.begin(), reader.ids.end(), id) != reader.ids.end();
}

void Signal(int fd) {
    const uint64_t one = 1;
    if (fd >= 0) (void)!::write(fd, &one, sizeof one);
}

int MillisecondsUntil(SteadyClock::time_point at, SteadyClock::time_point now) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - now).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 0x7FFFFFFF));
}

}  // namespace

HidConnection::HidConnection(int fd, std::string node, HidIdentity identity, std::vector<uint8_t> descriptor)
    : fd_(fd), node_(std::move(node)), identity_(std::move(identity)), descriptor_(std::move(descriptor)) {}

HidConnection::~HidConnection() {
    if (fd_ >= 0) ::close(fd_);
}

void HidConnection::MarkHungUp() {
    std::lock_guard lock(mutex_);
    MarkHungUpLocked();
}

void HidConnection::MarkHungUpLocked() {
    if (hung_up_.exchange(true)) return;
    for (Reader* r : readers_) Signal(r->wake_fd);
}

void HidConnection::Attach(Reader& reader) {
    std::lock_guard lock(mutex_);
    reader.queue.clear();
    reader.parked = false;
    if (std::find(readers_.begin(), readers_.end(), &reader) == readers_.end()) readers_.push_back(&reader);
}

void HidConnection::Detach(Reader& reader) {
    std::lock_guard lock(mutex_);
    readers_.erase(std::remove(readers_.begin(), readers_.end(), &reader), readers_.end());
    reader.queue.clear();
    reader.parked = false;
}

bool HidConnection::BusyLocked(SteadyClock::time_point now) const {
    return timed_readers_ > 0 || now - last_timed_ < kQuiet;
}

long HidConnection::Receive(Reader& reader, uint8_t* out, size_t capacity, uint32_t timeout_ms, int abort_fd) {
    if (out == nullptr || capacity < 2) return 0;
    const auto start = SteadyClock::now();
    const bool waits_long = timeout_ms == kInfinite;
    for (;;) {
        int wait_ms = -1;
        bool watch = true;
        {
            std::lock_guard lock(mutex_);
            if (!reader.queue.empty()) {
                const std::vector<uint8_t>& report = reader.queue.front();
                const size_t n = std::min(report.size(), capacity);
                std::copy_n(report.begin(), n, out);
                reader.queue.pop_front();
                return static_cast<long>(n);
            }
            if (hung_up_.load()) return -1;
            const auto now = SteadyClock::now();
            if (!waits_long) {
                const auto left = std::chrono::milliseconds(timeout_ms) - (now - start);
                if (left <= SteadyClock::duration::zero()) return 0;
                wait_ms = MillisecondsUntil(now + left, now);
                ++timed_readers_;
            } else if (reader.parked) {
                // Back to the node once the command traffic has been quiet for a while.
                const auto quiet_at = timed_readers_ > 0 ? now + kQuiet : last_timed_ + kQuiet;
                if (quiet_at <= now) reader.parked = false;
                else wait_ms = MillisecondsUntil(quiet_at, now);
            }
            watch = !reader.parked;
        }
        pollfd fds[3] = {{abort_fd, POLLIN, 0}, {reader.wake_fd, POLLIN, 0}, {watch ? fd_ : -1, POLLIN, 0}};
        const int n = ::poll(fds, 3, wait_ms);
        const int poll_error = n < 0 ? errno : 0;
        if (n > 0 && (fds[1].revents & POLLIN)) {
            // Reset only when signalled: a left-over signal costs one look at the queue.
            uint64_t drained = 0;
            while (::read(reader.wake_fd, &drained, sizeof drained) > 0) {
            }
        }
        std::lock_guard lock(mutex_);
        if (!waits_long) {
            --timed_readers_;
            last_timed_ = SteadyClock::now();
        }
        if (n < 0 && poll_error != EINTR) return 0;
        if (n > 0 && (fds[0].revents & POLLIN)) return 0;  // aborted
        if (n > 0 && watch && fds[2].revents != 0) {
            if (!(fds[2].revents & POLLIN)) {
                // Hang-up or error with nothing left to read: the device is gone.
                MarkHungUpLocked();
                return -1;
            }
            const long got = ReadOneLocked(reader, out, capacity, waits_long);
            if (got != 0) return got;
        }
        if (reader.queue.empty() && !hung_up_.load()) reader.idle_wakes.fetch_add(1, std::memory_order_relaxed);
    }
}

long HidConnection::ReadOneLocked(Reader& reader, uint8_t* out, size_t capacity, bool waits_long) {
    // Numbered reports arrive with their ID; unnumbered ones get the 0 ID byte Windows shows.
    uint8_t* raw = reader.numbered ? out : out + 1;
    out[0] = 0;
    const ssize_t n = ::read(fd_, raw, capacity - 1);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;  // another reader took it
    if (n == 0 || (n < 0 && IsHangUpError(errno))) {
        MarkHungUpLocked();
        return -1;
    }
    if (n < 0) return 0;
    const size_t got = static_cast<size_t>(n) + (reader.numbered ? 0 : 1);
    const uint8_t id = out[0];
    for (Reader* other : readers_) {
        if (other == &reader || !Takes(*other, id)) continue;
        // Full: the newest is dropped, as the kernel does for a file nobody reads.
        if (other->queue.size() < kMaxQueued) other->queue.emplace_back(out, out + got);
        Signal(other->wake_fd);
    }
    if (Takes(reader, id)) return static_cast<long>(got);
    if (waits_long) {
        // Woken twice in a row by command traffic: leave the node to it until it is quiet.
        const auto now = SteadyClock::now();
        if (BusyLocked(now) && now - reader.last_foreign < kQuiet) reader.parked = true;
        reader.last_foreign = now;
    }
    return 0;
}

}  // namespace lumora
