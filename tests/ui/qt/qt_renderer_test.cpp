// The renderer draws the model: a window from a real skin, the lighting preview,
// layout, repaints once per frame and none while hidden, window state both ways.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QSlider>
#include <QScreen>
#include <QWindow>
#include <QSet>

#include "tests/ui/qt/qt_test_support.h"
#include "ui/check_box_ui.h"
#include "ui/color_palette_ui.h"
#include "ui/container_ui.h"
#include "ui/combo_ui.h"
#include "ui/device_key_button_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/qt/qt_control_widget.h"
#include "ui/qt/qt_container_widget.h"
#include "ui/qt/qt_key_button_widget.h"
#include "ui/qt/qt_key_picture_widget.h"
#include "ui/qt/qt_slider_widget.h"
#include "ui/qt/qt_theme.h"

namespace lumora::test {
namespace {

class QtRendererTest : public QtUiTest {
protected:
    // Key colours are kept as red | blue << 8 | green << 16.
    static std::uint32_t KeyColour(int r, int g, int b) {
        return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(b) << 8 |
               static_cast<std::uint32_t>(g) << 16;
    }
    static int Distance(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }
};

TEST_F(QtRendererTest, SkinWindowIsDrawnWithTheLightingPreview) {
    auto window = OpenSkin();
    auto* key1 = dynamic_cast<CDeviceKeyButtonUI*>(window->FindControl("key_1"));
    auto* key4 = dynamic_cast<CDeviceKeyButtonUI*>(window->FindControl("key_4"));
    ASSERT_TRUE(key1 && key4);
    key1->SetKeyColor(KeyColour(255, 0, 0), 255);
    key4->SetKeyColor(KeyColour(0, 0, 255), 128);  // half bright blue
    Settle();

    QtWindow* qt_window = renderer_->WindowFor(*window);
    ASSERT_NE(qt_window, nullptr);
    EXPECT_TRUE(qt_window->isVisible());
    EXPECT_EQ(qt_window->size(), QSize(800, 520));  // the skin's size at 96 DPI
    const QImage shot = renderer_->Grab(*window);
    const QString folder = QStringLiteral(LUMORA_QT_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/qt_test_main.png")));

    // Not blank: the theme, the texts and the keys give many colours.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3) {
        for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 50);

    // The keys show their LED colour: red at full, blue at half brightness.
    auto* red = WidgetOf<QtKeyButtonWidget>(*window, "key_1");
    auto* blue = WidgetOf<QtKeyButtonWidget>(*window, "key_4");
    ASSERT_TRUE(red && blue);
    EXPECT_EQ(red->ShownColour(), QColor(255, 0, 0));
    EXPECT_EQ(blue->ShownColour(), QColor(0, 0, 128));
    const QPoint red_edge = red->mapTo(qt_window, QPoint(red->width() / 2, 2));
    EXPECT_LT(Distance(shot.pixelColor(red_edge), QColor(255, 0, 0)), 60) << shot.pixelColor(red_edge).name().toStdString();
    const QPoint blue_edge = blue->mapTo(qt_window, QPoint(blue->width() / 2, 2));
    EXPECT_LT(Distance(shot.pixelColor(blue_edge), QColor(0, 0, 128)), 60);
    // An unlit key is dark.
    auto* dark = WidgetOf<QtKeyButtonWidget>(*window, "key_2");
    const QColor unlit = shot.pixelColor(dark->mapTo(qt_window, dark->rect().center()));
    EXPECT_LT(unlit.red() + unlit.green() + unlit.blue(), 180);

    // The picture from the skin folder is drawn; the missing one is skipped.
    auto* logo = WidgetOf(*window, "logo");
    EXPECT_EQ(shot.pixelColor(logo->mapTo(qt_window, logo->rect().center())), QColor(255, 0, 255));
    EXPECT_NE(WidgetOf(*window, "missing"), nullptr);

    // Only the selected tab's page shows.
    EXPECT_TRUE(WidgetOf(*window, "keys_page")->isVisible());
    EXPECT_FALSE(WidgetOf(*window, "light_page")->isVisible());
}

// Installed under any folder name, the skin's thumb picture is still found: the style
// sheet names the folder through a Qt search path and only the file itself.
TEST_F(QtRendererTest, SliderThumbPictureIsDrawnWhateverTheSkinFolderIsCalled) {
    const char* const folders[] = {"skin", "My Skins (x86) 2", "a) b; {c}", R"(it's "quoted")"};
    for (const char* folder : folders) {
        std::filesystem::create_directories(dir_ / folder);
        QImage thumb(16, 16, QImage::Format_ARGB32);
        thumb.fill(QColor(0, 255, 0));  // a colour nothing else in the skin has
        ASSERT_TRUE(thumb.save(QString::fromStdString((dir_ / folder / "thumb.png").string())));
    }
    auto window = OpenSkin();
    CControlUI* model = window->FindControl("deng_light_slider");
    ASSERT_NE(model, nullptr);
    auto* slider = WidgetOf<QtSliderWidget>(*window, "deng_light_slider");
    ASSERT_NE(slider, nullptr);
    model->SetAttribute("thumbimage", "thumb.png");
    for (const char* folder : folders) {
        CPaintManagerUI::SetResourcePath((dir_ / folder).string());
        model->Invalidate();
        Settle();
        const QImage shot = slider->grab().toImage();
        int green = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) green += Distance(shot.pixelColor(x, y), QColor(0, 255, 0)) < 30;
        }
        EXPECT_GT(green, 8 * 8) << folder;
    }
}

