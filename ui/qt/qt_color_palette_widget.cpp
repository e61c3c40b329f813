/*
 * A colour picker drawn as a saturation/value square beside a vertical hue strip. `Sync` copies
 * the control's selected colour into `colour_` and `hue_` while no drag is under way. A
 * left-button press starts tracking, each move re-picks through `Track` and `ColourAt`, and the
 * release makes a last pick and reports "colorchanged" with the colour as an opaque `#FFRRGGBB`
 * string. `PaintContent` draws both areas from `hue_` and marks where `colour_` lies.
 */
#include "ui/qt/qt_color_palette_widget.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>

#include "ui/color_palette_ui.h"
#include "ui/qt/qt_theme.h"

namespace lumora {

QtColorPaletteWidget::QtColorPaletteWidget(QtWindow& window, CControlUI& control, QWidget* parent)
    : QtControlWidget(window, control, parent) {
    setCursor(Qt::CrossCursor);
}

bool QtColorPaletteWidget::Sync() {
    const bool moved = QtControlWidget::Sync();
    // Skipped while `tracking_`, so a `Sync` in the middle of a drag does not snap the colour back
    // to the model's older selection.
    if (const auto* palette = dynamic_cast<const CColorPaletteUI*>(Control()); palette && !tracking_) {
        // Only the low 24 bits (RGB) are kept; `fromRgb` makes the colour opaque.
        colour_ = QColor::fromRgb(palette->GetSelectColor() & 0xFFFFFFu);
        // Qt gives a hue of -1 for greys, white and black, so the last real hue is kept and the
        // square keeps its tint.
        if (colour_.hsvHueF() >= 0) hue_ = colour_.hsvHueF();
    }
    return moved;
}

// Both areas keep clear of the widget's edges by the size of their marks, so a mark at
// an extreme (full saturation, the top of the hue strip) is drawn whole, not cut off.
QRect QtColorPaletteWidget::Strip() const {
    const int w = std::max(8, Px(16));
    const int edge = Px(3);
    return QRect(width() - w - Px(2), edge, w, std::max(1, height() - 2 * edge));
}

QRect QtColorPaletteWidget::Square() const {
    const int edge = Px(7);
    return QRect(edge, edge, std::max(1, Strip().left() - Px(8) - edge), std::max(1, height() - 2 * edge));
}

QColor QtColorPaletteWidget::ColourAt(const QPoint& point) const {
    const QRect strip = Strip();
    const QRect square = Square();
    // The strip owns every point right of the middle of the gap between the square and the strip;
    // with square right 100 and strip left 110, x > 105 picks a hue.
    if (point.x() > (square.right() + strip.left()) / 2) {
        // The hue runs 0 at the strip's top to 1 at its bottom, and clamping lets a drag past
        // either end stick there.
        const float hue = std::clamp(static_cast<float>(point.y() - strip.top()) / std::max(1, strip.height() - 1),
                                     0.0f, 1.0f);
        // Floors of 0.01 keep a strip pick from giving pure grey or black, which would lose the
        // chosen hue.
        return QColor::fromHsvF(std::min(hue, 0.9999f), std::max(0.01f, colour_.hsvSaturationF()),
                                std::max(0.01f, colour_.valueF()));
    }
    // Saturation grows left to right; value falls top to bottom. With square height 101, a point
    // 25 px below the top gives 25/100 = 0.25, so value 0.75.
    const float sat =
        std::clamp(static_cast<float>(point.x() - square.left()) / std::max(1, square.width() - 1), 0.0f, 1.0f);
    const float val =
        1.0f - std::clamp(static_cast<float>(point.y() - square.top()) / std::max(1, square.height() - 1), 0.0f, 1.0f);
    return QColor::fromHsvF(hue_, sat, val);
}

void QtColorPaletteWidget::Track(const QPoint& point) {
    colour_ = ColourAt(point);
    // Only a strip pick moves `hue_`; a square pick keeps the hue and changes saturation and
    // value.
    if (point.x() > (Square().right() + Strip().left()) / 2) hue_ = std::min(0.9999f, std::max(0.0f, colour_.hsvHueF()));
    update();
}

void QtColorPaletteWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    tracking_ = true;
    Track(event->position().toPoint());
}

void QtColorPaletteWidget::mouseMoveEvent(QMouseEvent* event) {
    if (tracking_) Track(event->position().toPoint());
}

void QtColorPaletteWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !tracking_) return;
    Track(event->position().toPoint());
    tracking_ = false;
    // "#FF" plus six hex digits and the terminator need 10 bytes.
    char argb[16];
    std::snprintf(argb, sizeof argb, "#FF%02X%02X%02X", colour_.red(), colour_.green(), colour_.blue());
    Act("colorchanged", argb);
}

void QtColorPaletteWidget::PaintContent(QPainter& painter) {
    const QRect square = Square();
    // White to the pure hue across gives saturation; the transparent-to-black overlay below
    // darkens it to give value.
    QLinearGradient across(square.topLeft(), square.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, QColor::fromHsvF(hue_, 1.0f, 1.0f));
    painter.fillRect(square, across);
    QLinearGradient down(square.topLeft(), square.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, Qt::black);
    painter.fillRect(square, down);

    const QRect strip = Strip();
    QLinearGradient hues(strip.topLeft(), strip.bottomLeft());
    // Seven stops at sixths of the strip, with the last one capped, so red shows at both ends.
    for (int i = 0; i <= 6; ++i) hues.setColorAt(i / 6.0, QColor::fromHsvF(std::min(i / 6.0f, 0.9999f), 1.0f, 1.0f));
    painter.fillRect(strip, hues);

    // Where the shown colour lies.
    const double sat = std::max(0.0f, colour_.hsvSaturationF());
    const double val = std::max(0.0f, colour_.valueF());
    // The inverse of the square mapping in `ColourAt`, so the ring sits on the picked point.
    const QPointF mark(square.left() + sat * (square.width() - 1), square.top() + (1.0 - val) * (square.height() - 1));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, std::max(1.5, Scale() * 1.5)));
    painter.drawEllipse(mark, Px(5), Px(5));
    const double hy = strip.top() + hue_ * (strip.height() - 1);
    painter.setPen(QPen(QtTheme::Text(), std::max(1.5, Scale() * 1.5)));
    painter.drawRect(QRectF(strip.left() - 1, hy - 2, strip.width() + 1, 4));
}

}  // namespace lumora
