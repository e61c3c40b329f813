/*
 * Bridges the UI model to Qt and allows one instance at a time. Maps from model windows, menus and
 * tray icons lead to their Qt counterparts. The model's change notices mark those counterparts
 * dirty and start a single-shot frame timer. When the timer fires, Flush syncs every window and
 * menu at most once per screen refresh. Besides this, the file checks for a display before Qt
 * starts, answers the model's file and colour dialogs, turns screen changes into WM_DISPLAYCHANGE
 * messages and routes Qt's diagnostics into the logger.
 */
#include "ui/qt/qt_renderer.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/logger.h"
#include "ui/color_select_dialog.h"
#include "ui/control_ui.h"
#include "ui/file_dialog.h"
#include "ui/menu_wnd.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/qt_control_widget.h"
#include "ui/qt/qt_input_filter.h"
#include "ui/qt/qt_loop_driver.h"
#include "ui/qt/qt_menu_popup.h"
#include "ui/qt/qt_theme.h"
#include "ui/qt/qt_tray_icon.h"
#include "ui/qt/qt_window.h"
#include "ui/tray_icon.h"
#include "ui/window_wnd.h"

namespace lumora {

namespace {
constexpr const char* kTag = "qt";
// The constructor sets this and the destructor clears it; Install refuses to make a second
// renderer while it is set.
QtRenderer* g_instance = nullptr;
// Restored by the destructor, so Qt's diagnostics go back to the handler that was active before.
QtMessageHandler g_previous_handler = nullptr;

// Qt's own diagnostics go where ours go.
void RouteQtMessage(QtMsgType type, const QMessageLogContext& /*context*/, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    switch (type) {
        case QtDebugMsg:
        case QtInfoMsg:
            LOG_DEBUG(kTag, "%s", utf8.constData());
            break;
        case QtWarningMsg:
            LOG_WARNING(kTag, "%s", utf8.constData());
            break;
        case QtCriticalMsg:
        case QtFatalMsg:
            LOG_ERROR(kTag, "%s", utf8.constData());
            break;
    }
}

// An unset variable reads as empty, so callers treat unset and empty alike.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A local X display ":N" or "unix:N" has its socket in /tmp/.X11-unix.
bool LocalXDisplayMissing(const std::string& display) {
    std::string rest;
    // `rfind(x, 0) == 0` is a prefix test. ":1.0" leaves "1.0" and "unix:0" leaves "0".
    if (display.rfind(':', 0) == 0) {
        rest = display.substr(1);
    } else if (display.rfind("unix:", 0) == 0) {
        rest = display.substr(5);
    } else {
        return false;  // remote or unusual: let Qt try
    }
    // The screen number after a dot is dropped: "1.0" checks the socket X1.
    const std::string number = rest.substr(0, rest.find('.'));
    // A host name or other non-numeric form counts as not missing, so Qt decides.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    std::error_code ec;
    // The error_code overload does not throw; on an error, exists gives false and the display
    // counts as missing.
    return !std::filesystem::exists("/tmp/.X11-unix/X" + number, ec);
}
}  // namespace

bool QtRenderer::DisplayAvailable(std::string* reason) {
    // An explicit platform, such as offscreen, needs no display check.
    if (!Env("QT_QPA_PLATFORM").empty()) return true;
    const std::string wayland = Env("WAYLAND_DISPLAY");
    if (!wayland.empty()) {
        const std::string runtime = Env("XDG_RUNTIME_DIR");
        std::error_code ec;
        // An absolute socket path is accepted as given. Without a runtime directory nothing can be
        // checked, so it is accepted too. Otherwise the socket must exist under that directory.
        if (wayland.front() == '/' || runtime.empty() || std::filesystem::exists(runtime + "/" + wayland, ec)) return true;
    }
    const std::string x11 = Env("DISPLAY");
    // X11 is tried only when Wayland was absent or its socket missing.
    if (!x11.empty() && !LocalXDisplayMissing(x11)) return true;
    if (reason) {
        *reason = x11.empty() && wayland.empty() ? "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"
                                                 : "no display: the display named by DISPLAY/WAYLAND_DISPLAY is not there";
    }
    return false;
}

std::unique_ptr<QtRenderer> QtRenderer::Install(int& argc, char** argv, MessageLoop& loop) {
    if (g_instance) {
        LOG_ERROR(kTag, "a Qt renderer is installed already");
        return nullptr;
    }
    std::unique_ptr<QApplication> app;
    // An existing application is reused and app stays null, so the destructor never destroys an
    // application it did not create. The existing application must be a widgets application,
    // because windows and dialogs need one.
    if (!QCoreApplication::instance()) {
        // The names are set before the QApplication is built.
        QApplication::setApplicationName(QStringLiteral("Lumora"));
        QApplication::setDesktopFileName(QStringLiteral("lumora"));
        app = std::make_unique<QApplication>(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        LOG_ERROR(kTag, "the running Qt application has no widgets");
        return nullptr;
    }
    return std::unique_ptr<QtRenderer>(new QtRenderer(loop, std::move(app)));
}

QtRenderer::QtRenderer(MessageLoop& loop, std::unique_ptr<QApplication> app) : app_(std::move(app)) {
    g_instance = this;
    g_previous_handler = qInstallMessageHandler(RouteQtMessage);
    auto* qapp = qobject_cast<QApplication*>(QCoreApplication::instance());
    QtTheme::Apply(*qapp);
    // Windows hide and show under the program's control; closing one never ends Qt.
    qapp->setQuitOnLastWindowClosed(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->refreshRate() > 1) {
        // 60 Hz gives lround(16.67) = 17 ms and 144 Hz gives 7 ms, kept within 4..50. A rate of 1
        // or less keeps the default 16.
        frame_ms_ = std::clamp(static_cast<int>(std::lround(1000.0 / screen->refreshRate())), 4, 50);
    }
    flush_timer_.setSingleShot(true);
    // A precise timer keeps the frame deadline from being rounded by a coarse timer.
    flush_timer_.setTimerType(Qt::PreciseTimer);
    // The connection's context is the timer itself, so the connection ends when the timer is
    // destroyed.
    QObject::connect(&flush_timer_, &QTimer::timeout, &flush_timer_, [this] { Flush(); });
    since_flush_.start();

    driver_ = std::make_unique<QtLoopDriver>(loop);
    input_filter_ = std::make_unique<QtInputFilter>(*this);
    qapp->installEventFilter(input_filter_.get());
    // The renderer is registered before the replay below, so notices raised during the replay
    // reach it.
    CPaintManagerUI::SetRenderer(this);
    CPaintManagerUI::SetLoopRunner([this] { return Run(); });
    // Fonts recorded before installation are loaded now; later ones arrive through FontFileAdded.
    for (const std::string& font : CPaintManagerUI::GetFontFiles()) FontFileAdded(font);
    InstallDialogs();
    WatchScreens();
    // What the model made before we came.
    for (CWindowWnd* window : CWindowWnd::AllWindows()) WindowCreated(*window);
    // Menus are replayed as well, since WindowCreated sends CMenuWnd to the popup map.
    for (CTrayIcon* icon : CTrayIcon::AllIcons()) TrayIconChanged(*icon);
    ScheduleFlush();
}

QtRenderer::~QtRenderer() {
    // The renderer is cleared only if it is still this one, so one installed later is left alone.
    if (CPaintManagerUI::GetRenderer() == this) CPaintManagerUI::SetRenderer(nullptr);
    CPaintManagerUI::SetLoopRunner(nullptr);
    CFileDialog::SetHandler(nullptr);
    CColorSelectDialog::SetHandler(nullptr);
    // The filter is removed from the application before it is destroyed, so Qt never calls a
    // deleted filter.
    if (QCoreApplication* qapp = QCoreApplication::instance()) qapp->removeEventFilter(input_filter_.get());
    input_filter_.reset();
    flush_timer_.stop();
    screen_watch_.reset();
    trays_.clear();
    menus_.clear();
    // Windows are detached from the model before the map forgets them. A QPointer that Qt has
    // already nulled is skipped.
    for (auto& [model, window] : windows_) {
        if (window) window->Detach();
    }
    windows_.clear();
    // Widgets given up while handlers ran are deleted here, not leaked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The loop driver goes only after the deferred deletions above have run.
    driver_.reset();
    icons_.clear();
    images_.Clear();
    QFontDatabase::removeAllApplicationFonts();
    g_instance = nullptr;
    // The application goes last among the Qt objects, after the widgets, icons, images and fonts
    // that use it. It does nothing when the application was not ours.
    app_.reset();
    qInstallMessageHandler(g_previous_handler);
}

QtRenderer* QtRenderer::Instance() { return g_instance; }

int QtRenderer::Run() {
    // The first frame shows the model's state before Qt's loop starts.
    Flush();
    return driver_->Run();
}

void QtRenderer::ScheduleFlush() {
    // An armed timer keeps its earlier deadline, so many notices within a frame give one flush.
    if (flush_timer_.isActive()) return;
    // With frames of 16 ms, 5 ms after the last flush the timer waits 11 ms. After 40 ms the
    // elapsed time is capped at 16, so the timer fires at once.
    const auto since = static_cast<int>(std::min<qint64>(since_flush_.elapsed(), frame_ms_));
    flush_timer_.start(frame_ms_ - since);
}

void QtRenderer::Flush() {
    // A flush reached from inside a Sync returns at once instead of syncing recursively.
    if (flushing_) return;
    flush_timer_.stop();
    flushing_ = true;
    bool did = false;
    // The map entries are copied first because a Sync may create or destroy windows and so change
    // the maps. QPointer skips windows deleted meanwhile.
    std::vector<QPointer<QtWindow>> windows;
    windows.reserve(windows_.size());
    for (auto& [model, window] : windows_) windows.push_back(window);
    for (const auto& window : windows) {
        if (window && window->Sync()) did = true;
    }
    std::vector<QtMenuPopup*> menus;
    for (auto& [model, menu] : menus_) menus.push_back(menu.get());
    for (QtMenuPopup* menu : menus) {
        if (menu->Sync()) did = true;
    }
    flushing_ = false;
    // Only frames in which some window or menu applied a change are counted.
    if (did) ++stats_.flushes;
    // The next ScheduleFlush measures its delay from here.
    since_flush_.restart();
}

QImage QtRenderer::Grab(const CWindowWnd& window) {
    // Pending changes are applied first so the image matches the model.
    Flush();
    QtWindow* w = WindowFor(window);
    return w ? w->grab().toImage() : QImage();
}

void QtRenderer::AfterUserAction() {
    // Lets the driver end modal loops that the input finished before the next frame is drawn.
    driver_->CheckNested();
    ScheduleFlush();
}

QtWindow* QtRenderer::WindowFor(const CWindowWnd& window) const {
    auto it = windows_.find(&window);
    return it == windows_.end() ? nullptr : it->second.data();
}

QtWindow* QtRenderer::WindowForHandle(const QWindow* handle) const {
    if (!handle) return nullptr;
    // This is a linear scan over the windows, since the map is keyed by the model window.
    for (const auto& [model, window] : windows_)
        if (window && window->windowHandle() == handle) return window.data();
    return nullptr;
}

QWidget* QtRenderer::WidgetFor(const CControlUI& control) const {
    QtWindow* window = QtWindowOf(control.GetManager());
    return window ? window->WidgetFor(control) : nullptr;
}

QMenu* QtRenderer::MenuFor(const CWindowWnd& window) const {
    auto it = menus_.find(&window);
    return it == menus_.end() ? nullptr : it->second->Menu();
}

QtTrayIcon* QtRenderer::TrayFor(const CTrayIcon& icon) const {
    auto it = trays_.find(&icon);
    return it == trays_.end() ? nullptr : it->second.get();
}

QtWindow* QtRenderer::QtWindowOf(const CPaintManagerUI* manager) const {
    if (!manager || !manager->GetPaintWindow()) return nullptr;
    auto it = windows_.find(manager->GetPaintWindow());
    return it == windows_.end() ? nullptr : it->second.data();
}

QtMenuPopup* QtRenderer::MenuOf(const CPaintManagerUI* manager) const {
    if (!manager || !manager->GetPaintWindow()) return nullptr;
    auto it = menus_.find(manager->GetPaintWindow());
    return it == menus_.end() ? nullptr : it->second.get();
}

// --- IUiRenderer

void QtRenderer::WindowCreated(CWindowWnd& window) {
    // A repeated notice for a known window is ignored.
    if (windows_.count(&window) || menus_.count(&window)) return;
    if (auto* menu = dynamic_cast<CMenuWnd*>(&window)) {
        menus_[&window] = std::make_unique<QtMenuPopup>(*this, *menu);
    } else {
        // A top-level Qt window is owned by its model owner's Qt window, when that one exists.
        QWidget* owner = window.GetOwner() ? WindowFor(*window.GetOwner()) : nullptr;
        // The QPointer becomes null if Qt deletes the widget, which Flush and the destructor
        // check.
        windows_[&window] = new QtWindow(*this, window, owner);
    }
    ScheduleFlush();
}

void QtRenderer::WindowDestroyed(CWindowWnd& window) {
    if (auto it = windows_.find(&window); it != windows_.end()) {
        // The model window is detached before the entry goes, so the Qt side stops reading it.
        if (it->second) it->second->Detach();
        windows_.erase(it);
    }
    if (auto it = menus_.find(&window); it != menus_.end()) {
        it->second->Detach();
        menus_.erase(it);
    }
}

void QtRenderer::WindowChanged(CWindowWnd& window) {
    if (QtWindow* w = WindowFor(window)) {
        w->MarkWindowDirty();
        ScheduleFlush();
    } else if (auto it = menus_.find(&window); it != menus_.end()) {
        it->second->MarkDirty();
        ScheduleFlush();
    }
}

void QtRenderer::ControlChanged(CControlUI& control) {
    const CPaintManagerUI* manager = control.GetManager();
    if (QtWindow* window = QtWindowOf(manager)) {
        window->MarkControlDirty(control);
        // A hidden or minimised window waits, and so does a control in a hidden
        // container: nothing is drawn for them.
        const CControlUI* parent = control.GetParent();
        if (window->IsShownInModel() && (!parent || parent->IsVisible())) ScheduleFlush();
    } else if (QtMenuPopup* menu = MenuOf(manager)) {
        menu->MarkDirty();
    }
}

void QtRenderer::ControlColourChanged(CControlUI& control) {
    QtWindow* window = QtWindowOf(control.GetManager());
    // Without a Qt window, for instance in a menu, the colour change is handled as a full control
    // change.
    if (!window) {
        ControlChanged(control);
        return;
    }
    window->MarkColourDirty(control);
    const CControlUI* parent = control.GetParent();
    if (window->IsShownInModel() && (!parent || parent->IsVisible())) ScheduleFlush();
}

void QtRenderer::TreeChanged(CPaintManagerUI& manager, CControlUI* container) {
    if (QtWindow* window = QtWindowOf(&manager)) {
        window->MarkTreeDirty(container);
        // A hidden window is only marked; the flush waits until it is shown.
        if (window->IsShownInModel()) ScheduleFlush();
    } else if (QtMenuPopup* menu = MenuOf(&manager)) {
        menu->MarkDirty();
    }
}

void QtRenderer::ManagerChanged(CPaintManagerUI& manager) {
    if (QtWindow* window = QtWindowOf(&manager)) {
        window->MarkAllDirty();
        if (window->IsShownInModel()) ScheduleFlush();
    }
}

void QtRenderer::FontFileAdded(const std::string& path) {
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
    // A negative id means Qt could not load the file.
    if (id < 0) {
        LOG_WARNING(kTag, "font %s not loaded; the system's fonts stand in", path.c_str());
        return;
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    for (const QString& family : families) font_families_.push_back(family.toStdString());
    LOG_DEBUG(kTag, "font %s: %s", path.c_str(), families.join(QStringLiteral(", ")).toUtf8().constData());
    // Text already drawn with a stand-in face is drawn again.
    for (auto& [model, window] : windows_) {
        if (window) window->MarkAllDirty();
    }
    ScheduleFlush();
}

QIcon QtRenderer::IconFor(int resource) {
    // Resource 0 gives a null icon and is not cached.
    if (resource == 0) return {};
    auto it = icons_.find(resource);
    if (it != icons_.end()) return it->second;
    QIcon icon;
    if (const QtImage* image = images_.Find(std::to_string(resource), nullptr)) {
        // The icon gets a pixmap at each of eight common sizes. A resource without an image caches
        // an empty icon, so the lookup is not repeated.
        for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QtImageCache::IconPixmap(*image, side));
    }
    icons_.emplace(resource, icon);
    return icon;
}

std::optional<UiRect> QtRenderer::MonitorRect(const CWindowWnd& window) {
    const QScreen* screen = nullptr;
    // A shown window uses the screen it is on. Otherwise the screen under the centre of its model
    // rectangle is used, then the primary screen.
    if (QtWindow* w = WindowFor(window); w && w->isVisible()) screen = w->screen();
    if (!screen) {
        const UiRect r = window.GetWindowRect();
        screen = QGuiApplication::screenAt(QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2));
        if (!screen) screen = QGuiApplication::primaryScreen();
    }
    if (!screen) return std::nullopt;
    const QRect g = screen->geometry();
    // Right and bottom are one past the edge: a 1920-wide screen at x 0 gives right 1920.
    return UiRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void QtRenderer::TrayIconChanged(CTrayIcon& icon) {
    auto it = trays_.find(&icon);
    if (it == trays_.end()) {
        // The first notice for an icon creates its Qt tray icon; later notices resync it.
        trays_.emplace(&icon, std::make_unique<QtTrayIcon>(*this, icon));
    } else {
        it->second->Sync();
    }
}

void QtRenderer::TrayIconRemoved(CTrayIcon& icon) { trays_.erase(&icon); }

void QtRenderer::TrayMessageShown(CTrayIcon& icon, const std::string& title, const std::string& text) {
    if (QtTrayIcon* tray = TrayFor(icon)) tray->ShowMessage(title, text);
}

std::optional<bool> QtRenderer::SystemTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

std::optional<UiPoint> QtRenderer::CursorPosition() {
    // On Wayland this is where the pointer last was over one of our windows.
    const QPoint at = QCursor::pos();
    return UiPoint{at.x(), at.y()};
}

std::optional<UiRect> QtRenderer::ControlRect(const CControlUI& control) {
    QWidget* widget = WidgetFor(control);
    if (!widget || !widget->isVisible()) return std::nullopt;
    // The model's window geometry is in device-independent pixels, as the widgets'.
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return UiRect{at.x(), at.y(), at.x() + widget->width(), at.y() + widget->height()};
}

// --- dialogs and screens

void QtRenderer::InstallDialogs() {
    CFileDialog::SetHandler([this](const FileDialogRequest& request) -> std::optional<std::string> {
        QWidget* parent = nullptr;
        // The owner handle is mapped to its Qt window so the dialog is modal to it.
        if (CWindowWnd* owner = CWindowWnd::FromHandle(request.owner)) parent = WindowFor(*owner);
        QFileDialog dialog(parent, QString::fromStdString(request.title));
        const bool save = request.kind == FileDialogRequest::Kind::Save;
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.filter.empty()) dialog.setNameFilter(QString::fromStdString(request.filter));
        if (!request.default_extension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.default_extension));
        if (!request.folder.empty()) dialog.setDirectory(QString::fromStdString(request.folder));
        if (!request.initial_name.empty()) dialog.selectFile(QString::fromStdString(request.initial_name));
        // With an owner the dialog blocks only that window; without one it blocks the whole
        // application.
        dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty()) return std::nullopt;
        // The first chosen path is returned. Cancel, or an empty selection, gives nullopt.
        return files.first().toStdString();
    });
    CColorSelectDialog::SetHandler([this](const ColorSelectRequest& request) {
        QWidget* parent = nullptr;
        if (CWindowWnd* owner = CWindowWnd::FromHandle(request.owner)) parent = WindowFor(*owner);
        // The mask keeps only the low 24 colour bits, dropping the top byte.
        QColorDialog dialog(QColor::fromRgb(request.start_colour & 0xFFFFFFu), parent);
        dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        // Cancel reports 0 with the start colour unchanged. Accept reports 1 with the chosen RGB,
        // alpha dropped.
        if (dialog.exec() != QDialog::Accepted) return ColorSelectResult{0, request.start_colour};
        const QColor chosen = dialog.selectedColor();
        return ColorSelectResult{1, static_cast<std::uint32_t>(chosen.rgb() & 0xFFFFFFu)};
    });
}

