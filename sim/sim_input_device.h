#pragma once
// The input node the kernel makes for an emulated keyboard or mouse: a stream of
// struct input_event records (evdev format), as the evdev reader reads from
// /dev/input. Like a real node, every Open gives the reader its own stream, and an
// event reaches the streams open at that moment only: nothing waits for a reader
// that comes later. A stream is one end of a socket pair; a reader that closes its
// end is forgotten at the next event.
//
// All methods may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace lumora {

class SimInputDevice {
public:
    SimInputDevice() = default;
    // Hangs up every open stream.
    ~SimInputDevice();
    SimInputDevice(const SimInputDevice&) = delete;
    SimInputDevice& operator=(const SimInputDevice&) = delete;

    // The reader's end of a new stream (non-blocking); -1 with errno set on failure.
    int Open();
    // One event followed by its SYN_REPORT; the number of streams it reached.
    std::size_t Emit(std::uint16_t type, std::uint16_t code, std::int32_t value);
    // Streams open now (readers that closed theirs are counted until the next Emit).
    std::size_t Streams() const;

private:
    mutable std::mutex mutex_;
    std::vector<int> streams_;  // our ends
};

}  // namespace lumora