// A check box drawn from the skin's pictures shows whether it is on in every state,
// also while it cannot be changed (the DPI stage in use keeps its tick).
TEST_F(QtRendererTest, CheckBoxPicturesShowTheStateAlsoWhenDisabled) {
    for (const auto& [file, colour] : {std::pair{"off.png", QColor(255, 0, 0)}, std::pair{"on.png", QColor(0, 255, 0)}}) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString((dir_ / file).string())));
    }
    auto window = OpenSkin();
    auto* box = dynamic_cast<CCheckBoxUI*>(window->FindControl("winlockflag_option"));
    ASSERT_NE(box, nullptr);
    box->SetAttribute("normalimage", "off.png");
    box->SetAttribute("selectedimage", "on.png");
    auto* widget = WidgetOf<QtControlWidget>(*window, "winlockflag_option");
    ASSERT_NE(widget, nullptr);
    const struct {
        bool on, enabled;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        box->SetCheck(c.on, false);
        box->SetEnabled(c.enabled);
        Settle();
        const QColor seen = widget->grab().toImage().pixelColor(4, widget->height() / 2);
        const std::string where = std::string(c.on ? "on" : "off") + (c.enabled ? "" : ", disabled");
        // The picture of the state, full where it can be changed and dimmed where not.
        if (c.on) {
            EXPECT_GT(seen.green(), seen.red() + 60) << where;
        } else {
            EXPECT_GT(seen.red(), seen.green() + 60) << where;
        }
        const int strength = std::max(seen.red(), seen.green());
        if (c.enabled) {
            EXPECT_GT(strength, 230) << where;
        } else {
            EXPECT_LT(strength, 200) << where;
        }
    }
}

// The palette's mark is drawn whole wherever the colour lies, also in the square's
// corner (full red) where it used to be cut by the widget's edge.
TEST_F(QtRendererTest, PaletteMarkIsWholeAtTheEdgeOfTheSquare) {
    auto window = OpenSkin();
    auto* lighting = dynamic_cast<COptionUI*>(window->FindControl("deng_Op_tab"));
    ASSERT_NE(lighting, nullptr);
    lighting->Selected(true);
    auto* palette = dynamic_cast<CColorPaletteUI*>(window->FindControl("deng_Color_Pallet"));
    ASSERT_NE(palette, nullptr);
    auto* widget = WidgetOf<QtControlWidget>(*window, "deng_Color_Pallet");
    ASSERT_NE(widget, nullptr);
    // The ring is the only pure white in the right half of the square and the strip.
    auto ring = [&](std::uint32_t argb) {
        palette->SetSelectColor(argb);
        Settle();
        const QImage shot = widget->grab().toImage();
        int white = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = shot.width() / 2; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                white += c.red() > 240 && c.green() > 240 && c.blue() > 240;
            }
        }
        return white;
    };
    const int inside = ring(QColor::fromHsvF(0.0f, 0.8f, 0.5f).rgb());
    ASSERT_GT(inside, 10);
    const int corner = ring(0xFFFF0000u);
    EXPECT_GT(corner, inside * 8 / 10) << corner << " of " << inside;
}

