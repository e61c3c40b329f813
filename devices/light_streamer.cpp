#include "devices/light_streamer.h"

#include <algorithm>

#include "platform/stop_event.h"

namespace lumora {

Clock::TimePoint LightStreamer::Step(Clock::TimePoint now) {
    if (forget_.exchange(false)) pacer_.Forget();
    if (!device_.Renders()) {
        // A following device sends what was written into its lights; a Wake brings changes.
        if (device_.Follows() && device_.SendsFrames()) return Send(now, Clock::TimePoint::max(), true);
        return Clock::TimePoint::max();
    }
    const bool sends = device_.SendsFrames();
    if (!sends && !device_.PreviewShown()) return Clock::TimePoint::max();
    Clock::TimePoint next = engine_.Advance(now);
    if (!sends) return next == Clock::TimePoint::max() ? next : std::max(next, now + kPreviewPeriod);
    return Send(now, next, false);
}

Clock::TimePoint LightStreamer::Send(Clock::TimePoint now, Clock::TimePoint next, bool at_once) {
    const size_t length = device_.EncodeFrame(engine_.Frame(), buffer_, sizeof buffer_);
    if (length == 0) return next;
    const std::span<const uint8_t> frame(buffer_, length);
    bool held = false;
    if (pacer_.Due(frame, now, at_once)) {
        const bool ok = device_.SendFrame(buffer_, length);
        pacer_.Sent(frame, ok, now);
        (ok ? sent_ : failed_).fetch_add(1, std::memory_order_relaxed);
    } else {
        held = pacer_.Changed(frame);
    }
    // An effect that changes faster than frames may go (or whose per-light records tick
    // every tick) is rendered again when the next frame may go, not at every change.
    if (next != Clock::TimePoint::max()) next = std::max({next, pacer_.NextFrameAt(), now + frame_period_});
    // A change held back by the frame period goes when the period ends, even if nothing moves.
    if (held) next = std::min(next, pacer_.NextFrameAt());
    return std::min(next, pacer_.RetryAt());
}

void LightStreamer::Sleep(const StopEvent& stop, const Clock& clock, Clock::TimePoint deadline) {
    if (deadline == Clock::TimePoint::max()) {
        wake_.Wait(stop, std::chrono::nanoseconds::max());
        return;
    }
    wake_.Wait(stop, deadline - clock.Now());
}

}  // namespace lumora
