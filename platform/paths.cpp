/*
 * Resolves every folder the program uses from the environment, the passwd database and /proc.
 * XdgFolder prefers an absolute XDG variable and falls back to HomeFolder plus a fixed suffix. The
 * product folders and the lock and socket files append kProductName to those results, and an empty
 * path from any lower step passes up unchanged. RuntimeFolder is the one step that touches the
 * disk: it creates a per-user folder and checks it through IsPrivateFolder, and it runs again on
 * every InstanceLockFile and BusSocketFile call.
 */
#include "platform/paths.h"

#include "platform/logger.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace lumora {
namespace {

constexpr const char* kTag = "paths";

// A folder we may keep a lock and a socket in: a real directory (no symlink), ours,
// and closed to group and others.
bool IsPrivateFolder(const std::filesystem::path& folder, bool repairMode) {
    struct stat st {};
    // lstat, not stat, so a symlink at the path is seen as a symlink and fails the S_ISDIR test
    // instead of being followed to a folder someone else chose.
    if (lstat(folder.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    // 077 covers every group and other permission bit. In repair mode a folder of ours with any of
    // them set is narrowed to 0700; otherwise it is refused.
    if ((st.st_mode & 077) != 0) {
        if (!repairMode || chmod(folder.c_str(), 0700) != 0) return false;
    }
    return true;
}

}  // namespace

std::filesystem::path Paths::ExecutableFolder() {
    std::vector<char> buffer(256);
    for (;;) {
        // readlink adds no terminating NUL and silently cuts long targets, so a result that fills
        // the whole buffer may be truncated. It is retried with a doubled buffer (256, 512, and so
        // on up to 65536 bytes); past that the empty path is returned.
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            LOG_ERROR(kTag, "cannot read /proc/self/exe: %s", std::strerror(errno));
            return {};
        }
        if (static_cast<size_t>(n) < buffer.size())
            return std::filesystem::path(std::string(buffer.data(), static_cast<size_t>(n))).parent_path();
        if (buffer.size() >= 65536) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path Paths::ShippedDataFolder() { return ShippedDataFolder(ExecutableFolder()); }

std::filesystem::path Paths::ShippedDataFolder(const std::filesystem::path& executableFolder) {
    if (executableFolder.empty()) return {};
    std::error_code error;
    if (std::filesystem::is_directory(executableFolder / "skin", error)) return executableFolder;
    // For an executable in /usr/bin this gives /usr/share/lumora. Errors from is_directory go into
    // error and just count as "not a folder".
    const std::filesystem::path installed = (executableFolder / ".." / "share" / "lumora").lexically_normal();
    if (std::filesystem::is_directory(installed / "skin", error)) return installed;
    return executableFolder;
}

std::filesystem::path Paths::HomeFolder() {
    // A relative or empty HOME is ignored; the home folder then comes from the passwd entry of the
    // effective user.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no bound, and 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::filesystem::path Paths::XdgFolder(const char* variable, std::string_view fallbackUnderHome) {
    // With XDG_DATA_HOME unset and HOME=/home/u, DataHome yields /home/u/.local/share.
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    return home / fallbackUnderHome;
}

std::filesystem::path Paths::DataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path Paths::ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path Paths::RuntimeFolder() {
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && value[0] == '/') {
        if (IsPrivateFolder(value, false)) return value;
        LOG_WARNING(kTag, "XDG_RUNTIME_DIR %s is not a private folder of this user; using a fallback", value);
    }
    std::filesystem::path base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && tmp[0] == '/') base = tmp;
    // For uid 1000 with no TMPDIR this is /tmp/lumora-1000; the uid in the name keeps users apart
    // in a shared temporary folder.
    std::filesystem::path folder = base / ("lumora-" + std::to_string(geteuid()));
    // mkdir applies 0700 minus the umask, which can only remove bits. EEXIST is accepted because
    // an earlier run, or an earlier call in this run, leaves the folder behind; the check below
    // decides whether it may be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        LOG_ERROR(kTag, "cannot create runtime folder %s: %s", folder.c_str(), std::strerror(errno));
        return {};
    }
    // Someone else may have made it first to catch our socket: never use it then.
    if (!IsPrivateFolder(folder, true)) {
        LOG_ERROR(kTag, "runtime folder %s is not a private folder owned by this user", folder.c_str());
        return {};
    }
    return folder;
}

std::filesystem::path Paths::ProductDataFolder() {
    std::filesystem::path home = DataHome();
    return home.empty() ? home : home / kProductName;
}

std::filesystem::path Paths::ProductConfigFolder() {
    std::filesystem::path home = ConfigHome();
    return home.empty() ? home : home / kProductName;
}

std::filesystem::path Paths::InstanceLockFile() {
    std::filesystem::path folder = RuntimeFolder();
    return folder.empty() ? folder : folder / (std::string(kProductName) + ".lock");
}

std::filesystem::path Paths::BusSocketFile() {
    std::filesystem::path folder = RuntimeFolder();
    return folder.empty() ? folder : folder / (std::string(kProductName) + ".sock");
}

bool Paths::EnsureFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    std::error_code error;
    // The result of create_directories is not checked: a folder that already exists is fine, and
    // the is_directory test below decides success.
    std::filesystem::create_directories(folder, error);
    if (std::filesystem::is_directory(folder, error)) return true;
    LOG_ERROR(kTag, "cannot create folder %s: %s", folder.c_str(), error.message().c_str());
    return false;
}

}  // namespace lumora
