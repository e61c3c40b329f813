// What showing and saving a macro of 4000 steps (the most a recording makes) costs the UI
// thread: the macro panel built from its skin, the macro file read into step rows, and
// the rows written back. Headless, and (lumora_macros_qt_bench) with every row drawn by
// the Qt renderer on the offscreen platform. Beside each figure: how long the wired USB
// link takes to carry the same macro to the device (4 bytes a step, 56 bytes a report,
// one report a millisecond), the time the user waits anyway.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "macros/macro_control_ui.h"
#include "macros/macro_document.h"
#include "platform/logger.h"
#include "platform/message_loop.h"
#include "profiles/json_file.h"
#include "ui/control_factory.h"
#include "ui/paint_manager_ui.h"
#include "ui/window_impl_base.h"

#ifdef LUMORA_BENCH_QT
#include <QCoreApplication>

#include "ui/qt/qt_renderer.h"
#endif

namespace {

using namespace lumora;

constexpr int kSteps = 4000;
constexpr double kLinkMs = (kSteps * 4 + 55) / 56;

class PanelWindow : public WindowImplBase {
public:
    std::string GetWindowClassName() const override { return "BenchWnd"; }
    std::string GetSkinFile() const override {
        return R"(<Window size="1000,640"><VerticalLayout name="root" bkcolor="#FF0E1015">)"
               R"(<Include source="XML/CustomControlXML/MacroControl.xml"/></VerticalLayout></Window>)";
    }
};

struct Rig {
    Rig() {
        Logger::SetLevel(LogLevel::Off);
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-macros-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        MacroDocument macro;
        macro.guid = "bench";
        macro.name = "bench";
        for (int i = 0; i < kSteps; ++i)
            macro.events.push_back({i % 2 ? "up" : "down", 4 + (i / 2) % 26, 30 + i % 70, MacroEvent::kKey});
        Json::Value list;
        list["MacroInfo"][0]["MacroName"] = "bench";
        list["MacroInfo"][0]["Guid"] = "bench";
        if (!CJsonFile::WriteJson(folder / "bench.mac", macro.ToJson()) ||
            !CJsonFile::WriteJson(folder / "macro.config", list))
            std::abort();

        CPaintManagerUI::SetResourcePath(LUMORA_SOURCE_DIR "/data/skin/");
        CControlFactory::GetInstance().RegistControl(
            "CMacroControlUI", [] { return std::unique_ptr<CControlUI>(std::make_unique<CMacroControlUI>()); });
        CPaintManagerUI::SetMessageLoop(&loop);
#ifdef LUMORA_BENCH_QT
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        renderer = QtRenderer::Install(argc, argv, loop);
#endif
        window.Create(nullptr, "bench", WS_VISIBLE, 0, 0, 0, 1000, 640);
        panel = dynamic_cast<CMacroControlUI*>(window.FindControl("MacroControlItem"));
        if (!panel) std::abort();
        panel->SetDataFolder(folder);
        panel->LoadMacroList();
        window.ShowWindow(true);
        Settle();
    }
    ~Rig() {
        window.DestroyWindow();
        Settle();
#ifdef LUMORA_BENCH_QT
        renderer.reset();
#endif
        CPaintManagerUI::SetMessageLoop(nullptr);
        std::filesystem::remove_all(folder);
    }
    void Settle() {
        loop.RunUntilIdle();
#ifdef LUMORA_BENCH_QT
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        renderer->Flush();
        QCoreApplication::processEvents();
#endif
    }

    std::filesystem::path folder;
    MessageLoop loop;
#ifdef LUMORA_BENCH_QT
    int argc = 1;
    char name[8] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QtRenderer> renderer;
#endif
    PanelWindow window;
    CMacroControlUI* panel = nullptr;
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

// The macro selected: its file read and a row made for every step (and drawn).
void BM_ShowMacro4000Steps(benchmark::State& state) {
    Rig& rig = TheRig();
    for (auto _ : state) {
        rig.panel->SelectMacro(0);
        rig.Settle();
    }
    if (rig.panel->GetStepCount() != kSteps) state.SkipWithError("not every step was shown");
    state.counters["link_limit_ms"] = kLinkMs;
}
BENCHMARK(BM_ShowMacro4000Steps)->Unit(benchmark::kMillisecond);

// The rows written back to the macro file, as after every edit of a step.
void BM_SaveMacro4000Steps(benchmark::State& state) {
    Rig& rig = TheRig();
    if (rig.panel->GetStepCount() != kSteps) {
        rig.panel->SelectMacro(0);
        rig.Settle();
    }
    for (auto _ : state) {
        if (rig.panel->SaveMacro() != CMacroControlUI::Result::Done) state.SkipWithError("not saved");
        rig.Settle();
    }
    state.counters["link_limit_ms"] = kLinkMs;
}
BENCHMARK(BM_SaveMacro4000Steps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
