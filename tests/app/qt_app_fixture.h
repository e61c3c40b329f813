#pragma once
// The program with every emulated device, drawn by Qt on its offscreen platform on a
// screen of a chosen size and pixel ratio (a 2560 x 1440 screen at 200 % is 1280 x 720
// device-independent pixels at ratio 2), in a chosen language.

#include <QApplication>
#include <QScreen>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/device_hub.h"
#include "app/language_config.h"
#include "devices/device_option_ui.h"
#include "devices/orvane_usb_device.h"
#include "tests/app/app_test_support.h"
#include "ui/qt/qt_renderer.h"

namespace lumora::testing {

struct Screen {
    int width = 1366;  // device-independent pixels
    int height = 768;
    double ratio = 1.0;
};

class QtAppFixture : public AppFixture {
protected:
    // Before StartDemo.
    void UseScreen(const Screen& screen) {
        const auto config = home_ / "offscreen.json";
        std::ofstream(config) << R"({"screens":[{"name":"test","x":0,"y":0,"width":)" << screen.width
                              << R"(,"height":)" << screen.height << R"(,"logicalDpi":96,"dpr":)" << screen.ratio
                              << "}]}";
        platform_ = std::make_unique<ScopedEnv>("QT_QPA_PLATFORM", "offscreen:configfile=" + config.string());
    }

    void StartDemo() {
        if (!platform_) UseScreen({});
        LumoraApp::Options options;
        options.demoDevices = SimRig::Names();
        options.demoPacing = false;
        options.installRenderer = [&](MessageLoop& loop) { renderer_ = QtRenderer::Install(argc_, argv_, loop); };
        Start(options);
        ASSERT_TRUE(renderer_);
        // Keyboard, mouse, pad and headset: the receivers share their devices' pages.
        ASSERT_TRUE(PumpUntil([&] { return VisibleTabs() == 4; })) << VisibleTabs();
        // As the start-up timer does, now rather than in 100 ms.
        Main().FitToMonitor();
        renderer_->Flush();
    }

    void TearDown() override {
        // The windows go first, then the renderer (it drives the app's loop), then the app.
        if (app_) app_->Shutdown();
        renderer_.reset();
        AppFixture::TearDown();
    }

    int VisibleTabs() {
        int visible = 0;
        for (std::string_view kind : CMainWnd::kPageKinds) {
            COrvaneUSBDevice* page = Main().FindPage(kind);
            CDeviceOptionUI* tab = page ? Main().Devices().Tab(page->TabIndex()) : nullptr;
            if (tab && tab->GetVisibleFlag()) ++visible;
        }
        return visible;
    }

    // The language of Language.config whose file this is, chosen as the settings
    // window chooses it.
    void UseLanguage(std::string_view file) {
        LanguageConfig config;
        ASSERT_TRUE(config.Load(std::filesystem::path(LUMORA_SOURCE_DIR) / "data/DefaultData" / LanguageConfig::kFileName));
        int index = -1;
        for (std::size_t i = 0; i < config.Entries().size(); ++i) {
            if (config.Entries()[i].file == file) index = static_cast<int>(i);
        }
        ASSERT_GE(index, 0) << file;
        Main().SendMessage(CMainWnd::WM_LANGUAGE_CHANGED, static_cast<std::uintptr_t>(index));
        ASSERT_TRUE(PumpUntil([&] { return Main().LanguageIndex() == index; }));
        renderer_->Flush();
    }

    // A click on the page's tab, as the user selects it.
    void ShowPage(std::string_view kind) {
        COrvaneUSBDevice* page = Main().FindPage(kind);
        ASSERT_NE(page, nullptr) << kind;
        std::string error;
        ASSERT_TRUE(Main().Devices().Tab(page->TabIndex())->PerformUserAction("click", "", &error)) << error;
        ASSERT_TRUE(PumpUntil([&] { return Main().SelectedPage() == page; })) << kind;
        renderer_->Flush();
    }

    int argc_ = 1;
    char name_[16] = "lumora";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<ScopedEnv> platform_;
    std::unique_ptr<QtRenderer> renderer_;
};

}  // namespace lumora::testing
