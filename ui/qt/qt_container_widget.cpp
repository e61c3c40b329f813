/*
 * Keeps a Qt widget for a container control and places its child widgets by the container's layout
 * attributes. Sync reads inset, child padding, alignment and scroll flags from the model. It
 * returns true when any of these changed, and moves the children into a scroll area's content
 * widget when the scroll flags change. SetChildren stores the children in stacking order and lets
 * UpdatePicture decide whether a key-picture surface draws them. LayoutChildren converts skin
 * units to device pixels, asks QtLayoutEngine::Arrange for the child rects, sizes the scrolled
 * content and then lays out nested containers. ApplyScroll does nothing until one layout has run.
 */
#include "ui/qt/qt_container_widget.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "ui/container_ui.h"
#include "ui/horizontal_layout_ui.h"
#include "ui/list_ui.h"
#include "ui/qt/qt_key_button_widget.h"
#include "ui/qt/qt_key_picture_widget.h"
#include "ui/qt/qt_window.h"
#include "ui/ui_text.h"
#include "ui/vertical_layout_ui.h"

namespace lumora {

namespace {
// Matches "center" as a substring, so "vcenter" and "hcenter" also give Center. Only the exact
// words "right" or "bottom" give End, and anything else, including an empty value, gives Start.
// Example: "Bottom" lowercases to "bottom", which gives End.
LayoutBox::Align AlignOf(const std::string& value) {
    const std::string v = UiText::Lower(value);
    if (v.find("center") != std::string::npos) return LayoutBox::Align::Center;
    if (v == "right" || v == "bottom") return LayoutBox::Align::End;
    return LayoutBox::Align::Start;
}

// Rounds each edge on its own with lround. Example: left 3 at scale 1.5 gives 4.5, which rounds to
// 5.
UiRect Scaled(const UiRect& r, double s) {
    auto px = [s](int v) { return static_cast<int>(std::lround(v * s)); };
    return UiRect{px(r.left), px(r.top), px(r.right), px(r.bottom)};
}
}  // namespace

QtContainerWidget::QtContainerWidget(QtWindow& window, CControlUI& control, QWidget* parent)
    : QtControlWidget(window, control, parent) {
    // A control that is neither vertical nor horizontal keeps the Stack kind that the header sets
    // as the default.
    if (dynamic_cast<const CVerticalLayoutUI*>(&control)) {
        kind_ = LayoutBox::Kind::Vertical;
    } else if (dynamic_cast<const CHorizontalLayoutUI*>(&control)) {
        kind_ = LayoutBox::Kind::Horizontal;
    }
    // A list always scrolls vertically (see Sync), and its rows get a default height in
    // LayoutChildren.
    list_ = dynamic_cast<const CListUI*>(&control) != nullptr;
}

// Without scrolling, children live directly on this widget. The scroll area and its content widget
// are created once, on first need, and kept. The content is not resizable because LayoutChildren
// sizes it itself, and resizeEvent keeps the scroll area covering the whole widget.
QWidget* QtContainerWidget::ChildHost() {
    if (!vscroll_ && !hscroll_) return this;
    if (!scroll_) {
        scroll_ = new QScrollArea(this);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(false);
        scroll_->setFocusPolicy(Qt::NoFocus);
        scroll_->viewport()->setAutoFillBackground(false);
        content_ = new QWidget();
        content_->setAutoFillBackground(false);
        scroll_->setWidget(content_);
        scroll_->setGeometry(rect());
        scroll_->show();
    }
    // The policies are set again on every call because the flags can change after the scroll area
    // already exists.
    scroll_->setVerticalScrollBarPolicy(vscroll_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(hscroll_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    return content_;
}

// The caller learns through the result whether a relayout is needed. The result combines the base
// class's geometry change with any change in this container's layout parameters, and a
// non-container control just passes the base result through.
bool QtContainerWidget::Sync() {
    bool moved = QtControlWidget::Sync();
    CControlUI* control = Control();
    const CContainerUI* container = control ? control->AsContainer() : nullptr;
    if (!container) return moved;
    const UiRect inset = container->GetInset();
    const int child_padding = container->GetChildPadding();
    const auto align = AlignOf(container->GetAttribute("childalign").value_or(""));
    const auto valign = AlignOf(container->GetAttribute("childvalign").value_or(""));
    // A missing or unparseable attribute means no scroll bar, but a list scrolls vertically
    // whatever its attribute says.
    const bool vscroll = list_ || UiText::ParseBool(container->GetAttribute("vscrollbar").value_or("")).value_or(false);
    const bool hscroll = UiText::ParseBool(container->GetAttribute("hscrollbar").value_or("")).value_or(false);
    // The new values are compared before they are stored, because after the assignments below
    // every field would equal its new value.
    if (!(inset == inset_) || child_padding != child_padding_ || align != child_align_ || valign != child_valign_ ||
        vscroll != vscroll_ || hscroll != hscroll_) {
        moved = true;
    }
    inset_ = inset;
    child_padding_ = child_padding;
    child_align_ = align;
    child_valign_ = valign;
    // Children are reparented only when a scroll flag flips. ChildHost returns the content widget
    // while either flag is set and this widget once both are off.
    if (vscroll != vscroll_ || hscroll != hscroll_) {
        vscroll_ = vscroll;
        hscroll_ = hscroll;
        QWidget* host = ChildHost();
        for (const auto& child : children_) {
            if (child && child->parentWidget() != host) child->setParent(host);
        }
        // The picture is decided again because a scroll area rules it out.
        UpdatePicture();
    }
    // A container switched on or off changes what its descendants look like.
    const bool enabled = control->IsEnabledInTree();
    // The flag starts true, so only a real change re-syncs and repaints the children, whose
    // enabled look comes from the tree.
    if (enabled != enabled_in_tree_) {
        enabled_in_tree_ = enabled;
        for (const auto& child : children_) {
            if (child) {
                child->Sync();
                child->Repaint();
            }
        }
    }
    // Only lists supply a scroll state, and ApplyScroll acts on it only once it differs from the
    // state applied last.
    if (const auto* list = dynamic_cast<const CListUI*>(control)) scroll_state_ = list->GetScrollState();
    ApplyScroll();
    return moved;
}

// Entries are QPointers, so a deleted child widget becomes null, and every loop over children_
// checks for that.
void QtContainerWidget::SetChildren(std::vector<QPointer<QtControlWidget>> children) {
    children_ = std::move(children);
    // Later children are drawn over earlier ones.
    for (const auto& child : children_) {
        if (child) child->raise();
    }
    UpdatePicture();
}

// The picture surface is used only when there is at least one child, no scroll area, and every
// child is a key button. Otherwise an existing picture is hidden and its deletion is left to the
// event loop.
void QtContainerWidget::UpdatePicture() {
    // A device picture: only keys and lights, none scrolled.
    bool keys = !children_.empty() && !scroll_;
    for (const auto& child : children_) keys = keys && dynamic_cast<QtKeyButtonWidget*>(child.data()) != nullptr;
    if (!keys) {
        if (picture_) {
            picture_->hide();
            picture_->deleteLater();
            picture_ = nullptr;
        }
        return;
    }
    if (!picture_) {
        picture_ = new QtKeyPictureWidget(Window(), *this);
        picture_->setGeometry(rect());
        picture_->show();
    }
    // The picture is raised on every call because SetChildren raises the children first and then
    // calls this.
    picture_->raise();  // over every key, new ones too
    picture_->Invalidate();
    picture_->update();
}

void QtContainerWidget::resizeEvent(QResizeEvent* event) {
    QtControlWidget::resizeEvent(event);
    if (scroll_) scroll_->setGeometry(rect());
    if (picture_) picture_->setGeometry(rect());
}

// Every skin value is multiplied by the window scale and rounded. Example: child padding 5 at
// scale 1.25 gives 6.25, so 6 pixels.
void QtContainerWidget::LayoutChildren() {
    const double s = Scale();
    QSize area = size();
    if (scroll_) scroll_->setGeometry(rect());
    if (picture_ && picture_->geometry() != rect()) picture_->setGeometry(rect());
    LayoutBox box;
    box.kind = kind_;
    box.width = area.width();
    box.height = area.height();
    box.inset = Scaled(inset_, s);
    box.child_padding = static_cast<int>(std::lround(child_padding_ * s));
    box.child_align = child_align_;
    box.child_valign = child_valign_;

    std::vector<LayoutItem> items;
    items.reserve(children_.size());
    for (const auto& child : children_) {
        LayoutItem item;
        // A null child still gets an item, so items, children_ and result.rects keep the same
        // indices.
        if (!child) {
            item.visible = false;
            items.push_back(item);
            continue;
        }
        const Geometry& g = child->GetGeometry();
        item.visible = g.visible;
        item.floating = g.floating;
        item.fixed_width = static_cast<int>(std::lround(g.fixed_width * s));
        item.fixed_height = static_cast<int>(std::lround(g.fixed_height * s));
        // Rows of a list with no height of their own get a usable one.
        if (list_ && item.fixed_height == 0) item.fixed_height = static_cast<int>(std::lround(28 * s));
        item.padding = Scaled(g.padding, s);
        item.pos = Scaled(g.pos, s);
        items.push_back(item);
    }
    LayoutResult result = QtLayoutEngine::Arrange(box, items);
    if (content_) {
        // Children that overflow make room for the scroll bar, then are placed again.
        const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
        const bool vbar = vscroll_ && result.needed_height > area.height();
        const bool hbar = hscroll_ && result.needed_width > area.width();
        if (vbar || hbar) {
            if (vbar) box.width = std::max(0, box.width - bar);
            if (hbar) box.height = std::max(0, box.height - bar);
            result = QtLayoutEngine::Arrange(box, items);
        }
        // Content in a direction that does not scroll matches the viewport, so nothing overflows
        // there.
        const int w = hscroll_ ? std::max(box.width, result.needed_width) : box.width;
        const int h = vscroll_ ? std::max(box.height, result.needed_height) : box.height;
        content_->resize(w, h);
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        QtControlWidget* child = children_[i];
        // A hidden child is neither moved nor laid out inside.
        if (!child || !items[i].visible) continue;
        const UiRect& r = result.rects[i];
        const QRect target(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
        // The geometry is set only on change, which avoids needless resize events.
        if (child->geometry() != target) child->setGeometry(target);
        if (QtContainerWidget* inner = child->AsContainer()) inner->LayoutChildren();
    }
    laid_out_ = true;
    ApplyScroll();
}

// Each distinct scroll state is applied once. If the state stays the same, the view is left where
// the user scrolled it. Example: "row 3" parses "3" and scrolls child 3 into view with no margin.
// An out-of-range row, or a state other than "top", "end" or "row N", is recorded as applied but
// moves nothing.
void QtContainerWidget::ApplyScroll() {
    if (!scroll_ || !laid_out_ || scroll_state_ == applied_scroll_) return;
    applied_scroll_ = scroll_state_;
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (scroll_state_ == "top") {
        bar->setValue(bar->minimum());
    } else if (scroll_state_ == "end") {
        bar->setValue(bar->maximum());
    } else if (scroll_state_.rfind("row ", 0) == 0) {
        const auto row = UiText::ParseInt(std::string_view(scroll_state_).substr(4));
        if (row && *row >= 0 && *row < static_cast<long long>(children_.size())) {
            if (QtControlWidget* child = children_[static_cast<std::size_t>(*row)]) scroll_->ensureWidgetVisible(child, 0, 0);
        }
    }
}

}  // namespace lumora
