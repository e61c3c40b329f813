#pragma once
// A private D-Bus daemon standing in for the system bus, with a stand-in for logind
// on it: owns "org.freedesktop.login1", answers Inhibit with the write end of a pipe
// (as logind does; it watches the read end to see the lock dropped) and emits
// PrepareForSleep on request. Its bus connection lives on its own thread.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/temp_folder.h"

extern char** environ;

namespace lumora::testing {

class FakeLogind {
public:
    struct Inhibit {
        std::string what, who, why, mode;
    };

    FakeLogind() {
        address_ = "unix:path=" + (folder_.Path() / "bus").string();
        const std::string listen = "--address=" + address_;
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", listen.c_str(), nullptr};
        // Its complaints about fd limits are no business of the tests.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            daemon_ = -1;
            return;
        }
        // The socket's file appears when the daemon binds it, a moment before it listens: a
        // loaded machine refuses the first connection now and then, so try for up to 5 s.
        for (int i = 0; i < 500 && !(logind_ = Connect()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stranger_ = Connect();
        if (!logind_ || !stranger_) return;
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Inhibit", "ssss", "h", &FakeLogind::OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
            SD_BUS_VTABLE_END,
        };
        sd_bus_add_object_vtable(logind_, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                 vtable, this);
        ready_ = sd_bus_request_name(logind_, "org.freedesktop.login1", 0) >= 0;
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeLogind() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        sd_bus_flush_close_unref(logind_);
        sd_bus_flush_close_unref(stranger_);
        for (int fd : held_) ::close(fd);
        if (daemon_ > 0) {
            ::kill(daemon_, SIGTERM);
            ::waitpid(daemon_, nullptr, 0);
        }
    }

    bool Ready() const { return ready_; }
    const std::string& Address() const { return address_; }

    // Emitted from the fake's thread; `from_logind` false sends it from another connection.
    void EmitPrepareForSleep(bool going_to_sleep, bool from_logind = true) {
        std::lock_guard lock(mutex_);
        actions_.push_back([this, going_to_sleep, from_logind] {
            sd_bus_emit_signal(from_logind ? logind_ : stranger_, "/org/freedesktop/login1",
                               "org.freedesktop.login1.Manager", "PrepareForSleep", "b", going_to_sleep ? 1 : 0);
        });
    }
    std::vector<Inhibit> Inhibits() const {
        std::lock_guard lock(mutex_);
        return inhibits_;
    }
    // Delay locks handed out and not yet closed by the client.
    int LocksHeld() const {
        std::lock_guard lock(mutex_);
        int held = 0;
        for (int fd : held_) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 0) == 0) ++held;
        }
        return held;
    }

private:
    sd_bus* Connect() {
        sd_bus* bus = nullptr;
        if (sd_bus_new(&bus) < 0) return nullptr;
        if (sd_bus_set_address(bus, address_.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
            sd_bus_start(bus) < 0)
            return sd_bus_flush_close_unref(bus);
        return bus;
    }
    static int OnInhibit(sd_bus_message* m, void* self, sd_bus_error*) {
        auto* fake = static_cast<FakeLogind*>(self);
        const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        if (sd_bus_message_read(m, "ssss", &what, &who, &why, &mode) < 0) return -EINVAL;
        int pipe_fds[2];
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return -errno;
        {
            std::lock_guard lock(fake->mutex_);
            fake->inhibits_.push_back({what, who, why, mode});
            fake->held_.push_back(pipe_fds[0]);
        }
        const int rc = sd_bus_reply_method_return(m, "h", pipe_fds[1]);
        ::close(pipe_fds[1]);
        return rc;
    }
    void Run() {
        while (!stopping_) {
            std::deque<std::function<void()>> actions;
            {
                std::lock_guard lock(mutex_);
                actions.swap(actions_);
            }
            for (auto& action : actions) action();
            while (sd_bus_process(logind_, nullptr) > 0) {
            }
            while (sd_bus_process(stranger_, nullptr) > 0) {
            }
            sd_bus_wait(logind_, 5000);
        }
    }

    TempFolder folder_;
    std::string address_;
    pid_t daemon_ = -1;
    sd_bus* logind_ = nullptr;
    sd_bus* stranger_ = nullptr;
    bool ready_ = false;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> actions_;
    std::vector<Inhibit> inhibits_;
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace lumora::testing
