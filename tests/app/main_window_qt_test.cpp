// The real main window drawn by Qt on its offscreen platform with every emulated
// device: a screenshot is saved under the build folder and checked.

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <set>

#include "app/device_hub.h"
#include "devices/device_option_ui.h"
#include "audio/emulated_audio_device.h"
#include "devices/mp_device_power_ui.h"
#include "devices/orvane_hs6533_device.h"
#include "devices/orvane_mouse_device.h"
#include "devices/orvane_usb_device.h"
#include "devices/voice6533_control_ui.h"
#include "lighting/audio_style_file.h"
#include "lighting/music_wnd.h"
#include "lighting/light_control_ui.h"
#include "macros/macro_control_ui.h"
#include "macros/macro_document.h"
#include "panels/key_set_control_ui.h"
#include "panels/shoot_control_ui.h"
#include "profiles/device_profile_ui.h"
#include "platform/paths.h"
#include "platform/registered_messages.h"
#include "profiles/json_file.h"
#include "sim/sim_rig.h"
#include "tests/app/app_test_support.h"
#include "tests/update/local_http_server.h"
#include "ui/device_key_button_ui.h"
#include "ui/list_ui.h"
#include "ui/qt/qt_combo_widget.h"
#include "ui/qt/qt_edit_widget.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_slider_widget.h"
#include "ui/qt/qt_window.h"
#include "update/set_wnd.h"
#include "update/update_info_list_item_ui.h"
#include "ui/tray_icon.h"

namespace lumora {
namespace {

using testing::AppFixture;

class MainWindowQtTest : public AppFixture {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        AppFixture::SetUp();
    }
    void TearDown() override {
        // The windows go first, then the renderer (it drives the app's loop), then the app.
        if (app_) app_->Shutdown();
        renderer_.reset();
        AppFixture::TearDown();
    }
    // Starts the app with the emulated devices (unpaced) drawn by Qt.
    bool StartWindow(std::vector<std::string> devices) {
        LumoraApp::Options options;
        options.demoDevices = std::move(devices);
        options.demoPacing = false;
        options.installRenderer = [&](MessageLoop& loop) { renderer_ = QtRenderer::Install(argc_, argv_, loop); };
        Start(options);
        return renderer_ != nullptr;
    }
    // The control's widget once it is drawn and visible; null when it never is.
    QWidget* ShownWidget(CControlUI* control) {
        if (!control) return nullptr;
        if (!PumpUntil([&] { return renderer_->WidgetFor(*control) && renderer_->WidgetFor(*control)->isVisible(); }))
            return nullptr;
        return renderer_->WidgetFor(*control);
    }
    // A real click on the control, once it is shown.
    void Click(CControlUI* control) {
        QWidget* w = ShownWidget(control);
        ASSERT_NE(w, nullptr) << (control ? control->GetName() : "no control");
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // Saved under the build folder's screenshots/ for people to look at.
    static bool SaveShot(const QImage& shot, const std::string& name) {
        std::filesystem::create_directories("screenshots");
        return shot.save(QString::fromStdString("screenshots/" + name + ".png"));
    }
    // How many colours the screenshot has where the widget lies (a drawn text gives more than 3).
    static size_t ColoursUnder(const QImage& shot, QWidget* widget) {
        const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
        const qreal scale = shot.devicePixelRatio();
        std::set<QRgb> colours;
        for (int y = 0; y < widget->height(); ++y)
            for (int x = 0; x < widget->width(); ++x)
                colours.insert(shot.pixel(static_cast<int>((origin.x() + x) * scale),
                                          static_cast<int>((origin.y() + y) * scale)));
        return colours.size();
    }
    void PumpFor(std::chrono::milliseconds time) {
        const auto until = std::chrono::steady_clock::now() + time;
        PumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
    }
    int VisibleTabs() {
        int visible = 0;
        for (const char* kind : {"keyboard", "mouse", "MousePad", "HD"}) {
            COrvaneUSBDevice* page = Main().FindPage(kind);
            CDeviceOptionUI* tab = page ? Main().Devices().Tab(page->TabIndex()) : nullptr;
            if (tab && tab->GetVisibleFlag()) ++visible;
        }
        return visible;
    }
    static constexpr uint8_t kColourCycle = 4;
    static constexpr uint8_t kStatic = 6;
    static LightInfo Lighting(uint8_t mode, uint8_t red, uint8_t green, uint8_t blue) {
        LightInfo s;
        s.selectItem = mode;
        s.light = 4;
        s.speed = 4;
        s.fx = 1;
        s.red = red;
        s.green = green;
        s.blue = blue;
        return s;
    }
    // The part of a screenshot that the page's light buttons cover.
    QImage Lights(const QImage& shot, COrvaneUSBDevice& page) {
        QRect area;
        for (int i = 0; i < page.LedCount(); ++i) {
            CDeviceKeyButtonUI* button = page.LightButton(i);
            QWidget* widget = button ? renderer_->WidgetFor(*button) : nullptr;
            if (!widget || !widget->isVisible()) continue;
            area |= QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
        }
        const qreal scale = shot.devicePixelRatio();
        return shot.copy(QRect(area.topLeft() * scale, area.size() * scale));
    }
    int argc_ = 1;
    char name_[16] = "lumora";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QtRenderer> renderer_;
};

TEST_F(MainWindowQtTest, DemoWindowShowsATabPerDeviceAndTheKeyboardPreview) {
    ASSERT_TRUE(StartWindow(SimRig::Names()));
    // Keyboard, mouse, pad and headset: the receivers share their devices' pages.
    ASSERT_TRUE(PumpUntil([&] { return VisibleTabs() == 4; })) << VisibleTabs();

    COrvaneUSBDevice* keyboard = Main().FindPage("keyboard");
    ASSERT_NE(keyboard, nullptr);
    std::string error;
    ASSERT_TRUE(Main().Devices().Tab(keyboard->TabIndex())->PerformUserAction("click", "", &error)) << error;
    // The live preview: the light thread renders static red, the tab timer shows it. The
    // page has connected first, so the keyboard's own record does not replace the effect.
    ASSERT_TRUE(PumpUntil([&] { return keyboard->WorkerRunning(COrvaneUSBDevice::Worker::Lighting); }));
    keyboard->SetLightSettings(Lighting(kStatic, 255, 0, 0));
    auto* light = dynamic_cast<CDeviceKeyButtonUI*>(keyboard->FindSubControl("light_40"));
    ASSERT_NE(light, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return light->GetKeyColor() == 0x0000FFu && light->GetBrightness() == 255; }));