// A drop-down with no row chosen shows its tip; once a row is chosen, the row.
TEST_F(QtRendererTest, ComboWithoutAChoiceShowsItsTip) {
    auto window = OpenSkin();
    CContainerUI* root = window->GetPaintManager().GetRoot()->AsContainer();
    ASSERT_NE(root, nullptr);
    auto combo = std::make_unique<CComboUI>();
    CComboUI* model = combo.get();
    model->SetName("tip_combo");
    model->SetFixedWidth(160);
    model->SetFixedHeight(28);
    model->SetAttribute("tipvalue", "Choose one");
    for (const char* text : {"First", "Second"}) {
        auto row = std::make_unique<CListLabelElementUI>();
        row->SetText(text);
        model->Add(std::move(row));
    }
    root->Add(std::move(combo));
    Settle();
    auto* widget = WidgetOf<QtControlWidget>(*window, "tip_combo");
    ASSERT_NE(widget, nullptr);
    auto* box = widget->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->placeholderText(), QStringLiteral("Choose one"));
    EXPECT_EQ(model->GetProperty("tipvalue"), "Choose one");
    model->SelectItem(1, false, false);
    Settle();
    EXPECT_EQ(box->currentText(), QStringLiteral("Second"));
}

// A legend a little too wide is condensed or a little smaller; one that would have to
// shrink much goes on two lines where it can be broken; a key doing its own job shows
// its cap's legend in place of its function's squeezed name.
TEST_F(QtRendererTest, KeyLegendsReadWellInNarrowCaps) {
    QFont font = QtTheme::Font(nullptr, 1.0);
    font.setPixelSize(15);
    const auto wide = [&](const QString& text) { return QFontMetrics(font).horizontalAdvance(text); };
    const struct {
        QString text;
        double width;  // of the text's width at 15 px
        bool two_lines;
        bool squeezed;
    } cases[] = {
        {"Backspace", 1.0, false, false},
        {"Backspace", 0.9, false, false},
        {"Backspace", 0.6, false, true},
        {"Back button", 0.7, true, false},
        {"Back button", 0.4, true, true},
    };
    for (const auto& c : cases) {
        const QRect area(0, 0, static_cast<int>(wide(c.text) * c.width), 40);
        const auto label = QtKeyButtonWidget::FitLabel(c.text, font, area, 1.0, Qt::AlignHCenter);
        const std::string what = c.text.toStdString() + " at " + std::to_string(c.width);
        EXPECT_EQ(label.text.contains(QLatin1Char('\n')), c.two_lines) << what << ": " << label.text.toStdString();
        EXPECT_EQ(label.squeezed, c.squeezed) << what;
        EXPECT_FALSE(label.elided) << what;
    }

    auto window = OpenSkin();
    auto* key = dynamic_cast<CDeviceKeyButtonUI*>(window->FindControl("key_2"));  // "F1", 50 x 50
    auto* widget = WidgetOf<QtKeyButtonWidget>(*window, "key_2");
    ASSERT_TRUE(key && widget);
    key->SetText("Volume up and down");
    Settle();
    EXPECT_EQ(widget->FittedLabel().text, QStringLiteral("F1"));
    key->SetOwnFunction(false);
    Settle();
    EXPECT_NE(widget->FittedLabel().text, QStringLiteral("F1"));
    EXPECT_TRUE(widget->FittedLabel().squeezed);
}

