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
#include "profiles/device_profile_ui.h"
#include "profiles/key_tables.h"
#include "ui/combo_ui.h"
#include "ui/device_key_button_ui.h"
#include "ui/option_ui.h"
#include "ui/resource_manager.h"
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

// The control a user works to show item `index` of `tabs`, and how: an option the skin
// binds to the tab layout, the options and the list the panels wire to theirs. Empty
// where no control shows that item: the suite selects it itself.
struct Selector {
    CControlUI* control = nullptr;
    std::string action;
    std::string value;
};

Selector SelectorFor(CContainerUI& page, CTabLayoutUI& tabs, int index) {
    Selector bound;
    std::function<void(CControlUI&)> visit = [&](CControlUI& control) {
        if (auto* option = dynamic_cast<COptionUI*>(&control);
            option && !bound.control && !tabs.GetName().empty() &&
            option->GetProperty("bindtablayoutname") == tabs.GetName() &&
            option->GetProperty("bindtabindex") == std::to_string(index)) {
            bound = {option, "selectchanged", ""};
        }
        if (CContainerUI* container = control.AsContainer()) {
            for (int i = 0; i < container->GetCount(); ++i) visit(*container->GetItemAt(i));
        }
    };
    visit(page);
    if (bound.control) return bound;

    static const struct {
        std::string_view layout;
        std::string_view options;  // the option of item n is named this and n
    } kOptions[] = {
        {"mouse_device_seting_switch", "mouse_device_seting_option_"},
        {"shoot_image_display_switch", "shoot_gun_op_"},
    };
    for (const auto& row : kOptions) {
        if (tabs.GetName() != row.layout) continue;
        if (CControlUI* option = page.FindSubControl(std::string(row.options) + std::to_string(index)))
            return {option, "selectchanged", ""};
    }
    // The key panel's function list: the row whose user data is the page number.
    if (tabs.GetName() == "function_switch_tablayout") {
        if (auto* combo = dynamic_cast<CComboUI*>(page.FindSubControl("keyset_function_combo"))) {
            for (int row = 0; row < combo->GetCount(); ++row) {
                if (combo->GetItemAt(row)->GetUserData() == std::to_string(index))
                    return {combo, "itemselect", std::to_string(row)};
            }
        }
    }
    return {};
}

// What a user does in the window, as lumora-ctl does it.
class WindowWalk : public QtAppFixture, public ::testing::WithParamInterface<Setting> {
protected:
    void TearDown() override {
        CWindowWnd::SetModalResponder(nullptr);
        QtAppFixture::TearDown();
    }

    // After StartDemo (the program's bus takes the modal windows over when it starts).
    void AnswerMessages() {
        // A message the walk brings up (the mouse's only left button cannot be changed)
        // is answered as the user answers it.
        CWindowWnd::SetModalResponder([](CWindowWnd&) {
            std::string error;
            if (!WindowImplBase::AnswerModal("confirm_btn", &error)) {
                ADD_FAILURE() << "message not answered: " << error;
                WindowImplBase::AnswerModal("1");
            }
        });
    }

    // The action on the control; the window redrawn after.
    void Act(CControlUI& control, const std::string& action, const std::string& value) {
        std::string error;
        ASSERT_TRUE(control.PerformUserAction(action, value, &error)) << control.GetName() << ": " << error;
        // The work the action posted, not the light preview's frames that keep coming.
        for (int pass = 0; pass < 3; ++pass) app_->Loop().ProcessDue();
        renderer_->Flush();
    }

    // Clicks the keys of the picture in turn until one opens the key panel (the
    // mouse's only left button does not, and the message saying so is answered).
    bool OpenKeyPanel(CControlUI& page, CControlUI& shown) {
        for (CControlUI* key : Keys(page)) {
            if (shown.IsVisible()) return true;
            Act(*key, "click", "");
        }
        return shown.IsVisible();
    }

    // The keys of the picture a user can click.
    static std::vector<CControlUI*> Keys(CControlUI& control) {
        std::vector<CControlUI*> keys;
        std::function<void(CControlUI&)> visit = [&](CControlUI& c) {
            if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(&c);
                key && key->IsMouseEnabled() && key->IsEnabled() && key->IsVisible() && !key->GetText().empty())
                keys.push_back(key);
            if (CContainerUI* container = c.AsContainer()) {
                for (int i = 0; i < container->GetCount(); ++i) visit(*container->GetItemAt(i));
            }
        };
        visit(control);
        return keys;
    }
};

