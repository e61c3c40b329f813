/*
 * Keeps one frameless Qt top-level widget in step with one model window. The model marks what
 * changed (window state, single controls, colours only, a container's children, the root or
 * everything), and Sync later does the pending work: it builds or reuses one QtControlWidget per
 * control, lays them out once and repaints only what changed. Model() checks on each use that the
 * stored handle still maps to the same window, so a vanished model turns most methods into no-ops,
 * while Detach drops the model on purpose and schedules deletion. Desktop moves, resizes, state
 * changes, closes and caption drags go the other way, as geometry updates or messages to the
 * model.
 */
#include "ui/qt/qt_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "platform/logger.h"
#include "ui/circle_progress_ui.h"
#include "ui/color_palette_ui.h"
#include "ui/combo_ui.h"
#include "ui/container_ui.h"
#include "ui/device_key_button_ui.h"
#include "ui/edit_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/progress_ui.h"
#include "ui/qt/qt_color_palette_widget.h"
#include "ui/qt/qt_combo_widget.h"
#include "ui/qt/qt_container_widget.h"
#include "ui/qt/qt_control_widget.h"
#include "ui/qt/qt_edit_widget.h"
#include "ui/qt/qt_key_button_widget.h"
#include "ui/qt/qt_key_picture_widget.h"
#include "ui/qt/qt_progress_widget.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_slider_widget.h"
#include "ui/qt/qt_theme.h"
#include "ui/rich_edit_ui.h"
#include "ui/slider_ui.h"
#include "ui/ui_text.h"
#include "ui/window_impl_base.h"

