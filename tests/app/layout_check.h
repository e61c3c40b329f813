#pragma once
// What a reviewer looks for in a window, measured on the Qt widgets as they are
// laid out and drawn: a control that lies outside its window or its container,
// siblings that overlap, and text that does not fit the place it is drawn in.
//
// Overlaps that are meant are let through: a control that takes no clicks and
// shows no text (a light under its key, a picture) may lie under or over others.
// Children of a scrolling container may lie outside its view; they scroll into it.
// A drop-down shows a chosen row or its tip, never an empty box.

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <string>
#include <vector>

#include "ui/combo_ui.h"
#include "ui/control_ui.h"
#include "ui/qt/qt_container_widget.h"
#include "ui/qt/qt_control_widget.h"
#include "ui/ui_text.h"

namespace lumora::testing {

class LayoutCheck {
public:
    // Checks the visible widgets under root (the window's root control).
    static std::vector<std::string> Faults(QtControlWidget& root) {
        LayoutCheck check(*root.window());
        check.Walk(root, false);
        return check.faults_;
    }

    static std::string Describe(const QtControlWidget& widget) {
        const CControlUI* control = widget.Control();
        if (!control) return "(gone)";
        std::string path;
        for (const CControlUI* c = control; c; c = c->GetParent()) {
            const std::string part = c->GetName().empty() ? std::string(c->GetClass()) : c->GetName();
            path = path.empty() ? part : part + "/" + path;
        }
        return path;
    }

    // The text's ink does not fit the area it is drawn in.
    static bool TextClipped(const QtControlWidget::TextBox& box) {
        const QFontMetrics m(box.font);
        if ((box.flags & Qt::TextWordWrap) || box.text.contains(QLatin1Char('\n'))) {
            const QRect need = m.boundingRect(box.area, box.flags, box.text);
            return need.width() > box.area.width() || need.height() > box.area.height();
        }
        return m.horizontalAdvance(box.text) > box.area.width() ||
               m.tightBoundingRect(box.text).height() > box.area.height();
    }

private:
    explicit LayoutCheck(QWidget& window) : window_(window) {}

    static bool Decoration(const QtControlWidget& widget) {
        const CControlUI* control = widget.Control();
        return control && !control->IsMouseEnabled() && control->GetText().empty();
    }

    static std::string Text(const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    }

    void Walk(QtControlWidget& widget, bool scrolled) {
        if (!widget.isVisibleTo(&window_) || widget.size().isEmpty()) return;
        const QRect in_window(widget.mapTo(&window_, QPoint(0, 0)), widget.size());
        if (!scrolled && !window_.rect().contains(in_window)) {
            faults_.push_back(Describe(widget) + " lies outside its window (" + Text(in_window) + ")");
        }
        if (const auto box = widget.DrawnText(); box && TextClipped(*box)) {
            faults_.push_back(Describe(widget) + ": its text \"" + box->text.toStdString() + "\" does not fit (" +
                              Text(box->area) + ")");
        }
        if (const auto* combo = dynamic_cast<const CComboUI*>(widget.Control());
            combo && combo->GetCurSel() < 0 && combo->GetTipValue().empty()) {
            faults_.push_back(Describe(widget) + " shows an empty box: no row chosen and no tip");
        }
        if (const auto* box = widget.findChild<QComboBox*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Every row the box can show when chosen, and its tip, inside the box's text field.
            QStringList shown{box->placeholderText()};
            for (int row = 0; row < box->count(); ++row) shown << box->itemText(row);
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = box->isEditable();
            const QRect field =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            for (const QString& text : shown) {
                if (QFontMetrics(box->font()).horizontalAdvance(text) <= field.width()) continue;
                faults_.push_back(Describe(widget) + ": its text \"" + text.toStdString() + "\" does not fit (" +
                                  Text(field) + ")");
            }
        }
        QtContainerWidget* container = widget.AsContainer();
        if (!container) return;
        const bool scrolls = container->ChildHost() != container;
        std::vector<QtControlWidget*> shown;
        for (const auto& child : container->Children()) {
            if (child && child->isVisibleTo(&window_) && !child->size().isEmpty()) shown.push_back(child.data());
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            QtControlWidget& a = *shown[i];
            if (!scrolls && !container->rect().contains(a.geometry())) {
                faults_.push_back(Describe(a) + " lies outside its container (" + Text(a.geometry()) + " in " +
                                  Text(container->rect()) + ")");
            }
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                QtControlWidget& b = *shown[j];
                if (Decoration(a) || Decoration(b) || !a.geometry().intersects(b.geometry())) continue;
                faults_.push_back(Describe(a) + " overlaps " + Describe(b) + " (" + Text(a.geometry()) + ", " +
                                  Text(b.geometry()) + ")");
            }
            Walk(a, scrolled || scrolls);
        }
    }

    QWidget& window_;
    std::vector<std::string> faults_;
};

}  // namespace lumora::testing
