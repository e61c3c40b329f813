#pragma once
// Starts other programs (the desktop's own settings, our helpers) without waiting for
// them, and reaps each one when it ends, so that none is left a zombie. The children
// start as every child of ours does (ChildProcess::Spawn): /dev/null for input, default
// signal handling, an empty signal mask (ours blocks the termination signals) and a
// process group of their own, so a Ctrl-C meant for us does not end them.
//
// Threads: Launch and Running from any thread. A thread ("reaper") waits on the
// children's pidfds from the first launch until Stop; it sleeps in poll() while they run.
// Children still running at Stop are left to run: the system reaps them once we are gone.

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/worker_thread.h"

namespace lumora {

class ProcessLauncher {
public:
    ProcessLauncher();
    // Stops.
    ~ProcessLauncher();
    ProcessLauncher(const ProcessLauncher&) = delete;
    ProcessLauncher& operator=(const ProcessLauncher&) = delete;

    // argv[0] is looked up on PATH unless it holds a '/'. The child's pid, or nothing
    // (logged) when it could not be started.
    std::optional<pid_t> Launch(const std::vector<std::string>& argv);
    // Children started and not yet reaped.
    size_t Running() const;
    // Joins the reaper; later launches are refused.
    void Stop();

    // The executable file a program name stands for on PATH; nothing when there is none.
    static std::optional<std::filesystem::path> FindProgram(std::string_view name);

private:
    struct Child {
        pid_t pid = -1;
        int pidfd = -1;  // -1 where the kernel has no pidfds: such children are looked at now and then
    };
    void Reap(const StopEvent& stop);
    void Wake();

    mutable std::mutex mutex_;
    std::vector<Child> children_;  // guarded by mutex_
    bool stopped_ = false;         // guarded by mutex_
    int wake_fd_ = -1;
    WorkerThread reaper_{"reaper"};
};

}  // namespace lumora
