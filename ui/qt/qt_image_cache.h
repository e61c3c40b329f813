#pragma once
// Skin images, loaded once. An image is named in a skin as a file ("btn.png") or
// as DuiLib's description "file='btn.png' source='0,0,20,20' dest='2,2,18,18'
// corner='4,4,4,4' fade='200'"; a name may also be an <Image> of the window's skin
// or a resource id of the resource table. ImageLocator finds the file (an SVG
// stands in for the PNG of its name). A missing or unreadable image is skipped
// (logged once), never an error.
//
// SVG pictures are rendered at the size they are shown at, in device pixels, so
// they stay sharp at every scale; the renders are kept per size.

#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/ui_rect.h"

class QPainter;
class QSvgRenderer;

namespace lumora {

class CPaintManagerUI;

struct QtImage {
    QPixmap pixmap;                       // raster files; SVGs: rendered at their own size
    std::shared_ptr<QSvgRenderer> svg;    // SVG files
    QSize size;                           // in file pixels
    QRect source;      // part of the file; empty: all of it
    UiRect dest;       // place inside the control, skin pixels; empty: all of the control
    QMargins corner;   // nine-patch borders, file pixels
    int fade = 255;

    // The SVG rendered at a size in device pixels (kept for the next paint).
    const QPixmap& Rendered(QSize pixels) const;

private:
    mutable std::vector<std::pair<QSize, QPixmap>> renders_;
};

class QtImageCache {
public:
    // The image, or null when the description names nothing that can be loaded.
    // The pointer stays valid until Clear.
    const QtImage* Find(std::string_view description, const CPaintManagerUI* manager);
    void Clear();
    std::size_t Size() const { return cache_.size(); }

    // Draws into target (the control's rectangle); scale maps skin pixels to ours.
    static void Draw(QPainter& painter, const QRect& target, const QtImage& image, double scale);
    // A loaded picture as an icon (window, tray), rendered at the usual icon sizes.
    static QPixmap IconPixmap(const QtImage& image, int side);

private:
    std::optional<QtImage> Load(const std::string& description) const;

    std::unordered_map<std::string, std::optional<QtImage>> cache_;
};

}  // namespace lumora