void QtRenderer::WatchScreens() {
    // Every connection uses this object as context, so resetting it in the destructor cuts them
    // all.
    screen_watch_ = std::make_unique<QObject>();
    QObject* context = screen_watch_.get();
    auto watch = [this, context](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, context, [this] { DisplayChanged(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    // Screens added later are watched too, and their arrival counts as a display change.
    QObject::connect(qApp, &QGuiApplication::screenAdded, context, [this, watch](QScreen* screen) {
        watch(screen);
        DisplayChanged();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, context, [this] { DisplayChanged(); });
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, context, [this] { DisplayChanged(); });
}

void QtRenderer::DisplayChanged() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const auto w = static_cast<std::intptr_t>(screen->geometry().width());
    const auto h = static_cast<std::intptr_t>(screen->geometry().height());
    // Top-level windows hear of it as they would on the desktop.
    for (CWindowWnd* window : CWindowWnd::AllWindows()) {
        if (!window->GetOwner() && !dynamic_cast<CMenuWnd*>(window)) {
            // The message carries 32 bits per pixel. Height goes in the high 16 bits and width in
            // the low 16, so 1920×1080 gives (1080 << 16) | 1920.
            window->PostMessage(WM_DISPLAYCHANGE, 32, (h << 16) | (w & 0xFFFF));
        }
    }
}

}  // namespace lumora
