#pragma once
// Lets a worker sleep until a deadline, until someone has new work for it, or until its
// stop event is set, whichever comes first: an eventfd polled beside the stop event's.
// Signal may come from any thread and is never lost: a signal given while the worker is
// busy makes its next wait return at once.

#include <chrono>

#include "platform/clock.h"

namespace lumora {

class StopEvent;

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void Signal();
    // Waits at most `timeout` (negative: none; max(): without a time limit). True when
    // woken by a signal (which is consumed) or the stop event, false on the time-out.
    bool Wait(const StopEvent& stop, std::chrono::nanoseconds timeout);

private:
    int fd_ = -1;
};

}  // namespace lumora
