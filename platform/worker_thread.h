#pragma once
// A worker thread with its own stop event. Stop() sets the event, waits a bounded
// time for the body to return and then joins: a thread is never detached or killed.
// A body that overstays the bound is logged and still joined, so bodies must only
// block on things the stop event interrupts (the event itself, poll with PollFd()), or
// on things the stop's interrupt ends (an abortable read): the interrupt is called
// again and again until the body has returned, because a blocking call may begin just
// after one interrupt has passed.
//
// The thread is named after the worker (Linux keeps the first 15 characters).

#include "platform/stop_event.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace lumora {

class WorkerThread {
public:
    // The body runs once and must return soon after the event is set.
    using Body = std::function<void(const StopEvent& stop)>;
    // One pass of a loop body; returns how long to wait on the stop event before the
    // next pass (kUntilStopped: no further pass until the worker is stopped).
    using Pass = std::function<std::chrono::milliseconds(const StopEvent& stop)>;
    // Ends whatever a body blocks on; called from the stopping thread.
    using Interrupt = std::function<void()>;

    static constexpr std::chrono::milliseconds kDefaultStopBound{1000};
    static constexpr std::chrono::milliseconds kUntilStopped = std::chrono::milliseconds::max();

    explicit WorkerThread(std::string name);
    // Stops with the default bound and no interrupt.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the body with the event reset; false when a thread is already running
    // (Stop it first) or the thread could not be created.
    bool Start(Body body);
    // The usual worker pattern: wait `first_wait` on the stop event, then run a pass each
    // time the wait the previous pass asked for times out, until the event is set.
    bool StartLoop(Pass pass, std::chrono::milliseconds first_wait = std::chrono::milliseconds(1));

    // Sets the event, waits at most `bound` for the body to return, then joins.
    // True when the body left within the bound (or nothing was running). Called from
    // the worker itself it only sets the event and returns false: a thread cannot join itself.
    bool Stop(std::chrono::milliseconds bound = kDefaultStopBound);
    // The same, calling `interrupt` every few milliseconds until the body has returned.
    bool Stop(const Interrupt& interrupt, std::chrono::milliseconds bound = kDefaultStopBound);

    // True from Start until the body has returned.
    bool Running() const;
    const std::string& Name() const { return name_; }
    const StopEvent& Event() const { return stop_; }

private:
    std::string name_;
    StopEvent stop_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    bool running_ = false;
    bool stopping_ = false;
};

}  // namespace lumora
