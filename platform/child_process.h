#pragma once
// A helper program that Lumora starts and reaps (the audio-capture helper). It is
// started as every child of ours is (Spawn): with posix_spawn, standard input from
// /dev/null, default signal handling and an empty signal mask (whatever the starting
// thread blocks), in a process group of its own so a Ctrl-C meant for Lumora does not
// reach it. It is never killed: helpers end on their own when Lumora tells them or
// when its bus goes away.
//
// One owner at a time; not thread-safe. The destructor reaps a child that has ended
// and logs one that still runs (the system reaps it once Lumora is gone).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

class ChildProcess {
public:
    struct Spawned {
        pid_t pid = -1;
        int pidfd = -1;  // -1 where the kernel has no pidfds
    };
    // Starts argv[0] (looked up on PATH when `searchPath` and it holds no '/') as
    // described above; the caller owns the pid and the pidfd. Nothing, with the reason,
    // when it could not be started.
    static std::optional<Spawned> Spawn(const std::vector<std::string>& argv, bool searchPath, std::string* error);

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `args` (argv[1] on). False with the reason when it could
    // not be started (no such file, not executable, ...) or a child is still held.
    bool Start(const std::filesystem::path& program, const std::vector<std::string>& args, std::string* error);

    // True from Start until the child has been reaped.
    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Readable once the child has ended (a pidfd); -1 when the kernel has none, then
    // only TryReap tells.
    int PollFd() const { return pidfd_; }
    // Reaps the child when it has ended; true when it has been reaped (now or before).
    bool TryReap();
    // Waits at most `bound` for the child to end and reaps it; true when reaped.
    bool WaitFor(std::chrono::milliseconds bound);
    // Exit code of the reaped child; 128 + signal when a signal ended it.
    std::optional<int> ExitCode() const { return exit_code_; }

private:
    void Forget();

    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> exit_code_;
};

}  // namespace lumora
