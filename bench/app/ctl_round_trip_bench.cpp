// How quickly the running program answers `lumora-ctl get` (a stand-in for how quickly
// its window answers input) with no device plugged and with the four devices
// streaming their lights. The UI thread must not wait on device I/O for lighting, so
// the two figures should be alike.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bench/app/demo_instance.h"

namespace lumora {
namespace {

using bench::DemoInstance;

void BM_CtlGetRoundTrip(benchmark::State& state, bool streaming) {
    DemoInstance::Options options;
    DemoInstance instance(options);
    if (!instance.Up()) {
        state.SkipWithError("lumora did not come up");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));  // devices found, pages connected
    if (!streaming) {
        for (const char* device : {"keyboard", "keyboard-receiver", "mouse", "mouse-receiver", "mousepad", "headset"})
            instance.Request({"sim", "unplug", device});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    for (auto _ : state) {
        if (instance.Request({"get", "main:title_label", "text"}) != 0) state.SkipWithError("get failed");
    }
}
BENCHMARK_CAPTURE(BM_CtlGetRoundTrip, no_device, false)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK_CAPTURE(BM_CtlGetRoundTrip, four_devices_streaming, true)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
