/*
 * Keeps a libpulse context connected while active, and records the default sink's monitor only
 * while recording is wanted and something plays there. Open makes a context, and its state
 * callback takes one of two paths. When the context is ready, the callback subscribes to sink,
 * sink-input and server events and starts a Refresh. When the context fails, it schedules a retry
 * with a doubling wait, plus an inotify watch on the socket's folder that can cut that wait short.
 * Each Refresh chains server info, default-sink info and the sink-input list, counting uncorked
 * inputs on that sink; FinishRefresh then lets UpdateRecording start, stop or move the record
 * stream.
 */
#include "recorder/pulse_monitor.h"

#include "platform/logger.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace lumora {

namespace {
constexpr const char* kTag = "pulse";
// The requested fragment size in frames; StartStream turns it into 4096 bytes of mono float.
constexpr std::size_t kFragmentFrames = 1024;

PulseMonitor& Self(void* self) { return *static_cast<PulseMonitor*>(self); }
}  // namespace

PulseMonitor::PulseMonitor(pa_mainloop_api* api, Samples onSamples, Changed onChanged)
    : api_(api), on_samples_(std::move(onSamples)), on_changed_(std::move(onChanged)) {}

PulseMonitor::~PulseMonitor() { Disconnect(); }

bool PulseMonitor::Connected() const {
    return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY;
}

void PulseMonitor::Connect() {
    // Repeated calls do nothing while active, so they neither reset the back-off nor open a second
    // context.
    if (active_) return;
    active_ = true;
    retry_wait_ = first_retry_;
    Open();
}

void PulseMonitor::Disconnect() {
    // With active_ false, neither a retry nor a socket event can open a context again until
    // Connect.
    active_ = false;
    if (retry_) {
        api_->time_free(retry_);
        retry_ = nullptr;
    }
    UnwatchSocket();
    Close();
}

void PulseMonitor::SetRetryWaits(std::chrono::milliseconds first, std::chrono::milliseconds last) {
    first_retry_ = first;
    // last is raised to first when smaller, so the wait never shrinks: (500, 100) gives 500 every
    // time.
    last_retry_ = std::max(first, last);
    retry_wait_ = first_retry_;
}

std::string PulseMonitor::ServerSocket() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) {
        // The first of a list; "{machine}" limits an entry to one host, "unix:" names a socket.
        std::string_view first(server);
        // Only the first whitespace-separated entry counts; "{m}unix:/a/native tcp:x" yields
        // "/a/native", and an unclosed brace yields empty.
        first = first.substr(0, first.find_first_of(" \t"));
        if (!first.empty() && first.front() == '{') {
            const auto end = first.find('}');
            first = end == std::string_view::npos ? std::string_view{} : first.substr(end + 1);
        }
        if (first.starts_with("unix:")) first.remove_prefix(5);
        // Anything that is not an absolute path, such as a tcp: entry, gives empty, and a set
        // PULSE_SERVER still wins over the runtime variables.
        return first.starts_with('/') ? std::string(first) : std::string();
    }
    if (const char* runtime = std::getenv("PULSE_RUNTIME_PATH"); runtime && *runtime)
        return std::string(runtime) + "/native";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/pulse/native";
    return {};
}

