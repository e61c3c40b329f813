/*
 * Tells a handler when the system goes to sleep and wakes up, from logind's PrepareForSleep
 * signal, and holds a delay inhibitor fd while awake. Start connects to the system bus or to the
 * given address, subscribes to the signal with the watcher as userdata, then starts a thread
 * running Run. Run first takes the inhibitor, then dispatches bus messages and polls the bus fd
 * together with the stop event. Each signal reaches OnPrepareForSleep, which runs the handler and
 * then drops the inhibitor on sleep or takes a new one on waking. Stop ends the thread before
 * closing the inhibitor and the bus.
 */
#include "app/sleep_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/logger.h"

namespace lumora {
namespace {

constexpr const char* kTag = "sleep";
constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// A signal whose boolean argument cannot be read is logged and otherwise ignored; the handler does
// not run for it.
int PrepareForSleepSignal(sd_bus_message* message, void* self, sd_bus_error* /*error*/) {
    int going = 0;
    if (sd_bus_message_read(message, "b", &going) < 0) {
        LOG_WARNING(kTag, "PrepareForSleep without its argument");
        return 0;
    }
    static_cast<SleepWatcher*>(self)->OnPrepareForSleep(going != 0);
    return 0;
}

}  // namespace

SleepWatcher::~SleepWatcher() { Stop(); }

// A second Start while connected returns false. For a non-empty address, a private client
// connection is built step by step, and the first negative rc skips the remaining steps.
bool SleepWatcher::Start(Handler handler, const std::string& address) {
    if (bus_) return false;
    int rc = 0;
    if (address.empty()) {
        rc = sd_bus_open_system(&bus_);
    } else if ((rc = sd_bus_new(&bus_)) >= 0) {
        if ((rc = sd_bus_set_address(bus_, address.c_str())) >= 0 && (rc = sd_bus_set_bus_client(bus_, 1)) >= 0)
            rc = sd_bus_start(bus_);
    }
    // The signal match is added only on a working connection, and its failure takes the same path
    // as a failed connection.
    if (rc >= 0)
        rc = sd_bus_match_signal(bus_, nullptr, kLogin, kLoginPath, kManager, "PrepareForSleep", PrepareForSleepSignal,
                                 this);
    if (rc < 0) {
        LOG_INFO(kTag, "no system bus to hear of sleep and wake-up: %s", std::strerror(-rc));
        // sd_bus_flush_close_unref returns null, so bus_ is reset and a later Start can try again.
        bus_ = sd_bus_flush_close_unref(bus_);
        return false;
    }
    // A logind that does not answer must not hold up Stop() for D-Bus's 25 s default.
    sd_bus_set_method_call_timeout(bus_, 2'000'000);
    handler_ = std::move(handler);
    // A fresh stop_source keeps a token stopped by an earlier Stop from cancelling the handler
    // after a restart.
    stop_source_ = std::stop_source();
    if (!thread_.Start([this](const StopEvent& stop) { Run(stop); })) {
        bus_ = sd_bus_flush_close_unref(bus_);
        return false;
    }
    return true;
}

void SleepWatcher::Stop() {
    // The stop request comes before the join, so a handler that waits on its token can return and
    // let the thread end. The inhibitor and the bus are closed only after that, since Run uses
    // both.
    stop_source_.request_stop();
    thread_.Stop();
    DropInhibitor();
    bus_ = sd_bus_flush_close_unref(bus_);
}

// A delay lock gives us logind's grace time (InhibitDelayMaxSec) to hand the lighting back.
void SleepWatcher::TakeInhibitor() {
    if (inhibitor_.load() >= 0) return;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int rc = sd_bus_call_method(bus_, kLogin, kLoginPath, kManager, "Inhibit", &error, &reply, "ssss", "sleep",
                                "Lumora", "Handing the device lighting back", "delay");
    int fd = -1;
    if (rc >= 0) rc = sd_bus_message_read(reply, "h", &fd);
    if (rc >= 0 && fd >= 0) {
        // The message owns its fd: keep a copy of our own.
        inhibitor_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    } else {
        LOG_INFO(kTag, "no sleep delay lock: %s", error.message ? error.message : std::strerror(-rc));
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
}

void SleepWatcher::DropInhibitor() {
    // The fd is taken and cleared in one step, so a second call finds -1 and closes nothing.
    const int fd = inhibitor_.exchange(-1);
    if (fd >= 0) ::close(fd);
}

void SleepWatcher::OnPrepareForSleep(bool going_to_sleep) {
    LOG_INFO(kTag, going_to_sleep ? "the system goes to sleep" : "the system woke up");
    handler_(going_to_sleep, stop_source_.get_token());
    if (going_to_sleep) DropInhibitor();
    else TakeInhibitor();
}

void SleepWatcher::Run(const StopEvent& stop) {
    // On this thread, so that start-up never waits for logind.
    TakeInhibitor();
    while (!stop.IsSet()) {
        int rc;
        // Each call dispatches at most one message, and a positive result means more may be
        // queued. The queue is emptied before polling, with stop checked between messages.
        while ((rc = sd_bus_process(bus_, nullptr)) > 0) {
            if (stop.IsSet()) return;
        }
        if (rc < 0) {
            LOG_WARNING(kTag, "the system bus went away: %s", std::strerror(-rc));
            return;
        }
        pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                         {stop.PollFd(), POLLIN, 0}};
        uint64_t usec = UINT64_MAX;
        int timeout = -1;
        // The deadline is an absolute monotonic time in microseconds. For example, a deadline 1500
        // µs from now becomes (1500+999)/1000 = 2 ms, rounded up so poll does not return early. A
        // deadline already passed gives 0, and the wait is capped at 60 s.
        if (sd_bus_get_timeout(bus_, &usec) >= 0 && usec != UINT64_MAX) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const uint64_t now_us = static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
            timeout = usec <= now_us ? 0 : static_cast<int>(std::min<uint64_t>((usec - now_us + 999) / 1000, 60000));
        }
        // An interrupted poll simply starts the next round of the loop.
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR) {
            LOG_ERROR(kTag, "poll failed: %s", std::strerror(errno));
            return;
        }
    }
}

}  // namespace lumora
