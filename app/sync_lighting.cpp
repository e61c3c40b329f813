#include "app/sync_lighting.h"

#include <algorithm>

namespace lumora {
namespace {

// Mice first, then mouse pads, headsets and keyboards: the keyboard's long frame last.
int BroadcastRank(int kind) {
    switch (kind) {
    case 2: return 0;
    case 3: return 1;
    case 7: return 2;
    case 1: return 3;
    default: return 4;
    }
}

}  // namespace

SyncLighting::SyncLighting(const Clock& clock) : clock_(clock) {}

SyncLighting::~SyncLighting() { Stop(); }

bool SyncLighting::Start() {
    return thread_.Start([this](const StopEvent& stop) { Run(stop); });
}

bool SyncLighting::Stop() { return thread_.Stop(); }

void SyncLighting::AddPage(Page* page) {
    if (!page) return;
    {
        std::lock_guard lock(mutex_);
        if (std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
        const auto at = std::upper_bound(pages_.begin(), pages_.end(), page, [](const Page* a, const Page* b) {
            return BroadcastRank(a->Kind()) < BroadcastRank(b->Kind());
        });
        pages_.insert(at, page);
    }
    Wake();
}

void SyncLighting::RemovePage(Page* page) {
    std::lock_guard lock(mutex_);
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
}

void SyncLighting::SetSettings(const SyncRenderer::Settings& settings) {
    {
        std::lock_guard lock(mutex_);
        settings_ = settings;
        settings_changed_ = true;
    }
    Wake();
}

SyncRenderer::Settings SyncLighting::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::uint64_t SyncLighting::Steps() const {
    std::lock_guard lock(mutex_);
    return steps_;
}

void SyncLighting::Run(const StopEvent& stop) {
    SyncRenderer renderer;
    Clock::TimePoint next = Clock::TimePoint::min();
    while (!stop.IsSet()) {
        bool any_synced = false;
        bool active = false;
        SyncRenderer::Settings settings;
        {
            std::lock_guard lock(mutex_);
            for (const Page* page : pages_) {
                if (!page->Synced()) continue;
                any_synced = true;
                active = active || page->Opened();
            }
            settings = settings_;
            if (settings_changed_) next = Clock::TimePoint::min();
            settings_changed_ = false;
        }
        if (!active) {
            // Nothing follows the animation: sleep until woken, or look again now and
            // then while a synchronised device is away.
            wake_.Wait(stop, any_synced ? std::chrono::nanoseconds(kClosedRecheck) : std::chrono::nanoseconds::max());
            next = Clock::TimePoint::min();
            continue;
        }
        const Clock::TimePoint now = clock_.Now();
        if (now >= next) {
            const SyncRenderer::Step step = renderer.Advance(settings, now);
            next = step.next;
            std::lock_guard lock(mutex_);
            for (Page* page : pages_)
                if (page->Synced()) page->SetAllLeds(step.colour);
            ++steps_;
        }
        // A still effect keeps its colour in every page's LEDs: sleep until the
        // settings or a flag change.
        const bool woken =
            wake_.Wait(stop, next == Clock::TimePoint::max() ? std::chrono::nanoseconds::max() : next - clock_.Now());
        if (woken) next = Clock::TimePoint::min();  // a page may have joined: write it now
    }
}

}  // namespace lumora
