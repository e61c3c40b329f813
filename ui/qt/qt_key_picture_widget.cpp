/*
 * Draws a container's keys into one cached image and shows it, so a lighting effect that only
 * changes colours does not repaint every key. paintEvent first rebuilds the backdrop (window base
 * and ancestor containers) when the look generation, position, size or ratio changed. It then
 * either writes only the colours of composed plain lights into the canvas (Write) or, when
 * anything else about a key differs from seen_, redraws all keys (Redraw) and recomputes the
 * composed lights (Compose, Render). Redraw must run before Compose, which reads seen_ and canvas_
 * and marks composed entries.
 */
#include "ui/qt/qt_key_picture_widget.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/qt/qt_container_widget.h"
#include "ui/qt/qt_key_button_widget.h"
#include "ui/qt/qt_theme.h"
#include "ui/qt/qt_window.h"

namespace lumora {

namespace {
// Whole pixels of the image at this ratio (a composed rectangle must fall on them).
bool OnPixels(const QRect& r, qreal ratio) {
    // Example at ratio 1.5: x = 4 gives 6.0 and counts as whole; x = 3 gives 4.5 and does not, so
    // that light is left to Redraw.
    auto whole = [ratio](int v) {
        const double scaled = v * ratio;
        return std::abs(scaled - std::round(scaled)) < 1e-6;
    };
    return whole(r.x()) && whole(r.y()) && whole(r.width()) && whole(r.height());
}
}  // namespace

QtKeyPictureWidget::QtKeyPictureWidget(QtWindow& window, QtContainerWidget& container)
    : QWidget(&container), window_(window), container_(&container) {
    // Clicks pass through to the widgets underneath; the widget itself only paints.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every paint fills the exposed rectangle from canvas_ or backdrop_, so Qt need not clear it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

bool QtKeyPictureWidget::PrepareBackdrop() {
    const qreal ratio = devicePixelRatioF();
    const QPoint at = mapTo(&window_, QPoint(0, 0));
    // At least 1x1, so a zero-sized widget still gets a non-null pixmap.
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    // Returns false when the backdrop is still valid; callers use true to force a full Redraw.
    if (!backdrop_.isNull() && backdrop_generation_ == window_.LookGeneration() && backdrop_at_ == at &&
        backdrop_.size() == pixels && backdrop_.devicePixelRatio() == ratio) {
        return false;
    }
    backdrop_generation_ = window_.LookGeneration();
    backdrop_at_ = at;
    backdrop_ = QPixmap(pixels);
    backdrop_.setDevicePixelRatio(ratio);
    QPainter painter(&backdrop_);
    // What the window draws under everything (QtWindow::paintEvent), then each container
    // from the top down to ours, as Qt would draw them below the keys.
    painter.fillRect(rect(), QtTheme::Base());
    std::vector<QtControlWidget*> below;
    // Ancestors are collected innermost first, and the reverse loop paints the outermost first so
    // inner containers land on top.
    for (QWidget* w = parentWidget(); w && w != &window_; w = w->parentWidget()) {
        if (auto* control = dynamic_cast<QtControlWidget*>(w)) below.push_back(control);
    }
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        QtControlWidget* control = *it;
        painter.save();
        painter.translate(control->mapTo(&window_, QPoint(0, 0)) - at);
        painter.setClipRect(control->rect());
        control->PaintWidget(painter);
        painter.restore();
    }
    return true;
}

bool QtKeyPictureWidget::Changed() const {
    const auto& keys = container_->Children();
    // A key added or removed means the recorded state no longer lines up by index.
    if (keys.size() != seen_.size()) return true;
    const QWidget* focus = QApplication::focusWidget();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const QtControlWidget* key = keys[i];
        const Seen& seen = seen_[i];
        if (key != seen.widget.data() || (key != nullptr) != seen.present) return true;
        if (!key) continue;
        // seen.shown holds !isHidden(), so equality here means the visibility changed.
        if (key->LookSerial() != seen.serial || key->geometry() != seen.geometry || key->isHidden() == seen.shown ||
            key->IsHot() != seen.hot || key->IsPressed() != seen.pressed || (key == focus) != seen.focus) {
            return true;
        }
        // A composed light's colour is handled by Write, so only its other state forces a Redraw.
        if (seen.composed) continue;
        const auto* lit = dynamic_cast<const QtKeyButtonWidget*>(key);
        if (lit && lit->ShownColour().rgba() != seen.colour) return true;
    }
    return false;
}

