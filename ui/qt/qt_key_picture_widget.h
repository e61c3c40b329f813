#pragma once
// The painted surface of a device picture: a container whose children are all keys and
// lights (QtKeyButtonWidget) gets one, laid over its keys. It keeps the whole picture in
// an image: what lies beneath the container (the window's and the containers'
// backgrounds), then every shown key in the container's order, each drawn as its own
// widget would draw itself.
//
// A lighting preview recolours a hundred lights 20 times a second, each under its key.
// Drawn as two hundred widgets, Qt's per-widget work and the blending of each layer cost
// several per cent of a core. Here a light whose rectangle holds nothing but itself and
// what lies wholly inside it (its key) is "composed": its rectangle, the key over it
// included, is drawn once lit in black and once in white, and since the result is
// linear in the light's colour, a new colour is written straight into the image
// (black + colour * (white - black) / 255 per channel), with no painter at all. The same
// rectangle drawn unlit is kept for when the light goes off. Anything else that changes
// (a key's text, hover or press, a colour of something not composed, the layout, the
// backgrounds) draws the whole picture again.
//
// The surface is opaque, so Qt draws nothing below it, and it lets the mouse through, so
// the keys keep their own input, tooltips and hit testing (drag painting); a key's own
// update() repaints it here.

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumora {

class QtContainerWidget;
class QtControlWidget;
class QtKeyButtonWidget;
class QtWindow;

class QtKeyPictureWidget : public QWidget {
public:
    QtKeyPictureWidget(QtWindow& window, QtContainerWidget& container);

    // Times the surface painted, and times it drew the whole picture anew.
    std::size_t Paints() const { return paints_; }
    std::size_t Redraws() const { return redraws_; }
    // Lights whose colour is written straight into the picture.
    std::size_t ComposedLights() const { return composed_.size(); }
    // The keys changed in a way the picture cannot see by itself (new ones, gone ones).
    void Invalidate() { stale_ = true; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What a key looked like when the picture was drawn.
    struct Seen {
        QPointer<QtControlWidget> widget;
        bool present = false;  // a widget was there (the pointer clears when it goes)
        std::uint64_t serial = 0;
        QRect geometry;
        bool shown = false;
        bool hot = false;
        bool pressed = false;
        bool focus = false;
        bool composed = false;  // its colour is written, not drawn
        QRgb colour = 0;
        bool Same(const Seen& other) const;
    };
    struct Composed {
        QPointer<QtKeyButtonWidget> light;
        QPoint at;       // in the image's pixels
        QImage black;    // the rectangle lit in black
        QImage weight;   // white minus black, per channel
        QImage unlit;    // the rectangle with the light off
        QColor written;  // the colour in the image now
        bool glowing = false;
        std::vector<std::uint8_t> factors;  // the colour's bytes along a row
        // What the rectangle was drawn from (the light's colour left out): while it
        // stays the same, a new drawing of the picture keeps these images.
        std::vector<Seen> stack;
        std::uint64_t backdrop = 0;
    };

    bool PrepareBackdrop();
    bool Changed() const;
    void Redraw();
    void Compose(std::vector<Composed> previous);
    QImage Render(const QRect& area, const QtKeyButtonWidget* light, QColor colour, bool glow);
    // Writes the light's colour into the image; false when the light is gone.
    bool Write(Composed& light);

    QtWindow& window_;
    QPointer<QtContainerWidget> container_;
    QPixmap backdrop_;
    std::uint64_t backdrop_generation_ = 0;
    QPoint backdrop_at_;
    QImage canvas_;
    std::vector<Seen> seen_;
    std::vector<Composed> composed_;
    bool stale_ = true;
    std::size_t paints_ = 0;
    std::size_t redraws_ = 0;
};

}  // namespace lumora