void PulseMonitor::WatchSocket() {
    if (socket_watch_fd_ >= 0) return;
    const std::filesystem::path socket = ServerSocket();
    // Without a socket path that has a folder, no watch is made and only the timed retry remains.
    if (socket.empty() || !socket.has_parent_path()) return;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    // Sockets are made in place (bind) or moved there; a folder that is not there is not
    // watched, and the back-off alone finds the server again.
    if (inotify_add_watch(fd, socket.parent_path().c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        close(fd);
        return;
    }
    // The inotify fd is polled by the mainloop itself, so it wakes the loop only when the folder
    // changes.
    socket_event_ = api_->io_new(api_, fd, PA_IO_EVENT_INPUT, &PulseMonitor::OnSocketFolder, this);
    if (!socket_event_) {
        close(fd);
        return;
    }
    socket_watch_fd_ = fd;
    // Only the file name is kept; OnSocketFolder compares event names against it.
    socket_name_ = socket.filename().string();
}

void PulseMonitor::UnwatchSocket() {
    if (socket_event_) api_->io_free(socket_event_);
    socket_event_ = nullptr;
    if (socket_watch_fd_ >= 0) close(socket_watch_fd_);
    socket_watch_fd_ = -1;
}

void PulseMonitor::OnSocketFolder(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    PulseMonitor& m = Self(self);
    bool appeared = false;
    // Reads until the non-blocking fd is empty, so one wakeup consumes every queued event.
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = read(fd, events, sizeof events);
        if (n <= 0) break;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // Event names are NUL-padded up to len, so strncmp plus strlen together check for an
            // exact match of the socket's name.
            if (event->len > 0 && std::strncmp(event->name, m.socket_name_.c_str(), event->len) == 0 &&
                std::strlen(event->name) == m.socket_name_.size())
                appeared = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // An appearing socket only cuts short a pending retry; while connected or inactive, the events
    // are just consumed.
    if (!appeared || !m.active_ || !m.retry_) return;
    LOG_INFO(kTag, "the sound server's socket is back");
    m.api_->time_free(m.retry_);
    m.retry_ = nullptr;
    m.Open();
}

void PulseMonitor::SetWanted(bool wanted) {
    wanted_ = wanted;
    UpdateRecording();
}

void PulseMonitor::Open() {
    // Any old context and stream go first, so at most one context exists.
    Close();
    context_ = pa_context_new(api_, "lumora-audio");
    if (!context_) {
        LOG_WARNING(kTag, "cannot make a sound server context");
        ScheduleRetry();
        return;
    }
    pa_context_set_state_callback(context_, &PulseMonitor::OnContextState, this);
    // Never start a sound server of our own: the desktop's is the one that plays.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // The state callback has said why.
        Close();
        // Each failure doubles the next wait: 1 s, 2 s, 4 s and so on up to the last wait.
        ScheduleRetry();
    }
}

void PulseMonitor::Close() {
    StopStream();
    if (context_) {
        // Callbacks are cleared before disconnecting, so the teardown's own state change neither
        // schedules a retry nor calls back into a freed context.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    // Refresh state is reset too, so a refresh left in flight on the old context cannot swallow
    // the new context's first Refresh.
    playing_ = false;
    refreshing_ = false;
    refresh_again_ = false;
    default_sink_index_ = PA_INVALID_INDEX;
}

void PulseMonitor::ScheduleRetry() {
    // At most one timer at a time, and none once Disconnect has cleared active_.
    if (!active_ || retry_) return;
    struct timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(retry_wait_.count()) * PA_USEC_PER_MSEC);
    retry_ = api_->time_new(api_, &when, &PulseMonitor::OnRetry, this);
    LOG_INFO(kTag, "connecting to the sound server again in %lld ms", static_cast<long long>(retry_wait_.count()));
    // This attempt uses the current wait and the next one doubles, capped: 1000, 2000, 4000, 8000,
    // 16000, 30000, 30000 ms with the defaults.
    retry_wait_ = std::min(retry_wait_ * 2, last_retry_);
    // The folder watch starts with the first retry and lasts until the context is ready or
    // Disconnect runs.
    WatchSocket();
}

void PulseMonitor::OnRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self) {
    PulseMonitor& m = Self(self);
    // The timer fires once: it is freed inside its own callback and retry_ is cleared before Open,
    // which may schedule the next one.
    api->time_free(event);
    m.retry_ = nullptr;
    if (m.active_) m.Open();
}

