#include "platform/wake_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/logger.h"
#include "platform/stop_event.h"

namespace lumora {
namespace {
// Without the eventfds a waiter still notices a stop and a signal this often.
constexpr std::chrono::milliseconds kFallbackSlice{10};
}  // namespace

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) LOG_ERROR("threads", "cannot create a wake eventfd: %s", std::strerror(errno));
}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) close(fd_);
}

void WakeSignal::Signal() {
    if (fd_ < 0) return;
    const std::uint64_t one = 1;
    // The counter saturates far beyond anything we add; EAGAIN would only mean "already signalled".
    [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
}

bool WakeSignal::Wait(const StopEvent& stop, std::chrono::nanoseconds timeout) {
    if (stop.IsSet()) return true;
    if (timeout < std::chrono::nanoseconds::zero()) timeout = std::chrono::nanoseconds::zero();
    const bool endless = timeout == std::chrono::nanoseconds::max();
    if (fd_ < 0 || stop.PollFd() < 0) {
        const auto slice = endless ? kFallbackSlice : std::min<std::chrono::nanoseconds>(timeout, kFallbackSlice);
        return stop.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(slice));
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop.PollFd(), POLLIN, 0}};
    timespec limit{};
    if (!endless) {
        // Rounded up to the next microsecond: waking a hair early would only loop once more.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
        limit.tv_sec = static_cast<time_t>(std::min<long long>(seconds.count(), 1LL << 30));
        limit.tv_nsec = static_cast<long>((timeout - seconds).count());
    }
    for (;;) {
        const int n = ppoll(fds, 2, endless ? nullptr : &limit, nullptr);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        break;
    }
    if (fds[0].revents & POLLIN) {
        std::uint64_t value = 0;
        [[maybe_unused]] ssize_t r = read(fd_, &value, sizeof value);
    }
    return true;
}

}  // namespace lumora
