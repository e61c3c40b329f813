// Costs of the keyboard and mouse protocols: building the key map, building a full 8 KB
// macro image from its files, and a whole-profile write (settings, macros, custom colours,
// key map) to the paced emulator, wired and through the receiver, beside the link's limit
// of one report per millisecond each way.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "devices/key_light_frame.h"
#include "devices/key_map_codec.h"
#include "devices/macro_image.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_device.h"
#include "macros/macro_list.h"
#include "sim/sim_rig.h"
#include "ui/paint_manager_ui.h"

namespace lumora {
namespace {

// A private data folder for the bench's files, removed at exit.
struct DataFolder {
    DataFolder() {
        root = std::filesystem::temp_directory_path() / ("lumora_devices_bench_" + std::to_string(::getpid()));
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

// `macros` macros whose steps fill `bytes` of image between them, in `folder`.
void WriteMacroFiles(const std::filesystem::path& folder, int macros, size_t bytes) {
    std::filesystem::create_directories(folder);
    const size_t steps = (bytes - 16 - 6 * static_cast<size_t>(macros)) / 4;
    std::ofstream list(folder / "macro.config");
    list << R"({"MacroInfo": [)";
    for (int i = 0; i < macros; ++i) {
        list << (i ? "," : "") << R"({"MacroName": "m)" << i << R"(", "Guid": "bench)" << i << "\"}";
        std::ofstream file(folder / ("bench" + std::to_string(i) + ".mac"));
        file << "{\n   \"Events\" : [\n";
        const size_t mine = steps / static_cast<size_t>(macros) + (i == 0 ? steps % static_cast<size_t>(macros) : 0);
        for (size_t s = 0; s < mine; ++s)
            file << (s ? ",\n" : "") << R"(      { "Action" : ")" << (s % 2 ? "up" : "down")
                 << R"(", "Button" : 4, "Delay" : ")" << (s % 300) << R"(", "Type" : 10 })";
        file << "\n   ],\n   \"Guid\" : \"bench" << i << "\",\n   \"MacroName\" : \"m" << i << "\",\n   \"Version\" : 64\n}\n";
    }
    list << "]}";
}

// The key slot and LED maps of a full 170-slot keyboard and the outgoing key table.
void BM_KeyMapBuild(benchmark::State& state) {
    std::array<uint8_t, 512> table{};
    std::array<uint8_t, 512> leds{};
    const auto& codes = KeyMapCodec::DefaultKeyCodeTable();
    for (size_t s = 0; s < 170; ++s) {
        const auto& code = codes[s % codes.size()];
        std::copy(code.begin(), code.end(), table.begin() + static_cast<std::ptrdiff_t>(s * 3));
        leds[s] = static_cast<uint8_t>(169 - s);
    }
    std::vector<KeyListEntry> keys(codes.size());
    for (size_t j = 0; j < keys.size(); ++j) {
        keys[j].defaultAssignment = {codes[j][0], codes[j][1], codes[j][2]};
        keys[j].assignment = j % 10 == 0 ? KeyFunction{0x70, static_cast<uint8_t>(j % 7), 0} : keys[j].defaultAssignment;
    }
    for (auto _ : state) {
        auto slots = KeyMapCodec::BuildSlotMap(codes, table, 170, 255);
        auto led_map = KeyMapCodec::BuildLedMap(slots, leds, 170, 255);
        auto out = KeyMapCodec::BuildOutgoingTable(table, 170, keys, slots, 255, {10, true});
        benchmark::DoNotOptimize(led_map.data());
        benchmark::DoNotOptimize(out.table.data());
    }
}
BENCHMARK(BM_KeyMapBuild);

// Reading and parsing the macro files and packing a full 8 KB image (the keyboard's macro memory).
void BM_MacroImage8K(benchmark::State& state) {
    const std::filesystem::path folder = Folder().root / "macro8k";
    WriteMacroFiles(folder, 10, 8192);
    const std::vector<int> numbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    size_t size = 0;
    for (auto _ : state) {
        const MacroList list = MacroList::Load(folder);
        const auto prepared = MacroImage::Prepare(list, numbers, 8192);
        if (!prepared.image) state.SkipWithError("the image does not fit");
        size = prepared.image ? prepared.image->size() : 0;
        benchmark::DoNotOptimize(prepared.image);
    }
    state.counters["image_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_MacroImage8K)->Unit(benchmark::kMicrosecond);

// Reports a whole-profile write sends, counted at the emulated device, and its EndConfigs.
int64_t Reports(const SimDevice& device, uint8_t only = 0) {
    int64_t n = 0;
    for (const auto& r : device.Recording())
        if (r.direction == 'W' && (only == 0 || (r.bytes.size() > 3 && r.bytes[3] == only))) ++n;
    return n;
}

template <typename Page>
void WholeProfileWrite(benchmark::State& state, const std::string& kind, const std::string& device, bool wireless) {
    Folder();
    SimRig rig(true);
    rig.Create({device});
    Page page;
    page.SetKindName(kind);
    page.SetProfileName("bench");
    page.SetLedCount(kind == "keyboard" ? 170 : 15);
    page.SetScreenSize(1920, 1080);
    WriteMacroFiles(page.UserDataFolder(), 4, kind == "keyboard" ? 2048 : 1024);
    const std::string product = device == "keyboard" ? "5055" : device == "keyboard-receiver" ? "5001"
                                : device == "mouse"  ? "221c" : "221d";
    if (!page.CommandTransport().Open("sim:" + device + "#vid_320f&pid_" + product + "&mi_01&col04", wireless)) {
        state.SkipWithError("open failed");
        return;
    }
    page.ConnectDevice();
    page.StopWorkers();
    // Four macro keys, and on the keyboard the custom colour mode with its upload.
    auto keys = page.Profile().GetKeyList();
    for (int m = 0; m < 4; ++m) keys[static_cast<size_t>(1 + m)].assignment = {0x70, static_cast<uint8_t>(m), 0};
    page.Profile().SetKeyAssignments(keys);
    page.SaveProfile();
    page.LoadProfile();
    if constexpr (std::is_same_v<Page, COrvaneKeyboardDevice>) {
        LightInfo light = page.GetLightSettings();
        light.selectItem = COrvaneKeyboardDevice::kCustomColourMode;
        page.SetLightSettings(light);
        page.CustomColours().assign(170, RgbaColor{255, 128, 0, 255});
    }
    const SimDevice& wire = *rig.Device(device);
    int64_t reports = 0;
    int64_t end_configs = 0;
    for (auto _ : state) {
        rig.Device(device)->ClearRecording();
        int result = page.WriteDeviceSettings(0, 0, 1, 1920, 1080);
        if (page.WriteMacros(page.CollectUsedMacros()) != 0) result = 0;
        if constexpr (std::is_same_v<Page, COrvaneKeyboardDevice>) page.ReloadCustomColours();
        if (page.WriteCurrentKeyAssignments(0) != 1) result = 0;
        if (result != 1) state.SkipWithError("write failed");
        reports += Reports(wire);
        end_configs += Reports(wire, 0x02);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["reports"] = static_cast<double>(reports) / iterations;
    // Each report waits for its reply, one report a millisecond each way; every EndConfig
    // is preceded by the protocol's 10 ms pause.
    state.counters["link_limit_ms"] = static_cast<double>(reports + 10 * end_configs) / iterations;
}

void BM_WholeProfileWriteKeyboardWired(benchmark::State& state) {
    WholeProfileWrite<COrvaneKeyboardDevice>(state, "keyboard", "keyboard", false);
}
void BM_WholeProfileWriteKeyboardWireless(benchmark::State& state) {
    WholeProfileWrite<COrvaneKeyboardDevice>(state, "keyboard", "keyboard-receiver", true);
}
void BM_WholeProfileWriteMouseWired(benchmark::State& state) {
    WholeProfileWrite<COrvaneMouseDevice>(state, "mouse", "mouse", false);
}
void BM_WholeProfileWriteMouseWireless(benchmark::State& state) {
    WholeProfileWrite<COrvaneMouseDevice>(state, "mouse", "mouse-receiver", true);
}
BENCHMARK(BM_WholeProfileWriteKeyboardWired)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WholeProfileWriteKeyboardWireless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WholeProfileWriteMouseWired)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WholeProfileWriteMouseWireless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace lumora

BENCHMARK_MAIN();