TEST_F(QtRendererTest, ControlsArePlacedByTheSkinAtTheWindowsDpi) {
    auto window = OpenSkin();
    // Float keys sit at their pos inside the panel; fixed sizes hold.
    QWidget* key4 = WidgetOf(*window, "key_4");
    EXPECT_EQ(key4->geometry(), QRect(10, 70, 100, 50));
    QWidget* title_bar = WidgetOf(*window, "title_bar");
    EXPECT_EQ(title_bar->geometry(), QRect(0, 0, 800, 40));
    // The title is as wide as its text; the spacer after it takes what is left.
    QWidget* title = WidgetOf(*window, "title");
    const QFont font = QtTheme::Font(window->GetPaintManager().GetFont(2), 1.0);
    EXPECT_EQ(title->geometry(),
              QRect(12, 0, QFontMetrics(font).horizontalAdvance(QStringLiteral("Halvek Trine")), 40));
    EXPECT_EQ(WidgetOf(*window, "logo")->x(), 800 - 40 - 40 - 46 - 46);
    EXPECT_EQ(WidgetOf(*window, "closebtn")->geometry(), QRect(800 - 46, 0, 46, 40));
    QWidget* tab2 = WidgetOf(*window, "deng_Op_tab");
    EXPECT_EQ(tab2->geometry(), QRect(12 + 110 + 6, 4, 110, 32));

    window->GetPaintManager().SetDPI(144);
    Settle();
    QtWindow* qt_window = renderer_->WindowFor(*window);
    EXPECT_EQ(qt_window->size(), QSize(1200, 780));  // the window keeps its logical size
    EXPECT_EQ(key4->geometry(), QRect(15, 105, 150, 75));
}

TEST_F(QtRendererTest, ManyChangesInOneFrameArePaintedOnce) {
    auto window = OpenSkin();
    auto* key = dynamic_cast<CDeviceKeyButtonUI*>(window->FindControl("key_3"));
    auto* widget = WidgetOf<QtKeyButtonWidget>(*window, "key_3");
    ASSERT_TRUE(key && widget);
    Settle();
    renderer_->ResetStats();
    const std::size_t before = widget->Paints();
    // 200 model changes within one frame (a lighting effect stepping fast).
    loop_.Post([&] {
        for (int i = 0; i < 200; ++i) key->SetKeyColor(KeyColour(i, 255 - i, 0), 255);
    });
    ASSERT_TRUE(RunUntil([&] { return widget->Paints() > before; }));
    QTest::qWait(renderer_->FrameInterval() * 3);  // and nothing more comes
    EXPECT_EQ(widget->Paints() - before, 1u);
    EXPECT_EQ(renderer_->GetStats().flushes, 1u);
    EXPECT_EQ(renderer_->GetStats().synced_colours, 1u);   // only the colour is read,
    EXPECT_EQ(renderer_->GetStats().synced_controls, 0u);  // not the whole control
    EXPECT_EQ(renderer_->GetStats().layouts, 0u);  // a colour moves nothing
    EXPECT_EQ(widget->ShownColour(), QColor(199, 56, 0));
}

TEST_F(QtRendererTest, NothingIsDrawnWhileHiddenOrMinimisedAndAllOfItWhenShown) {
    auto window = OpenSkin();
    auto* key = dynamic_cast<CDeviceKeyButtonUI*>(window->FindControl("key_3"));
    auto* widget = WidgetOf<QtKeyButtonWidget>(*window, "key_3");
    QtWindow* qt_window = renderer_->WindowFor(*window);
    window->ShowWindow(false);
    Settle();
    EXPECT_FALSE(qt_window->isVisible());

    renderer_->ResetStats();
    const std::size_t before = widget->Paints();
    for (int i = 0; i < 200; ++i) key->SetKeyColor(KeyColour(0, i, 0), 255);
    window->FindControl("title")->SetText("changed while hidden");
    QTest::qWait(renderer_->FrameInterval() * 4);
    EXPECT_EQ(renderer_->GetStats().synced_controls, 0u);
    EXPECT_EQ(widget->Paints(), before);

    window->SendMessage(WM_SYSCOMMAND, SC_RESTORE);  // shows it again
    Settle();
    EXPECT_TRUE(qt_window->isVisible());
    EXPECT_EQ(widget->ShownColour(), QColor(0, 199, 0));
    EXPECT_EQ(renderer_->GetStats().synced_controls, 1u);  // the label
    EXPECT_EQ(renderer_->GetStats().synced_colours, 1u);   // the key's colour, once

    window->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    Settle();
    renderer_->ResetStats();
    key->SetKeyColor(KeyColour(1, 2, 3), 255);
    QTest::qWait(renderer_->FrameInterval() * 3);
    EXPECT_EQ(renderer_->GetStats().synced_controls, 0u);
    EXPECT_EQ(renderer_->GetStats().synced_colours, 0u);
}