namespace lumora {

namespace {
constexpr const char* kTag = "qt";

// A tool window stays Qt::Tool even when it has an owner; otherwise an owner makes it a dialog and
// a window without one is a plain top-level window.
Qt::WindowFlags FlagsFor(const CWindowWnd& window, bool owned) {
    // The skin draws the frame and the title buttons, as DuiLib windows do.
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    if (window.GetExStyle() & WS_EX_TOOLWINDOW) {
        flags |= Qt::Tool;
    } else if (owned) {
        flags |= Qt::Dialog;
    } else {
        flags |= Qt::Window;
    }
    return flags;
}
}  // namespace

QtWindow::QtWindow(QtRenderer& renderer, CWindowWnd& window, QWidget* owner)
    : QWidget(owner, FlagsFor(window, owner != nullptr)),
      renderer_(renderer),
      window_(&window),
      handle_(window.GetHWND()) {
    // Closing this widget never ends the application; closeEvent turns a close into a message to
    // the model.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Only windows derived from WindowImplBase have a paint manager; for any other window manager_
    // stays null and no content is built.
    if (auto* impl = dynamic_cast<WindowImplBase*>(&window)) manager_ = &impl->GetPaintManager();
    setWindowTitle(QString::fromStdString(window.GetTitle()));
    setFocusPolicy(Qt::ClickFocus);
    UpdateScale();
}

QtWindow::~QtWindow() {
    // The control widgets tell this window when they go: let them go while it is whole.
    const auto children = findChildren<QtControlWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Only direct children are deleted here; widgets below them go with their parents.
    for (QtControlWidget* child : children) delete child;
}

CWindowWnd* QtWindow::Model() const {
    // Zero means detached. If the handle no longer yields the same object (the window is gone or
    // the handle now names another), the model counts as gone.
    if (handle_ == 0) return nullptr;
    return CWindowWnd::FromHandle(handle_) == window_ ? window_ : nullptr;
}

// The manager is handed out only while the model is still the same window.
CPaintManagerUI* QtWindow::Manager() const { return Model() ? manager_ : nullptr; }

void QtWindow::Detach() {
    // Widgets are detached while the map still lists them, then every pending set is emptied so no
    // later Sync reads the old controls; deleteLater lets a handler that is running finish first.
    for (auto& [control, widget] : widgets_) widget->Detach();
    handle_ = 0;
    window_ = nullptr;
    manager_ = nullptr;
    dirty_controls_.clear();
    dirty_trees_.clear();
    dirty_colours_.clear();
    parked_.clear();
    dragging_ = false;
    hide();
    deleteLater();
}

void QtWindow::MarkWindowDirty() {
    window_dirty_ = true;
    if (const CWindowWnd* w = Model()) {
        // The raise is requested only when the window becomes topmost, not on each mark while it
        // stays topmost.
        if (w->IsTopmost() && !was_topmost_) raise_pending_ = true;
        was_topmost_ = w->IsTopmost();
    }
}

void QtWindow::MarkControlDirty(CControlUI& control) {
    // While a root rebuild or a full sync is pending, single marks add nothing, since those read
    // every control anyway.
    if (root_dirty_ || all_dirty_) return;
    auto [it, added] = dirty_controls_.try_emplace(&control, Pending{&control, {}});
    // A new control may have the address of one gone since.
    if (added || it->second.life.expired()) it->second = Pending{&control, control.LifeToken()};
    dirty_colours_.erase(&control);  // read whole, colour included
}

void QtWindow::MarkColourDirty(CControlUI& control) {
    if (root_dirty_ || all_dirty_) return;
    // A colour mark is dropped when a live whole-control sync is already pending for the control;
    // MarkControlDirty handles the opposite order by erasing the colour entry.
    if (auto whole = dirty_controls_.find(&control); whole != dirty_controls_.end() && !whole->second.life.expired())
        return;
    auto [it, added] = dirty_colours_.try_emplace(&control, Pending{&control, {}});
    if (added || it->second.life.expired()) it->second = Pending{&control, control.LifeToken()};
}

void QtWindow::MarkTreeDirty(CControlUI* container) {
    if (!container) {
        // A null container stands for the root: the whole widget tree is rebuilt, which makes
        // per-container rebuilds pointless.
        root_dirty_ = true;
        return;
    }
    if (root_dirty_) return;
    // Unlike single-control marks this always refreshes the token, and it is kept when all_dirty_
    // is set, because a full sync only re-reads existing widgets and adds or removes no children.
    dirty_trees_[container] = Pending{container, container->LifeToken()};
}

void QtWindow::MarkAllDirty() {
    // Layout is forced as well; single-control and colour sets are emptied because the full sync
    // covers them, while tree marks stay.
    all_dirty_ = true;
    layout_dirty_ = true;
    dirty_controls_.clear();
    dirty_colours_.clear();
}

bool QtWindow::IsShownInModel() const {
    const CWindowWnd* w = Model();
    // Content is synced only for a window the model shows and has not minimised.
    return w && w->IsWindowVisible() && !w->IsIconic();
}

bool QtWindow::HasPendingContent() const {
    return root_dirty_ || all_dirty_ || layout_dirty_ || !dirty_controls_.empty() || !dirty_trees_.empty() ||
           !dirty_colours_.empty();
}

bool QtWindow::Sync() {
    if (!Model()) return false;
    bool did = false;
    // The DPI is checked on every Sync; a change marks all content and the window state dirty.
    UpdateScale();
    // Content first, so a window appears with its content drawn.
    if (IsShownInModel() && HasPendingContent()) {
        SyncContent();
        did = true;
    }
    // Window state is applied even for a hidden window, so a hide in the model reaches Qt.
    if (window_dirty_) {
        ApplyWindowState();
        did = true;
    }
    return did;
}

void QtWindow::UpdateScale() {
    // 96 DPI is scale 1.0 and 144 DPI gives 1.5; without a manager or a live model the scale is 1.
    const int dpi = manager_ && Model() ? manager_->GetDPI() : 96;
    const double scale = dpi / 96.0;
    // Any real change, say from 1.0 to 1.25, triggers a full resync and a new window geometry.
    if (std::abs(scale - scale_) > 1e-9) {
        scale_ = scale;
        MarkAllDirty();
        window_dirty_ = true;
    }
}

QtControlWidget* QtWindow::WidgetFor(const CControlUI& control) const {
    auto it = widgets_.find(&control);
    // An entry whose widget no longer tracks this control, because a new control took the same
    // address, counts as no widget.
    if (it == widgets_.end() || !it->second->Tracks(control)) return nullptr;
    return it->second;
}

void QtWindow::Forget(QtControlWidget& widget) {
    auto it = widgets_.find(widget.Key());
    // Erased only if the map still points at this widget; a newer widget for the same address may
    // have replaced it already.
    if (it != widgets_.end() && it->second == &widget) widgets_.erase(it);
}

// Types are tested from the specific to the general and the first match wins: a control that is
// both a rich edit and an edit gets the rich form, a circular progress gets the round form, and
// any other control with children becomes a QtContainerWidget.
QtControlWidget* QtWindow::Build(CControlUI& control, QWidget* parent) {
    QtControlWidget* widget = nullptr;
    if (dynamic_cast<CComboUI*>(&control)) {
        widget = new QtComboWidget(*this, control, parent);
    } else if (dynamic_cast<CRichEditUI*>(&control)) {
        widget = new QtEditWidget(*this, control, parent, true);
    } else if (dynamic_cast<CEditUI*>(&control)) {
        widget = new QtEditWidget(*this, control, parent, false);
    } else if (dynamic_cast<CSliderUI*>(&control)) {
        widget = new QtSliderWidget(*this, control, parent);
    } else if (dynamic_cast<CCircleProgressUI*>(&control)) {
        widget = new QtProgressWidget(*this, control, parent, true);
    } else if (dynamic_cast<CProgressUI*>(&control)) {
        widget = new QtProgressWidget(*this, control, parent, false);
    } else if (dynamic_cast<CDeviceKeyButtonUI*>(&control)) {
        widget = new QtKeyButtonWidget(*this, control, parent);
    } else if (dynamic_cast<CColorPaletteUI*>(&control)) {
        widget = new QtColorPaletteWidget(*this, control, parent);
    } else if (control.AsContainer()) {
        widget = new QtContainerWidget(*this, control, parent);
    } else {
        widget = new QtControlWidget(*this, control, parent);
    }
    // Each widget is registered and synced before its children are built, so the tree is filled in
    // top-down.
    widgets_[&control] = widget;
    widget->Sync();
    renderer_.CountSync();
    if (QtContainerWidget* container = widget->AsContainer()) {
        const CContainerUI* model = control.AsContainer();
        std::vector<QPointer<QtControlWidget>> children;
        children.reserve(static_cast<std::size_t>(model->GetCount()));
        // Recursion builds the whole subtree depth-first; QPointer makes a child deleted later
        // read as null instead of dangling.
        for (int i = 0; i < model->GetCount(); ++i) children.emplace_back(Build(*model->GetItemAt(i), container->ChildHost()));
        container->SetChildren(std::move(children));
    }
    return widget;
}

void QtWindow::RebuildRoot() {
    if (root_) {
        // The old tree is detached, hidden and deleted later, since one of its widgets may be
        // running the handler that led to the rebuild.
        for (auto& [control, widget] : widgets_) widget->Detach();
        root_->hide();
        root_->deleteLater();
        root_ = nullptr;
    }
    widgets_.clear();
    // With no manager or no root the window stays empty and root_ stays null.
    if (CPaintManagerUI* manager = Manager(); manager && manager->GetRoot()) {
        root_ = Build(*manager->GetRoot(), this);
        root_->show();
    }
}

namespace {
// Takes a widget out of use with everything below it (it may be running a handler).
void Discard(QtControlWidget* widget) {
    if (!widget) return;
    if (QtContainerWidget* container = widget->AsContainer()) {
        for (const auto& child : container->Children()) Discard(child);
    }
    widget->Detach();
}
}  // namespace

void QtWindow::RebuildChildren(CControlUI& control) {
    QtControlWidget* widget = WidgetFor(control);
    // A control without a widget of its own passes the change to its nearest ancestor that has
    // one; if none does, nothing happens.
    if (!widget) {
        // Rows of a combo box have no widgets: the box shows them.
        for (CControlUI* p = control.GetParent(); p; p = p->GetParent()) {
            if (QtControlWidget* above = WidgetFor(*p)) {
                if (above->Sync()) layout_dirty_ = true;
                above->Repaint();
                break;
            }
        }
        return;
    }
    QtContainerWidget* container = widget->AsContainer();
    const CContainerUI* model = control.AsContainer();
    // A widget that is not a container, or a control with no child list, just resyncs and
    // repaints; a Sync that reports true requests a layout.
    if (!container || !model) {
        if (widget->Sync()) layout_dirty_ = true;
        widget->Repaint();
        return;
    }
    // Live children are indexed by their control; children whose control is already gone are
    // queued for removal.
    std::unordered_map<const CControlUI*, QtControlWidget*> existing;
    std::vector<QtControlWidget*> gone;
    for (const auto& child : container->Children()) {
        if (!child) continue;
        if (child->Control()) {
            existing[child->Control()] = child;
        } else {
            gone.push_back(child);
        }
    }
    std::vector<QPointer<QtControlWidget>> children;
    for (int i = 0; i < model->GetCount(); ++i) {
        CControlUI* item = model->GetItemAt(i);
        auto it = existing.find(item);
        // A child is reused only when it still tracks the item at that address; otherwise a new
        // widget is built, and the stale one stays in existing to be discarded below.
        if (it != existing.end() && it->second->Tracks(*item)) {
            children.emplace_back(it->second);
            existing.erase(it);
        } else {
            children.emplace_back(Build(*item, container->ChildHost()));
        }
    }
    for (auto& [item, child] : existing) gone.push_back(child);
    // Discarded widgets are detached first, then hidden and deleted later rather than at once.
    for (QtControlWidget* child : gone) {
        Discard(child);
        child->hide();
        child->deleteLater();
    }
    // The new list follows the model's order; layout_dirty_ makes SyncContent lay out at its end.
    container->SetChildren(std::move(children));
    layout_dirty_ = true;
}

void QtWindow::SyncContent() {
    // A root rebuild clears every other pending set, because the new tree is built and synced from
    // scratch.
    if (root_dirty_) {
        root_dirty_ = false;
        all_dirty_ = false;
        dirty_controls_.clear();
        dirty_trees_.clear();
        dirty_colours_.clear();
        parked_.clear();
        RebuildRoot();
        layout_dirty_ = true;
    }
    if (!dirty_trees_.empty()) {
        // Each pending set is moved out before it is walked, so marks made during a rebuild or a
        // sync gather for the next Sync instead of changing the map being walked.
        auto trees = std::move(dirty_trees_);
        dirty_trees_.clear();
        for (auto& [key, pending] : trees) {
            // Containers that ended after being marked are skipped.
            if (!pending.life.expired()) RebuildChildren(*pending.control);
        }
    }
    std::vector<QPointer<QtControlWidget>> synced;
    auto sync = [&](QtControlWidget* widget) {
        renderer_.CountSync();
        if (widget->AsContainer()) ++look_generation_;
        if (widget->Sync()) layout_dirty_ = true;
        // Each synced widget is collected by QPointer for the repaint at the end.
        synced.emplace_back(widget);
    };
    if (all_dirty_) {
        all_dirty_ = false;
        dirty_controls_.clear();
        dirty_colours_.clear();
        parked_.clear();
        std::vector<QPointer<QtControlWidget>> all;
        all.reserve(widgets_.size());
        // Widgets are copied into QPointers first, since a Sync may delete widgets or change
        // widgets_, and a deleted widget then reads as null.
        for (auto& [control, widget] : widgets_) all.emplace_back(widget);
        for (const auto& widget : all) {
            if (widget) sync(widget);
        }
    } else if (!dirty_controls_.empty()) {
        auto dirty = std::move(dirty_controls_);
        dirty_controls_.clear();
        for (auto& [key, pending] : dirty) {
            if (pending.life.expired()) continue;
            const CControlUI* parent = pending.control->GetParent();
            // A control under a hidden container is parked until that container shows; the
            // whole-control entry overwrites any parked one.
            if (parent && !parent->IsVisible()) {
                parked_[key] = pending;
                continue;
            }
            QtControlWidget* widget = WidgetFor(*pending.control);
            // A combo box row changed: the box shows it.
            for (CControlUI* p = pending.control->GetParent(); !widget && p; p = p->GetParent()) widget = WidgetFor(*p);
            if (widget) sync(widget);
        }
    }
    if (!dirty_colours_.empty()) {
        auto colours = std::move(dirty_colours_);
        dirty_colours_.clear();
        for (auto& [key, pending] : colours) {
            if (pending.life.expired()) continue;
            const CControlUI* parent = pending.control->GetParent();
            if (parent && !parent->IsVisible()) {
                // try_emplace keeps a whole-control entry already parked, so a colour mark never
                // replaces it.
                parked_.try_emplace(key, pending);
                continue;
            }
            QtControlWidget* widget = WidgetFor(*pending.control);
            if (!widget) continue;
            // Key buttons take a colour-only path that is counted separately and are repainted
            // only when SyncColour returns true; every other widget takes a full sync.
            auto* light = dynamic_cast<QtKeyButtonWidget*>(widget);
            if (!light) {
                sync(widget);
                continue;
            }
            renderer_.CountColourSync();
            if (light->SyncColour()) synced.emplace_back(widget);
        }
    }
    // Something was shown or moved: parked changes whose container shows now are
    // read (a container shown may reveal more, hence the rounds).
    for (bool progress = layout_dirty_; progress && !parked_.empty();) {
        progress = false;
        for (auto it = parked_.begin(); it != parked_.end();) {
            const Pending pending = it->second;
            if (pending.life.expired()) {
                it = parked_.erase(it);
                continue;
            }
            const CControlUI* parent = pending.control->GetParent();
            if (parent && !parent->IsVisible()) {
                ++it;
                continue;
            }
            it = parked_.erase(it);
            QtControlWidget* widget = WidgetFor(*pending.control);
            for (CControlUI* p = pending.control->GetParent(); !widget && p; p = p->GetParent()) widget = WidgetFor(*p);
            if (widget) {
                sync(widget);
                progress = true;
            }
        }
    }
    // Layout runs once, after all syncs, however many of them asked for it.
    if (layout_dirty_) Layout();
    Repaint(synced);
}

void QtWindow::Repaint(const std::vector<QPointer<QtControlWidget>>& changed) {
    // Many changed keys of one picture (a lighting effect) repaint the picture once:
    // cheaper for Qt than a region of a hundred small rectangles.
    constexpr std::size_t kManyKeys = 24;
    // The first pass counts changed widgets per key picture, found through each widget's parent
    // container.
    std::unordered_map<QtKeyPictureWidget*, std::size_t> keys_of;
    for (const auto& widget : changed) {
        auto* container = widget ? dynamic_cast<QtContainerWidget*>(widget->parentWidget()) : nullptr;
        if (container && container->Picture()) ++keys_of[container->Picture()];
    }
    for (const auto& widget : changed) {
        if (!widget) continue;
        auto* container = dynamic_cast<QtContainerWidget*>(widget->parentWidget());
        QtKeyPictureWidget* picture = container ? container->Picture() : nullptr;
        // With 24 or more changed keys under one picture the keys are skipped here and the picture
        // is updated once below; 23 keys still repaint one by one.
        if (picture && keys_of[picture] >= kManyKeys) continue;
        widget->Repaint();
    }
    for (const auto& [picture, count] : keys_of) {
        if (count >= kManyKeys) picture->update();
    }
}

void QtWindow::Layout() {
    layout_dirty_ = false;
    // Without a root there is nothing to lay out, but the flag is still cleared.
    if (!root_) return;
    renderer_.CountLayout();
    ++look_generation_;
    // The root fills the window and is resized only when its geometry differs.
    if (root_->geometry() != rect()) root_->setGeometry(rect());
    if (QtContainerWidget* container = root_->AsContainer()) container->LayoutChildren();
}

namespace {
// The model stores right and bottom edges, Qt a size; an empty or inverted rect becomes at least 1
// by 1, so {10,20,10,20} gives QRect(10,20,1,1).
QRect ToQt(const UiRect& r) { return QRect(r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height())); }

UiRect FromQt(const QRect& r) { return UiRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
}  // namespace

void QtWindow::ApplyWindowState() {
    window_dirty_ = false;
    CWindowWnd* w = Model();
    if (!w) return;
    // While applying_ is nonzero, the move, resize and state events caused here are not reported
    // back to the model.
    ++applying_;
    const QString title = QString::fromStdString(w->GetTitle());
    if (windowTitle() != title) setWindowTitle(title);
    // The icon is fetched again only when its resource number changes.
    if (w->GetIcon() != icon_) {
        icon_ = w->GetIcon();
        const QIcon icon = renderer_.IconFor(icon_);
        setWindowIcon(icon);
        // Windows without an icon of their own (dialogs) show the program's.
        if (!icon.isNull() && !parentWidget()) QApplication::setWindowIcon(icon);
    }
    // A window the model hides is hidden in Qt, and nothing else is applied.
    if (!w->IsWindowVisible()) {
        if (isVisible()) hide();
        --applying_;
        return;
    }
    // Geometry is copied only for a normal window; minimised and maximised windows keep what the
    // desktop gives them.
    if (!w->IsZoomed() && !w->IsIconic()) {
        const QRect target = ToQt(w->GetWindowRect());
        if (geometry() != target) setGeometry(target);
    }
    const Qt::WindowModality modality =
        w->IsModal() ? (parentWidget() ? Qt::WindowModal : Qt::ApplicationModal) : Qt::NonModal;
    if (modality != windowModality()) {
        // Qt takes the modality when a window is shown.
        if (isVisible()) hide();
        setWindowModality(modality);
    }
    if (w->IsIconic()) {
        if (!isMinimized()) showMinimized();
    } else if (w->IsZoomed()) {
        if (!isMaximized()) showMaximized();
    } else if (isMinimized() || isMaximized()) {
        showNormal();
    } else if (!isVisible()) {
        // A window shown again comes to the front; a new one is there already.
        const bool again = shown_before_;
        shown_before_ = true;
        show();
        if (again) raise();
        activateWindow();
    }
    // A raise requested by MarkWindowDirty runs after any show, so the window is visible when it
    // is raised.
    if (raise_pending_) {
        raise_pending_ = false;
        raise();
        activateWindow();
    }
    --applying_;
}

void QtWindow::ReportGeometry() {
    CWindowWnd* w = Model();
    // Only a normal window reports, and only when Qt's geometry differs from the model's, so
    // applying and reporting do not keep triggering each other.
    if (!w || w->IsIconic() || w->IsZoomed()) return;
    if (ToQt(w->GetWindowRect()) == geometry()) return;
    w->MoveWindow(FromQt(geometry()));
}

void QtWindow::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Posted rather than sent, so the model handles it later and not inside this Qt event.
    if (CWindowWnd* w = Model()) w->PostMessage(message, wParam, lParam);
}

