/*
 * Backs the emulated input node with socket pairs: Open keeps one end of a new non-blocking
 * sequenced-packet pair in streams_ and hands back the other, and Emit sends each event with its
 * SYN_REPORT as one packet to every kept end. A full stream loses that event but stays open; any
 * other send failure closes and forgets the stream, and the destructor closes the rest.
 */
#include "sim/sim_input_device.h"

#include <cerrno>
#include <cstring>
#include <linux/input.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/logger.h"

namespace lumora {

SimInputDevice::~SimInputDevice() {
    std::lock_guard lock(mutex_);
    for (int fd : streams_) ::close(fd);
}

int SimInputDevice::Open() {
    int pair[2];
    // Packets keep the records of one event together, as a read of a real node does.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    std::lock_guard lock(mutex_);
    streams_.push_back(pair[0]);
    return pair[1];
}

std::size_t SimInputDevice::Emit(std::uint16_t type, std::uint16_t code, std::int32_t value) {
    // Both records share one timestamp; the second is a bare EV_SYN/SYN_REPORT whose value stays
    // zero from the memset.
    struct input_event records[2];
    std::memset(records, 0, sizeof records);
    timeval now{};
    ::gettimeofday(&now, nullptr);
    records[0].input_event_sec = now.tv_sec;
    records[0].input_event_usec = now.tv_usec;
    records[0].type = type;
    records[0].code = code;
    records[0].value = value;
    records[1].input_event_sec = now.tv_sec;
    records[1].input_event_usec = now.tv_usec;
    records[1].type = EV_SYN;
    records[1].code = SYN_REPORT;

    std::lock_guard lock(mutex_);
    std::size_t reached = 0;
    for (auto it = streams_.begin(); it != streams_.end();) {
        // MSG_NOSIGNAL keeps a reader that closed its end from raising SIGPIPE; that send fails
        // instead, and the stream is dropped in the last branch.
        if (::send(*it, records, sizeof records, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(sizeof records)) {
            ++reached;
            ++it;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A reader that does not keep up loses events, as with a full kernel buffer.
            LOG_WARNING("sim", "an input reader is behind; event dropped");
            ++it;
        } else {
            ::close(*it);
            it = streams_.erase(it);
        }
    }
    return reached;
}

std::size_t SimInputDevice::Streams() const {
    std::lock_guard lock(mutex_);
    return streams_.size();
}

}  // namespace lumora
