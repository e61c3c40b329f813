/*
 * Draws a progress control's value as a filled bar or as a ring. Sync copies the model control's
 * value, direction, align and fore colour into cached fields. PaintContent draws only from those
 * fields, so a change in the model appears after the next Sync.
 */
#include "ui/qt/qt_progress_widget.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

#include "ui/progress_ui.h"
#include "ui/qt/qt_image_cache.h"
#include "ui/qt/qt_theme.h"
#include "ui/ui_text.h"

namespace lumora {

QtProgressWidget::QtProgressWidget(QtWindow& window, CControlUI& control, QWidget* parent, bool ring)
    : QtControlWidget(window, control, parent), ring_(ring) {}

bool QtProgressWidget::Sync() {
    const bool moved = QtControlWidget::Sync();
    if (const auto* progress = dynamic_cast<const CProgressUI*>(Control())) {
        const int range = progress->GetMaxValue() - progress->GetMinValue();
        // Maps the value into 0..1 of the range: min 0, max 200, value 50 gives 0.25. An empty or
        // inverted range gives 0.
        fraction_ = range > 0 ? static_cast<double>(progress->GetValue() - progress->GetMinValue()) / range : 0.0;
        fraction_ = std::clamp(fraction_, 0.0, 1.0);
        horizontal_ = progress->IsHorizontal();
        from_right_ = UiText::Lower(progress->GetAttribute("align").value_or("")).find("right") != std::string::npos;
        const auto fore = UiText::ParseColour(progress->GetAttribute("forecolor").value_or(""));
        // A forecolor that parses to 0 counts as unset, so the theme gradient is used.
        fore_colour_ = fore && *fore != 0 ? QColor::fromRgba(*fore) : QColor();
    }
    return moved;
}

void QtProgressWidget::PaintContent(QPainter& painter) {
    const Look& look = GetLook();
    const double s = Scale();
    if (ring_) {
        const double pen = std::max(2.0, std::min(width(), height()) * 0.09);
        // The stroke is 9% of the shorter side and at least 2. The circle shrinks by the pen plus
        // 2 so the stroke stays inside. A 40×40 widget gives a pen of 3.6 and a side of 34.4.
        const double side = std::min(width(), height()) - pen - 2;
        const QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QtTheme::Border(), pen, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(ring);
        painter.setPen(QPen(QtTheme::Accent(), pen, Qt::SolidLine, Qt::RoundCap));
        // Qt arc angles are in sixteenths of a degree. The arc starts at 12 o'clock, and a
        // negative span runs clockwise, so 0.25 gives -1440.
        painter.drawArc(ring, 90 * 16, -static_cast<int>(fraction_ * 360 * 16));
        PaintText(painter, rect());
        return;
    }
    QRect filled = rect();
    if (horizontal_) {
        filled.setWidth(static_cast<int>(width() * fraction_));
        if (from_right_) filled.moveRight(rect().right());
    } else {
        // A vertical bar fills upward. With a height of 100 and a fraction of 0.4, the top is 99 +
        // 1 - 40 = 60.
        filled.setTop(rect().bottom() + 1 - static_cast<int>(height() * fraction_));
    }
    if (look.fore) {
        painter.save();
        // The fore image covers the whole rectangle and is clipped to the reached part, so it is
        // cut rather than squeezed.
        painter.setClipRect(filled);
        QtImageCache::Draw(painter, rect(), *look.fore, s);
        painter.restore();
    } else {
        const double radius = std::min(width(), height()) / 2.0;
        // The track is painted only when the skin gives no background colour or image.
        if (!look.bk.isValid() && !look.bk_image) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QtTheme::Surface());
            painter.drawRoundedRect(QRectF(rect()), radius, radius);
        }
        if (!filled.isEmpty()) {
            QLinearGradient gradient(rect().topLeft(), horizontal_ ? rect().topRight() : rect().bottomLeft());
            gradient.setColorAt(0, QtTheme::AccentDeep());
            gradient.setColorAt(1, QtTheme::Accent());
            painter.setPen(Qt::NoPen);
            if (fore_colour_.isValid()) {
                painter.setBrush(fore_colour_);
            } else {
                painter.setBrush(gradient);
            }
            painter.drawRoundedRect(QRectF(filled), radius, radius);
        }
    }
    PaintText(painter, rect());
}

}  // namespace lumora
