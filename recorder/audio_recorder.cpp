/*
 * Runs the helper on one pa_mainloop. Run joins the bus, routes SIGTERM, SIGINT and SIGHUP to a
 * signalfd, and installs Poll so the mainloop's poll also waits on the bus and that fd. It then
 * builds the PulseMonitor, whose samples feed the FrequencyAnalyzer. After each iteration Run acts
 * on what Poll flagged: a signal quits, and bus input goes to HandleBus, which dispatches commands
 * and colour records. Each finished spectrum passes through SendSpectrum, which sends the
 * parameter record once ahead of the spectra and cuts runs of silence short. Quit only sets flags
 * and wakes the loop, so every exit goes through Run's cleanup.
 */
#include "recorder/audio_recorder.h"

#include "platform/bus_message.h"
#include "platform/logger.h"
#include "platform/registered_messages.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumora {

namespace {
constexpr const char* kTag = "recorder";
// Bounds how long Connect may wait for the bus; if it fails, Run returns 1.
constexpr auto kBusTimeout = std::chrono::milliseconds(5000);
}  // namespace

AudioRecorder::AudioRecorder() = default;

// The monitor is reset before the mainloop is freed, because its context, timers and io events
// were made through that mainloop's API.
AudioRecorder::~AudioRecorder() {
    monitor_.reset();
    if (loop_) pa_mainloop_free(loop_);
    if (signal_fd_ >= 0) close(signal_fd_);
}

AudioRecords::Parameters AudioRecorder::DescribeSpectra(unsigned rate) {
    // Only the rate varies: at 48000 Hz the record is {48000, 1024, kSpectrumValues, 2000, -90,
    // 0}.
    return {static_cast<std::int32_t>(rate), static_cast<std::int32_t>(FrequencyAnalyzer::kFrameSize),
            static_cast<std::int32_t>(AudioRecords::kSpectrumValues), FrequencyAnalyzer::kFullScale,
            static_cast<std::int32_t>(FrequencyAnalyzer::kFloorDb), 0};
}

int AudioRecorder::Run() {
    if (!bus_.Connect(AudioRecords::kRecorderName, kBusTimeout)) {
        LOG_ERROR(kTag, "cannot reach Lumora: %s", bus_.Error().c_str());
        return 1;
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    // On failure signal_fd_ stays negative; Poll still adds it, and poll ignores an entry with a
    // negative fd.
    signal_fd_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signal_fd_ < 0) LOG_WARNING(kTag, "signals end the helper abruptly: %s", std::strerror(errno));

    loop_ = pa_mainloop_new();
    if (!loop_) {
        LOG_ERROR(kTag, "cannot make a mainloop");
        return 1;
    }
    // From now on every iteration's poll goes through Poll with this object as its data.
    pa_mainloop_set_poll_func(loop_, &AudioRecorder::Poll, this);
    monitor_ = std::make_unique<PulseMonitor>(
        pa_mainloop_get_api(loop_), [this](std::span<const float> samples) { OnSamples(samples); },
        [this](bool recording) {
            // Any start or stop of recording drops a half-filled frame, so one spectrum never
            // mixes audio from two streams; a new recording also restarts the silence count.
            analyzer_.Reset();
            if (recording) silent_ = 0;
        });
    // Connects right away, before any command; a later kStart calls Connect again, which does
    // nothing while the monitor is active.
    monitor_->Connect();
    // Lumora may have sent the hand-shake (or the end) right behind the welcome, read
    // with it: the socket will not signal those again.
    HandleBus();

    while (!quitting_) {
        // Cleared before each iteration so the revents of an earlier poll are never acted on
        // twice.
        bus_events_ = 0;
        signal_events_ = 0;
        // Blocks for one iteration; a negative result, including Poll's -1 on a poll error, ends
        // the loop with the current exit_code_.
        if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) break;
        if (signal_events_) {
            LOG_INFO(kTag, "ended by a signal");
            Quit(0);
        }
        if (bus_events_) HandleBus();
    }
    // Reached after Quit or a mainloop failure; the monitor lets go of the server before the bus
    // closes.
    monitor_->Disconnect();
    bus_.Close();
    return exit_code_;
}

// The mainloop's poll with the bus and the signals added; what they have is handled
// after the mainloop has dispatched, never inside its poll.
int AudioRecorder::Poll(struct pollfd* fds, unsigned long count, int timeout, void* self) {
    auto& r = *static_cast<AudioRecorder*>(self);
    // The mainloop's fds come first, so index count is the bus and count+1 the signalfd; with 3
    // mainloop fds, the bus is at 3 and signals at 4.
    r.poll_fds_.assign(fds, fds + count);
    r.poll_fds_.push_back(pollfd{r.bus_.PollFd(), POLLIN, 0});
    r.poll_fds_.push_back(pollfd{r.signal_fd_, POLLIN, 0});
    const int ready = poll(r.poll_fds_.data(), r.poll_fds_.size(), timeout);
    // EINTR reads as a timeout with nothing ready, so the mainloop simply iterates again; any
    // other error fails the iteration.
    if (ready < 0) return errno == EINTR ? 0 : -1;
    // Only revents is copied back; the mainloop never sees the two added fds.
    for (unsigned long i = 0; i < count; ++i) fds[i].revents = r.poll_fds_[i].revents;
    r.bus_events_ = r.poll_fds_[count].revents;
    r.signal_events_ = r.poll_fds_[count + 1].revents;
    return ready;
}

void AudioRecorder::HandleBus() {
    // Receive reads what is waiting without blocking, and every frame already read.
    while (!quitting_) {
        // A zero timeout makes this a drain: the loop ends at the first empty read.
        std::optional<BusMessage> message = bus_.Receive(std::chrono::milliseconds(0));
        if (!message) break;
        if (message->name == RegisteredMessages::kGuidNames[4]) {
            HandleCommand(message->wParam, message->lParam);
        } else if (message->name == BusMessage::kCopyDataName && message->wParam == AudioRecords::kColourId) {
            if (auto colour = AudioRecords::DecodeColour(message->data))
                colour_ = *colour;
            else
                LOG_WARNING(kTag, "colour record of %zu bytes dropped", message->data.size());
        }
    }
    // Checked after draining, so frames that arrived together with the close are still handled
    // first.
    if (!bus_.Connected()) {
        LOG_INFO(kTag, "Lumora's bus closed (%s)", bus_.Error().c_str());
        Quit(0);
    }
}

void AudioRecorder::HandleCommand(std::uint64_t command, std::int64_t value) {
    LOG_DEBUG(kTag, "command %llu (%lld)", static_cast<unsigned long long>(command), static_cast<long long>(value));
    switch (command) {
        case AudioRecords::kReportTo: report_to_ = value; break;
        case AudioRecords::kReset:
            analyzer_.Reset();
            // The next spectrum sent will be preceded by a fresh parameter record.
            described_ = false;
            break;
        case AudioRecords::kStart:
            started_ = true;
            // Connect does nothing while active, so it only reconnects after kLeaveServer.
            monitor_->Connect();
            monitor_->SetWanted(true);
            break;
        case AudioRecords::kStop:
            started_ = false;
            // The monitor stays connected and keeps following events, so a later kStart can record
            // without reconnecting.
            monitor_->SetWanted(false);
            break;
        case AudioRecords::kLeaveServer:
            started_ = false;
            // Unlike kStop, this drops the server connection and any pending retry until kStart
            // connects again.
            monitor_->Disconnect();
            break;
        case AudioRecords::kQuit: Quit(0); break;
        // The colour is kept for Lumora's asking; the helper itself draws nothing.
        case AudioRecords::kRed: colour_.red = static_cast<std::uint32_t>(value); break;
        case AudioRecords::kGreen: colour_.green = static_cast<std::uint32_t>(value); break;
        case AudioRecords::kBlue: colour_.blue = static_cast<std::uint32_t>(value); break;
        default: LOG_INFO(kTag, "unknown command %llu ignored", static_cast<unsigned long long>(command)); break;
    }
}

void AudioRecorder::OnSamples(std::span<const float> samples) {
    // Samples arriving while not started, or after Quit, are discarded rather than buffered.
    if (!started_ || quitting_) return;
    analyzer_.Push(samples, [this](const AudioRecords::Spectrum& spectrum) { SendSpectrum(spectrum); });
}

void AudioRecorder::SendSpectrum(const AudioRecords::Spectrum& spectrum) {
    // A spectrum is silent only if every bin sits at or below the floor.
    const bool silent = std::all_of(spectrum.begin(), spectrum.end(), [](std::int32_t v) { return v == 0; });
    silent_ = silent ? silent_ + 1 : 0;
    // With kSilentRecordsSent at 8, silent spectra 1 to 8 are sent and the 9th onward are not,
    // until one non-silent spectrum sets the count back to 0.
    if (silent_ > kSilentRecordsSent || quitting_) return;
    const auto self = static_cast<std::int64_t>(getpid());
    if (!described_) {
        // described_ turns true only when the send succeeds, so a failed parameter record is tried
        // again before the next spectrum.
        described_ = bus_.Send(BusMessage::kCopyDataName, AudioRecords::kParametersId, self,
                               AudioRecords::EncodeParameters(DescribeSpectra(PulseMonitor::kRate)));
    }
    // A failed spectrum send is treated as the bus closing, and the helper ends.
    if (!bus_.Send(BusMessage::kCopyDataName, AudioRecords::kSpectrumId, self, AudioRecords::EncodeSpectrum(spectrum))) {
        LOG_INFO(kTag, "Lumora's bus closed (%s)", bus_.Error().c_str());
        Quit(0);
    }
}

void AudioRecorder::Quit(int code) {
    // Only the first Quit counts; later codes are ignored.
    if (quitting_) return;
    quitting_ = true;
    exit_code_ = code;
    // Wakes the loop if this came from a callback.
    if (loop_) pa_mainloop_wakeup(loop_);
}

}  // namespace lumora
