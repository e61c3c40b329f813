#include "ui/qt/qt_key_button_widget.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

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
    ReadColour();
    if (const auto* key = dynamic_cast<const CDeviceKeyButtonUI*>(Control())) {
        lit_ = key->IsLit();
        legend_text_ = QString::fromStdString(key->GetLegend());
    }
    return moved;
}

bool QtKeyButtonWidget::SyncColour() {
    const QColor was = shown_;
    ReadColour();
    // Unlit, a see-through key shows nothing of its colour, whatever it is.
    return shown_ != was && (Glowing() || was.red() + was.green() + was.blue() > 0);
}

void QtKeyButtonWidget::ReadColour() {
    if (const auto* key = dynamic_cast<const CDeviceKeyButtonUI*>(Control()))
        shown_ = LitColour(key->GetKeyColor(), key->GetBrightness());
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
    const int centred = (align & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter;
    // Takes `lines` in font f when, measured as they are drawn (laid out by Qt, bearings
    // included), they fit the area.
    auto take_lines = [&](const QFont& f, const QString& lines) {
        const QRect need = QFontMetrics(f).boundingRect(area, centred, lines);
        if (need.width() > area.width() || need.height() > area.height()) return false;
        label.text = lines;
        label.font = f;
        label.flags = centred;
        return true;
    };
    auto two_lines = [&](int from, int to) {
        if (first.isEmpty()) return false;
        QFont f = font;
        f.setStretch(100);
        const QString joined = first + QLatin1Char('\n') + second;
        for (int px = from; px >= to; --px) {
            f.setPixelSize(px);
            if (take_lines(f, joined)) return true;
        }
        return false;
    };

    // Broken where the language allows (blanks, and between the characters of Chinese
    // text, which has no blanks: "滚轮向上"), into at most max_lines lines.
    auto wrapped = [&](int from, int to, int max_lines, std::initializer_list<int> stretches,
                       QTextOption::WrapMode mode = QTextOption::WordWrap) {
        QFont f = font;
        for (int px = from; px >= to; --px) {
            for (int stretch : stretches) {
                f.setPixelSize(px);
                f.setStretch(stretch);
                QTextLayout layout(text, f);
                QTextOption option;
                option.setWrapMode(mode);
                layout.setTextOption(option);
                QStringList lines;
                bool fits = true;
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(area.width());
                    // A word wider than the cap overflows its line: not this size.
                    if (line.naturalTextWidth() > area.width()) fits = false;
                    lines << text.mid(line.textStart(), line.textLength()).trimmed();
                }
                layout.endLayout();
                lines.removeAll(QString());
                if (!fits || lines.size() < 2 || lines.size() > max_lines) continue;
                if (take_lines(f, lines.join(QLatin1Char('\n')))) return true;
            }
        }
        return false;
    };

    // Narrower before smaller, and two readable lines before one tiny line.
    if (one_line(start, comfortable, {100, 87})) return label;
    if (two_lines(start, comfortable)) return label;
    if (first.isEmpty() && wrapped(start, comfortable, 2, {100, 87})) return label;
    label.squeezed = true;
    if (one_line(start, floor, {100, 87}) || one_line(start, floor, {75})) return label;
    if (two_lines(comfortable - 1, floor)) return label;
    // Small and condensed, on up to three lines, before any of it is cut; then a word
    // too long for the cap's width broken inside ("Calcu" "lator") rather than cut.
    if (wrapped(start, floor, 3, {100, 87, 75})) return label;
    if (wrapped(start, floor, 4, {100, 87, 75}, QTextOption::WrapAtWordBoundaryOrAnywhere)) return label;

    // Too long for the cap at any size: shortened, never cut off.
    QFont f = font;
    f.setPixelSize(floor);
    f.setStretch(100);
    label.font = f;
    label.text = QFontMetrics(f).elidedText(text, Qt::ElideRight, area.width());
    label.elided = true;
    return label;
}

QtKeyButtonWidget::Label QtKeyButtonWidget::FitText(const QString& text) const {
    const Look& look = GetLook();
    const double s = Scale();
    // Inside the cap's edge and, at the sides, its accent ring. Above and below, the
    // lines' boxes may reach over the ring (the legend is drawn over it, and the box's
    // top and bottom hold no ink): a Chinese name on two lines needs that room on a 1u cap.
    const int side = static_cast<int>(std::lround(3 * s));
    const int top = static_cast<int>(std::lround(1 * s));
    const QRect area = rect().marginsRemoved(look.text_padding).adjusted(side, top, -side, -top);
    return FitLabel(text, look.font, area, s, look.align);
}