void QtKeyPictureWidget::Redraw() {
    ++redraws_;
    stale_ = false;
    const qreal ratio = backdrop_.devicePixelRatio();
    if (canvas_.size() != backdrop_.size() || canvas_.devicePixelRatio() != ratio) {
        canvas_ = QImage(backdrop_.size(), QImage::Format_ARGB32_Premultiplied);
        canvas_.setDevicePixelRatio(ratio);
    }
    seen_.clear();
    // Kept so Compose can reuse the images of lights whose surroundings did not change.
    std::vector<Composed> previous = std::move(composed_);
    composed_.clear();
    {
        QPainter painter(&canvas_);
        painter.drawPixmap(QPointF(0, 0), backdrop_);
        const QWidget* focus = QApplication::focusWidget();
        for (const auto& key : container_->Children()) {
            Seen seen;
            seen.widget = key.data();
            if (key) {
                const auto* lit = dynamic_cast<const QtKeyButtonWidget*>(key.data());
                seen.present = true;
                seen.serial = key->LookSerial();
                seen.geometry = key->geometry();
                seen.shown = !key->isHidden();
                seen.hot = key->IsHot();
                seen.pressed = key->IsPressed();
                seen.focus = key.data() == focus;
                // Non-button keys record 0.
                seen.colour = lit ? lit->ShownColour().rgba() : 0;
                if (!key->isHidden()) {
                    // Clipped to the key, as Qt clips a widget.
                    painter.save();
                    painter.translate(key->pos());
                    painter.setClipRect(key->rect());
                    key->PaintWidget(painter);
                    painter.restore();
                }
            }
            seen_.push_back(seen);
        }
    }
    Compose(std::move(previous));
}

bool QtKeyPictureWidget::Seen::Same(const Seen& other) const {
    return widget.data() == other.widget.data() && present == other.present && serial == other.serial &&
           geometry == other.geometry && shown == other.shown && hot == other.hot && pressed == other.pressed &&
           focus == other.focus && colour == other.colour;
}

void QtKeyPictureWidget::Compose(std::vector<Composed> previous) {
    const qreal ratio = canvas_.devicePixelRatio();
    const auto& keys = container_->Children();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto* light = dynamic_cast<QtKeyButtonWidget*>(keys[i].data());
        if (!light || light->isHidden() || !light->IsPlainLight()) continue;
        const QRect area = light->geometry();
        // The light must lie inside the canvas and start and end on whole device pixels, because
        // Write copies its rows byte for byte.
        if (area.isEmpty() || !rect().contains(area) || !OnPixels(area, ratio)) continue;
        // Only what lies wholly inside, and no other light: then the rectangle depends on
        // this light's colour alone.
        bool alone = true;
        // Any overlapping key must lie wholly inside the light and must not be another plain
        // light; otherwise pixels in the area would depend on more than this light's colour.
        for (std::size_t j = 0; j < keys.size() && alone; ++j) {
            const QtControlWidget* other = keys[j];
            if (j == i || !other || other->isHidden() || !other->geometry().intersects(area)) continue;
            const auto* lit = dynamic_cast<const QtKeyButtonWidget*>(other);
            alone = area.contains(other->geometry()) && !(lit && lit->IsPlainLight());
        }
        if (!alone) continue;
        Composed composed;
        composed.light = light;
        // Exact device-pixel offset, since OnPixels already checked it.
        composed.at = QPoint(static_cast<int>(std::lround(area.x() * ratio)), static_cast<int>(std::lround(area.y() * ratio)));
        composed.backdrop = backdrop_generation_;
        for (std::size_t j = 0; j < keys.size(); ++j) {
            if (!keys[j] || !keys[j]->geometry().intersects(area)) continue;
            Seen seen = seen_[j];
            // Zeroed in the stack so a change of this light's colour does not spoil the reuse
            // check below.
            if (j == i) seen.colour = 0;  // written, not drawn
            composed.stack.push_back(seen);
        }
        seen_[i].composed = true;
        composed.written = light->ShownColour();
        composed.glowing = light->Glowing();
        // Drawn before from the same keys and backgrounds: the images still hold.
        auto before = std::find_if(previous.begin(), previous.end(), [&](const Composed& old) {
            // Reused only for the same light, offset, backdrop generation, pixel size and
            // identical overlapping keys in order.
            return old.light == light && old.at == composed.at && old.backdrop == composed.backdrop &&
                   old.black.size() == (QSizeF(area.size()) * ratio).toSize() &&
                   std::equal(old.stack.begin(), old.stack.end(), composed.stack.begin(), composed.stack.end(),
                              [](const Seen& a, const Seen& b) { return a.Same(b); });
        });
        if (before != previous.end()) {
            composed.black = std::move(before->black);
            composed.weight = std::move(before->weight);
            composed.unlit = std::move(before->unlit);
            composed_.push_back(std::move(composed));
            continue;
        }
        // Three renders: glowing at black (the base), glowing at white (the top) and unlit; a
        // colour's result lies linearly between black and white.
        composed.black = Render(area, light, Qt::black, true);
        const QImage white = Render(area, light, Qt::white, true);
        composed.unlit = Render(area, light, Qt::black, false);
        composed.weight = QImage(white.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < white.height(); ++y) {
            const auto* b = reinterpret_cast<const QRgb*>(composed.black.constScanLine(y));
            const auto* w = reinterpret_cast<const QRgb*>(white.constScanLine(y));
            auto* d = reinterpret_cast<QRgb*>(composed.weight.scanLine(y));
            for (int x = 0; x < white.width(); ++x) {
                // Weight is white minus black per channel, clamped at 0; its alpha of 0 keeps the
                // colour out of the alpha byte.
                d[x] = qRgba(std::max(0, qRed(w[x]) - qRed(b[x])), std::max(0, qGreen(w[x]) - qGreen(b[x])),
                             std::max(0, qBlue(w[x]) - qBlue(b[x])), 0);
            }
        }
        composed_.push_back(std::move(composed));
    }
}

QImage QtKeyPictureWidget::Render(const QRect& area, const QtKeyButtonWidget* light, QColor colour, bool glow) {
    const qreal ratio = canvas_.devicePixelRatio();
    QImage image((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.drawPixmap(QPointF(0, 0), backdrop_, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    for (const auto& key : container_->Children()) {
        if (!key || key->isHidden() || !key->geometry().intersects(area)) continue;
        painter.save();
        painter.translate(key->pos() - area.topLeft());
        painter.setClipRect(key->rect());
        if (key.data() == light) {
            static_cast<QtKeyButtonWidget*>(key.data())->PaintLitAs(painter, colour, glow);
        } else {
            key->PaintWidget(painter);
        }
        painter.restore();
    }
    return image;
}

bool QtKeyPictureWidget::Write(Composed& c) {
    // A light that is gone returns false, making paintEvent fall back to Redraw.
    if (!c.light) return false;
    const QColor now = c.light->ShownColour();
    const bool glowing = c.light->Glowing();
    // The canvas already holds this state: same glow and, when glowing, the same colour.
    if (glowing == c.glowing && (!glowing || now == c.written)) return true;
    c.written = now;
    c.glowing = glowing;
    const int width = c.black.width();
    const auto row_bytes = static_cast<std::size_t>(width) * 4;
    const auto stride = static_cast<std::size_t>(canvas_.bytesPerLine());
    // Points at the light's top-left byte in the canvas; each pixel takes 4 bytes.
    std::uint8_t* canvas = canvas_.bits() + static_cast<std::size_t>(c.at.y()) * stride + static_cast<std::size_t>(c.at.x()) * 4;
    if (!glowing) {
        // An unlit light is its prepared unlit image, copied row by row.
        for (int y = 0; y < c.unlit.height(); ++y)
            std::memcpy(canvas + static_cast<std::size_t>(y) * stride, c.unlit.constScanLine(y), row_bytes);
        return true;
    }
    // black + colour * (white - black) / 255, byte by byte: a pixel's bytes are blue,
    // green, red, alpha in memory, and alpha takes nothing of the colour (its weight is
    // 0). Linear in the colour, never above white, and a loop the compiler vectorises.
    const QRgb colour = now.rgb() & 0xFFFFFFu;
    std::uint8_t factors[4];
    // The colour's bytes in memory order, matching the canvas pixel bytes, with the alpha factor
    // 0.
    std::memcpy(factors, &colour, 4);
    c.factors.resize(row_bytes);
    // Repeated once per pixel so the inner loop pairs factor, weight and base by the same byte
    // index.
    for (std::size_t i = 0; i < row_bytes; ++i) c.factors[i] = factors[i & 3];
    const std::uint8_t* factor = c.factors.data();
    for (int y = 0; y < c.black.height(); ++y) {
        const std::uint8_t* base = c.black.constScanLine(y);
        const std::uint8_t* weight = c.weight.constScanLine(y);
        std::uint8_t* to = canvas + static_cast<std::size_t>(y) * stride;
        for (std::size_t i = 0; i < row_bytes; ++i) {
            // Rounded division by 255: factor 128, weight 200 gives t = 25728, (25728 + 100) >> 8
            // = 100, and base 10 becomes 110; exactly 128 × 200 / 255 is 100.4.
            const unsigned t = static_cast<unsigned>(factor[i]) * weight[i] + 128u;
            to[i] = static_cast<std::uint8_t>(base[i] + ((t + (t >> 8)) >> 8));
        }
    }
    return true;
}

void QtKeyPictureWidget::paintEvent(QPaintEvent* event) {
    ++paints_;
    const bool backdrop_changed = PrepareBackdrop();
    if (container_) {
        bool drawn = false;
        // Fast path only when nothing but composed colours can differ; a size mismatch means the
        // canvas was never drawn at this size.
        if (!stale_ && !backdrop_changed && canvas_.size() == backdrop_.size() && !Changed()) {
            // all_of stops at the first light that cannot be written, and the Redraw that follows
            // repaints everything.
            drawn = std::all_of(composed_.begin(), composed_.end(), [this](Composed& light) { return Write(light); });
        }
        if (!drawn) Redraw();
    }
    QPainter painter(this);
    const QRect area = event->rect();
    const qreal ratio = backdrop_.devicePixelRatio();
    const QRectF from(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio);
    if (container_) {
        // Only the exposed rectangle is copied, its logical coordinates scaled to the image's
        // device pixels.
        painter.drawImage(area, canvas_, from);
    } else {
        // Without a container only the backdrop is shown.
        painter.drawPixmap(area, backdrop_, from);
    }
}

}  // namespace lumora