    const QImage shot = renderer_->Grab(Main());
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(SaveShot(shot, "main_window_demo"));

    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20u) << "blank window";

    QWidget* widget = renderer_->WidgetFor(*light);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    // Averaged over the key: a red light under the key's dark glass and its legend.
    const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
    const qreal scale = shot.devicePixelRatio();
    long red = 0, green = 0, blue = 0, n = 0;
    for (int y = 0; y < widget->height(); ++y)
        for (int x = 0; x < widget->width(); ++x) {
            const QColor c = shot.pixelColor(static_cast<int>((origin.x() + x) * scale),
                                             static_cast<int>((origin.y() + y) * scale));
            red += c.red();
            green += c.green();
            blue += c.blue();
            ++n;
        }
    ASSERT_GT(n, 0);
    EXPECT_GT(red / n, 80);
    EXPECT_GT(red * 10, 13 * green);  // unlit keys are grey: red and green alike
    EXPECT_GT(red * 10, 13 * blue);

    // The preview follows the effect: a static one stands still, a colour cycle moves.
    const QImage still = Lights(shot, *keyboard);
    ASSERT_FALSE(still.isNull());
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Lights(renderer_->Grab(Main()), *keyboard), still);
    keyboard->SetLightSettings(Lighting(kColourCycle, 0, 0, 0));
    PumpFor(std::chrono::milliseconds(100));
    const QImage moving = Lights(renderer_->Grab(Main()), *keyboard);
    PumpFor(std::chrono::milliseconds(150));
    EXPECT_NE(Lights(renderer_->Grab(Main()), *keyboard), moving);

    // A real click on the title bar's "next device" arrow reaches the main window's router.
    CControlUI* next = Main().FindControl("device_select_next");
    ASSERT_NE(next, nullptr);
    QWidget* arrow = renderer_->WidgetFor(*next);
    ASSERT_NE(arrow, nullptr);
    QTest::mouseClick(arrow, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return Main().SelectedPage() != keyboard; }));
    EXPECT_EQ(Main().SelectedPage(), Main().FindPage("MousePad"));
}

TEST_F(MainWindowQtTest, SettingsWindowShowsTheOfferedUpdateInTheProgramsLook) {
    testing::LocalHttpServer service;
    ASSERT_TRUE(service.Start());
    service.SetHandler([](const testing::LocalHttpServer::Request& request) {
        if (request.body.starts_with("app_key=ZELKO_1_HT_KB_2&"))
            return testing::LocalHttpServer::Reply{200, R"({"name":"KB","version":"0105","path":"https://h.invalid/kb"})"};
        return testing::LocalHttpServer::Reply{200, R"({"name":"x","version":"1"})"};
    });
    testing::ScopedEnv url("LUMORA_UPDATE_URL", service.Url("/api/"));
    ASSERT_TRUE(StartWindow({"keyboard", "mouse"}));
    ASSERT_TRUE(PumpUntil([&] {
        const auto rows = Main().BuildUpdateRows();
        return rows[DeviceCatalogue::kKeyboardRow].version != 0 && rows[DeviceCatalogue::kMouseRow].version != 0;
    }));

    bool shown = false;
    CWindowWnd::SetModalResponder([&](CWindowWnd& modal) {
        shown = true;
        auto* settings = dynamic_cast<CSetWnd*>(&modal);
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return settings->Status() == CSetWnd::kUpdatesAvailable; }));
        const QImage shot = renderer_->Grab(*settings);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(SaveShot(shot, "settings_window"));
        EXPECT_EQ(shot.width(), static_cast<int>(settings->GetWindowRect().Width() * shot.devicePixelRatio()));

        // Dark, with the offered keyboard row's label in its state colour and the cyan offer button.
        long dark = 0, offered = 0, accent = 0, n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                ++n;
                if (c.lightness() < 60) ++dark;
                if (std::abs(c.red() - 0x00) < 40 && std::abs(c.green() - 0x99) < 40 && std::abs(c.blue() - 0xFF) < 40) ++offered;
                if (std::abs(c.red() - 0x00) < 20 && std::abs(c.green() - 0x7A) < 20 && std::abs(c.blue() - 0x72) < 20) ++accent;
            }
        EXPECT_GT(dark * 10, n * 7) << "not the dark theme";
        EXPECT_GT(offered, 10) << "the offered row's label";
        EXPECT_GT(accent, 500) << "the offer button";

        // A real click on the offer button shows where the new version is found.
        CControlUI* offer = settings->FindControl("update_fw_and_ap");
        QWidget* button = offer ? renderer_->WidgetFor(*offer) : nullptr;
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return settings->FindControl("update_download_info")->IsVisible(); }));
        EXPECT_NE(settings->FindControl("update_download_info")->GetText().find("https://h.invalid/kb"), std::string::npos);
        settings->Close(0);
    });
    ASSERT_TRUE(Main().FindControl("setbtn")->PerformUserAction("click", {}, nullptr));
    CWindowWnd::SetModalResponder(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Main().SettingsWindow(), nullptr);
}

// The offscreen platform has no system tray. The no-device panel's button only hides the
// window there too: a device arriving or a second start brings it back.
TEST_F(MainWindowQtTest, WithoutATrayTheNoDeviceButtonHidesAndDoesNotQuit) {
    ASSERT_TRUE(StartWindow({}));
    ASSERT_FALSE(CTrayIcon::IsSystemTrayAvailable());
    ASSERT_TRUE(PumpUntil([&] { return Main().IsWindowVisible(); }));  // after the first scan

    EXPECT_EQ(Ctl({"notify", "click", "main:nodevice_ok_btn"}).status, 0);
    app_->Loop().RunUntilIdle();
    EXPECT_TRUE(Main().IsWindow());
    EXPECT_FALSE(Main().IsWindowVisible());
    EXPECT_FALSE(app_->Loop().IsQuitting());

    Main().SendMessage(RegisteredMessages::UWM_PRODUCT_MSG(), 0, 0);  // a second start
    EXPECT_TRUE(Main().IsWindowVisible());
}

TEST_F(MainWindowQtTest, TheProfilePanelIsUsedWithTheMouse) {
    ASSERT_TRUE(StartWindow({"keyboard"}));
    ASSERT_TRUE(PumpUntil([&] { return VisibleTabs() == 1; }));
    COrvaneUSBDevice* keyboard = Main().FindPage("keyboard");
    ASSERT_NE(keyboard, nullptr);
    CDeviceProfileUI* panel = keyboard->ProfilePanel();
    ASSERT_NE(panel, nullptr);
    auto widget = [&](std::string_view name) {
        QWidget* w = ShownWidget(panel->FindSubControl(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    auto click = [&](std::string_view name) { Click(panel->FindSubControl(name)); };

    // The window is fitted 100 ms after it starts; clicks go where the buttons are after that.
    PumpFor(std::chrono::milliseconds(300));

    // A new profile, then its name typed and saved.
    click("device_add_btn");
    ASSERT_TRUE(PumpUntil([&] { return panel->List().Count() == 2; }));
    auto* edit = dynamic_cast<QtEditWidget*>(widget("device_profile_name_edit"));
    ASSERT_NE(edit, nullptr);
    auto* line = qobject_cast<QLineEdit*>(edit->Editor());
    ASSERT_NE(line, nullptr);
    QTest::mouseClick(line, Qt::LeftButton);
    line->selectAll();
    QTest::keyClicks(line, "Gaming");
    click("device_profile_edit_save_btn");
    ASSERT_TRUE(PumpUntil([&] { return panel->List().entries[0].name == "Gaming"; }));

    // The second profile picked from the list is applied to the page.
    auto* combo = dynamic_cast<QtComboWidget*>(widget("device_profile_combo"));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return combo->Box()->count() == 2 && combo->Box()->itemText(0) == "Gaming"; }));
    QTest::mouseClick(combo->Box(), Qt::LeftButton);
    QAbstractItemView* view = combo->Box()->view();
    ASSERT_TRUE(PumpUntil([&] { return view->isVisible(); }));
    // A list that has just opened takes no click for a double-click interval, as on a desktop.
    PumpFor(std::chrono::milliseconds(QApplication::doubleClickInterval() + 100));
    const QRect second = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    const std::string id = panel->List().entries[1].id;
    ASSERT_TRUE(PumpUntil([&] { return keyboard->ProfileName() == id; }));
    EXPECT_EQ(panel->GetSelectedIndex(), 1);
    EXPECT_EQ(combo->Box()->currentText(), "profile2");

    // The operations fold away and come back.
    click("profile_fun_spread_btn");
    ASSERT_TRUE(PumpUntil([&] { return !renderer_->WidgetFor(*panel->FindSubControl("device_add_btn"))->isVisible(); }));
    click("profile_fun_spread_btn");
    ASSERT_TRUE(PumpUntil([&] { return renderer_->WidgetFor(*panel->FindSubControl("device_add_btn"))->isVisible(); }));
    // The pointer tab of a keyboard is not there; its macro tab switches the function page.
    CControlUI* pointer = panel->FindSubControl("cursor_Op_tab");
    EXPECT_FALSE(renderer_->WidgetFor(*pointer) && renderer_->WidgetFor(*pointer)->isVisible());
    click("macro_Op_tab");
    ASSERT_TRUE(PumpUntil([&] { return keyboard->GetFunctionPage() == 3; }));

    const QImage shot = renderer_->Grab(Main());
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(SaveShot(shot, "profile_panel"));
    // The whole panel lies inside the window, below the picture, with its texts drawn.
    QWidget* area = widget("device_profile_combo")->parentWidget();
    const QRect inWindow(renderer_->WidgetFor(*panel)->mapTo(area->window(), QPoint(0, 0)),
                         renderer_->WidgetFor(*panel)->size());
    EXPECT_TRUE(area->window()->rect().contains(inWindow)) << inWindow.x() << "," << inWindow.y();
    EXPECT_GT(ColoursUnder(shot, widget("device_add_btn")), 3u) << "the button shows no text";
}

TEST_F(MainWindowQtTest, KeysAndClicksOnTheWindowAreCapturedByScanCode) {
    ASSERT_TRUE(StartWindow({"keyboard"}));
    ASSERT_TRUE(PumpUntil([&] { return Main().IsWindowVisible(); }));
    // The window has been fitted to the monitor (100 ms after it starts) and drawn there.
    bool settled = false;
    const auto settle = app_->Loop().NewTimerId();
    app_->Loop().SetTimer(settle, std::chrono::milliseconds(300), MessageLoop::TimerMode::OneShot, [&] { settled = true; });
    ASSERT_TRUE(PumpUntil([&] { return settled; }));
    renderer_->Flush();
    QtWindow* window = renderer_->WindowFor(Main());
    ASSERT_NE(window, nullptr);
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    auto key = [&](QEvent::Type type, quint32 native, bool repeat = false) {
        QKeyEvent event(type, Qt::Key_Q, Qt::NoModifier, native, 0, 0, QStringLiteral("q"), repeat);
        QCoreApplication::sendEvent(handle, &event);
        return event.isAccepted();
    };

    ASSERT_TRUE(Main().StartScriptCapture(InputCapture::kRecordAppend));
    // The key left of W (native 24: "Q" on QWERTY, "A" on AZERTY), held: one press, one release.
    key(QEvent::KeyPress, 24);
    key(QEvent::KeyPress, 24, true);
    key(QEvent::KeyPress, 24, true);
    key(QEvent::KeyRelease, 24);
    QTest::mouseClick(handle, Qt::RightButton, Qt::NoModifier, QPoint(5, 300));
    const auto& seen = Main().HookMessages();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].wParam, 256u);
    EXPECT_EQ(std::get<KeyHookRecord>(seen[0].record).scanCode, 0x10u);
    EXPECT_EQ(seen[1].wParam, 257u);
    EXPECT_EQ(seen[2].wParam, 516u);
    EXPECT_EQ(seen[3].wParam, 517u);
    // Where the window is on the screen, as drawn and in the model.
    const MouseHookRecord click = std::get<MouseHookRecord>(seen[2].record);
    const QPoint screen = window->mapToGlobal(QPoint(5, 300));
    EXPECT_EQ(click.x, screen.x());
    EXPECT_EQ(click.y, screen.y());
    EXPECT_EQ(click.x, Main().GetWindowRect().left + 5);
    EXPECT_EQ(click.y, Main().GetWindowRect().top + 300);

    // The key panel's single-key capture.
    Main().StopScriptCapture();
    Main().ClearHookMessages();
    Main().SendMessage(CMainWnd::kKeyCaptureMessage, 1);
    key(QEvent::KeyPress, 105);  // right Ctrl
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::get<KeyHookRecord>(seen[0].record), (KeyHookRecord{0x1D, KeyHookRecord::kExtended,
                                                                      std::get<KeyHookRecord>(seen[0].record).time}));
    Main().SendMessage(CMainWnd::kKeyCaptureMessage, 0);
    key(QEvent::KeyPress, 24);
    EXPECT_EQ(seen.size(), 1u);
}