bool QtWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            // wParam is 1 for activation and 0 for deactivation; every event still goes on to
            // QWidget below.
            Post(WM_ACTIVATE, 1);
            break;
        case QEvent::WindowDeactivate:
            Post(WM_ACTIVATE, 0);
            break;
        case QEvent::Enter:
            Post(WM_MOUSEHOVER);
            break;
        case QEvent::Leave:
            Post(WM_MOUSELEAVE);
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void QtWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Moves are not reported while model state is applied, during the fallback drag (EndDrag
    // reports once at the end), or while hidden or minimised.
    if (applying_ || dragging_ || !isVisible() || isMinimized()) return;
    ReportGeometry();
}

void QtWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Layout follows the new size only while the model shows the window.
    if (root_ && IsShownInModel()) Layout();
    if (!applying_ && isVisible() && !isMinimized()) ReportGeometry();
    // "windowsize" goes to the root only when the size differs from the last one reported; the
    // first resize with a root always differs from the default-constructed size.
    if (size() != last_reported_size_ && root_ && Model()) {
        last_reported_size_ = size();
        if (CPaintManagerUI* manager = Manager(); manager && manager->GetRoot()) {
            manager->SendNotify(manager->GetRoot(), "windowsize", 0, 0, true);
        }
    }
}

void QtWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // State changes made by ApplyWindowState are ignored; only the desktop's are passed on.
    if (event->type() != QEvent::WindowStateChange || applying_) return;
    CWindowWnd* w = Model();
    if (!w) return;
    // The desktop minimised, maximised or restored the window.
    if (isMinimized() && !w->IsIconic()) {
        w->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    } else if (!isMinimized() && w->IsIconic()) {
        w->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    } else if (isMaximized() && !w->IsZoomed()) {
        w->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    } else if (!isMaximized() && !isMinimized() && w->IsZoomed()) {
        w->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    }
    renderer_.ScheduleFlush();
}

