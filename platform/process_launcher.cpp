/*
 * Launches detached children and reaps them on a background thread. Launch spawns under the mutex,
 * records the pid and pidfd in children_, starts the reaper on first use, and writes the wake
 * eventfd so the reaper rebuilds its poll set. Reap polls the stop fd, the wake fd and every
 * pidfd, then calls waitpid with WNOHANG on every recorded child. Stop sets stopped_ before
 * joining the reaper, so no later Launch can start it again.
 */
#include "platform/process_launcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/child_process.h"
#include "platform/logger.h"

namespace lumora {
namespace {

constexpr const char* kTag = "process";
// How often children without a pidfd are looked at.
constexpr int kFallbackPollMs = 1000;

}  // namespace

ProcessLauncher::ProcessLauncher() {
    // The fd is non-blocking, so Wake never stalls when the counter is full and Reap can drain it
    // until read fails. Without this fd, Launch refuses every child.
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) LOG_ERROR(kTag, "no wake-up event for the reaper (errno %d)", errno);
}

ProcessLauncher::~ProcessLauncher() {
    Stop();
    // Closed only after Stop has joined the reaper, which polls and reads this fd.
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

std::optional<std::filesystem::path> ProcessLauncher::FindProgram(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // A name containing a slash is taken as a path, relative to the current folder when not
    // absolute, and is only checked for execute permission.
    if (name.find('/') != std::string_view::npos) {
        if (::access(std::string(name).c_str(), X_OK) == 0) return std::filesystem::path(name);
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // Empty entries, as in "/usr/bin::/bin" or after a trailing colon, are skipped rather than
        // taken to mean the current folder.
        if (!dir.empty()) {
            const std::filesystem::path candidate = std::filesystem::path(dir) / name;
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

std::optional<pid_t> ProcessLauncher::Launch(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return std::nullopt;
    // The lock is held through the spawn. A Stop running at the same time therefore either makes
    // this launch refuse, or finds the child in children_ and closes its pidfd.
    std::unique_lock lock(mutex_);
    if (stopped_ || wake_fd_ < 0) {
        LOG_WARNING(kTag, "%s not started: the launcher is stopped", argv[0].c_str());
        return std::nullopt;
    }
    if (!reaper_.Running() && !reaper_.Start([this](const StopEvent& stop) { Reap(stop); })) return std::nullopt;

    std::string error;
    const std::optional<ChildProcess::Spawned> child = ChildProcess::Spawn(argv, true, &error);
    if (!child) {
        LOG_WARNING(kTag, "%s", error.c_str());
        return std::nullopt;
    }
    // Children without a pidfd are looked at now and then.
    children_.push_back(Child{child->pid, child->pidfd});
    lock.unlock();
    LOG_INFO(kTag, "started %s (%d)", argv[0].c_str(), child->pid);
    // Without this write, the reaper could stay asleep in poll with a set that lacks the new
    // child's pidfd.
    Wake();
    return child->pid;
}

size_t ProcessLauncher::Running() const {
    std::lock_guard lock(mutex_);
    return children_.size();
}

void ProcessLauncher::Wake() {
    const uint64_t one = 1;
    // EAGAIN means the counter is already nonzero, so a wake-up is pending anyway.
    if (::write(wake_fd_, &one, sizeof one) < 0 && errno != EAGAIN) LOG_ERROR(kTag, "wake failed: errno %d", errno);
}

void ProcessLauncher::Stop() {
    {
        std::lock_guard lock(mutex_);
        // stopped_ is set before the join so that Launch cannot start the reaper again between the
        // join and the clearing below.
        stopped_ = true;
    }
    reaper_.Stop();
    std::lock_guard lock(mutex_);
    for (Child& child : children_) {
        // A child that has ended meanwhile is reaped; the others run on without us.
        ::waitpid(child.pid, nullptr, WNOHANG);
        if (child.pidfd >= 0) ::close(child.pidfd);
    }
    children_.clear();
}

void ProcessLauncher::Reap(const StopEvent& stop) {
    std::vector<pollfd> fds;
    while (!stop.IsSet()) {
        bool fallback = false;
        // The set is rebuilt on every pass because children come and go. poll ignores the stop
        // entry when PollFd() is -1.
        fds.assign({pollfd{stop.PollFd(), POLLIN, 0}, pollfd{wake_fd_, POLLIN, 0}});
        {
            std::lock_guard lock(mutex_);
            for (const Child& child : children_) {
                if (child.pidfd >= 0)
                    fds.push_back(pollfd{child.pidfd, POLLIN, 0});
                else
                    fallback = true;
            }
        }
        // Without a stop fd the event is looked at now and then too.
        const int timeout = fallback || stop.PollFd() < 0 ? kFallbackPollMs : -1;
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            LOG_ERROR(kTag, "reaper poll failed: errno %d", errno);
            return;
        }
        uint64_t drained = 0;
        // Drains the wake counter so that the next poll blocks again; because the fd is
        // non-blocking, the loop ends when read fails.
        while (::read(wake_fd_, &drained, sizeof drained) > 0) {
        }
        // Every child that has ended, pidfd or not, is reaped now.
        std::lock_guard lock(mutex_);
        for (auto it = children_.begin(); it != children_.end();) {
            int status = 0;
            // waitpid returns 0 while the child still runs. Only a return of the child's own pid
            // removes it from the list, and status is the raw wait status.
            if (::waitpid(it->pid, &status, WNOHANG) != it->pid) {
                ++it;
                continue;
            }
            LOG_INFO(kTag, "%d ended (status %d)", it->pid, status);
            if (it->pidfd >= 0) ::close(it->pidfd);
            it = children_.erase(it);
        }
    }
}

}  // namespace lumora