void PulseMonitor::OnContextState(pa_context* context, void* self) {
    PulseMonitor& m = Self(self);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            LOG_INFO(kTag, "connected to %s", pa_context_get_server(context) ? pa_context_get_server(context) : "the sound server");
            // A success restarts the back-off at the first wait and ends the socket watch.
            m.retry_wait_ = m.first_retry_;
            m.UnwatchSocket();
            pa_context_set_subscribe_callback(context, &PulseMonitor::OnEvent, self);
            const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK_INPUT |
                                                                  PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
            if (pa_operation* op = pa_context_subscribe(context, mask, nullptr, nullptr)) pa_operation_unref(op);
            // Events report only later changes, so the current state is asked for at once.
            m.Refresh();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // The context is dead; it is thrown away when the retry runs (not inside its own callback).
            LOG_INFO(kTag, "lost the sound server: %s", pa_strerror(pa_context_errno(context)));
            // The stream goes now, but the context is kept; Open's Close frees it when the retry
            // or the socket watch fires.
            m.StopStream();
            m.playing_ = false;
            // Cleared so that the next context's first Refresh is not merged into a refresh that
            // will never finish.
            m.refreshing_ = false;
            m.ScheduleRetry();
            break;
        default: break;
    }
}

// Every event kind triggers the same full refresh; type and index are ignored.
void PulseMonitor::OnEvent(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* self) { Self(self).Refresh(); }

void PulseMonitor::Refresh() {
    if (!Connected()) return;
    if (refreshing_) {
        // A request during a refresh is remembered and runs once the current one finishes, so a
        // burst of events costs at most one extra round.
        refresh_again_ = true;
        return;
    }
    refreshing_ = true;
    refresh_again_ = false;
    pa_operation* op = pa_context_get_server_info(context_, &PulseMonitor::OnServerInfo, this);
    // If the request cannot be made, refreshing_ drops back so that later events can try again.
    if (op)
        pa_operation_unref(op);
    else
        refreshing_ = false;
}

void PulseMonitor::OnServerInfo(pa_context* context, const pa_server_info* info, void* self) {
    PulseMonitor& m = Self(self);
    // Without a default sink there is nothing to record: the count is 0 and the refresh ends.
    m.default_sink_ = info && info->default_sink_name ? info->default_sink_name : "";
    m.default_sink_index_ = PA_INVALID_INDEX;
    if (m.default_sink_.empty()) {
        m.playing_count_ = 0;
        m.FinishRefresh();
        return;
    }
    pa_operation* op = pa_context_get_sink_info_by_name(context, m.default_sink_.c_str(), &PulseMonitor::OnSinkInfo, self);
    if (op)
        pa_operation_unref(op);
    else
        m.FinishRefresh();
}

void PulseMonitor::OnSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self) {
    PulseMonitor& m = Self(self);
    // eol 0 carries the sink; the final call, 1 at the end or negative on error, moves on.
    if (eol == 0) {
        if (info) m.default_sink_index_ = info->index;
        return;
    }
    m.playing_count_ = 0;
    // An error or a sink that was not found ends the refresh with 0 playing.
    if (eol < 0 || m.default_sink_index_ == PA_INVALID_INDEX) {
        m.FinishRefresh();
        return;
    }
    pa_operation* op = pa_context_get_sink_input_info_list(context, &PulseMonitor::OnSinkInput, self);
    if (op)
        pa_operation_unref(op);
    else
        m.FinishRefresh();
}

void PulseMonitor::OnSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* self) {
    PulseMonitor& m = Self(self);
    if (eol == 0) {
        // Corked, meaning paused, inputs and inputs on other sinks do not count as playing.
        if (info && info->sink == m.default_sink_index_ && !info->corked) ++m.playing_count_;
        return;
    }
    m.FinishRefresh();
}

void PulseMonitor::FinishRefresh() {
    refreshing_ = false;
    playing_ = playing_count_ > 0;
    LOG_DEBUG(kTag, "default sink %s: %u playing", default_sink_.c_str(), playing_count_);
    UpdateRecording();
    // A refresh asked for meanwhile starts now, with this one's answer already applied.
    if (refresh_again_) Refresh();
}

