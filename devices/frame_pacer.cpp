/*
 * Keeps a copy of the last frame sent, its length and time. Due compares a candidate frame against
 * that copy. Sent records a success, or starts a pause after a failure. Forget drops the copy so
 * the next frame goes out at once.
 */
#include "devices/frame_pacer.h"

#include <algorithm>

namespace lumora {

bool FramePacer::Due(std::span<const uint8_t> frame, Clock::TimePoint now, bool at_once) const {
    if (now < paused_until_) return false;
    const bool same = valid_ && frame.size() == length_ && std::equal(frame.begin(), frame.end(), last_.begin());
    if (same) return now - sent_at_ >= kResend;
    return !valid_ || at_once || now - sent_at_ >= frame_period_;
}

bool FramePacer::Changed(std::span<const uint8_t> frame) const {
    return valid_ && !(frame.size() == length_ && std::equal(frame.begin(), frame.end(), last_.begin()));
}

void FramePacer::Sent(std::span<const uint8_t> frame, bool ok, Clock::TimePoint now) {
    if (!ok) {
        // Clearing valid_ makes the held-back frame go after the pause even if it matches the last
        // copy.
        paused_until_ = now + kPause;
        waiting_ = true;
        valid_ = false;
        return;
    }
    waiting_ = false;
    length_ = std::min(frame.size(), kMaxFrame);
    std::copy_n(frame.begin(), length_, last_.begin());
    // A frame longer than kMaxFrame is kept truncated but marked invalid, so the next frame never
    // compares as the same.
    valid_ = frame.size() <= kMaxFrame;
    sent_at_ = now;
}

void FramePacer::Forget() {
    valid_ = false;
    waiting_ = false;
    paused_until_ = {};
}

}  // namespace lumora
