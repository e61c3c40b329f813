// Costs of the update check against a server of this process on 127.0.0.1: one
// request's round trip, and how long the check thread takes to end when the settings
// window closes while a request hangs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/worker_thread.h"
#include "tests/update/local_http_server.h"
#include "update/device_catalogue.h"
#include "update/update_checker.h"

namespace lumora {
namespace {

using testing::LocalHttpServer;

CatalogueRow Keyboard() {
    CatalogueRow row = DeviceCatalogue::Rows("1.02")[DeviceCatalogue::kKeyboardRow];
    row.version = 0x0104;
    return row;
}

// One row's question and answer: a POST of the update request, a JSON answer read whole.
void BM_UpdateRequestRoundTrip(benchmark::State& state) {
    LocalHttpServer server;
    if (!server.Start()) {
        state.SkipWithError("no server");
        return;
    }
    server.Answer(200, R"({"name":"KB","version":"0105","version_name":"1.5","path":"https://h.invalid/kb"})");
    UpdateChecker checker(server.Url("/api/"));
    const CatalogueRow row = Keyboard();
    const std::string key = DeviceCatalogue::MakeAppKey(row);
    for (auto _ : state) {
        const UpdateChecker::Result result = checker.CheckUpdate(row, key);
        if (!result.reached || result.info.state != UpdateRowState::kNeedUpdate) state.SkipWithError("no answer");
    }
    state.SetItemsProcessed(state.iterations());
    // A row should show its answer without a visible wait.
    state.counters["limit_ms"] = 100;
}
BENCHMARK(BM_UpdateRequestRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond);

// Closing the window during a hung request: from the stop to the joined check thread
// (the same thread body as the window's).
void BM_CloseDuringHungRequest(benchmark::State& state) {
    const CatalogueRow row = Keyboard();
    const std::string key = DeviceCatalogue::MakeAppKey(row);
    for (auto _ : state) {
        LocalHttpServer server;
        if (!server.Start()) {
            state.SkipWithError("no server");
            break;
        }
        server.Hang();
        WorkerThread check("update");
        check.Start([&](const StopEvent& stop) { UpdateChecker(server.Url("/api/")).CheckUpdate(row, key, &stop); });
        if (!server.WaitForRequests(1)) {
            state.SkipWithError("no request");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        check.Stop(std::chrono::milliseconds(500));
        const auto took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    // The longest a close may wait for the check.
    state.counters["limit_ms"] = 500;
}
BENCHMARK(BM_CloseDuringHungRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
