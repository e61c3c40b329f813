// What the panels' save buttons cost on the paced emulator: the key panel's save (the
// macros in use, the key map, the profile file) on the keyboard and the mouse, wired and
// through the receiver, and the recoil editor's send of four full patterns; beside the
// link's limit of one report per millisecond each way. Also the recoil image built from
// its four files, on one core.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_device.h"
#include "devices/recoil_image.h"
#include "panels/recoil_pattern_file.h"
#include "sim/sim_rig.h"
#include "ui/paint_manager_ui.h"

namespace lumora {
namespace {

// A private data folder for the bench's files, removed at exit.
struct DataFolder {
    DataFolder() {
        root = std::filesystem::temp_directory_path() / ("lumora_panels_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        CPaintManagerUI::SetInstancePath(LUMORA_SOURCE_DIR "/data/");
    }
    ~DataFolder() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};
DataFolder& Folder() {
    static DataFolder folder;
    return folder;
}

// The four shipped patterns (30 bullets, 180 steps each) as the user's.
void CopyShippedPatterns(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (int n = 0; n < RecoilPatternFile::kPatterns; ++n)
        RecoilPatternFile::Copy(RecoilPatternFile::Path(LUMORA_SOURCE_DIR "/data/DefaultData", n),
                                RecoilPatternFile::Path(folder, n), false);
}

int64_t Reports(const SimDevice& device, uint8_t only = 0) {
    int64_t n = 0;
    for (const auto& r : device.Recording())
        if (r.direction == 'W' && (only == 0 || (r.bytes.size() > 3 && r.bytes[3] == only))) ++n;
    return n;
}

// A connected page on the paced emulator; false when it could not be opened.
template <typename Page>
bool Connect(Page& page, const std::string& kind, const std::string& device, bool wireless) {
    Folder();
    page.SetKindName(kind);
    page.SetProfileName("bench");
    page.SetLedCount(kind == "keyboard" ? 170 : 15);
    page.SetScreenSize(1920, 1080);
    const std::string product = device == "keyboard"            ? "5055"
                                : device == "keyboard-receiver" ? "5001"
                                : device == "mouse"             ? "221c"
                                                                : "221d";
    if (!page.CommandTransport().Open("sim:" + device + "#vid_320f&pid_" + product + "&mi_01&col04", wireless))
        return false;
    page.ConnectDevice();
    page.StopWorkers();
    return true;
}

void Figures(benchmark::State& state, int64_t reports, int64_t end_configs) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["reports"] = static_cast<double>(reports) / iterations;
    // One report a millisecond each way, and the protocol's 10 ms pause before every EndConfig.
    state.counters["link_limit_ms"] = static_cast<double>(reports + 10 * end_configs) / iterations;
}

// "key_butt_prosave" after one key was changed: no macro in use, the key map, the profile.
template <typename Page>
void KeyMapSave(benchmark::State& state, const std::string& kind, const std::string& device, bool wireless) {
    SimRig rig(true);
    rig.Create({device});
    Page page;
    if (!Connect(page, kind, device, wireless)) {
        state.SkipWithError("open failed");
        return;
    }
    auto keys = page.CurrentKeyList();
    if (keys.size() < 2) {
        state.SkipWithError("no key list");
        return;
    }
    keys[1].assignment = {0x12, 0x00, 0xFD};
    page.StoreKeyList(keys);
    const SimDevice& wire = *rig.Device(device);
    int64_t reports = 0;
    int64_t end_configs = 0;
    for (auto _ : state) {
        rig.Device(device)->ClearRecording();
        if (page.WriteMacros(page.CollectUsedMacros()) != 0 || page.WriteCurrentKeyAssignments(0) != 1)
            state.SkipWithError("write failed");
        page.SaveProfile();
        reports += Reports(wire);
        end_configs += Reports(wire, 0x02);
    }
    Figures(state, reports, end_configs);
}

void BM_KeyMapSaveKeyboardWired(benchmark::State& state) {
    KeyMapSave<COrvaneKeyboardDevice>(state, "keyboard", "keyboard", false);
}
void BM_KeyMapSaveKeyboardWireless(benchmark::State& state) {
    KeyMapSave<COrvaneKeyboardDevice>(state, "keyboard", "keyboard-receiver", true);
}
void BM_KeyMapSaveMouseWired(benchmark::State& state) { KeyMapSave<COrvaneMouseDevice>(state, "mouse", "mouse", false); }
void BM_KeyMapSaveMouseWireless(benchmark::State& state) {
    KeyMapSave<COrvaneMouseDevice>(state, "mouse", "mouse-receiver", true);
}
BENCHMARK(BM_KeyMapSaveKeyboardWired)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_KeyMapSaveKeyboardWireless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_KeyMapSaveMouseWired)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_KeyMapSaveMouseWireless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// "shootdate_save_btn" with four full patterns.
void RecoilSend(benchmark::State& state, const std::string& device, bool wireless) {
    SimRig rig(true);
    rig.Create({device});
    COrvaneMouseDevice page;
    if (!Connect(page, "mouse", device, wireless)) {
        state.SkipWithError("open failed");
        return;
    }
    CopyShippedPatterns(page.UserDataFolder());
    const SimDevice& wire = *rig.Device(device);
    int64_t reports = 0;
    int64_t end_configs = 0;
    for (auto _ : state) {
        rig.Device(device)->ClearRecording();
        if (page.WriteRecoilData() != 1) state.SkipWithError("send failed");
        reports += Reports(wire);
        end_configs += Reports(wire, 0x02);
    }
    Figures(state, reports, end_configs);
}
void BM_RecoilSendWired(benchmark::State& state) { RecoilSend(state, "mouse", false); }
void BM_RecoilSendWireless(benchmark::State& state) { RecoilSend(state, "mouse-receiver", true); }
BENCHMARK(BM_RecoilSendWired)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RecoilSendWireless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Reading the four pattern files and packing the image.
void BM_RecoilImageBuild(benchmark::State& state) {
    const std::filesystem::path folder = Folder().root / "recoil";
    CopyShippedPatterns(folder);
    std::size_t size = 0;
    for (auto _ : state) {
        const auto image = RecoilImage::Build(RecoilImage::ReadPatterns(folder));
        size = image ? image->size() : 0;
        benchmark::DoNotOptimize(image);
    }
    state.counters["image_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_RecoilImageBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
