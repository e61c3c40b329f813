#pragma once
// Keeps the audio-capture helper (lumora-audio beside lumora) running for the main
// window, and speaks to it over the bus.
//
// The watch thread ("audio-watch") starts the helper when its lock file is not held,
// waits for it to join the bus and gives it the hand-shake (0 with the window, 3, 1).
// While the helper it started runs, the thread sleeps on the child's pidfd and its
// stop event, so it wakes only when the helper ends or it is told to stop; a helper
// it did not start is checked once a second. A helper that cannot be started, or that
// ends with an error before it reached the bus, is a failed start: the first of a run
// of failures is reported (OnStartFailed, on the watch thread), and the next try
// waits 1 s, doubling up to 60 s, until a start succeeds.
//
// Stop joins the thread. The commands and the colour may be sent from any thread;
// each group is sent only while the helper is on the bus. The destructor waits a
// moment for the helper it started to end, and reaps it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "lighting/audio_records.h"
#include "platform/bus_server.h"
#include "platform/child_process.h"
#include "platform/worker_thread.h"

namespace lumora {

class AudioRecorderWatch {
public:
    struct Options {
        std::filesystem::path program;   // the helper's executable
        std::filesystem::path lockFile;  // held by a running helper
        std::uint64_t window = 0;        // lParam of the first hand-shake command
        std::chrono::milliseconds checkPeriod{1000};
        std::chrono::milliseconds joinWait{5000};  // time a started helper has to reach the bus
        std::chrono::milliseconds firstRetry{1000};
        std::chrono::milliseconds lastRetry{60000};
        std::chrono::milliseconds endWait{1000};   // time the helper has to end at the destructor
    };
    using StartFailed = std::function<void(const std::string& reason)>;

    // The lock file and the program by default: the runtime folder and beside the program.
    static std::filesystem::path DefaultLockFile();

    AudioRecorderWatch(BusServer& bus, Options options, StartFailed onStartFailed);
    ~AudioRecorderWatch();
    AudioRecorderWatch(const AudioRecorderWatch&) = delete;
    AudioRecorderWatch& operator=(const AudioRecorderWatch&) = delete;

    bool Start();
    void Stop();

    // True while the helper is on the bus (its "window" is found).
    bool HelperOnBus() const;
    // 0 (window), 3, 1, and 2 at once when no effect wants the sound; false when the
    // helper is not on the bus.
    bool Handshake();
    // Whether an effect wants the sound: 1 (capture while something plays) or 2 (stop)
    // goes to the helper when this changes, and after every hand-shake. Wanted at first.
    void SetWanted(bool wanted);
    bool Wanted() const { return wanted_; }
    // 2, 4, 5: stop, let go of the sound server, quit.
    bool SendEndCommands();
    bool SendCommand(std::uint64_t command, std::int64_t value);
    // The colour record (WM_COPYDATA 10).
    bool SendColour(const AudioRecords::Colour& colour);

    // Counters for tests and diagnostics.
    unsigned Starts() const;
    unsigned FailedStarts() const;

private:
    void Run(const StopEvent& stop);
    // Starts the helper and waits for it on the bus; false for a failed start.
    bool Launch(const StopEvent& stop, std::string& reason);
    // Waits until the stop event is set, the child ends (when `child`) or `timeout` passes; true when stopped.
    bool Sleep(const StopEvent& stop, std::chrono::milliseconds timeout, bool child);

    BusServer& bus_;
    Options options_;
    StartFailed on_start_failed_;
    ChildProcess child_;  // watch thread while it runs; the owner's afterwards
    std::atomic<bool> wanted_{true};
    mutable std::mutex mutex_;
    unsigned starts_ = 0;
    unsigned failed_starts_ = 0;
    WorkerThread thread_{"audio-watch"};
};

}  // namespace lumora
