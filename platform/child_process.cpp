#include "platform/child_process.h"

#include "platform/logger.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lumora {

namespace {
constexpr const char* kTag = "process";
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    if (!TryReap()) LOG_INFO(kTag, "helper %d still runs; it ends on its own", static_cast<int>(pid_));
    Forget();
}

void ChildProcess::Forget() {
    if (pidfd_ >= 0) close(pidfd_);
    pidfd_ = -1;
    pid_ = -1;
}

bool ChildProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                         std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    if (pid_ > 0 && !TryReap()) return fail("the previous child still runs");
    Forget();
    exit_code_.reset();

    std::vector<std::string> storage;
    storage.push_back(program.string());
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    // glibc reports a failed exec here, so a missing or unusable file is an error now.
    const int rc = posix_spawn(&pid, storage[0].c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return fail("cannot start " + storage[0] + ": " + std::strerror(rc));
    pid_ = pid;
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd_ < 0) LOG_DEBUG(kTag, "no pidfd for helper %d: %s", static_cast<int>(pid), std::strerror(errno));
    LOG_INFO(kTag, "started %s as %d", storage[0].c_str(), static_cast<int>(pid));
    return true;
}

bool ChildProcess::TryReap() {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid_, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) return false;
    if (done < 0) {
        // Someone else reaped it (or it was never ours): nothing is left to wait for.
        LOG_WARNING(kTag, "cannot wait for helper %d: %s", static_cast<int>(pid_), std::strerror(errno));
        exit_code_ = -1;
    } else if (WIFEXITED(status)) {
        exit_code_ = WEXITSTATUS(status);
    } else {
        exit_code_ = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    LOG_INFO(kTag, "helper %d ended with %d", static_cast<int>(pid_), *exit_code_);
    Forget();
    return true;
}

bool ChildProcess::WaitFor(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (TryReap()) return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (pidfd_ >= 0) {
            pollfd p{pidfd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return TryReap();
        } else {
            usleep(10000);
        }
    }
}

}  // namespace lumora