// The mouse's DPI stages and the keyboard's system settings drawn by Qt, and used with the mouse.
TEST_F(MainWindowQtTest, DpiAndSystemPagesTakeRealClicks) {
    ASSERT_TRUE(StartWindow({"keyboard", "mouse"}));
    ASSERT_TRUE(PumpUntil([&] { return VisibleTabs() == 2; }));
    COrvaneUSBDevice* mouse = Main().FindPage("mouse");
    ASSERT_NE(mouse, nullptr);
    std::string error;
    ASSERT_TRUE(Main().Devices().Tab(mouse->TabIndex())->PerformUserAction("click", "", &error)) << error;
    ASSERT_TRUE(PumpUntil([&] { return mouse->CommandTransport().Opened() && app_->Rig()->Mouse()->InConfig() == false &&
                                       mouse->FindSubControl("DPI_edit_0")->GetText() != ""; }));
    PumpFor(std::chrono::milliseconds(300));  // fitted to the monitor: clicks go where the controls are
    Click(mouse->FindSubControl("system_Op_tab"));
    ASSERT_TRUE(PumpUntil([&] { return mouse->GetFunctionPage() == 4; }));

    Click(mouse->FindSubControl("DPI_select_check_3"));
    const auto active_stage = [&] { return app_->Rig()->Mouse()->WithMemory([](FirmwareMemory& m) { return m.settings[12]; }); };
    ASSERT_TRUE(PumpUntil([&] { return active_stage() == 3; }));
    ASSERT_TRUE(SaveShot(renderer_->Grab(Main()), "mouse_dpi_page"));

    COrvaneUSBDevice* keyboard = Main().FindPage("keyboard");
    ASSERT_TRUE(Main().Devices().Tab(keyboard->TabIndex())->PerformUserAction("click", "", &error)) << error;
    Click(keyboard->FindSubControl("system_Op_tab"));
    ASSERT_TRUE(PumpUntil([&] { return keyboard->GetFunctionPage() == 4; }));
    Click(keyboard->FindSubControl("polling_rate_option_1"));
    const auto polling_byte = [&] { return app_->Rig()->Keyboard()->WithMemory([](FirmwareMemory& m) { return m.settings[22]; }); };
    ASSERT_TRUE(PumpUntil([&] { return polling_byte() == 1; }));
    ASSERT_TRUE(SaveShot(renderer_->Grab(Main()), "keyboard_system_page"));
}

// The lighting panel drawn by Qt for a keyboard, a mouse and a headset, used with the
// mouse: modes picked from the list, a preset colour, custom colours painted on the
// keyboard's picture, a slider dragged, and the three devices synchronised.
TEST_F(MainWindowQtTest, TheLightingPanelIsUsedWithTheMouseOnEveryKindOfPage) {
    LumoraApp::Options options;
    options.demoDevices = {"keyboard", "mouse", "headset"};
    options.demoPacing = false;
    options.installRenderer = [&](MessageLoop& loop) { renderer_ = QtRenderer::Install(argc_, argv_, loop); };
    Start(options);
    ASSERT_TRUE(renderer_);
    ASSERT_TRUE(PumpUntil([&] { return VisibleTabs() == 3; }));
    COrvaneUSBDevice* keyboard = Main().FindPage("keyboard");
    COrvaneUSBDevice* mouse = Main().FindPage("mouse");
    COrvaneUSBDevice* headset = Main().FindPage("HD");
    ASSERT_TRUE(keyboard && mouse && headset);
    auto modes = [](COrvaneUSBDevice* page) {
        CControlUI* list = page->FindSubControl("light_combo_modeSelect");
        auto* owner = list ? dynamic_cast<CListOwnerUI*>(list) : nullptr;
        return owner ? owner->GetCount() : 0;
    };
    ASSERT_TRUE(PumpUntil([&] { return modes(keyboard) > 20 && modes(mouse) > 9 && modes(headset) > 8; }));
    PumpFor(std::chrono::milliseconds(300));  // fitted to the monitor: clicks go where the controls are
    auto widget = [&](COrvaneUSBDevice* page, std::string_view name) -> QWidget* {
        CControlUI* control = page->FindSubControl(name);
        EXPECT_NE(control, nullptr) << name;
        if (!control) return nullptr;
        EXPECT_TRUE(PumpUntil([&] { return renderer_->WidgetFor(*control) && renderer_->WidgetFor(*control)->isVisible(); }))
            << name;
        return renderer_->WidgetFor(*control);
    };
    auto click = [&](COrvaneUSBDevice* page, std::string_view name) {
        if (QWidget* w = widget(page, name)) QTest::mouseClick(w, Qt::LeftButton);
    };
    // Pressed on the first control, moved over the others, released on the last.
    auto drag = [&](COrvaneUSBDevice* page, std::initializer_list<const char*> names) {
        QWidget* first = widget(page, *names.begin());
        ASSERT_TRUE(first);
        auto centre_of = [&](QWidget* w) { return first->mapFromGlobal(w->mapToGlobal(w->rect().center())); };
        QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
        QWidget* over = first;
        for (const char* name : names) {
            over = widget(page, name);
            ASSERT_TRUE(over);
            if (over != first) QTest::mouseMove(first, centre_of(over));
        }
        QTest::mouseRelease(first, Qt::LeftButton, {}, centre_of(over));
    };
    auto pick = [&](COrvaneUSBDevice* page, std::string_view combo, int row) {
        auto* box = dynamic_cast<QtComboWidget*>(widget(page, combo));
        ASSERT_NE(box, nullptr) << combo;
        QTest::mouseClick(box->Box(), Qt::LeftButton);
        QAbstractItemView* view = box->Box()->view();
        ASSERT_TRUE(PumpUntil([&] { return view->isVisible(); }));
        PumpFor(std::chrono::milliseconds(QApplication::doubleClickInterval() + 100));
        view->scrollTo(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
    };
    auto show = [&](COrvaneUSBDevice* page) {
        std::string error;
        ASSERT_TRUE(Main().Devices().Tab(page->TabIndex())->PerformUserAction("click", "", &error)) << error;
        click(page, "deng_Op_tab");
        ASSERT_TRUE(PumpUntil([&] { return page->GetFunctionPage() == 1; }));
    };
    std::filesystem::create_directories("screenshots");

    // The keyboard: custom colours (position 20), the key filled black and then painted blue.
    show(keyboard);
    pick(keyboard, "light_combo_modeSelect", 20);
    ASSERT_TRUE(PumpUntil([&] { return keyboard->GetLightSettings().selectItem == 20; }));
    EXPECT_TRUE(widget(keyboard, "lightcustom_layout"));
    click(keyboard, "custom_off_color_btn");
    click(keyboard, "color_option_5");
    ASSERT_TRUE(PumpUntil([&] { return keyboard->GetLightSettings().blue == 255; }));
    click(keyboard, "key_30");
    ASSERT_TRUE(PumpUntil([&] { return keyboard->GetLedColour(30).blue == 255; }));
    EXPECT_EQ(keyboard->GetLedColour(31).blue, 0);
    // The picture shows the painted key (the button keeps red | blue << 8 | green << 16).
    ASSERT_NE(keyboard->LightButton(30), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return (keyboard->LightButton(30)->GetKeyColor() & 0xFFFFFFu) == 0x00FF00u; }))
        << std::hex << keyboard->LightButton(30)->GetKeyColor();
    // A drag in green over three keys paints all three; the key clicked before stays blue.
    click(keyboard, "color_option_3");
    ASSERT_TRUE(PumpUntil([&] { return keyboard->GetLightSettings().green == 255; }));
    drag(keyboard, {"key_31", "key_32", "key_33"});
    ASSERT_TRUE(PumpUntil([&] {
        return keyboard->GetLedColour(31).green == 255 && keyboard->GetLedColour(32).green == 255 &&
               keyboard->GetLedColour(33).green == 255;
    }));
    EXPECT_EQ(keyboard->GetLedColour(30).blue, 255);
    EXPECT_EQ(keyboard->GetLedColour(34).green, 0);
    ASSERT_TRUE(renderer_->Grab(Main()).save("screenshots/lighting_panel_keyboard.png"));

    // The mouse: a drag in green down its side paints the lights it crosses.
    show(mouse);
    pick(mouse, "light_combo_modeSelect", 3);
    ASSERT_TRUE(PumpUntil([&] { return mouse->GetLightSettings().selectItem == 3; }));
    click(mouse, "color_option_3");
    ASSERT_TRUE(PumpUntil([&] { return mouse->GetLightSettings().green == 255; }));
    auto painted_green = [&](size_t light) {
        const std::vector<LightZone> zones = mouse->ZoneRecords();
        return light < zones.size() && zones[light].present && zones[light].green == 255 && zones[light].red == 0;
    };
    drag(mouse, {"light_2", "light_3", "light_4"});
    ASSERT_TRUE(PumpUntil([&] { return painted_green(2) && painted_green(3) && painted_green(4); }));
    EXPECT_FALSE(painted_green(1));
    EXPECT_FALSE(painted_green(5));

    // Then flash, brightness dragged to the lowest level, then every device follows it.
    pick(mouse, "light_combo_modeSelect", 4);
    ASSERT_TRUE(PumpUntil([&] { return mouse->GetLightSettings().selectItem == 4; }));
    auto* brightness = dynamic_cast<QtSliderWidget*>(widget(mouse, "deng_light_slider"));
    ASSERT_NE(brightness, nullptr);
    QSlider* slider = brightness->Slider();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() - 3, slider->height() / 2));
    QTest::mouseMove(slider, QPoint(2, slider->height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
    ASSERT_TRUE(PumpUntil([&] { return mouse->GetLightSettings().light == 0; }));
    click(mouse, "deng_same_mode");
    ASSERT_TRUE(PumpUntil([&] {
        return keyboard->CommandTransport().Synced() && mouse->CommandTransport().Synced() &&
               headset->CommandTransport().Synced();
    }));
    EXPECT_EQ(keyboard->GetLightSettings().selectItem, 23);
    EXPECT_EQ(headset->GetLightSettings().selectItem, 4);
    ASSERT_TRUE(renderer_->Grab(Main()).save("screenshots/lighting_panel_mouse.png"));

    // The headset's panel shows the common effect; its own colour takes it out again.
    show(headset);
    auto* panel = dynamic_cast<CLightControlUI*>(headset->LightingPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->SelectedMode(), 4);
    click(headset, "color_option_1");
    ASSERT_TRUE(PumpUntil([&] { return headset->GetLightSettings().green == 0x80; }));
    EXPECT_TRUE(headset->CommandTransport().Synced());  // a preset keeps it
    ASSERT_TRUE(renderer_->Grab(Main()).save("screenshots/lighting_panel_headset.png"));
    // The panel lies inside the window: its swatch is drawn in the preset's colour.
    QWidget* swatch = widget(headset, "deng_colordp_btn");
    ASSERT_NE(swatch, nullptr);
    const QImage shot = renderer_->Grab(Main());
    const QPoint centre = swatch->mapTo(swatch->window(), swatch->rect().center()) * shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(centre).rgb() & 0xFFFFFFu, 0xFF8000u);
    // A colour picked in the palette takes the headset out; the keyboard keeps following.
    QWidget* palette = widget(headset, "deng_Color_Pallet");
    ASSERT_NE(palette, nullptr);
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(palette->width() / 4, palette->height() - 4));
    ASSERT_TRUE(PumpUntil([&] { return !headset->CommandTransport().Synced(); }));
    EXPECT_TRUE(keyboard->CommandTransport().Synced());
    EXPECT_EQ(headset->FindSubControl("deng_edit_R")->GetText(), std::to_string(headset->GetLightSettings().red));
}