// A light under its key (as the device pictures stack them) gets each new colour written
// into the picture without drawing it again; what is written is what drawing gives, lit,
// dim or off. Anything else about its keys draws the picture anew.
TEST_F(QtRendererTest, ALightUnderItsKeyIsRecolouredAsDrawingWouldShowIt) {
    auto window = OpenSkin();
    auto* light = dynamic_cast<CDeviceKeyButtonUI*>(window->FindControl("light_5"));
    auto* widget = WidgetOf<QtKeyButtonWidget>(*window, "light_5");
    QtWindow* qt_window = renderer_->WindowFor(*window);
    ASSERT_TRUE(light && widget && qt_window);
    auto* container = dynamic_cast<QtContainerWidget*>(widget->parentWidget());
    QtKeyPictureWidget* picture = container ? container->Picture() : nullptr;
    ASSERT_NE(picture, nullptr);
    Settle();
    renderer_->Grab(*window);
    EXPECT_EQ(picture->ComposedLights(), 1u);  // light_5; the other keys have legends

    const QRect area(widget->mapTo(qt_window, QPoint(0, 0)), widget->size());
    auto largest_difference = [](const QImage& a, const QImage& b) {
        int most = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                most = std::max({most, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                 std::abs(p.blue() - q.blue())});
            }
        }
        return most;
    };
    QImage previous;
    for (const QColor colour : {QColor(255, 0, 0), QColor(0, 128, 255), QColor(3, 2, 1), QColor(0, 0, 0),
                                QColor(255, 255, 255)}) {
        const std::string what = colour.name().toStdString();
        const std::size_t redraws = picture->Redraws();
        light->SetKeyColor(KeyColour(colour.red(), colour.green(), colour.blue()), 255);
        const QImage written = renderer_->Grab(*window).copy(area);
        EXPECT_EQ(picture->Redraws(), redraws) << what;
        if (!previous.isNull()) {
            EXPECT_GT(largest_difference(written, previous), 0) << what;
        }
        previous = written;
        picture->Invalidate();
        const QImage drawn = renderer_->Grab(*window).copy(area);
        EXPECT_EQ(picture->Redraws(), redraws + 1) << what;
        EXPECT_LE(largest_difference(written, drawn), 2) << what;
    }

    // The key over it changes its legend: the picture is drawn again, the light still composed.
    const std::size_t redraws = picture->Redraws();
    window->FindControl("key_5")->SetText("W");
    renderer_->Grab(*window);
    EXPECT_EQ(picture->Redraws(), redraws + 1);
    EXPECT_EQ(picture->ComposedLights(), 1u);
    light->SetKeyColor(KeyColour(0, 255, 0), 255);  // written over the new legend
    const QImage written = renderer_->Grab(*window).copy(area);
    picture->Invalidate();
    EXPECT_LE(largest_difference(written, renderer_->Grab(*window).copy(area)), 2);

    // The light leaves the picture while its key stays: nothing of it is written any more.
    auto* panel = dynamic_cast<CContainerUI*>(window->FindControl("device_key_light"));
    ASSERT_TRUE(panel && panel->Remove(light));
    Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    renderer_->Grab(*window);
    EXPECT_EQ(picture->ComposedLights(), 0u);
}

TEST_F(QtRendererTest, ChangesInAHiddenPageWaitUntilItShows) {
    auto window = OpenSkin();
    auto* key = dynamic_cast<CDeviceKeyButtonUI*>(window->FindControl("key_2"));
    auto* widget = WidgetOf<QtKeyButtonWidget>(*window, "key_2");
    window->FindControl("deng_Op_tab")->PerformUserAction("click", {}, nullptr);  // the key page hides
    Settle();
    ASSERT_FALSE(widget->isVisible());
    renderer_->ResetStats();
    for (int i = 0; i < 50; ++i) key->SetKeyColor(KeyColour(0, 0, i), 255);
    QTest::qWait(renderer_->FrameInterval() * 3);
    EXPECT_EQ(renderer_->GetStats().flushes, 0u);
    EXPECT_EQ(renderer_->GetStats().synced_controls, 0u);

    window->FindControl("key_Op_tab")->PerformUserAction("click", {}, nullptr);
    Settle();
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->ShownColour(), QColor(0, 0, 49));
}