class ScreenshotSuite : public WindowWalk {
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

    // The lighting panel's rows that only some modes show (the keyboard's music mode
    // adds its style list and the button for its colour styles): the first mode that
    // shows each is chosen as the user chooses it, drawn, and the mode chosen before
    // is put back.
    void ShootModeRows(CContainerUI& page, const std::string& name) {
        auto* modes = dynamic_cast<CComboUI*>(page.FindSubControl("light_combo_modeSelect"));
        if (!modes || !modes->IsVisible()) return;
        const int was = modes->GetCurSel();
        for (const char* row_name : {"light_combo_AudiomodeSelectLayout"}) {
            CControlUI* row = page.FindSubControl(row_name);
            if (!row || row->IsVisible()) continue;
            for (int mode = 0; mode < modes->GetCount() && !row->IsVisible(); ++mode) {
                if (!modes->GetItemAt(mode)->GetVisibleFlag()) continue;
                ASSERT_NO_FATAL_FAILURE(Act(*modes, "itemselect", std::to_string(mode)));
            }
            if (!row->IsVisible()) continue;  // no mode of this device shows it
            shown_rows_.insert(row_name);
            Shoot(name + "_" + row_name);
        }
        if (was >= 0 && modes->GetCurSel() != was) {
            ASSERT_NO_FATAL_FAILURE(Act(*modes, "itemselect", std::to_string(was)));
        }
    }

    // Shows tabs: the first function tab whose page holds it, then, where the layout is
    // still hidden, a key of the picture (the key panel opens on a key).
    void Reveal(CControlUI& page, CTabLayoutUI& tabs, const std::vector<CControlUI*>& function_tabs) {
        auto open_key_panel = [&] {
            if (!tabs.IsVisible() && InsideShownFunctionPage(page, tabs)) OpenKeyPanel(page, tabs);
        };
        open_key_panel();
        for (CControlUI* tab : function_tabs) {
            if (tabs.IsVisible()) return;
            ASSERT_NO_FATAL_FAILURE(Act(*tab, "selectchanged", ""));
            ASSERT_NO_FATAL_FAILURE(open_key_panel());
        }
    }

    // Every tab layout between page and tabs shows the item that holds tabs.
    static bool InsideShownFunctionPage(CControlUI& page, CControlUI& tabs) {
        for (CControlUI* child = &tabs; child && child != &page; child = child->GetParent()) {
            if (dynamic_cast<CTabLayoutUI*>(child->GetParent()) && !child->GetVisibleFlag()) return false;
        }
        return true;
    }

    // A drop-down shown on the page with no row chosen and no tip to say so.
    static bool HasEmptyChoice(CControlUI& control) {
        if (!control.IsVisible()) return false;
        if (auto* combo = dynamic_cast<CComboUI*>(&control);
            combo && combo->GetCurSel() < 0 && combo->GetTipValue().empty())
            return true;
        if (CContainerUI* container = control.AsContainer()) {
            for (int i = 0; i < container->GetCount(); ++i)
                if (HasEmptyChoice(*container->GetItemAt(i))) return true;
        }
        return false;
    }

    std::filesystem::path folder_;
    int pictures_ = 0;
    std::set<std::string> reported_;  // each fault once, not once per picture
    std::set<std::string> shown_rows_;  // the mode rows ShootModeRows drew
};

TEST_P(ScreenshotSuite, EveryPageWithEachOfItsPanelsFitsItsWindow) {
    StartDemo();
    AnswerMessages();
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
        // The device's settings fill the page's choices once they have arrived; a choice
        // still empty after that is drawn and reported.
        (void)PumpUntil([&] { return !HasEmptyChoice(*page); });
        renderer_->Flush();
        Shoot(std::string(kind));

        // Each function tab the page shows, clicked as the user clicks it.
        std::vector<CControlUI*> function_tabs;
        for (std::string_view name : CDeviceProfileUI::kTabNames) {
            CControlUI* tab = page->FindSubControl(std::string(name));
            if (tab && tab->IsVisible()) function_tabs.push_back(tab);
        }
        ASSERT_FALSE(function_tabs.empty()) << kind;
        for (CControlUI* tab : function_tabs) {
            Act(*tab, "selectchanged", "");
            Shoot(std::string(kind) + "_" + tab->GetName());
            ASSERT_NO_FATAL_FAILURE(ShootModeRows(*page, std::string(kind) + "_" + tab->GetName()));
        }

        // Every item of every tab layout inside the function pages, reached through the
        // function tab that shows it (and a key of the picture, for the key panel's pages).
        std::vector<CTabLayoutUI*> tab_layouts;
        CollectTabLayouts(*page, tab_layouts);
        for (std::size_t t = 0; t < tab_layouts.size(); ++t) {
            CTabLayoutUI& tabs = *tab_layouts[t];
            if (tabs.GetName() == "device_function_switch" || tabs.GetName() == "device_key_function_switch") continue;
            const std::string layout = tabs.GetName().empty() ? "tabs" + std::to_string(t) : tabs.GetName();
            for (int i = 0; i < tabs.GetCount(); ++i) {
                ASSERT_NO_FATAL_FAILURE(Reveal(*page, tabs, function_tabs)) << layout;
                if (!tabs.IsVisible()) break;  // no tab of this device shows it
                const Selector selector = SelectorFor(*page, tabs, i);
                if (auto* combo = dynamic_cast<CComboUI*>(selector.control);
                    combo && !combo->GetItemAt(std::stoi(selector.value))->GetVisibleFlag()) {
                    continue;  // a choice this device does not offer: its page never shows
                }
                if (selector.control) {
                    Act(*selector.control, selector.action, selector.value);
                } else {
                    tabs.SelectItem(i, false);
                }
                EXPECT_EQ(tabs.GetCurSel(), i) << layout << " after " << (selector.control ? selector.control->GetName() : "");
                Shoot(std::string(kind) + "_" + layout + "_" + std::to_string(i));
            }
        }
    }
    EXPECT_GT(pictures_, 4 * 4) << "every page shows a few panels";
    EXPECT_EQ(shown_rows_.count("light_combo_AudiomodeSelectLayout"), 1u) << "the keyboard's music mode drawn";
}