QtKeyButtonWidget::Label QtKeyButtonWidget::FittedLabel() const {
    const Look& look = GetLook();
    Label label = FitText(look.text);
    if (!label.squeezed) return label;
    // A key doing its own job shows its cap's legend ("PgDn") rather than its name squeezed.
    if (legend_text_.isEmpty() || legend_text_ == look.text) return label;
    Label shorter = FitText(legend_text_);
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

bool QtKeyButtonWidget::IsPlainLight() const {
    const Look& look = GetLook();
    return look.text.isEmpty() && !look.normal && !look.hot && !look.pushed && !look.focused && !look.disabled &&
           !look.bk_image && !look.fore && look.border_size == 0 && !look.bk.isValid();
}

void QtKeyButtonWidget::PaintLitAs(QPainter& painter, QColor colour, bool glow) {
    const QColor shown = shown_;
    shown_ = colour;
    glow_forced_ = glow;
    PaintWidget(painter);
    glow_forced_ = false;
    shown_ = shown;
}

bool QtKeyButtonWidget::AtRest() const {
    // A see-through key over its light, not lit, glowing, chosen, hovered or pressed: its
    // tint and its legend are one picture.
    const Look& look = GetLook();
    return !look.normal && !look.bk_image && look.bk.isValid() && look.bk.alpha() < 255 && !Glowing() && !lit_ &&
           look.enabled && !look.selected && !IsHot() && !IsPressed();
}

void QtKeyButtonWidget::PaintBackground(QPainter& painter) {
    if (AtRest()) return;  // part of the key's picture (PaintContent)
    QtControlWidget::PaintBackground(painter);
}

void QtKeyButtonWidget::PrepareShapes(const QPainter& painter) {
    const Look& look = GetLook();
    // The ratio of what is painted on (the window's backing store, or a grab): asking the
    // widget goes through its screen, which costs more than the rest of a frame's paint.
    const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const qreal ratio = device ? device->devicePixelRatioF() : devicePixelRatioF();
    const double s = Scale();
    const QRgb text_colour = CurrentTextColour().rgba();
    const QRgb bk = look.bk.isValid() ? look.bk.rgba() : 0;
    // Compared field by field: a frame builds nothing.
    const ShapeInputs& was = shape_inputs_;
    if (was.size == size() && was.ratio == ratio && was.scale == s && was.lit == lit_ && was.text_colour == text_colour &&
        was.bk == bk && was.text == look.text && was.legend == legend_text_ && was.font == look.font) {
        return;
    }
    shape_inputs_ = ShapeInputs{size(), ratio, s, lit_, text_colour, bk, look.text, legend_text_, look.font};
    tinted_colour_ = QColor();
    glow_colour_ = QColor();

    const QSize pixels = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1));
    const QRectF r = QRectF(rect()).adjusted(1.0 * s, 1.0 * s, -1.0 * s, -1.0 * s);
    const double radius = std::max(2.0, std::min(r.width(), r.height()) * 0.18);
    const double edge = std::max(1.5, 2.0 * s);
    const QRectF cap = r.adjusted(edge, edge, -edge, -edge);
    auto image = [&] {
        QImage made(pixels, QImage::Format_ARGB32_Premultiplied);
        made.setDevicePixelRatio(ratio);
        made.fill(Qt::transparent);
        return made;
    };
    auto ring = [&](QPainter& p) {
        const double pen = std::max(1.2, 1.5 * s);
        p.setPen(QPen(QtTheme::Accent(), pen));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), radius, radius);
    };

    shape_ = image();
    {
        QPainter p(&shape_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(r, radius, radius);
    }

    // What lies over the LED of a lit key, the accent ring included when the key is
    // chosen: dark glass the colour shows through. Only the tint under it changes.
    QImage over = image();
    {
        QPainter p(&over);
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
        if (lit_) ring(p);
    }
    // The tint shows through the glass by this much at each pixel (the shape's coverage
    // times what the glass lets through). Along a row most pixels are alike (the glass is
    // a vertical gradient), so the image is kept as runs of equal pixels: a frame
    // computes one value per run and fills it.
    lit_over_ = over;
    lit_runs_.clear();
    lit_rows_.assign(static_cast<std::size_t>(pixels.height()) + 1, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* shape = reinterpret_cast<const QRgb*>(shape_.constScanLine(y));
        const auto* glass = reinterpret_cast<const QRgb*>(over.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const auto through = static_cast<std::uint8_t>((qAlpha(shape[x]) * (255u - qAlpha(glass[x])) + 127u) / 255u);
            // A row's first pixel always starts a run.
            if (x > 0 && lit_runs_.back().glass == glass[x] && lit_runs_.back().through == through) {
                ++lit_runs_.back().length;
            } else {
                lit_runs_.push_back(GlowRun{static_cast<std::uint16_t>(x), 1, through, glass[x]});
            }
        }
        lit_rows_[static_cast<std::size_t>(y) + 1] = lit_runs_.size();
    }

    // Each picture starts as a clear one of the key's size in device pixels.
    auto blank = [&] {
        QPixmap picture(pixels);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        return picture;
    };
    key_unlit_ = blank();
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

    ring_ = blank();
    {
        QPainter p(&ring_);
        p.setRenderHint(QPainter::Antialiasing);
        ring(p);
    }

    // The legend goes over everything, the accent ring too, so nothing hides it.
    legend_ = blank();
    {
        QPainter p(&legend_);
        p.setRenderHint(QPainter::Antialiasing);
        PaintLabel(p);
    }
    // A key at rest: its see-through tint with the legend over it.
    at_rest_ = blank();
    if (look.bk.isValid()) {
        QPainter p(&at_rest_);
        p.setRenderHint(QPainter::Antialiasing);
        QtControlWidget::PaintBackground(p);
        p.drawPixmap(QPointF(0, 0), legend_);
    }
}

const QImage& QtKeyButtonWidget::Tinted() {
    if (tinted_colour_ == shown_ && tinted_.size() == shape_.size()) return tinted_;
    if (tinted_.size() != shape_.size()) {
        tinted_ = QImage(shape_.size(), QImage::Format_ARGB32_Premultiplied);
        tinted_.setDevicePixelRatio(shape_.devicePixelRatio());
    }
    // The shape is white with its coverage as alpha: each pixel is the colour at that
    // coverage. Written in place, a frame allocates nothing.
    const QRgb colour = shown_.rgb() & 0xFFFFFFu;
    const int width = shape_.width();
    const int height = shape_.height();
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(shape_.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(tinted_.scanLine(y));
        for (int x = 0; x < width; ++x) to[x] = qPremultiply((from[x] & 0xFF000000u) | colour);
    }
    tinted_colour_ = shown_;
    return tinted_;
}

const QImage& QtKeyButtonWidget::Glow() {
    if (glow_colour_ == shown_ && glow_.size() == lit_over_.size()) return glow_;
    if (glow_.size() != lit_over_.size()) {
        glow_ = QImage(lit_over_.size(), QImage::Format_ARGB32_Premultiplied);
        glow_.setDevicePixelRatio(lit_over_.devicePixelRatio());
    }
    // Glass + colour * through, channel by channel: premultiplied, no channel exceeds
    // its alpha, and the alphas add up to at most 255, so the sum never carries.
    const QRgb colour = shown_.rgb() & 0xFFFFFFu;
    const int height = glow_.height();
    for (int y = 0; y < height; ++y) {
        auto* to = reinterpret_cast<QRgb*>(glow_.scanLine(y));
        for (std::size_t i = lit_rows_[static_cast<std::size_t>(y)]; i < lit_rows_[static_cast<std::size_t>(y) + 1]; ++i) {
            const GlowRun& run = lit_runs_[i];
            std::fill_n(to + run.start, run.length, run.glass + qPremultiply((static_cast<QRgb>(run.through) << 24) | colour));
        }
    }
    glow_colour_ = shown_;
    return glow_;
}

void QtKeyButtonWidget::PaintContent(QPainter& painter) {
    const Look& look = GetLook();
    const double s = Scale();
    PrepareShapes(painter);
    if (AtRest()) {
        painter.drawPixmap(QPointF(0, 0), at_rest_);
        return;
    }
    const QtImage* picture = look.normal;
    if (IsPressed() && look.pushed) picture = look.pushed;
    if (IsHot() && !IsPressed() && look.hot) picture = look.hot;

    bool ringed = false;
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
        painter.drawImage(QPointF(0, 0), Glow());  // the ring of a chosen key included
        ringed = true;
    } else if (look.bk.isValid() && look.bk.alpha() < 255) {
        // A see-through key laid over its light (the skins stack key buttons on light
        // buttons): only the skin's tint and the legend, so the light below shows.
    } else {
        painter.drawPixmap(QPointF(0, 0), key_unlit_);
    }

    if (lit_ && !ringed) {
        painter.drawPixmap(QPointF(0, 0), ring_);
    } else if (!lit_ && IsHot() && !picture) {
        const QRectF r = QRectF(rect()).adjusted(1.0 * s, 1.0 * s, -1.0 * s, -1.0 * s);
        const double radius = std::max(2.0, std::min(r.width(), r.height()) * 0.18);
        const double pen = std::max(1.0, s);
        painter.setPen(QPen(QtTheme::Accent(), pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), radius, radius);
    }
    if (!look.text.isEmpty()) painter.drawPixmap(QPointF(0, 0), legend_);
}

}  // namespace lumora