TEST_F(QtRendererTest, WindowStateFollowsTheModelAndTheDesktopReachesTheModel) {
    auto window = OpenSkin();
    QtWindow* qt_window = renderer_->WindowFor(*window);
    EXPECT_TRUE(qt_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    window->MoveWindow(UiRect{40, 30, 840, 550});
    window->SetTitle("Halvek Trine 1.02");
    Settle();
    EXPECT_EQ(qt_window->geometry(), QRect(40, 30, 800, 520));
    EXPECT_EQ(qt_window->windowTitle(), QStringLiteral("Halvek Trine 1.02"));

    // The window manager resizes it: the model follows and the root hears "windowsize".
    qt_window->resize(700, 500);
    Settle();
    EXPECT_EQ(window->GetWindowRect(), (UiRect{40, 30, 740, 530}));
    const auto seen = window->recorder.Take();
    EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{"windowsize", "root", 0, 0}), seen.end());

    // Dragging the caption moves the window (where the platform cannot, we do).
    QWidget* title = WidgetOf(*window, "title");
    const QPoint grip(20, 20);
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(title, grip + QPoint(30, 15));
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, grip + QPoint(30, 15));
    Settle();
    EXPECT_EQ(window->GetWindowRect(), (UiRect{70, 45, 770, 545}));
    window->recorder.Take();
    // The same press on a button does not drag: it clicks.
    QTest::mouseClick(WidgetOf(*window, "minbtn"), Qt::LeftButton);
    Settle();
    EXPECT_EQ(window->recorder.Take(), (std::vector<Seen>{{"killfocus", "title", 0, 0},
                                                          {"setfocus", "minbtn", 0, 0},
                                                          {"click", "minbtn", 0, 0}}));
    EXPECT_EQ(window->GetWindowRect(), (UiRect{70, 45, 770, 545}));

    // The desktop minimises and restores it: the system commands reach the model.
    qt_window->showMinimized();
    Settle();
    EXPECT_TRUE(window->IsIconic());
    qt_window->showNormal();
    Settle();
    EXPECT_FALSE(window->IsIconic());

    // The model is the monitor's size as Qt reports it, and hears when it changes.
    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect screen = primary->geometry();
    EXPECT_EQ(CWindowWnd::GetMonitorRect(window.get()),
              (UiRect{screen.x(), screen.y(), screen.x() + screen.width(), screen.y() + screen.height()}));
    window->messages.clear();
    Q_EMIT primary->geometryChanged(screen);
    Settle();
    ASSERT_FALSE(window->messages.empty());
    EXPECT_EQ(window->messages.back().message, WM_DISPLAYCHANGE);
    EXPECT_EQ(window->messages.back().lParam, (screen.height() << 16) | screen.width());

    // The desktop's close button asks the model, which closes by default.
    qt_window->windowHandle()->close();
    Settle();
    EXPECT_FALSE(window->IsWindow());
}

TEST_F(QtRendererTest, TreeChangesAddAndRemoveWidgets) {
    auto window = OpenSkin();
    auto* list = dynamic_cast<CContainerUI*>(window->FindControl("macro_name_list"));
    ASSERT_NE(list, nullptr);
    auto row = std::make_unique<CListLabelElementUI>();
    row->SetName("macro_row_2");
    row->SetText("Macro C");
    CControlUI* added = list->Add(std::move(row));
    ASSERT_NE(added, nullptr);
    Settle();
    QWidget* widget = renderer_->WidgetFor(*added);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->height(), 28);  // rows without a height get a usable one
    list->Remove(window->FindControl("macro_row_0"));
    Settle();
    EXPECT_EQ(widget->y(), 28);  // moved up into the gap
    EXPECT_EQ(WidgetOf<QWidget>(*window, "macro_row_1")->y(), 0);
}

}  // namespace
}  // namespace lumora::test