INSTANTIATE_TEST_SUITE_P(Settings, ScreenshotSuite, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

// Every legend of every key cap of every page, in both languages, against its cap:
// as the skin prints them, and named after their functions (once a key is set in the
// key panel, every key of the page is labelled with its function's name).
class KeyCapTest : public WindowWalk {
protected:
    int Measure(std::string_view kind, CControlUI& page, const std::string& state) {
        int measured = 0;
        for (CControlUI* control : Keys(page)) {
            auto* key = dynamic_cast<CDeviceKeyButtonUI*>(control);
            auto* widget = dynamic_cast<QtKeyButtonWidget*>(renderer_->WidgetFor(*key));
            EXPECT_NE(widget, nullptr) << key->GetName();
            if (!widget) continue;
            const QtKeyButtonWidget::Label label = widget->FittedLabel();
            const QString text = QString::fromStdString(key->GetText());
            const QString legend = QString::fromStdString(key->GetLegend());
            const std::string where =
                state + " " + std::string(kind) + "/" + key->GetName() + " \"" + key->GetText() + "\"";
            EXPECT_FALSE(label.elided) << where << " is shortened to \"" << label.text.toStdString() << "\"";
            if (!label.text.contains(QLatin1Char('\n'))) {
                EXPECT_TRUE(label.text == text || label.text == legend) << where << " drawn as " << label.text.toStdString();
            }
            CheckDrawn(*widget, label, where);
            ++measured;
        }
        return measured;
    }

    // Measured on its own: the legend's ink inside the cap's legend area, the area
    // inside the cap, the letters no smaller than the smallest that reads.
    void CheckDrawn(const QtKeyButtonWidget& widget, const QtKeyButtonWidget::Label& label, const std::string& where) {
        EXPECT_FALSE(LayoutCheck::TextClipped({label.text, label.font, label.area, label.flags}))
            << where << " in " << label.area.width() << "x" << label.area.height() << " at "
            << label.font.pixelSize() << " px";
        EXPECT_TRUE(widget.rect().contains(label.area)) << where;
        EXPECT_GE(label.font.pixelSize(),
                  static_cast<int>(QtKeyButtonWidget::kMinLabelPixels * Main().GetPaintManager().GetDPI() / 96))
            << where;
    }

    // The page's narrowest cap (of two as narrow, the lower): where a name has least room.
    QtKeyButtonWidget* NarrowestCap(CControlUI& page) {
        QtKeyButtonWidget* narrowest = nullptr;
        for (CControlUI* key : Keys(page)) {
            auto* widget = dynamic_cast<QtKeyButtonWidget*>(renderer_->WidgetFor(*key));
            if (!widget) continue;
            if (!narrowest || widget->width() < narrowest->width() ||
                (widget->width() == narrowest->width() && widget->height() < narrowest->height()))
                narrowest = widget;
        }
        return narrowest;
    }
};

TEST_P(KeyCapTest, EveryLegendFitsItsCap) {
    UseScreen(GetParam().screen);
    StartDemo();
    AnswerMessages();
    UseLanguage(GetParam().language);
    int measured = 0;
    int named = 0;
    for (std::string_view kind : CMainWnd::kPageKinds) {
        ShowPage(kind);
        COrvaneUSBDevice* page = Main().FindPage(kind);
        ASSERT_NE(page, nullptr);
        measured += Measure(kind, *page, "printed");

        // A key set to its default in the key panel: every key named after its function.
        CControlUI* keys_tab = page->FindSubControl("key_Op_tab");
        auto* functions = dynamic_cast<CComboUI*>(page->FindSubControl("keyset_function_combo"));
        if (!keys_tab || !keys_tab->IsVisible() || !functions) continue;
        ASSERT_NO_FATAL_FAILURE(Act(*keys_tab, "selectchanged", ""));
        // The key list comes with the device's settings.
        ASSERT_TRUE(PumpUntil([&] { return !page->CurrentKeyList().empty(); })) << kind;
        ASSERT_TRUE(OpenKeyPanel(*page, *functions)) << kind;
        ASSERT_NO_FATAL_FAILURE(Act(*functions, "itemselect", "0"));
        named += Measure(kind, *page, "named");
    }
    EXPECT_GT(measured, 100) << "the keyboard's and the mouse's caps";
    EXPECT_GT(named, 100) << "the keyboard's and the mouse's caps";
}

// Names longer than a 1u key cap holds at the smallest readable size: two lines of
// 9 px letters in 24 x 28 px, a word too long for a line broken inside it. The key
// panel's list shows them whole.
const std::set<std::string_view> kLongerThanOneCap = {
    "keyboard_key_Browser Favorites", "keyboard_key_Browser ForWard", "keyboard_key_Browser Refresh",
    "keyboard_key_Browser Search",    "keyboard_key_K107",            "keyboard_key_K133",
    "keyboard_key_K150",              "keyboard_key_K42",             "keyboard_key_K45",
    "keyboard_key_Launch Media Select", "keyboard_key_Media Next Track", "keyboard_key_Media Play Pause",
    "keyboard_key_Media Prev Track",  "mouse_key_forward",            "show_window",
    "wed_forward",
};

// Every function the key panel can give a key, by its name in the language, on the
// keyboard's narrowest cap (a 1u key): a key set to "Wheel up" reads "Wheel up", not
// "Wh…", and "滚轮向上" goes on two lines rather than "滚…".
TEST_P(KeyCapTest, EveryFunctionNameFitsTheNarrowestCap) {
    UseScreen(GetParam().screen);
    StartDemo();
    AnswerMessages();
    UseLanguage(GetParam().language);
    ShowPage("keyboard");
    COrvaneUSBDevice* page = Main().FindPage("keyboard");
    ASSERT_NE(page, nullptr);
    renderer_->Flush();
    QtKeyButtonWidget* cap = NarrowestCap(*page);
    ASSERT_NE(cap, nullptr);
    int fitted = 0;
    for (std::string_view id : kKeyFunctionNames) {
        if (kLongerThanOneCap.count(id)) continue;
        const std::string name = CResourceManager::GetInstance().Text(id);
        const QtKeyButtonWidget::Label label = cap->FitText(QString::fromStdString(name));
        const std::string where = std::to_string(cap->width()) + "x" + std::to_string(cap->height()) + " cap, " +
                                  std::string(id) + " \"" + name + "\"";
        EXPECT_FALSE(label.elided) << where << " is shortened to \"" << label.text.toStdString() << "\" in "
                                   << label.area.width() << "x" << label.area.height();
        // Drawn whole: on one line as it is, or on lines that hold all of it.
        QString letters = label.text;
        letters.remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
        EXPECT_EQ(letters, QString::fromStdString(name).remove(QLatin1Char(' '))) << where;
        CheckDrawn(*cap, label, where);
        ++fitted;
    }
    EXPECT_GT(fitted, 150);
}

INSTANTIATE_TEST_SUITE_P(Settings, KeyCapTest,
                         ::testing::Values(kSettings[0], kSettings[1], kSettings[2], kSettings[3],
                                           Setting{"en_large", "lan_en.xml", {2560, 1440, 1.0}},
                                           Setting{"cn_large", "lan_cn.xml", {2560, 1440, 1.0}}),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumora
