/*
 * Runs a supervision loop on a worker thread. Run first checks its own child, then a lock held by
 * another helper, and otherwise calls Launch. Launch waits for any old helper to leave the bus,
 * starts the program, waits for it to join and then hand-shakes. Sleep lets every wait end early
 * on the stop event, and on the child's exit when given its poll fd. Failed starts, and helpers
 * that end non-zero within kSteadyRun of their start, back off from firstRetry, doubling up to
 * lastRetry. Counters sit under mutex_, and wanted_ is atomic for other threads.
 */
#include "lighting/audio_recorder_watch.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/bus_message.h"
#include "platform/logger.h"
#include "platform/paths.h"
#include "platform/registered_messages.h"
#include "platform/single_instance.h"

namespace lumora {

namespace {
constexpr const char* kTag = "audio-watch";
constexpr std::chrono::milliseconds kJoinPoll{50};
// A helper that fails sooner than this after its start is restarted only after the back-off.
constexpr std::chrono::seconds kSteadyRun{10};
}  // namespace

std::filesystem::path AudioRecorderWatch::DefaultLockFile() {
    const auto folder = Paths::RuntimeFolder();
    // Without a runtime folder the lock path is empty.
    if (folder.empty()) return {};
    return folder / (std::string(AudioRecords::kRecorderLockName) + ".lock");
}

AudioRecorderWatch::AudioRecorderWatch(BusServer& bus, Options options, StartFailed onStartFailed)
    : bus_(bus), options_(std::move(options)), on_start_failed_(std::move(onStartFailed)) {}

AudioRecorderWatch::~AudioRecorderWatch() {
    Stop();
    // Stop has joined the thread, so the child is waited on here for at most endWait.
    if (child_.Started() && !child_.WaitFor(options_.endWait))
        LOG_INFO(kTag, "the audio helper has not ended yet; it ends with the bus");
}

bool AudioRecorderWatch::Start() {
    return thread_.Start([this](const StopEvent& stop) { Run(stop); });
}

void AudioRecorderWatch::Stop() { thread_.Stop(); }

bool AudioRecorderWatch::HelperOnBus() const { return bus_.HasClient(AudioRecords::kRecorderName); }

bool AudioRecorderWatch::SendCommand(std::uint64_t command, std::int64_t value) {
    if (!HelperOnBus()) return false;
    // A positive result from SendTo counts as sent.
    return bus_.SendTo(AudioRecords::kRecorderName, RegisteredMessages::kGuidNames[4], command, value) > 0;
}

bool AudioRecorderWatch::Handshake() {
    if (!HelperOnBus()) return false;
    LOG_INFO(kTag, "hand-shake with the audio helper");
    // The && chain stops at the first failure: if report-to fails, reset and start are not sent.
    const bool sent = SendCommand(AudioRecords::kReportTo, static_cast<std::int64_t>(options_.window)) &&
                      SendCommand(AudioRecords::kReset, 0) && SendCommand(AudioRecords::kStart, 0);
    // A helper that is not wanted gets the full hand-shake, then a stop.
    if (sent && !wanted_) return SendCommand(AudioRecords::kStop, 0);
    return sent;
}

void AudioRecorderWatch::SetWanted(bool wanted) {
    // exchange returns the old value, so setting the same value twice sends nothing.
    if (wanted_.exchange(wanted) == wanted) return;
    LOG_INFO(kTag, "the sound is %s", wanted ? "wanted" : "not wanted");
    SendCommand(wanted ? AudioRecords::kStart : AudioRecords::kStop, 0);
}

bool AudioRecorderWatch::SendEndCommands() {
    if (!HelperOnBus()) return false;
    // The commands go in order and stop at the first one that fails.
    return SendCommand(AudioRecords::kStop, 0) && SendCommand(AudioRecords::kLeaveServer, 0) &&
           SendCommand(AudioRecords::kQuit, 0);
}

bool AudioRecorderWatch::SendColour(const AudioRecords::Colour& colour) {
    if (!HelperOnBus()) return false;
    return bus_.SendTo(AudioRecords::kRecorderName, BusMessage::kCopyDataName, AudioRecords::kColourId,
                       static_cast<std::int64_t>(options_.window), AudioRecords::EncodeColour(colour)) > 0;
}

unsigned AudioRecorderWatch::Starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

unsigned AudioRecorderWatch::FailedStarts() const {
    std::lock_guard lock(mutex_);
    return failed_starts_;
}

bool AudioRecorderWatch::Sleep(const StopEvent& stop, std::chrono::milliseconds timeout, bool child) {
    pollfd fds[2] = {{stop.PollFd(), POLLIN, 0}, {child ? child_.PollFd() : -1, POLLIN, 0}};
    // Without a stop fd, this falls back to stop.Wait, capped at checkPeriod, and the child is not
    // watched.
    if (fds[0].fd < 0) return stop.Wait(std::min(timeout, options_.checkPeriod));
    // A negative timeout becomes -1, which waits without limit; longer timeouts are capped at 2^30
    // ms to fit an int.
    const int ms = timeout.count() < 0 ? -1 : static_cast<int>(std::min<long long>(timeout.count(), 1 << 30));
    // Interrupted polls are retried; other errors fall through to the stop check.
    while (poll(fds, 2, ms) < 0 && errno == EINTR) {
    }
    // This is true only when stopped, whether poll woke for the child, for the stop event or on
    // timeout.
    return stop.IsSet();
}

bool AudioRecorderWatch::Launch(const StopEvent& stop, std::string& reason) {
    // The helper that just ended can still be listed on the bus for a moment: a hand-shake
    // now would go to it and be lost, and the new one would never be told to record.
    const auto gone = std::chrono::steady_clock::now() + options_.joinWait;
    // The wait is bounded by joinWait; a stop during it returns true, which is not a failed start.
    while (HelperOnBus() && std::chrono::steady_clock::now() < gone)
        if (Sleep(stop, kJoinPoll, false)) return true;
    {
        std::lock_guard lock(mutex_);
        // The counter rises before the attempt, so failed starts are counted in it too.
        ++starts_;
    }
    if (!child_.Start(options_.program, {}, &reason)) return false;
    const auto deadline = std::chrono::steady_clock::now() + options_.joinWait;
    // The helper needs a moment to start and join the bus; the hand-shake waits for it.
    while (!HelperOnBus()) {
        if (child_.TryReap()) {
            const int code = child_.ExitCode().value_or(-1);
            if (code == 0) return true;  // another helper held the lock: not a failure
            reason = options_.program.string() + " ended with " + std::to_string(code) + " before it reached Lumora";
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            LOG_WARNING(kTag, "the audio helper has not reached the bus after %lld ms",
                        static_cast<long long>(options_.joinWait.count()));
            // A helper that never reaches the bus is not a failed start: true is returned with no
            // hand-shake, and it is only logged.
            return true;
        }
        if (Sleep(stop, kJoinPoll, false)) return true;
    }
    Handshake();
    return true;
}

void AudioRecorderWatch::Run(const StopEvent& stop) {
    // The back-off runs from firstRetry to lastRetry: with the defaults it goes 1000, 2000, 4000,
    // ... 32000, 60000 ms.
    std::chrono::milliseconds retry = options_.firstRetry;
    bool reported = false;
    auto started = std::chrono::steady_clock::now();
    while (!stop.IsSet()) {
        if (child_.Started()) {
            // Ours runs: sleep until it ends.
            if (Sleep(stop, std::chrono::milliseconds(child_.PollFd() >= 0 ? -1 : options_.checkPeriod.count()), true))
                break;
            // Waking without the child having ended, as on a timeout, just loops.
            if (!child_.TryReap()) continue;
            const int code = child_.ExitCode().value_or(-1);
            LOG_WARNING(kTag, "the audio helper ended (%d)", code);
            // An exit code of 1 after 3 s waits retry and doubles it; an exit of 0, or any exit
            // after 10 s, resets retry without waiting.
            if (code != 0 && std::chrono::steady_clock::now() - started < kSteadyRun) {
                if (Sleep(stop, retry, false)) break;
                retry = std::min(retry * 2, options_.lastRetry);
            } else {
                retry = options_.firstRetry;
            }
            continue;
        }
        // A lock held by someone else means no launch; it is checked again every checkPeriod.
        if (SingleInstance::HeldByAnyone(options_.lockFile)) {
            if (Sleep(stop, options_.checkPeriod, false)) break;
            continue;
        }
        std::string reason;
        // The start time is taken at each launch, for the kSteadyRun test when the child ends.
        started = std::chrono::steady_clock::now();
        if (Launch(stop, reason)) {
            // A success re-arms the report, so the next run of failures is reported once more.
            reported = false;
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            ++failed_starts_;
        }
        LOG_WARNING(kTag, "the audio helper could not be started: %s; next try in %lld ms", reason.c_str(),
                    static_cast<long long>(retry.count()));
        // Only the first failure of a run reaches the callback, and it runs on the watch thread.
        if (!reported && on_start_failed_) on_start_failed_(reason);
        reported = true;
        if (Sleep(stop, retry, false)) break;
        retry = std::min(retry * 2, options_.lastRetry);
    }
}

}  // namespace lumora
