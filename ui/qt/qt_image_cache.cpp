/*
 * Loads skin images named either by a bare file or by an attribute list, caches each outcome by
 * its description (a failed load included, as an empty entry), and paints images into a control's
 * rectangle. Find resolves a name through the window's image list before looking in the cache.
 * Load parses source, dest, corner and fade, then locates and reads the file. Draw maps dest from
 * skin to widget pixels, applies fade as opacity and cuts the picture into nine patches. An SVG
 * keeps its renderer plus a short list of renders by pixel size, which Draw and IconPixmap request
 * through Rendered.
 */
#include "ui/qt/qt_image_cache.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

#include "platform/logger.h"
#include "ui/image_locator.h"
#include "ui/paint_manager_ui.h"
#include "ui/ui_text.h"

namespace lumora {

namespace {
constexpr const char* kTag = "qt";
// Sizes an SVG is kept rendered at; more are rendered again when needed.
constexpr std::size_t kMaxRenders = 8;

QRect ToQRect(const UiRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Draws the part source of pixmap into dest; corner (in pixmap pixels) is kept at
// corner_scale destination pixels per pixmap pixel while edges and middle stretch.
void DrawPixmap(QPainter& painter, const QRect& dest, const QPixmap& pixmap, const QRect& source,
                const QMargins& corner, double corner_scale) {
    const QMargins& c = corner;
    // Without corners, or when the corners would meet or overlap inside source, the whole source
    // is stretched in one call; e.g. a source 20 wide with left and right corners of 10 is drawn
    // plainly.
    if (c.isNull() || source.width() <= c.left() + c.right() || source.height() <= c.top() + c.bottom()) {
        painter.drawPixmap(dest, pixmap, source);
        return;
    }
    auto px = [corner_scale](int v) { return std::max(0, static_cast<int>(std::lround(v * corner_scale))); };
    const int sl = c.left(), st = c.top(), sr = c.right(), sb = c.bottom();
    // Destination corners are scaled and capped at half the destination's side, so on a
    // 16-pixel-wide target two corners of 12 scaled pixels become 8 each and the middle column
    // disappears.
    const int dl = std::min(px(sl), dest.width() / 2), dt = std::min(px(st), dest.height() / 2);
    const int dr = std::min(px(sr), dest.width() / 2), db = std::min(px(sb), dest.height() / 2);
    // Four cut positions per axis split source and dest into a 3x3 grid; QRect::right is
    // inclusive, hence the +1 for an exclusive end.
    const int sx[4] = {source.left(), source.left() + sl, source.right() + 1 - sr, source.right() + 1};
    const int sy[4] = {source.top(), source.top() + st, source.bottom() + 1 - sb, source.bottom() + 1};
    const int dx[4] = {dest.left(), dest.left() + dl, dest.right() + 1 - dr, dest.right() + 1};
    const int dy[4] = {dest.top(), dest.top() + dt, dest.bottom() + 1 - db, dest.bottom() + 1};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect s(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
            const QRect d(QPoint(dx[col], dy[row]), QPoint(dx[col + 1] - 1, dy[row + 1] - 1));
            // Cells left empty by a zero corner or a middle squeezed to nothing are skipped.
            if (s.isValid() && d.isValid() && !s.isEmpty() && !d.isEmpty()) painter.drawPixmap(d, pixmap, s);
        }
    }
}
}  // namespace

const QPixmap& QtImage::Rendered(QSize pixels) const {
    // Requests are raised to at least 1x1, so a zero size still yields a pixmap.
    pixels = pixels.expandedTo(QSize(1, 1));
    for (const auto& [size, pixmap] : renders_) {
        if (size == pixels) return pixmap;
    }
    // Renders are dropped oldest first once kMaxRenders sizes are held.
    if (renders_.size() >= kMaxRenders) renders_.erase(renders_.begin());
    QPixmap pixmap(pixels);
    // The pixmap starts transparent, so whatever the SVG leaves unpainted stays clear.
    pixmap.fill(Qt::transparent);
    if (svg) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        svg->render(&p, QRectF(0, 0, pixels.width(), pixels.height()));
    }
    renders_.emplace_back(pixels, std::move(pixmap));
    return renders_.back().second;
}

const QtImage* QtImageCache::Find(std::string_view description, const CPaintManagerUI* manager) {
    if (description.empty()) return nullptr;
    std::string key(description);
    // A name of the window's <Image> list stands for its description.
    if (manager && key.find('=') == std::string::npos) {
        if (const std::string* named = manager->GetImage(key)) key = *named;
    }
    auto it = cache_.find(key);
    // Load runs once per key; a failure is stored as nullopt, so a missing file is logged once and
    // later calls return null straight away.
    if (it == cache_.end()) it = cache_.emplace(key, Load(key)).first;
    // Values of an unordered_map keep their addresses across later inserts, which is why the
    // pointer stays valid until Clear.
    return it->second ? &*it->second : nullptr;
}

void QtImageCache::Clear() { cache_.clear(); }

