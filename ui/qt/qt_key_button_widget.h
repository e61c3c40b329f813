#pragma once
// A key or light of a device picture: the live lighting preview. The key is drawn
// lit in its colour (red | blue << 8 | green << 16, as the device page stores it)
// at its brightness (0..255), over the skin's key picture when there is one or as
// a key cap of its own otherwise; a key marked "lit" (chosen by the user) gets an
// accent ring.
//
// A drag from a key over other keys, with the left button held, sends "keypaint" to
// each key it crosses (the pressed one included); the release still clicks where it
// ends, as a click does.
//
// The legend fits its cap at every scale: the skin's font, slightly condensed and
// a little smaller where the cap is narrow; a legend that would have to shrink
// further goes on two lines broken at a blank or '+' ("Back button"), one that
// cannot be broken is made smaller down to kMinLabelPixels and condensed more, and
// only as a last resort (a user's long macro name) it is shortened with an
// ellipsis; it is never cut off by the cap's edge, and is drawn over the accent ring.
// A key that does its own job draws its cap's legend ("PgDn") in place of its
// function's name ("Page Down") where the name would have to be squeezed.
//
// A lighting effect recolours every key each frame, so the shapes are drawn once
// per size into images and a frame only tints and copies them.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

#include "ui/qt/qt_control_widget.h"

namespace lumora {

class QtKeyButtonWidget : public QtControlWidget {
public:
    QtKeyButtonWidget(QtWindow& window, CControlUI& control, QWidget* parent);

    // The smallest legend, in skin pixels.
    static constexpr int kMinLabelPixels = 9;

    struct Label {
        QString text;  // as drawn: the legend, with a line break where it is split
        QFont font;
        QRect area;    // where it is drawn, inside the cap
        int flags = 0;
        bool squeezed = false;  // smaller or narrower than reads well, or shortened
        bool elided = false;
    };

    bool Sync() override;
    // The colour the key shows: each channel scaled by the brightness.
    static QColor LitColour(std::uint32_t key_colour, int brightness);
    QColor ShownColour() const { return shown_; }
    // The legend as it is drawn at the widget's present size.
    Label FittedLabel() const;
    std::optional<TextBox> DrawnText() const override;
    // The legend fitted into area (see above); scale maps skin pixels to ours.
    static Label FitLabel(const QString& text, const QFont& font, const QRect& area, double scale, int align);

protected:
    void PaintContent(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool Glowing() const { return shown_.red() + shown_.green() + shown_.blue() > 0; }
    void PrepareShapes();
    void PaintLabel(QPainter& painter);
    const QImage& Tinted();

    QColor shown_;
    bool lit_ = false;
    // The keys this press has painted by dragging, in order.
    std::vector<const QtKeyButtonWidget*> dragged_;

    // Drawn once per size, text and font.
    QString shapes_key_;
    QImage shape_;         // the key's outline filled white, to be tinted
    QPixmap cap_lit_;      // the cap over a lit key: dark glass the colour shows through
    QPixmap key_unlit_;    // a whole unlit key
    QPixmap legend_;       // the legend, drawn last
    QImage tinted_;        // shape_ in the current colour
    QColor tinted_colour_;
};

}  // namespace lumora