void QtWindow::closeEvent(QCloseEvent* event) {
    // Once the model is gone the close proceeds as a plain QWidget close.
    if (Model()) {
        // We only ever hide: a close comes from the desktop, and on the desktop the
        // close button is a system command the program decides on.
        event->ignore();
        Post(WM_SYSCOMMAND, SC_CLOSE);
        return;
    }
    QWidget::closeEvent(event);
}

void QtWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Only the base colour is painted; the control widgets draw the content above it.
    painter.fillRect(rect(), QtTheme::Base());
}

bool QtWindow::StartCaptionDrag(const QPoint& global, const QPoint& local) {
    CPaintManagerUI* manager = Manager();
    if (!manager) return false;
    // The caption is a rect of insets in skin units scaled by scale_: left, top and right from the
    // edges, bottom as a height from the top. With caption 0,0,0,30 at scale 1.5 the top 45 pixels
    // can be dragged. A missing or unparsable caption allows no drag.
    const auto caption = UiText::ParseRect(manager->GetWindowAttribute("caption").value_or(""));
    if (!caption) return false;
    const double s = scale_;
    const bool inside = local.x() >= caption->left * s && local.x() < width() - caption->right * s &&
                        local.y() >= caption->top * s && local.y() < caption->bottom * s;
    if (!inside) return false;
    // The desktop's own move is preferred; when it starts, nothing more is tracked here.
    if (windowHandle() && windowHandle()->startSystemMove()) return true;
    // No system move here (some platforms): move the window ourselves.
    dragging_ = true;
    // The offset keeps the grabbed point under the cursor: a press at global (500,300) with the
    // window at (400,250) stores (100,50), and a move to (600,320) puts the window at (500,270).
    drag_offset_ = global - pos();
    return true;
}

bool QtWindow::DragTo(const QPoint& global) {
    if (!dragging_) return false;
    move(global - drag_offset_);
    return true;
}

void QtWindow::EndDrag() {
    if (!dragging_) return;
    // Geometry is reported once on release, since moveEvent skipped reports while dragging.
    dragging_ = false;
    ReportGeometry();
}

void QtWindow::mousePressEvent(QMouseEvent* event) {
    // A left press inside the caption starts a drag and goes no further.
    if (event->button() == Qt::LeftButton &&
        StartCaptionDrag(event->globalPosition().toPoint(), event->position().toPoint())) {
        return;
    }
    QWidget::mousePressEvent(event);
}

void QtWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!DragTo(event->globalPosition().toPoint())) QWidget::mouseMoveEvent(event);
}

void QtWindow::mouseReleaseEvent(QMouseEvent* event) {
    // EndDrag runs on every release and does nothing unless the fallback drag is active.
    EndDrag();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace lumora
