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

std::optional<ChildProcess::Spawned> ChildProcess::Spawn(const std::vector<std::string>& argv, bool searchPath,
                                                        std::string* error) {
    if (argv.empty() || argv[0].empty()) {
        if (error) *error = "no program to start";
        return std::nullopt;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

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
    const int rc = searchPath ? posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ)
                              : posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error) *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return std::nullopt;
    }
    Spawned child{pid, static_cast<int>(syscall(SYS_pidfd_open, pid, 0))};
    if (child.pidfd < 0) LOG_DEBUG(kTag, "no pidfd for %d: %s", static_cast<int>(pid), std::strerror(errno));
    return child;
}

bool ChildProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& args,
                         std::string* error) {
    if (pid_ > 0 && !TryReap()) {
        if (error) *error = "the previous child still runs";
        return false;
    }
    Forget();
    exit_code_.reset();

    std::vector<std::string> argv;
    argv.push_back(program.string());
    argv.insert(argv.end(), args.begin(), args.end());
    const std::optional<Spawned> child = Spawn(argv, false, error);
    if (!child) return false;
    pid_ = child->pid;
    pidfd_ = child->pidfd;
    LOG_INFO(kTag, "started %s as %d", argv[0].c_str(), static_cast<int>(pid_));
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