// The macro panel drawn by Qt and used with the mouse and the keyboard: a macro made, a
// held key recorded by its native scan code, the click on the stop button left out, and
// the step menu of a double-clicked step.
TEST_F(MainWindowQtTest, TheMacroPanelRecordsKeysAndTakesItsStepMenuWithTheMouse) {
    ASSERT_TRUE(StartWindow({"keyboard"}));
    ASSERT_TRUE(PumpUntil([&] { return VisibleTabs() == 1; }));
    COrvaneUSBDevice* keyboard = Main().FindPage("keyboard");
    ASSERT_NE(keyboard, nullptr);
    CMacroControlUI* panel = keyboard->MacroPanel();
    ASSERT_NE(panel, nullptr);
    PumpFor(std::chrono::milliseconds(300));  // fitted to the monitor: clicks go where the controls are
    Click(keyboard->ProfilePanel()->FindSubControl("macro_Op_tab"));
    Click(panel->Find("macro_btn_name_add"));
    ASSERT_TRUE(PumpUntil([&] { return panel->GetSelectedMacro() == 0; }));

    Click(panel->Find("macro_btn_starredio"));
    ASSERT_TRUE(PumpUntil([&] { return Main().Macros().Recording(); }));
    QtWindow* window = renderer_->WindowFor(Main());
    ASSERT_NE(window, nullptr);
    QWindow* handle = window->windowHandle();
    auto key = [&](QEvent::Type type, quint32 native, bool repeat = false) {
        QKeyEvent event(type, Qt::Key_Q, Qt::NoModifier, native, 0, 0, QStringLiteral("q"), repeat);
        QCoreApplication::sendEvent(handle, &event);
    };
    // The key left of W, held: one press and one release, whatever the layout calls it.
    key(QEvent::KeyPress, 24);
    key(QEvent::KeyPress, 24, true);
    key(QEvent::KeyPress, 24, true);
    key(QEvent::KeyRelease, 24);
    ASSERT_TRUE(PumpUntil([&] { return panel->GetStepCount() == 2; }));
    ASSERT_TRUE(SaveShot(renderer_->Grab(Main()), "macro_panel_recording"));
    Click(panel->Find("macro_btn_stopredio"));
    ASSERT_TRUE(PumpUntil([&] { return !Main().Macros().Recording(); }));
    const auto saved = [&] {
        const auto macro = MacroDocument::Load(*panel->SelectedMacroFile());
        return macro ? macro->events : std::vector<MacroEvent>{};
    };
    // Real time passes between the two: only the last step's delay is known.
    std::vector<MacroEvent> recorded = saved();
    ASSERT_EQ(recorded.size(), 2u);
    recorded[0].delay = 0;
    EXPECT_EQ(recorded, (std::vector<MacroEvent>{{"down", 0x14, 0, MacroEvent::kKey}, {"up", 0x14, 0, MacroEvent::kKey}}));
    EXPECT_TRUE(ShownWidget(panel->Find("macro_btn_starredio")));

    // A double-click on the first step opens the step menu at the pointer; its click item
    // puts a press and a release of the left button after that step.
    CListUI* steps = dynamic_cast<CListUI*>(panel->Find("macro_action_list"));
    ASSERT_NE(steps, nullptr);
    QWidget* row = ShownWidget(steps->GetItemAt(0));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    ASSERT_TRUE(PumpUntil([&] { return panel->GetSelectedStep() == 0; }));
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    QMenu* menu = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMenu*>(top); found && found->isVisible()) menu = found;
        return menu != nullptr;
    }));
    auto* item = menu->findChild<QAction*>("left_click");
    ASSERT_NE(item, nullptr);
    item->trigger();
    menu->hide();
    ASSERT_TRUE(PumpUntil([&] { return saved().size() == 4; }));
    EXPECT_EQ(saved()[1], (MacroEvent{"down", 1, 50, MacroEvent::kMouseButton}));
    EXPECT_EQ(saved()[2], (MacroEvent{"up", 1, 50, MacroEvent::kMouseButton}));
    ASSERT_TRUE(PumpUntil([&] { return steps->GetCount() == 4 && ShownWidget(steps->GetItemAt(3)); }));
    ASSERT_TRUE(SaveShot(renderer_->Grab(Main()), "macro_panel"));
    // The rows are drawn inside the list, with their names.
    QWidget* list = ShownWidget(steps);
    const QRect rowRect(ShownWidget(steps->GetItemAt(3))->mapTo(list, QPoint(0, 0)), ShownWidget(steps->GetItemAt(3))->size());
    EXPECT_TRUE(list->rect().contains(rowRect));
}

