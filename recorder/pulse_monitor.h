#pragma once
// What the desktop plays, from the sound server (PulseAudio, or PipeWire through
// pipewire-pulse): the monitor of the default sink, recorded as mono 32-bit floats
// at 48 kHz with libpulse's asynchronous API on the caller's pa_mainloop.
//
// It records only while it is wanted (Lumora asked for it) and something plays on
// the default sink (a sink input there that is not corked): it follows the server's
// sink-input, sink and server events, so while nothing plays it holds no stream and
// wakes for nothing. Its record stream does not keep the sink from suspending.
// When the server goes away (restart, crash, log-out of the session's server) it
// connects again after 1 s, doubling the wait up to 30 s; it never starts a server.
// Meanwhile it watches the folder of the server's socket (inotify), so a server that
// comes back is found the moment its socket appears, however long the wait has grown.
//
// Everything runs on the mainloop's thread, in its callbacks.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace lumora {

class PulseMonitor {
public:
    static constexpr unsigned kRate = 48000;
    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kLastRetry{30000};

    using Samples = std::function<void(std::span<const float>)>;
    // Called whenever recording starts or stops.
    using Changed = std::function<void(bool recording)>;

    PulseMonitor(pa_mainloop_api* api, Samples onSamples, Changed onChanged = {});
    ~PulseMonitor();
    PulseMonitor(const PulseMonitor&) = delete;
    PulseMonitor& operator=(const PulseMonitor&) = delete;

    // Connects (and keeps connecting) to the server.
    void Connect();
    // Lets go of the server until the next Connect.
    void Disconnect();
    void SetWanted(bool wanted);
    // The waits between attempts (tests).
    void SetRetryWaits(std::chrono::milliseconds first, std::chrono::milliseconds last);

    // The socket of the server libpulse connects to, from PULSE_SERVER, PULSE_RUNTIME_PATH
    // or XDG_RUNTIME_DIR; empty when it is not a local socket or cannot be told.
    static std::string ServerSocket();

    bool Connected() const;
    bool Playing() const { return playing_; }
    bool Recording() const { return stream_ != nullptr; }
    std::chrono::milliseconds NextRetry() const { return retry_wait_; }

private:
    static void OnContextState(pa_context* context, void* self);
    static void OnEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self);
    static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void OnSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self);
    static void OnSinkInput(pa_context* context, const pa_sink_input_info* info, int eol, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnStreamRead(pa_stream* stream, std::size_t bytes, void* self);
    static void OnRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv, void* self);
    static void OnSocketFolder(pa_mainloop_api* api, pa_io_event* event, int fd, pa_io_event_flags_t flags, void* self);

    void Open();
    void Close();
    void ScheduleRetry();
    void WatchSocket();
    void UnwatchSocket();
    // Asks the server what plays on the default sink; overlapping asks are merged.
    void Refresh();
    void FinishRefresh();
    void UpdateRecording();
    void StartStream();
    void StopStream();

    pa_mainloop_api* api_;
    Samples on_samples_;
    Changed on_changed_;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* retry_ = nullptr;
    std::chrono::milliseconds first_retry_ = kFirstRetry;
    std::chrono::milliseconds last_retry_ = kLastRetry;
    std::chrono::milliseconds retry_wait_ = kFirstRetry;
    int socket_watch_fd_ = -1;  // inotify on the socket's folder while waiting to retry
    pa_io_event* socket_event_ = nullptr;
    std::string socket_name_;
    bool active_ = false;   // Connect was called and Disconnect was not
    bool wanted_ = false;
    bool playing_ = false;
    bool refreshing_ = false;
    bool refresh_again_ = false;
    std::string default_sink_;
    std::uint32_t default_sink_index_ = PA_INVALID_INDEX;
    std::string stream_sink_;  // the sink whose monitor the stream records
    unsigned playing_count_ = 0;
    std::vector<float> buffer_;
};

}  // namespace lumora
