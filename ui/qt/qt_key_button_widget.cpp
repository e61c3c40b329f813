#include "ui/qt/qt_key_button_widget.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <initializer_list>
#include <cmath>

#include "ui/device_key_button_ui.h"
#include "ui/qt/qt_image_cache.h"
#include "ui/qt/qt_theme.h"

namespace lumora {

QtKeyButtonWidget::QtKeyButtonWidget(QtWindow& window, CControlUI& control, QWidget* parent)
    : QtControlWidget(window, control, parent) {
    setCursor(Qt::PointingHandCursor);
}

QColor QtKeyButtonWidget::LitColour(std::uint32_t key_colour, int brightness) {
    brightness = std::clamp(brightness, 0, 255);
    const int red = static_cast<int>(key_colour & 0xFF);
    const int blue = static_cast<int>((key_colour >> 8) & 0xFF);
    const int green = static_cast<int>((key_colour >> 16) & 0xFF);
    return QColor(red * brightness / 255, green * brightness / 255, blue * brightness / 255);
}

void QtKeyButtonWidget::mousePressEvent(QMouseEvent* event) {
    dragged_.clear();
    QtControlWidget::mousePressEvent(event);
}

void QtKeyButtonWidget::mouseMoveEvent(QMouseEvent* event) {
    QtControlWidget::mouseMoveEvent(event);
    if (!IsPressed() || !(event->buttons() & Qt::LeftButton)) return;
    QWidget* top = window();
    auto* under = dynamic_cast<QtKeyButtonWidget*>(top->childAt(mapTo(top, event->position().toPoint())));
    if (!under || std::find(dragged_.begin(), dragged_.end(), under) != dragged_.end()) return;
    // The drag leaves the pressed key for the first time: it is painted too.
    if (dragged_.empty() && under != this) {
        dragged_.push_back(this);
        Act("keypaint");
    }
    if (under == this) return;
    dragged_.push_back(under);
    under->Act("keypaint");
}

bool QtKeyButtonWidget::Sync() {
    const bool moved = QtControlWidget::Sync();
    if (const auto* key = dynamic_cast<const CDeviceKeyButtonUI*>(Control())) {
        shown_ = LitColour(key->GetKeyColor(), key->GetBrightness());
        lit_ = key->IsLit();
    }
    return moved;
}

QtKeyButtonWidget::Label QtKeyButtonWidget::FitLabel(const QString& text, const QFont& font, const QRect& area,
                                                      double scale, int align) {
    Label label{text, font, area, (align & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, false};
    if (text.isEmpty() || area.width() <= 0 || area.height() <= 0) return label;
    const int start = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    const int floor = std::min(start, std::max(1, static_cast<int>(kMinLabelPixels * scale)));
    // Below this a legend that can be split reads better on two lines than squeezed on one.
    const int comfortable = std::max(floor, static_cast<int>(std::lround(start * 0.85)));

    // One line, from size `from` down to `to`, at the given widths.
    auto one_line = [&](int from, int to, std::initializer_list<int> stretches) {
        QFont f = font;
        for (int px = from; px >= to; --px) {
            for (int stretch : stretches) {
                f.setPixelSize(px);
                f.setStretch(stretch);
                const QFontMetrics m(f);
                if (m.horizontalAdvance(text) <= area.width() && m.height() <= area.height()) {
                    label.font = f;
                    return true;
                }
            }
        }
        return false;
    };

    // Two lines, broken at the blank or '+' that best balances them ("Num Lock", "Ctrl+C").
    QString first, second;
    {
        const QFontMetrics at_start(font);
        int best = -1;
        for (int i = 1; i + 1 < text.size(); ++i) {
            QString a, b;
            if (text[i] == QLatin1Char(' ')) {
                a = text.left(i);
                b = text.mid(i + 1);
            } else if (text[i - 1] == QLatin1Char('+')) {
                a = text.left(i);
                b = text.mid(i);
            } else {
                continue;
            }
            a = a.trimmed();
            b = b.trimmed();
            if (a.isEmpty() || b.isEmpty()) continue;
            const int wider = std::max(at_start.horizontalAdvance(a), at_start.horizontalAdvance(b));
            if (best < 0 || wider < best) {
                best = wider;
                first = a;
                second = b;
            }
        }
    }
    auto two_lines = [&](int from, int to) {
        if (first.isEmpty()) return false;
        QFont f = font;
        f.setStretch(100);
        const QString joined = first + QLatin1Char('\n') + second;
        const int flags = (align & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter;
        for (int px = from; px >= to; --px) {
            f.setPixelSize(px);
            // Measured as it is drawn: two lines laid out by Qt, bearings included.
            const QRect need = QFontMetrics(f).boundingRect(area, flags, joined);
            if (need.width() <= area.width() && need.height() <= area.height()) {
                label.text = joined;
                label.font = f;
                label.flags = flags;
                return true;
            }
        }
        return false;
    };

    // Narrower before smaller, and two readable lines before one tiny line.
    if (one_line(start, comfortable, {100, 87})) return label;
    if (two_lines(start, comfortable)) return label;
    label.squeezed = true;
    if (one_line(start, floor, {100, 87}) || one_line(start, floor, {75})) return label;
    if (two_lines(comfortable - 1, floor)) return label;

    // Too long for the cap at any size: shortened, never cut off.
    QFont f = font;
    f.setPixelSize(floor);
    f.setStretch(100);
    label.font = f;
    label.text = QFontMetrics(f).elidedText(text, Qt::ElideRight, area.width());
    label.elided = true;
    return label;
}

QtKeyButtonWidget::Label QtKeyButtonWidget::FittedLabel() const {
    const Look& look = GetLook();
    const double s = Scale();
    // Inside the cap's edge and its accent ring.
    const int side = static_cast<int>(std::lround(3 * s));
    const int top = static_cast<int>(std::lround(2 * s));
    const QRect area = rect().marginsRemoved(look.text_padding).adjusted(side, top, -side, -top);
    Label label = FitLabel(look.text, look.font, area, s, look.align);
    if (!label.squeezed) return label;
    // A key doing its own job shows its cap's legend ("PgDn") rather than its name squeezed.
    const auto* key = dynamic_cast<const CDeviceKeyButtonUI*>(Control());
    const QString legend = key ? QString::fromStdString(key->GetLegend()) : QString();
    if (legend.isEmpty() || legend == look.text) return label;
    Label shorter = FitLabel(legend, look.font, area, s, look.align);
    return !shorter.elided && (!shorter.squeezed || label.elided) ? shorter : label;
}

std::optional<QtControlWidget::TextBox> QtKeyButtonWidget::DrawnText() const {
    if (GetLook().text.isEmpty()) return std::nullopt;
    const Label label = FittedLabel();
    return TextBox{label.text, label.font, label.area, label.flags};
}

void QtKeyButtonWidget::PaintLabel(QPainter& painter) {
    if (GetLook().text.isEmpty()) return;
    const Label label = FittedLabel();
    if (label.text.isEmpty()) return;
    painter.setFont(label.font);
    // A soft shadow keeps the legend readable over a cap lit in a light colour.
    const int drop = std::max(1, static_cast<int>(std::lround(Scale())));
    painter.setPen(QColor(0, 0, 0, 150));
    painter.drawText(label.area.translated(0, drop), label.flags, label.text);
    painter.setPen(CurrentTextColour());
    painter.drawText(label.area, label.flags, label.text);
}

void QtKeyButtonWidget::PrepareShapes() {
    const Look& look = GetLook();
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("%1x%2@%3|%4|%5|%6")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(look.text, look.font.key())
                            .arg(CurrentTextColour().rgba());
    if (key == shapes_key_) return;
    shapes_key_ = key;
    tinted_colour_ = QColor();

    const double s = Scale();
    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    const QRectF r = QRectF(rect()).adjusted(1.0 * s, 1.0 * s, -1.0 * s, -1.0 * s);
    const double radius = std::max(2.0, std::min(r.width(), r.height()) * 0.18);
    const double edge = std::max(1.5, 2.0 * s);
    const QRectF cap = r.adjusted(edge, edge, -edge, -edge);

    shape_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    shape_.setDevicePixelRatio(ratio);
    shape_.fill(Qt::transparent);
    {
        QPainter p(&shape_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(r, radius, radius);
    }

    // Dark glass over the LED: the colour shows at its edge and through the cap.
    cap_lit_ = QPixmap(pixels);
    cap_lit_.setDevicePixelRatio(ratio);
    cap_lit_.fill(Qt::transparent);
    {
        QPainter p(&cap_lit_);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient glass(cap.topLeft(), cap.bottomLeft());
        QColor top = QtTheme::SurfaceHigh();
        QColor bottom = QtTheme::Base();
        top.setAlpha(110);
        bottom.setAlpha(170);
        glass.setColorAt(0, top);
        glass.setColorAt(1, bottom);
        p.setPen(Qt::NoPen);
        p.setBrush(glass);
        p.drawRoundedRect(cap, radius * 0.8, radius * 0.8);
    }

    key_unlit_ = QPixmap(pixels);
    key_unlit_.setDevicePixelRatio(ratio);
    key_unlit_.fill(Qt::transparent);
    {
        QPainter p(&key_unlit_);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient body(r.topLeft(), r.bottomLeft());
        body.setColorAt(0, QtTheme::SurfaceHigh());
        body.setColorAt(1, QtTheme::Surface());
        p.setPen(QPen(QtTheme::Border(), std::max(1.0, s * 0.8)));
        p.setBrush(body);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }

    // The legend goes over everything, the accent ring too, so nothing hides it.
    legend_ = QPixmap(pixels);
    legend_.setDevicePixelRatio(ratio);
    legend_.fill(Qt::transparent);
    {
        QPainter p(&legend_);
        p.setRenderHint(QPainter::Antialiasing);
        PaintLabel(p);
    }
}

const QImage& QtKeyButtonWidget::Tinted() {
    if (tinted_colour_ == shown_ && tinted_.size() == shape_.size()) return tinted_;
    if (tinted_.size() != shape_.size()) {
        tinted_ = QImage(shape_.size(), QImage::Format_ARGB32_Premultiplied);
        tinted_.setDevicePixelRatio(shape_.devicePixelRatio());
    }
    // Drawn into the same image each time: a frame allocates nothing.
    QPainter p(&tinted_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(0, 0), shape_);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(tinted_.size()) / tinted_.devicePixelRatio()), shown_);
    tinted_colour_ = shown_;
    return tinted_;
}

void QtKeyButtonWidget::PaintContent(QPainter& painter) {
    const Look& look = GetLook();
    const double s = Scale();
    PrepareShapes();
    const QtImage* picture = look.normal;
    if (IsPressed() && look.pushed) picture = look.pushed;
    if (IsHot() && !IsPressed() && look.hot) picture = look.hot;

    if (picture) {
        QtImageCache::Draw(painter, rect(), *picture, s);
        if (Glowing()) {
            // The LED shines through the skin's key picture.
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_Screen);
            painter.setOpacity(0.8);
            painter.drawImage(QPointF(0, 0), Tinted());
            painter.restore();
        }
    } else if (Glowing()) {
        painter.drawImage(QPointF(0, 0), Tinted());
        painter.drawPixmap(QPointF(0, 0), cap_lit_);
    } else if (look.bk.isValid() && look.bk.alpha() < 255) {
        // A see-through key laid over its light (the skins stack key buttons on light
        // buttons): only the skin's tint and the legend, so the light below shows.
    } else {
        painter.drawPixmap(QPointF(0, 0), key_unlit_);
    }

    if (lit_ || (IsHot() && !picture)) {
        const QRectF r = QRectF(rect()).adjusted(1.0 * s, 1.0 * s, -1.0 * s, -1.0 * s);
        const double radius = std::max(2.0, std::min(r.width(), r.height()) * 0.18);
        const double pen = lit_ ? std::max(1.2, 1.5 * s) : std::max(1.0, s);
        painter.setPen(QPen(QtTheme::Accent(), pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), radius, radius);
    }
    if (!look.text.isEmpty()) painter.drawPixmap(QPointF(0, 0), legend_);
}

}  // namespace lumora
