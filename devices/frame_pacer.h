#pragma once
// Decides when a page's light frame goes to the device: a frame that differs from the
// last one sent goes once the frame period has passed since that one; the same frame
// again at most every kResend (the device keeps what it has, so repeats only refresh
// it); after a failed send the device rests for kPause and the frame waits. Used by the
// light thread only.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/clock.h"

namespace lumora {

class FramePacer {
public:
    static constexpr std::chrono::milliseconds kResend{250};
    static constexpr std::chrono::milliseconds kPause{200};
    static constexpr size_t kMaxFrame = 512;
    // 20 frames a second: every frame costs a report per page each way on the device's
    // link and a wake-up of the light thread for each reply, and with four devices
    // streaming more would cost over 1 % of a core. Effects keep their own timing: the
    // engine catches up its ticks between frames.
    static constexpr std::chrono::milliseconds kFramePeriod{50};

    explicit FramePacer(Clock::TimePoint::duration frame_period = kFramePeriod) : frame_period_(frame_period) {}

    // Whether `frame` should go out at `now`; `at_once`: a changed frame does not wait for
    // the frame period (a synchronised device, paced by the common animation).
    bool Due(std::span<const uint8_t> frame, Clock::TimePoint now, bool at_once = false) const;
    // What happened to a frame that was sent.
    void Sent(std::span<const uint8_t> frame, bool ok, Clock::TimePoint now);
    // When a frame held back by a failure may go (max() when none waits).
    Clock::TimePoint RetryAt() const { return waiting_ ? paused_until_ : Clock::TimePoint::max(); }
    // The frame differs from the last one sent (false before any).
    bool Changed(std::span<const uint8_t> frame) const;
    // When the next changed frame may go: a frame period after the last one sent.
    Clock::TimePoint NextFrameAt() const { return valid_ ? sent_at_ + frame_period_ : Clock::TimePoint::min(); }
    // The device may have lost what it showed (reopened, control taken back): the next frame goes.
    void Forget();

private:
    Clock::TimePoint::duration frame_period_;
    std::array<uint8_t, kMaxFrame> last_{};
    size_t length_ = 0;
    bool valid_ = false;
    bool waiting_ = false;
    Clock::TimePoint sent_at_{};
    Clock::TimePoint paused_until_{};
};

}  // namespace lumora