std::optional<QtImage> QtImageCache::Load(const std::string& description) const {
    QtImage image;
    // Attributes are parsed only when the description contains '='; a plain file name keeps
    // source, dest and corner empty and fade at 255.
    if (description.find('=') != std::string::npos) {
        for (const auto& [name, value] : UiText::ParseAttributeList(description)) {
            if (UiText::EqualsNoCase(name, "source")) {
                if (auto r = UiText::ParseRect(value)) image.source = ToQRect(*r);
            } else if (UiText::EqualsNoCase(name, "dest")) {
                if (auto r = UiText::ParseRect(value)) image.dest = *r;
            } else if (UiText::EqualsNoCase(name, "corner")) {
                if (auto r = UiText::ParseRect(value)) {
                    image.corner = QMargins(std::max(0, r->left), std::max(0, r->top), std::max(0, r->right),
                                            std::max(0, r->bottom));
                }
            } else if (UiText::EqualsNoCase(name, "fade")) {
                // A fade that is not a number counts as 255; any value is clamped to 0..255, so
                // "300" becomes 255.
                image.fade = static_cast<int>(std::clamp<long long>(UiText::ParseInt(value).value_or(255), 0, 255));
            }
        }
    }
    // A description naming no file gives null without a log entry; only a named file that cannot
    // be found is logged.
    if (ImageLocator::FileOf(description).empty()) return std::nullopt;
    const std::optional<std::string> path = ImageLocator::Locate(description);
    if (!path) {
        LOG_WARNING(kTag, "image %s not found; skipped", ImageLocator::FileOf(description).c_str());
        return std::nullopt;
    }
    if (ImageLocator::IsSvg(*path)) {
        image.svg = std::make_shared<QSvgRenderer>(QString::fromStdString(*path));
        // An SVG that fails to parse or has no default size is skipped, since that size is what
        // source and corners are measured in.
        if (!image.svg->isValid() || image.svg->defaultSize().isEmpty()) {
            LOG_WARNING(kTag, "image %s is not a usable SVG; skipped", path->c_str());
            return std::nullopt;
        }
        image.size = image.svg->defaultSize();
        image.pixmap = image.Rendered(image.size);
    } else {
        if (!image.pixmap.load(QString::fromStdString(*path))) {
            LOG_WARNING(kTag, "image %s not loaded; skipped", path->c_str());
            return std::nullopt;
        }
        image.size = image.pixmap.size();
    }
    // Source is clipped to the file's bounds; one lying wholly outside becomes empty, which then
    // means the whole image.
    if (!image.source.isEmpty()) image.source &= QRect(QPoint(0, 0), image.size);
    return image;
}

void QtImageCache::Draw(QPainter& painter, const QRect& target, const QtImage& image, double scale) {
    if (image.size.isEmpty() || image.fade == 0) return;
    QRect dest = target;
    // Dest is an offset inside target in skin pixels; e.g. '2,2,18,18' at scale 1.5 on a target at
    // (10,10) gives QRect(13,13,24,24).
    if (image.dest.Width() > 0 && image.dest.Height() > 0) {
        auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
        dest = QRect(target.left() + px(image.dest.left), target.top() + px(image.dest.top), px(image.dest.Width()),
                     px(image.dest.Height()));
    }
    if (dest.isEmpty()) return;
    const double old_opacity = painter.opacity();
    // Fade multiplies the opacity already set on the painter, which is restored at the end.
    if (image.fade < 255) painter.setOpacity(old_opacity * image.fade / 255.0);
    const QRect whole(QPoint(0, 0), image.size);
    const QRect source = image.source.isEmpty() ? whole : image.source;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (!image.svg) {
        // Raster corners are file pixels shown at scale widget pixels each.
        DrawPixmap(painter, dest, image.pixmap, source, image.corner, scale);
    } else if (source == whole && image.corner.isNull()) {
        // Rendered at exactly the device pixels it covers.
        const QPixmap& pixmap = image.Rendered((QSizeF(dest.size()) * ratio).toSize());
        // E.g. a 24x24 dest at device ratio 2 asks for a 48x48 render, so nothing is scaled
        // afterwards.
        painter.drawPixmap(dest, pixmap);
    } else {
        // Parts and nine patches: the picture rendered at the scale it is shown at.
        const double k = std::max(0.01, scale * ratio);
        // k is render pixels per file pixel, floored at 0.01 so the render keeps a size; source
        // and corners are scaled by k into the render, and scale/k maps the corners back, e.g.
        // scale 1 and ratio 2 give k 2, a corner of 4 becomes 8 render pixels and shows as 4
        // widget pixels.
        const QPixmap& pixmap = image.Rendered((QSizeF(image.size) * k).toSize());
        auto at = [k](int v) { return static_cast<int>(std::lround(v * k)); };
        const QRect s(at(source.left()), at(source.top()), at(source.width()), at(source.height()));
        const QMargins c(at(image.corner.left()), at(image.corner.top()), at(image.corner.right()),
                         at(image.corner.bottom()));
        DrawPixmap(painter, dest, pixmap, s, c, scale / k);
    }
    painter.setOpacity(old_opacity);
}

QPixmap QtImageCache::IconPixmap(const QtImage& image, int side) {
    // The image is fitted into a side x side square keeping its aspect and centred on
    // transparency; e.g. 32x16 at side 16 becomes 16x8 placed at y 4.
    const QSize size = image.size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QPixmap icon(side, side);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect place(QPoint((side - size.width()) / 2, (side - size.height()) / 2), size);
    if (image.svg) {
        p.drawPixmap(place, image.Rendered(size));
    } else {
        // The raster pixmap is scaled into place by drawPixmap with smooth transformation.
        p.drawPixmap(place, image.pixmap);
    }
    return icon;
}

}  // namespace lumora
