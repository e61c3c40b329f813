// Every device page drawn with each of its panels open, in English and Chinese, on a
// 1366 x 768 screen at 100 % and on a 2560 x 1440 screen at 200 %. The pictures go to
// screenshots/<setting>/ in the build folder for a person to look at; the test
// fails on what a person would see at once: a window that does not fit its screen,
// controls outside their window or container, overlapping siblings, text that does
// not fit. The panels are found in the page skins (every item of every tab layout),
// so panels added later are drawn and checked too.
//
// The key caps' legends are measured at one more scale (the window laid out at
// 144 DPI, as on a large screen at 100 %).

#include <QImage>
#include <QScreen>

#include <filesystem>
#include <functional>
#include <set>

#include "tests/app/layout_check.h"
#include "tests/app/qt_app_fixture.h"
#include "ui/device_key_button_ui.h"
#include "ui/qt/qt_key_button_widget.h"
#include "ui/qt/qt_window.h"
#include "ui/tab_layout_ui.h"

namespace lumora {
namespace {

using testing::LayoutCheck;
using testing::QtAppFixture;
using testing::Screen;

struct Setting {
    const char* name;
    const char* language;  // its file in Language.config
    Screen screen;
};

const Setting kSettings[] = {
    {"en_1x", "lan_en.xml", {1366, 768, 1.0}},
    {"cn_1x", "lan_cn.xml", {1366, 768, 1.0}},
    {"en_2x", "lan_en.xml", {1280, 720, 2.0}},
    {"cn_2x", "lan_cn.xml", {1280, 720, 2.0}},
};

// Tab layouts under control, in tree order.
void CollectTabLayouts(CControlUI& control, std::vector<CTabLayoutUI*>& out) {
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(&control)) out.push_back(tabs);
    if (CContainerUI* container = control.AsContainer()) {
        for (int i = 0; i < container->GetCount(); ++i) CollectTabLayouts(*container->GetItemAt(i), out);
    }
}

// Selects, in every tab layout between page and control, the item that holds control.
void Reveal(CControlUI& page, CControlUI& control) {
    for (CControlUI* child = &control; child && child != &page; child = child->GetParent()) {
        if (auto* tabs = dynamic_cast<CTabLayoutUI*>(child->GetParent())) tabs->SelectItem(child, false);
    }
}

class ScreenshotSuite : public QtAppFixture, public ::testing::WithParamInterface<Setting> {
protected:
    void SetUp() override {
        QtAppFixture::SetUp();
        UseScreen(GetParam().screen);
        folder_ = std::filesystem::path(LUMORA_SCREENSHOT_DIR) / GetParam().name;
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }

    // Draws the main window as it is now, keeps the picture and checks what it shows.
    void Shoot(const std::string& name) {
        const QImage shot = renderer_->Grab(Main());
        ASSERT_FALSE(shot.isNull()) << name;
        EXPECT_EQ(shot.devicePixelRatio(), GetParam().screen.ratio);
        const auto file = folder_ / (name + ".png");
        ASSERT_TRUE(shot.save(QString::fromStdString(file.string()))) << file;
        ++pictures_;
        QtControlWidget* root = dynamic_cast<QtControlWidget*>(renderer_->WidgetFor(*Main().GetPaintManager().GetRoot()));
        ASSERT_NE(root, nullptr);
        for (const std::string& fault : LayoutCheck::Faults(*root)) {
            if (reported_.insert(fault).second) ADD_FAILURE() << name << ": " << fault;
        }
    }

    std::filesystem::path folder_;
    int pictures_ = 0;
    std::set<std::string> reported_;  // each fault once, not once per picture
};

TEST_P(ScreenshotSuite, EveryPageWithEachOfItsPanelsFitsItsWindow) {
    StartDemo();
    UseLanguage(GetParam().language);

    // The whole window on the screen, with room to spare for nothing.
    QtWindow* window = renderer_->WindowFor(Main());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->screen(), nullptr);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " on " << screen.width()
        << "x" << screen.height();

    for (std::string_view kind : CMainWnd::kPageKinds) {
        ShowPage(kind);
        COrvaneUSBDevice* page = Main().FindPage(kind);
        ASSERT_NE(page, nullptr);
        Shoot(std::string(kind));
        std::vector<CTabLayoutUI*> tab_layouts;
        CollectTabLayouts(*page, tab_layouts);
        for (std::size_t t = 0; t < tab_layouts.size(); ++t) {
            CTabLayoutUI& tabs = *tab_layouts[t];
            const std::string layout = tabs.GetName().empty() ? "tabs" + std::to_string(t) : tabs.GetName();
            for (int i = 0; i < tabs.GetCount(); ++i) {
                Reveal(*page, tabs);
                tabs.SelectItem(i, false);
                Shoot(std::string(kind) + "_" + layout + "_" + std::to_string(i));
            }
        }
    }
    EXPECT_GT(pictures_, 4 * 4) << "every page shows a few panels";
}

INSTANTIATE_TEST_SUITE_P(Settings, ScreenshotSuite, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

// Every legend of every key cap of every page, in both languages, against its cap.
class KeyCapTest : public QtAppFixture, public ::testing::WithParamInterface<Setting> {};

TEST_P(KeyCapTest, EveryLegendFitsItsCap) {
    UseScreen(GetParam().screen);
    StartDemo();
    UseLanguage(GetParam().language);
    int measured = 0;
    for (std::string_view kind : CMainWnd::kPageKinds) {
        ShowPage(kind);
        COrvaneUSBDevice* page = Main().FindPage(kind);
        ASSERT_NE(page, nullptr);
        std::function<void(CControlUI&)> visit = [&](CControlUI& control) {
            if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(&control); key && key->IsVisible() && !key->GetText().empty()) {
                auto* widget = dynamic_cast<QtKeyButtonWidget*>(renderer_->WidgetFor(*key));
                ASSERT_NE(widget, nullptr) << key->GetName();
                const QtKeyButtonWidget::Label label = widget->FittedLabel();
                const QString text = QString::fromStdString(key->GetText());
                const std::string where = std::string(kind) + "/" + key->GetName() + " \"" + key->GetText() + "\"";
                EXPECT_FALSE(label.elided) << where << " is shortened to \"" << label.text.toStdString() << "\"";
                if (!label.text.contains(QLatin1Char('\n'))) {
                    EXPECT_EQ(label.text, text) << where;
                }
                // Measured on its own: the legend's ink inside the cap's legend area, the area inside the cap.
                EXPECT_FALSE(LayoutCheck::TextClipped({label.text, label.font, label.area, label.flags}))
                    << where << " in " << label.area.width() << "x" << label.area.height() << " at "
                    << label.font.pixelSize() << " px";
                EXPECT_TRUE(widget->rect().contains(label.area)) << where;
                EXPECT_GE(label.font.pixelSize(),
                          static_cast<int>(QtKeyButtonWidget::kMinLabelPixels * Main().GetPaintManager().GetDPI() / 96))
                    << where;
                ++measured;
            }
            if (CContainerUI* container = control.AsContainer()) {
                for (int i = 0; i < container->GetCount(); ++i) visit(*container->GetItemAt(i));
            }
        };
        visit(*page);
    }
    EXPECT_GT(measured, 100) << "the keyboard's and the mouse's caps";
}

INSTANTIATE_TEST_SUITE_P(Settings, KeyCapTest,
                         ::testing::Values(kSettings[0], kSettings[1], kSettings[2], kSettings[3],
                                           Setting{"en_large", "lan_en.xml", {2560, 1440, 1.0}},
                                           Setting{"cn_large", "lan_cn.xml", {2560, 1440, 1.0}}),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora
