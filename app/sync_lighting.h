#pragma once
// The thread of synchronised lighting: while some open device page is synchronised, it
// steps the common animation and writes its colour into every LED of every synchronised
// page, sleeping until the next step is due. It reads the settings and the page list as a
// snapshot taken under its lock, and waits on its stop event, so stopping is prompt.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "app/sync_renderer.h"
#include "devices/led_colour.h"
#include "platform/clock.h"
#include "platform/wake_signal.h"
#include "platform/worker_thread.h"

namespace lumora {

class SyncLighting {
public:
    // What the thread needs of a device page; called on the thread.
    class Page {
    public:
        virtual ~Page() = default;
        virtual int Kind() const = 0;
        // The command transport is open.
        virtual bool Opened() const = 0;
        // The page follows the common animation.
        virtual bool Synced() const = 0;
        // Every LED of the page takes `colour`.
        virtual void SetAllLeds(LedColour colour) = 0;
    };

    // While pages are synchronised but none is open, how often the thread looks again.
    static constexpr std::chrono::milliseconds kClosedRecheck{1000};

    explicit SyncLighting(const Clock& clock);
    ~SyncLighting();
    SyncLighting(const SyncLighting&) = delete;
    SyncLighting& operator=(const SyncLighting&) = delete;

    bool Start();
    bool Stop();
    bool Running() const { return thread_.Running(); }

    // The pages the thread may write; a page is removed before it goes away (the thread
    // never writes a page outside a broadcast it holds the lock for).
    void AddPage(Page* page);
    void RemovePage(Page* page);
    // New common settings: the next step comes at once.
    void SetSettings(const SyncRenderer::Settings& settings);
    SyncRenderer::Settings Settings() const;
    // A page's synced or opened flag changed: look again.
    void Wake() { wake_.Signal(); }

    // Steps taken and colours written (for tests and the benchmark).
    std::uint64_t Steps() const;

private:
    void Run(const StopEvent& stop);

    const Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<Page*> pages_;
    SyncRenderer::Settings settings_;
    bool settings_changed_ = true;
    std::uint64_t steps_ = 0;
    WakeSignal wake_;
    WorkerThread thread_{"sync"};
};

}  // namespace lumora