TEST_F(MainWindowQtTest, TheHeadsetsPanelsAreUsedWithTheMouse) {
    ASSERT_TRUE(StartWindow({"headset"}));
    ASSERT_TRUE(PumpUntil([&] { return VisibleTabs() == 1; }));
    auto* headset = dynamic_cast<COrvaneHS6533Device*>(Main().FindPage("HD"));
    ASSERT_NE(headset, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return headset->Audio() != nullptr; }));
    EmulatedAudioDevice& chip = *app_->Rig()->Headset()->Audio();
    // A page just switched to is drawn on the next flush.
    auto widget = [&](std::string_view name) {
        QWidget* w = ShownWidget(headset->FindSubControl(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    auto click = [&](std::string_view name, QPoint at = {}) {
        if (QWidget* w = widget(name)) QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    };
    PumpFor(std::chrono::milliseconds(300));  // fitted to the monitor

    // The microphone and equaliser tab, then the microphone switched off.
    click("6533_voice_Op_tab");
    ASSERT_TRUE(PumpUntil([&] { return headset->GetFunctionPage() == 6; }));
    click("6533_MicIn_option");
    ASSERT_TRUE(PumpUntil([&] { return chip.Answer("MuteControl") == "1"; }));
    // A preset, then a click above band 1's thumb: one step up, and the equaliser is custom.
    click("6533_eq_option_4");
    ASSERT_TRUE(PumpUntil([&] { return headset->Audio()->CurrentEqualiser().type == 4; }));
    QWidget* band = widget("6533_eq_hz_slider_1");
    ASSERT_NE(band, nullptr);
    QSlider* groove = static_cast<QtSliderWidget*>(band)->Slider();
    QTest::mouseClick(groove, Qt::LeftButton, {}, QPoint(groove->width() / 2, 2));
    ASSERT_TRUE(PumpUntil([&] { return headset->Audio()->CurrentEqualiser().type == 13; }));
    EXPECT_NE(chip.Answer("EQ_Slider2", AudioSide::kPlayback), "-1");  // preset 4's -1, moved up

    PumpFor(std::chrono::milliseconds(100));
    const QImage shot = renderer_->Grab(Main());
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(SaveShot(shot, "headset_panels"));
    // Every control of the panel lies inside the window, down to its last row.
    for (const char* name : {"hs_EQ_btn_delete", "custom_eq_name_combo", "6533_eq_hz_slider_9", "custom_eq_message",
                             "6533_MicMoniter_range"}) {
        QWidget* w = widget(name);
        ASSERT_NE(w, nullptr);
        const QRect inWindow(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(w->window()->rect().contains(inWindow)) << name << " at " << inWindow.x() << "," << inWindow.y()
                                                            << " " << inWindow.width() << "x" << inWindow.height();
    }

    // The voice changer tab: switched on and a voice chosen.
    click("magic_Op_tab");
    ASSERT_TRUE(PumpUntil([&] { return headset->GetFunctionPage() == 7; }));
    click("magic_enable_option");
    ASSERT_TRUE(PumpUntil([&] { return chip.Answer("Enable_MAGICVOICE") == "1"; }));
    click("magic_option_2");
    ASSERT_TRUE(PumpUntil([&] { return chip.Answer("MagicVoice_Selection") == "1"; }));
}

TEST_F(MainWindowQtTest, ThePadsPageShowsThePhoneOnItsPowerPanel) {
    ASSERT_TRUE(StartWindow({"mousepad"}));
    ASSERT_TRUE(PumpUntil([&] { return VisibleTabs() == 1; }));
    COrvaneUSBDevice* pad = Main().FindPage("MousePad");
    ASSERT_NE(pad, nullptr);
    CMpDevicePowerUI* power = pad->PowerPanel();
    ASSERT_TRUE(PumpUntil([&] { return power->FindSubControl("device_power_Layout")->GetVisibleFlag(); }));
    ASSERT_TRUE(app_->Rig()->MousePad()->PlacePhone(1).delivered);
    CControlUI* phone = power->FindSubControl("device_phone_type");
    ASSERT_TRUE(PumpUntil([&] { return phone->GetBkImage() == "file='power/Phone_type_iphone.png'"; }));
    PumpFor(std::chrono::milliseconds(300));

    // The pad's tab clicked with the mouse keeps its page and its power panel on screen.
    QWidget* tab = renderer_->WidgetFor(*Main().Devices().Tab(pad->TabIndex()));
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(tab, Qt::LeftButton);
    PumpFor(std::chrono::milliseconds(100));
    QWidget* picture = renderer_->WidgetFor(*phone);
    ASSERT_TRUE(picture && picture->isVisible());
    const QImage shot = renderer_->Grab(Main());
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(SaveShot(shot, "mouse_pad_page"));
    const QRect inWindow(picture->mapTo(picture->window(), QPoint(0, 0)), picture->size());
    EXPECT_TRUE(picture->window()->rect().contains(inWindow));
    EXPECT_TRUE(renderer_->WidgetFor(*pad->LightButton(7))->isVisible());
}

// The audio style window drawn by Qt and used with the mouse and the keyboard: a style
// picked, its red raised a step, the fourth style named, all kept with OK.
TEST_F(MainWindowQtTest, TheAudioStyleWindowIsUsedWithTheMouse) {
    LumoraApp::Options options;
    options.demoDevices = std::vector<std::string>{"keyboard"};
    options.demoPacing = false;
    options.installRenderer = [&](MessageLoop& loop) { renderer_ = QtRenderer::Install(argc_, argv_, loop); };
    Start(options);
    ASSERT_TRUE(renderer_);
    ASSERT_TRUE(PumpUntil([&] { return VisibleTabs() == 1; }));
    PumpFor(std::chrono::milliseconds(300));
    const std::uint8_t red = Main().Audio().StyleFile().Styles().Style(2).colour[0];
    ASSERT_LT(red, AudioStyle::kMaxLevel);

    bool shown = false;
    CWindowWnd::SetModalResponder([&](CWindowWnd& modal) {
        shown = true;
        auto* music = dynamic_cast<MusicWnd*>(&modal);
        ASSERT_NE(music, nullptr);
        // A failed step below must not leave the modal window waiting for a click.
        struct CloseOnExit {
            MusicWnd* window;
            ~CloseOnExit() {
                if (window->IsWindow()) window->Close(0);
            }
        } guard{music};
        auto widget = [&](std::string_view name) -> QWidget* {
            CControlUI* control = music->FindControl(name);
            if (!control || !PumpUntil([&] { return renderer_->WidgetFor(*control) && renderer_->WidgetFor(*control)->isVisible(); }))
                return nullptr;
            return renderer_->WidgetFor(*control);
        };
        auto line = [&](std::string_view name) -> QLineEdit* {
            auto* edit = dynamic_cast<QtEditWidget*>(widget(name));
            return edit ? qobject_cast<QLineEdit*>(edit->Editor()) : nullptr;
        };
        QWidget* third = widget("audio_select_tab3");
        ASSERT_NE(third, nullptr);
        QTest::mouseClick(third, Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return music->Styles().Selected() == 2; }));
        QWidget* red_widget = widget("audio_r_slider");
        auto* slider = red_widget ? red_widget->findChild<QSlider*>() : nullptr;
        ASSERT_NE(slider, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return slider->value() == red; })) << "the picked style's colour in the sliders";
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        ASSERT_TRUE(PumpUntil([&] { return music->Styles().Style(2).colour[0] == red + 1; }));

        QLineEdit* fourth = line("audio_edit_name4");
        QLineEdit* first = line("audio_edit_name1");
        ASSERT_TRUE(fourth && first);
        QTest::mouseClick(fourth, Qt::LeftButton);
        fourth->selectAll();
        QTest::keyClicks(fourth, "Bass");
        QTest::mouseClick(first, Qt::LeftButton);  // leaving the edit names the style
        ASSERT_TRUE(PumpUntil([&] { return music->Styles().Style(3).name == "Bass"; }));

        const QImage shot = renderer_->Grab(*music);
        ASSERT_FALSE(shot.isNull());
        std::filesystem::create_directories("screenshots");
        EXPECT_TRUE(shot.save("screenshots/audio_style_window.png"));
        EXPECT_EQ(shot.width(), static_cast<int>(MusicWnd::kWidth * shot.devicePixelRatio()));
        EXPECT_EQ(shot.height(), static_cast<int>(MusicWnd::kHeight * shot.devicePixelRatio()));
        QWidget* ok = widget("okbtn");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // The button under the audio style list of the keyboard's lighting panel, in the music mode.
    COrvaneUSBDevice* keyboard = Main().FindPage("keyboard");
    ASSERT_NE(keyboard, nullptr);
    CControlUI* modes = keyboard->FindSubControl("light_combo_modeSelect");
    ASSERT_NE(modes, nullptr);
    // Its list is filled once the page has loaded the keyboard's modes.
    std::string error;
    ASSERT_TRUE(PumpUntil([&] { return modes->PerformUserAction("itemselect", "29", &error); })) << error;
    CControlUI* button = keyboard->FindSubControl("music_setting_btn");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return renderer_->WidgetFor(*button) && renderer_->WidgetFor(*button)->isVisible(); }));
    QTest::mouseClick(renderer_->WidgetFor(*button), Qt::LeftButton);
    CWindowWnd::SetModalResponder(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Main().MusicWindow(), nullptr);
    const Json::Value info =
        CJsonFile::ReadJson(Paths::ProductDataFolder() / AudioStyleFile::kFileName)["Device"]["AudioLightInfo"];
    EXPECT_EQ(info["nAudioStyle"], 2);
    EXPECT_EQ(info["nStyleR2"], red + 1);
    EXPECT_EQ(info["nStyleName4"], "Bass");
}

