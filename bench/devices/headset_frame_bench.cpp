// Headset frames to the emulated headset over its paced full-speed link: one frame is
// the 12 ear-cup output reports, and the link takes one report per millisecond. Each
// frame differs from the one before, as a running effect's do. The time runs until the
// headset has taken every report sent, so frames_per_s is what reached the ear cups;
// it is printed next to link_limit_frames_per_s (1000 reports per second / 12).

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "devices/ear_cup_reports.h"
#include "devices/light_frame.h"
#include "devices/light_tables.h"
#include "sim/headset_model.h"
#include "sim/sim_rig.h"
#include "transport/device_transport.h"

namespace lumora {
namespace {

void BM_HeadsetFramesOverThePacedLink(benchmark::State& state) {
    SimRig rig(true);
    rig.CreateAll();
    DeviceTransport transport;
    if (!transport.Open("sim:headset#vid_0c76&pid_1630&mi_03", false)) {
        state.SkipWithError("open failed");
        return;
    }
    HidDevice& record = transport.Primary();
    LightFrame frame;
    frame.Resize(EarCupReports::kLeds);
    for (auto _ : state) {
        const uint32_t reports_before = rig.Headset()->LightReports();
        uint32_t frames = 0;
        uint32_t failed = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            frame.Fill(LightTables::WheelAt(static_cast<int>(frames)), 255);
            for (const EarCupReports::Report& report : EarCupReports::Build(frame))
                if (!record.SetOutputReport(report.data(), report.size(), DeviceTransport::kWiredTimeoutMs)) ++failed;
            ++frames;
        }
        // Until the headset has taken every report that went out.
        const uint32_t sent = frames * static_cast<uint32_t>(EarCupReports::kReports) - failed;
        while (rig.Headset()->LightReports() - reports_before < sent &&
               std::chrono::steady_clock::now() < until + std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        const double taken = rig.Headset()->LightReports() - reports_before;
        state.counters["frames_per_s"] = taken / static_cast<double>(EarCupReports::kReports) / seconds;
        state.counters["ms_per_frame"] = taken > 0 ? seconds * 1000.0 * EarCupReports::kReports / taken : 0;
        state.counters["link_limit_frames_per_s"] = 1000.0 / static_cast<double>(EarCupReports::kReports);
        state.counters["failed_reports"] = failed;
    }
}
BENCHMARK(BM_HeadsetFramesOverThePacedLink)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
