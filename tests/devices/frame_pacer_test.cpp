/*
 * Checks the frame pacer on a manual clock: Due decides whether a frame may go now, Sent records
 * what went and whether it worked, and NextFrameAt and RetryAt report the times that gate sending.
 * A frame whose bytes or length differ waits one frame period, an identical one repeats after 250
 * ms, a failed send holds every frame back for 200 ms, and Forget makes the next frame due at
 * once.
 */
#include "devices/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/manual_clock.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

TEST(FramePacer, NewFramesEveryPeriodRepeatsAtMostFourTimesASecondAndARestAfterAFailure) {
    ManualClock clock;
    FramePacer pacer;
    const std::vector<uint8_t> a(510, 1), b(510, 2), shorter(45, 1);
    // Before any send the earliest time point is reported, so nothing waits.
    EXPECT_EQ(pacer.NextFrameAt(), Clock::TimePoint::min());
    EXPECT_TRUE(pacer.Due(a, clock.Now())) << "the first frame goes at once";
    pacer.Sent(a, true, clock.Now());
    EXPECT_EQ(pacer.NextFrameAt(), clock.Now() + FramePacer::kFramePeriod);
    EXPECT_FALSE(pacer.Due(a, clock.Now()));
    EXPECT_FALSE(pacer.Due(b, clock.Now())) << "a changed frame waits for the frame period";
    clock.Advance(FramePacer::kFramePeriod - 1ms);
    EXPECT_FALSE(pacer.Due(b, clock.Now()));
    clock.Advance(1ms);
    EXPECT_TRUE(pacer.Due(b, clock.Now())) << "then it goes";
    EXPECT_TRUE(pacer.Due(shorter, clock.Now())) << "so does one of another length";
    // Due only asks and records nothing, so a, sent at the start, is still the last frame sent.
    EXPECT_FALSE(pacer.Due(a, clock.Now())) << "the same one not yet";
    // This brings the clock to 249 ms after a was sent, one short of its repeat.
    clock.Advance(249ms - FramePacer::kFramePeriod);
    EXPECT_FALSE(pacer.Due(a, clock.Now()));
    clock.Advance(1ms);
    EXPECT_TRUE(pacer.Due(a, clock.Now())) << "the same frame again after 250 ms";
    EXPECT_EQ(pacer.RetryAt(), Clock::TimePoint::max());

    // A failed send: nothing for 200 ms, then the frame goes again even if unchanged.
    pacer.Sent(b, false, clock.Now());
    EXPECT_EQ(pacer.RetryAt(), clock.Now() + 200ms);
    clock.Advance(199ms);
    EXPECT_FALSE(pacer.Due(b, clock.Now()));
    EXPECT_FALSE(pacer.Due(a, clock.Now()));
    clock.Advance(1ms);
    EXPECT_TRUE(pacer.Due(a, clock.Now()));
    pacer.Sent(a, true, clock.Now());
    EXPECT_EQ(pacer.RetryAt(), Clock::TimePoint::max());

    // A device reopened: what it shows is unknown, the frame goes.
    pacer.Forget();
    EXPECT_TRUE(pacer.Due(a, clock.Now()));
}

}  // namespace
}  // namespace lumora
