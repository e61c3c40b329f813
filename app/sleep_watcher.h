#pragma once
// Tells the program when the system goes to sleep and when it wakes, from
// systemd-logind's PrepareForSleep signal on the system bus (sd-bus). While it runs
// it holds a "delay" sleep inhibitor, so the handler for going to sleep finishes (the
// pages stop driving the device lighting) before the system sleeps; the lock is
// dropped once the handler returned and taken again on waking. Without a system bus
// or logind nothing happens: the program just never hears of sleep.
//
// The handler runs on the watcher's thread ("sleep"); its stop token is set when
// Stop() is called, so a handler waiting on the UI thread can give up.

#include <atomic>
#include <functional>
#include <stop_token>
#include <string>

#include "platform/worker_thread.h"

struct sd_bus;

namespace lumora {

class SleepWatcher {
public:
    using Handler = std::function<void(bool going_to_sleep, std::stop_token stop)>;

    SleepWatcher() = default;
    ~SleepWatcher();
    SleepWatcher(const SleepWatcher&) = delete;
    SleepWatcher& operator=(const SleepWatcher&) = delete;

    // Connects to the bus at `address` (a D-Bus address; empty: the system bus) and
    // starts listening; false when there is no such bus (logged, nothing started).
    bool Start(Handler handler, const std::string& address = {});
    void Stop();
    bool Running() const { return thread_.Running(); }
    // The sleep inhibitor is held right now (tests).
    bool HoldsInhibitor() const { return inhibitor_.load() >= 0; }

    // PrepareForSleep arrived (the bus callback, on the watcher's thread).
    void OnPrepareForSleep(bool going_to_sleep);

private:
    void Run(const StopEvent& stop);
    void TakeInhibitor();
    void DropInhibitor();

    Handler handler_;
    sd_bus* bus_ = nullptr;
    std::atomic<int> inhibitor_{-1};
    std::stop_source stop_source_;
    WorkerThread thread_{"sleep"};
};

}  // namespace lumora
