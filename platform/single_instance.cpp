/*
 * Implements the per-user instance lock as an flock on a file kept open in fd_. fd_ >= 0 is the
 * only sign that the lock is held: it is set only after flock succeeds and reset by Release.
 */
#include "platform/single_instance.h"

#include "platform/logger.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumora {

SingleInstance::SingleInstance() : SingleInstance(Paths::InstanceLockFile()) {}

SingleInstance::SingleInstance(std::filesystem::path lockFile) : lockFile_(std::move(lockFile)) {}

SingleInstance::~SingleInstance() { Release(); }

SingleInstance::Result SingleInstance::TryAcquire() {
    if (fd_ >= 0) return Result::Acquired;
    error_.clear();
    if (lockFile_.empty()) {
        error_ = "no runtime folder for the instance lock";
        LOG_ERROR("instance", "%s", error_.c_str());
        return Result::Failed;
    }
    // O_NOFOLLOW makes the open fail on a symlink planted at the lock path. O_CLOEXEC keeps the
    // descriptor, and with it the lock, out of launched programs, which could otherwise go on
    // holding the lock after this process ends.
    int fd = open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = "cannot open " + lockFile_.string() + ": " + std::strerror(errno);
        LOG_ERROR("instance", "%s", error_.c_str());
        return Result::Failed;
    }
    // A file left by an older version, or made under another umask, is closed to others too.
    if (fchmod(fd, 0600) != 0) LOG_DEBUG("instance", "cannot restrict %s to its owner", lockFile_.c_str());
    int rc;
    do {
        // With LOCK_NB, flock returns at once with EWOULDBLOCK when another open file holds the
        // lock; only EINTR is retried.
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int saved = errno;
        close(fd);
        if (saved == EWOULDBLOCK) {
            LOG_INFO("instance", "another instance holds %s", lockFile_.c_str());
            return Result::AlreadyRunning;
        }
        error_ = "cannot lock " + lockFile_.string() + ": " + std::strerror(saved);
        LOG_ERROR("instance", "%s", error_.c_str());
        return Result::Failed;
    }
    fd_ = fd;
    // The holder's pid, for people looking at the folder; nothing reads it back.
    std::string pid = std::to_string(getpid()) + "\n";
    // Truncating first keeps a shorter pid from leaving trailing digits of an older, longer one.
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        LOG_DEBUG("instance", "cannot write the pid into %s", lockFile_.c_str());
    LOG_INFO("instance", "holding %s", lockFile_.c_str());
    return Result::Acquired;
}

bool SingleInstance::HeldByAnyone(const std::filesystem::path& lockFile) {
    // A missing lock file means nobody holds the lock, so a failed open reports false.
    int fd = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    int rc;
    do {
        rc = flock(fd, LOCK_SH | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    // Our shared lock is refused only while some process holds the exclusive one; any other
    // failure counts as not held.
    const bool held = rc != 0 && errno == EWOULDBLOCK;
    close(fd);  // drops the shared lock when we got it
    return held;
}

void SingleInstance::Release() {
    // Repeated calls return here, so the destructor does nothing after an explicit Release.
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}

}  // namespace lumora
