#pragma once
// The light thread's work for one page: run the engine's due turns on the page's clock,
// hand the frame to the device through the page (when it differs from the last one sent,
// at most 20 a second; the same one at most four times a second; nothing for 200 ms after
// a failure), and
// sleep until the next change, a wake-up or the stop event. While the device is closed or
// synced, while no frame goes out and no preview is shown (a wireless device, a keyboard
// animating itself, the window hidden), and while its effect stands still, the thread
// sleeps without a time limit: the engine, the transport, the lighting control and the
// preview wake it when something changes.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "devices/frame_pacer.h"
#include "devices/light_engine.h"
#include "platform/clock.h"
#include "platform/wake_signal.h"

namespace lumora {

class StopEvent;

class LightStreamer {
public:
    // What the streamer needs of its page; called on the light thread.
    class Device {
    public:
        virtual ~Device() = default;
        // The device is open and not synced: its page renders.
        virtual bool Renders() const = 0;
        // Frames go to the device now (wired, lighting control held, a mode the host drives).
        virtual bool SendsFrames() const = 0;
        // Someone looks at the preview: render even when no frame goes out.
        virtual bool PreviewShown() const = 0;
        // The device is open but follows colours written from elsewhere (synchronised
        // lighting): the engine's frame goes out as it stands, without its own turns.
        virtual bool Follows() const { return false; }
        // The frame in the device's own bytes (0: none).
        virtual size_t EncodeFrame(const LightFrame& frame, uint8_t* out, size_t capacity) = 0;
        // Sends the encoded frame; false when it failed.
        virtual bool SendFrame(const uint8_t* bytes, size_t length) = 0;
    };

    // While only the preview is shown, the thread renders at the preview's refresh (the
    // engine catches up the ticks in between), not at every tick: as often as frames go
    // to a device, since a preview faster than the device's lights shows nothing more.
    static constexpr std::chrono::milliseconds kPreviewPeriod = FramePacer::kFramePeriod;

    // Changed frames go at most one per `frame_period` (FramePacer).
    LightStreamer(LightEngine& engine, Device& device, Clock::TimePoint::duration frame_period = FramePacer::kFramePeriod)
        : engine_(engine), device_(device), frame_period_(frame_period), pacer_(frame_period) {}

    // One pass: what is due at `now`; returns when the next pass is due (max(): none).
    Clock::TimePoint Step(Clock::TimePoint now);
    // Sleeps until `deadline` on `clock`, a Wake or the stop event.
    void Sleep(const StopEvent& stop, const Clock& clock, Clock::TimePoint deadline);
    // Something changed: the thread looks again (any thread).
    void Wake() { wake_.Signal(); }
    // The device may have lost its lights (reopened, lighting taken back): send again.
    void ForgetSent() {
        forget_ = true;
        Wake();
    }

    // Frames handed to the device and refused by it (light thread's counts).
    uint64_t FramesSent() const { return sent_.load(); }
    uint64_t FramesFailed() const { return failed_.load(); }

private:
    // Hands the engine's frame to the device when the pacer lets it; when to look again.
    Clock::TimePoint Send(Clock::TimePoint now, Clock::TimePoint next, bool at_once);

    LightEngine& engine_;
    Device& device_;
    Clock::TimePoint::duration frame_period_;
    WakeSignal wake_;
    FramePacer pacer_;
    std::atomic<bool> forget_{false};
    std::atomic<uint64_t> sent_{0};
    std::atomic<uint64_t> failed_{0};
    uint8_t buffer_[FramePacer::kMaxFrame] = {};
};

}  // namespace lumora
