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
// further goes on two lines broken at a blank or '+' ("Back button") or, in Chinese,
// between characters; one that cannot be broken is made smaller down to
// kMinLabelPixels and condensed more, then wrapped on small lines (a word too long
// for the cap's width broken inside it), and only as a last resort (a user's long macro name) it is shortened with an
// ellipsis; it is never cut off by the cap's edge, and is drawn over the accent ring.
// A key that does its own job draws its cap's legend ("PgDn") in place of its
// function's name ("Page Down") where the name would have to be squeezed.
//
// A lighting effect recolours every key each frame, so the shapes, the accent ring
// and the legend are drawn once per size, scale, text and language into images, and
// a frame only reads the colour (SyncColour), tints the key's shape and copies them.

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
    // Reads only the light colour; true when the key looks different (repaint it).
    bool SyncColour();
    // The colour the key shows: each channel scaled by the brightness.
    static QColor LitColour(std::uint32_t key_colour, int brightness);
    QColor ShownColour() const { return shown_; }
    // The legend as it is drawn at the widget's present size.
    Label FittedLabel() const;
    // Any text as it would be drawn on this cap at its present size.
    Label FitText(const QString& text) const;
    std::optional<TextBox> DrawnText() const override;
    // The legend fitted into area (see above); scale maps skin pixels to ours.
    static Label FitLabel(const QString& text, const QFont& font, const QRect& area, double scale, int align);
    // Lit in a colour (not black), or painted as if (PaintLitAs).
    bool Glowing() const { return glow_forced_ || shown_.red() + shown_.green() + shown_.blue() > 0; }
    // A light of a picture: no legend and no skin pictures, so what it shows is its
    // colour through the glass (or the unlit key), and a key picture may compose it.
    bool IsPlainLight() const;
    // Paints the key as it looks lit in `colour` (glow: through the glass even when the
    // colour is black) or unlit, whatever it shows now.
    void PaintLitAs(QPainter& painter, QColor colour, bool glow);

protected:
    void PaintBackground(QPainter& painter) override;
    void PaintContent(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool AtRest() const;
    void PrepareShapes(const QPainter& painter);
    void PaintLabel(QPainter& painter);
    // The shape in the shown colour (under a skin's key picture).
    const QImage& Tinted();
    // A lit key without a skin picture: the shape in its colour under the glass (and the
    // ring of a chosen key), composed for the shown colour.
    const QImage& Glow();
    void ReadColour();

    QColor shown_;
    bool glow_forced_ = false;
    bool lit_ = false;
    QString legend_text_;  // the cap's own legend, where the key does its own job
    // The keys this press has painted by dragging, in order.
    std::vector<const QtKeyButtonWidget*> dragged_;

    // What the pictures below were drawn for; compared at each paint (cheap) and drawn
    // again when anything differs.
    struct ShapeInputs {
        QSize size;
        qreal ratio = 0;
        double scale = 0;
        bool lit = false;
        QRgb text_colour = 0;
        QRgb bk = 0;
        QString text;
        QString legend;
        QFont font;
    };
    ShapeInputs shape_inputs_;
    QImage shape_;         // the key's outline filled white, to be tinted
    QImage lit_over_;      // the glass over a lit key's LED (and the ring of a chosen key)
    // Runs of equal pixels of the glass and of how much of the tint shows through it.
    struct GlowRun {
        std::uint16_t start = 0;
        std::uint16_t length = 0;
        std::uint8_t through = 0;
        QRgb glass = 0;
    };
    std::vector<GlowRun> lit_runs_;
    std::vector<std::size_t> lit_rows_;  // each row's first run; the last entry ends the last row
    QPixmap key_unlit_;    // a whole unlit key
    QPixmap ring_;         // the accent ring of a key chosen by the user
    QPixmap legend_;       // the legend, drawn last
    QPixmap at_rest_;      // a see-through key's tint and legend (AtRest)
    QImage glow_;          // Glow() for glow_colour_
    QColor glow_colour_;
    QImage tinted_;        // shape_ in the current colour
    QColor tinted_colour_;
};

}  // namespace lumora