void PulseMonitor::UpdateRecording() {
    // Wanted with nothing playing gives no stream; the stream starts once a refresh counts one
    // uncorked input on the default sink.
    const bool record = wanted_ && playing_ && Connected() && !default_sink_.empty();
    if (record && stream_ && stream_sink_ != default_sink_) StopStream();  // the default sink moved
    if (record && !stream_)
        StartStream();
    else if (!record && stream_)
        StopStream();
}

void PulseMonitor::StartStream() {
    // One channel: the server mixes the sink's channels down to mono for this stream.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
    stream_ = pa_stream_new(context_, "spectrum", &spec, nullptr);
    if (!stream_) {
        LOG_WARNING(kTag, "cannot make a record stream: %s", pa_strerror(pa_context_errno(context_)));
        return;
    }
    pa_stream_set_state_callback(stream_, &PulseMonitor::OnStreamState, this);
    pa_stream_set_read_callback(stream_, &PulseMonitor::OnStreamRead, this);
    pa_buffer_attr attr;
    // The 0xFF bytes make every field (uint32_t)-1, which libpulse reads as the server's choice.
    std::memset(&attr, 0xFF, sizeof attr);  // server defaults but for the fragment size
    attr.fragsize = static_cast<std::uint32_t>(kFragmentFrames * sizeof(float));
    // ADJUST_LATENCY makes the fragment size the latency asked for, and DONT_INHIBIT_AUTO_SUSPEND
    // lets the sink suspend despite this stream.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
    // Remembered so that UpdateRecording can tell when the default sink has moved.
    stream_sink_ = default_sink_;
    const std::string monitor = default_sink_ + ".monitor";
    if (pa_stream_connect_record(stream_, monitor.c_str(), &attr, flags) < 0) {
        LOG_WARNING(kTag, "cannot record %s: %s", monitor.c_str(), pa_strerror(pa_context_errno(context_)));
        StopStream();
        return;
    }
    LOG_INFO(kTag, "recording %s", monitor.c_str());
    // Reported once the connect request is made, before the stream reaches the ready state.
    if (on_changed_) on_changed_(true);
}

void PulseMonitor::StopStream() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    // Only a stream that got as far as connecting is disconnected; the unref releases it in every
    // case.
    if (pa_stream_get_state(stream_) == PA_STREAM_READY || pa_stream_get_state(stream_) == PA_STREAM_CREATING)
        pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    LOG_INFO(kTag, "stopped recording");
    // Fires for every stop, including Close's, so the owner learns of each end of recording.
    if (on_changed_) on_changed_(false);
}

void PulseMonitor::OnStreamState(pa_stream* stream, void* self) {
    PulseMonitor& m = Self(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED) return;
    LOG_INFO(kTag, "the record stream ended");
    // Dropped from a deferred point: a stream must not be freed inside its own callback.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    if (m.stream_ == stream) {
        m.stream_ = nullptr;
        // The unref waits for the next mainloop iteration; clearing stream_ lets UpdateRecording
        // start a new stream on the next refresh.
        m.api_->defer_new(m.api_, [](pa_mainloop_api* api, pa_defer_event* event, void* s) {
            api->defer_free(event);
            pa_stream_unref(static_cast<pa_stream*>(s));
        }, stream);
        if (m.on_changed_) m.on_changed_(false);
    }
}

void PulseMonitor::OnStreamRead(pa_stream* stream, std::size_t, void* self) {
    PulseMonitor& m = Self(self);
    // Drains everything buffered in one callback, one peeked fragment at a time.
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0) return;
        if (bytes == 0) break;
        const std::size_t count = bytes / sizeof(float);
        m.buffer_.resize(count);
        // A hole in the data (nothing was recorded there) reads as silence.
        if (data)
            std::memcpy(m.buffer_.data(), data, count * sizeof(float));
        else
            std::fill(m.buffer_.begin(), m.buffer_.end(), 0.0f);
        // Dropped before the callback, because the callback may stop or replace the stream.
        pa_stream_drop(stream);
        if (m.on_samples_ && count > 0) m.on_samples_(std::span<const float>(m.buffer_.data(), count));
        if (m.stream_ != stream) return;  // the sink stopped us
    }
}

}  // namespace lumora