// The key assignment panel and the recoil editor of the mouse page, used with the mouse.
TEST_F(MainWindowQtTest, TheKeyPanelAndTheRecoilEditorTakeRealClicks) {
    ASSERT_TRUE(StartWindow({"mouse"}));
    ASSERT_TRUE(PumpUntil([&] { return VisibleTabs() == 1; }));
    auto* mouse = dynamic_cast<COrvaneMouseDevice*>(Main().FindPage("mouse"));
    ASSERT_NE(mouse, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return mouse->CommandTransport().Opened() && !mouse->CurrentKeyList().empty(); }));
    PumpFor(std::chrono::milliseconds(300));  // fitted to the monitor: clicks go where the controls are
    auto widget = [&](std::string_view name) {
        QWidget* w = ShownWidget(mouse->FindSubControl(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    auto click = [&](std::string_view name) { Click(mouse->FindSubControl(name)); };
    click("key_Op_tab");
    ASSERT_TRUE(PumpUntil([&] { return mouse->GetFunctionPage() == 2; }));

    // Key 2 opens in the panel; the wheel category is picked from the function list.
    click("key_2");
    ASSERT_TRUE(PumpUntil([&] { return mouse->KeySetPanel()->HasKey(); }));
    auto* functions = dynamic_cast<QtComboWidget*>(widget("keyset_function_combo"));
    ASSERT_NE(functions, nullptr);
    QTest::mouseClick(functions->Box(), Qt::LeftButton);
    QAbstractItemView* view = functions->Box()->view();
    ASSERT_TRUE(PumpUntil([&] { return view->isVisible(); }));
    PumpFor(std::chrono::milliseconds(QApplication::doubleClickInterval() + 100));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(3, 0)).center());
    ASSERT_TRUE(PumpUntil([&] { return mouse->CurrentKeyList()[2].assignment.code == 0x12; }));
    EXPECT_TRUE(widget("keyset_mousewheel_num_edit"));
    click("key_butt_prosave");
    ASSERT_TRUE(PumpUntil([&] {
        return app_->Rig()->Mouse()->WithMemory([](FirmwareMemory& m) { return m.key_slots[6] == 0x12; });
    }));

    // The recoil editor: pattern 3, the last bullet, and "previous".
    click("shoot_gun_op_3");
    click("bullet_op_29");
    ASSERT_TRUE(PumpUntil([&] { return mouse->ShootPanel()->CurrentBullet() == 29; }));
    click("bullet_selected_prev");
    ASSERT_TRUE(PumpUntil([&] { return mouse->ShootPanel()->CurrentBullet() == 28; }));
    EXPECT_EQ(mouse->ShootPanel()->CurrentPattern(), 3);
    EXPECT_EQ(mouse->FindSubControl("bullet_select_index")->GetText(), "29");

    const QImage shot = renderer_->Grab(Main());
    ASSERT_TRUE(SaveShot(shot, "key_panel_and_recoil_editor"));
    // Both panels lie inside the window with their texts drawn.
    for (std::string_view name : {"key_butt_prosave", "shootdate_save_btn"}) {
        QWidget* button = widget(name);
        ASSERT_NE(button, nullptr);
        const QRect inWindow(button->mapTo(button->window(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(button->window()->rect().contains(inWindow)) << name;
        EXPECT_GT(ColoursUnder(shot, button), 3u) << name << " shows no text";
    }
}

}  // namespace
}  // namespace lumora
