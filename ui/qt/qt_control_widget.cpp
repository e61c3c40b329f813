/*
 * Mirrors one model control as a QWidget: it reads the control's geometry and look, paints it, and
 * turns input into model actions. Sync reads the visible state, float flag, sizes, padding and
 * position, and ReadLook turns attributes, images and fonts into a Look, falling back to the
 * owning list for rows. Sync reports geometry changes so the container lays out again. Painting
 * draws the background, then either a state image with text or a themed fallback, then the border,
 * all chosen from enabled, selected, pressed_ and hot_. Mouse, key and focus events go to the
 * model through Act, which marks the control dirty so the window syncs it again. A weak life token
 * makes Control() return null once the model control is gone.
 */
#include "ui/qt/qt_control_widget.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "platform/logger.h"
#include "ui/button_ui.h"
#include "ui/check_box_ui.h"
#include "ui/container_ui.h"
#include "ui/control_ui.h"
#include "ui/hand_img_button_ui.h"
#include "ui/hand_img_select_button_ui.h"
#include "ui/list_item_ui.h"
#include "ui/list_owner_ui.h"
#include "ui/list_text_element_ui.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/qt_container_widget.h"
#include "ui/qt/qt_image_cache.h"
#include "ui/qt/qt_key_picture_widget.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_theme.h"
#include "ui/qt/qt_window.h"
#include "ui/text_ui.h"
#include "ui/ui_text.h"

namespace lumora {

namespace {
constexpr const char* kTag = "qt";

// A missing attribute reads as an empty string.
std::string Attr(const CControlUI& c, std::string_view name) { return c.GetAttribute(name).value_or(std::string()); }

// A missing or unparseable value, or an ARGB of zero, gives an invalid QColor. Callers test
// isValid() to treat that as "not set".
QColor ColourAttr(const CControlUI& c, std::string_view name) {
    const auto value = c.GetAttribute(name);
    if (!value) return {};
    const auto argb = UiText::ParseColour(*value);
    if (!argb || *argb == 0) return {};
    return QColor::fromRgba(*argb);
}

// Zero means "not set" here too, so fully transparent black cannot be given as a colour.
QColor Colour(std::uint32_t argb) { return argb == 0 ? QColor() : QColor::fromRgba(argb); }

// A present but unparseable value also gives the fallback, and the result is clamped to ±100000.
int IntAttr(const CControlUI& c, std::string_view name, int fallback) {
    const auto value = c.GetAttribute(name);
    if (!value) return fallback;
    return static_cast<int>(std::clamp<long long>(UiText::ParseInt(*value).value_or(fallback), -100000, 100000));
}

bool BoolAttr(const CControlUI& c, std::string_view name, bool fallback) {
    const auto value = c.GetAttribute(name);
    if (!value) return fallback;
    return UiText::ParseBool(*value).value_or(fallback);
}

// DuiLib's "align"/"valign" words, in any order.
int Align(const std::string& align, const std::string& valign, int fallback) {
    // With both values empty, the fallback is returned unchanged. Otherwise each axis starts from
    // the fallback and found words override it, with later checks winning: "left right" gives
    // right. "center" only means horizontal centre when "vcenter" is absent, since "vcenter"
    // contains it. Example: align "" with valign "vcenter" keeps the fallback's horizontal part
    // and gives VCenter.
    if (align.empty() && valign.empty()) return fallback;
    int h = fallback & Qt::AlignHorizontal_Mask;
    int v = fallback & Qt::AlignVertical_Mask;
    const std::string words = UiText::Lower(align + " " + valign);
    if (words.find("left") != std::string::npos) h = Qt::AlignLeft;
    if (words.find("right") != std::string::npos) h = Qt::AlignRight;
    if (words.find("hcenter") != std::string::npos ||
        (words.find("center") != std::string::npos && words.find("vcenter") == std::string::npos)) {
        h = Qt::AlignHCenter;
    }
    if (words.find("top") != std::string::npos) v = Qt::AlignTop;
    if (words.find("bottom") != std::string::npos) v = Qt::AlignBottom;
    if (words.find("vcenter") != std::string::npos) v = Qt::AlignVCenter;
    return h | v;
}

// DuiLib's inline markup ({b}, {c #fff}, <b> ...) is shown as its plain text.
QString StripMarkup(QString text) {
    // Newline markers are replaced before tags are removed, because "{n}" and "<n>" also match the
    // tag pattern and would otherwise vanish.
    static const QRegularExpression newline(QStringLiteral("\\{n\\}|<n>"));
    static const QRegularExpression tags(QStringLiteral("\\{/?[a-zA-Z][^{}]*\\}|</?[a-zA-Z][^<>]*>"));
    text.replace(newline, QStringLiteral("\n"));
    text.remove(tags);
    return text;
}

// Rounds each margin with lround, the same way Px does.
QMargins Margins(const UiRect& r, double scale) {
    auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    return QMargins(px(r.left), px(r.top), px(r.right), px(r.bottom));
}
}  // namespace

// The widget takes focus only on click. Hover attributes and mouse tracking are off, so hot_ comes
// from enter and leave events, and move events arrive only while a button is held.
QtControlWidget::QtControlWidget(QtWindow& window, CControlUI& control, QWidget* parent)
    : QWidget(parent), window_(window), key_(&control), control_(&control), life_(control.LifeToken()) {
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_Hover, false);
    setMouseTracking(false);
}

QtControlWidget::~QtControlWidget() { window_.Forget(*this); }

// Once the token expires, null is returned, so the stored pointer is never used after the model
// control is gone.
CControlUI* QtControlWidget::Control() const { return life_.expired() ? nullptr : control_; }

// A matching address alone is not enough, because it can be reused by a new control. The token
// must share ownership with the control's current token, which is what two false owner_before
// checks in both directions show.
bool QtControlWidget::Tracks(const CControlUI& control) const {
    if (control_ != &control || life_.expired()) return false;
    const auto theirs = control.LifeToken();
    return !life_.owner_before(theirs) && !theirs.owner_before(life_);
}

// After this, Control() returns null and Tracks() is false for every control.
void QtControlWidget::Detach() {
    life_.reset();
    control_ = nullptr;
}

QtRenderer& QtControlWidget::Renderer() const { return window_.Renderer(); }
double QtControlWidget::Scale() const { return window_.Scale(); }
// Example: 16 skin pixels at scale 1.25 gives 20 device pixels.
int QtControlWidget::Px(int skin_pixels) const { return static_cast<int>(std::lround(skin_pixels * Scale())); }

// Returns false and changes nothing when the model control is gone. ReadLook runs first because
// the automatic width below needs the new font and text.
bool QtControlWidget::Sync() {
    CControlUI* control = Control();
    if (!control) return false;
    ++look_serial_;
    ReadLook(*control);

    Geometry geometry;
    geometry.visible = control->GetVisibleFlag();
    geometry.floating = control->IsFloat();
    geometry.fixed_width = control->GetFixedWidth();
    geometry.fixed_height = control->GetFixedHeight();
    geometry.padding = control->GetPadding();
    geometry.pos = control->GetPos();
    if (geometry.fixed_width == 0 && BoolAttr(*control, "autocalcwidth", false)) {
        // As wide as its text, in skin pixels.
        const int text = QFontMetrics(look_.font).horizontalAdvance(look_.text);
        const int pad = look_.text_padding.left() + look_.text_padding.right();
        // The text is measured with the scaled font, so its width is divided back into skin
        // pixels. Example: 90 pixels of text plus 10 of padding at scale 1.25 gives 100 / 1.25 =
        // 80. The floor of 0.01 keeps the division away from zero.
        geometry.fixed_width = static_cast<int>(std::ceil((text + pad) / std::max(0.01, Scale())));
    }
    // The first sync always reports a move, so the container places the widget at least once.
    const bool moved = !synced_once_ || !(geometry == geometry_);
    geometry_ = geometry;
    synced_once_ = true;

    setVisible(geometry.visible);
    const QString tip = QString::fromStdString(control->GetToolTip());
    if (tip != tooltip_) {
        tooltip_ = tip;
        setToolTip(tip);
    }
    // The cursor is compared with its current shape, so setCursor or unsetCursor runs only on a
    // change.
    const bool hand = dynamic_cast<const CHandImgButtonUI*>(control) ||
                      dynamic_cast<const CHandImgSelectButtonUI*>(control) ||
                      UiText::EqualsNoCase(Attr(*control, "cursor"), "hand");
    if (hand != (cursor().shape() == Qt::PointingHandCursor)) {
        if (hand) {
            setCursor(Qt::PointingHandCursor);
        } else {
            unsetCursor();
        }
    }
    return moved;
}

// A fresh Look is filled and moved into look_ at the end, so no field from an earlier read
// survives.
void QtControlWidget::ReadLook(const CControlUI& c) {
    Look look;
    CPaintManagerUI* manager = c.GetManager();
    QtImageCache& images = Renderer().Images();
    auto image = [&](std::string_view name) { return images.Find(Attr(c, name), manager); };
    const double scale = Scale();

    // List items count as rows. Buttons and rows react to clicks. Selection comes from an option
    // or, failing that, a list item.
    const auto* item = dynamic_cast<const IListItemUI*>(&c);
    const auto* option = dynamic_cast<const COptionUI*>(&c);
    const bool is_button = c.IsA("Button");
    look.row = item != nullptr;
    look.clickable = is_button || look.row;
    look.selected = option ? option->IsSelected() : (item && item->IsSelected());
    look.enabled = c.IsEnabledInTree();

    QString text = QString::fromStdString(c.GetText());
    // The extra columns are joined with tabs, which single-line drawing expands (see TextIn).
    if (const auto* columns = dynamic_cast<const CListTextElementUI*>(&c)) {
        for (int i = 1; i < columns->GetColumnCount(); ++i) {
            text += QStringLiteral("\t") + QString::fromStdString(columns->GetText(i));
        }
    }
    if (BoolAttr(c, "showhtml", false)) text = StripMarkup(text);
    look.text = text;

    look.bk = Colour(c.GetBkColor());
    look.bk2 = ColourAttr(c, "bkcolor2");
    look.border = ColourAttr(c, "bordercolor");
    look.focus_border = ColourAttr(c, "focusbordercolor");
    look.hot_bk = ColourAttr(c, "hotbkcolor");
    look.pushed_bk = ColourAttr(c, "pushedbkcolor");
    look.selected_bk = ColourAttr(c, "selectedbkcolor");
    look.disabled_bk = ColourAttr(c, "disabledbkcolor");
    look.text_colour = ColourAttr(c, "textcolor");
    look.disabled_text = ColourAttr(c, "disabledtextcolor");
    look.hot_text = ColourAttr(c, "hottextcolor");
    look.pushed_text = ColourAttr(c, "pushedtextcolor");
    look.selected_text = ColourAttr(c, "selectedtextcolor");
    look.border_size = std::max(0, IntAttr(c, "bordersize", 0));
    // Only the first value of "borderround" is used as the corner size.
    if (auto round = UiText::ParseRect(Attr(c, "borderround"))) look.border_round = std::max(0, round->left);

    look.bk_image = images.Find(c.GetBkImage(), manager);
    look.normal = image("normalimage");
    look.hot = image("hotimage");
    look.pushed = image("pushedimage");
    look.focused = image("focusedimage");
    look.disabled = image("disabledimage");
    look.selected_image = image("selectedimage");
    look.selected_hot = image("selectedhotimage");
    look.selected_pushed = image("selectedpushedimage");
    look.fore = images.Find(c.GetForeImage(), manager);
    look.selected_fore = image("selectedforeimage");

    // Fonts: the control's, else its list's item font, else the window default.
    int font_id = IntAttr(c, "font", -1);
    // Only list items have an owner to fall back on.
    const CListOwnerUI* owner = item ? item->GetOwner() : nullptr;
    if (owner && font_id < 0) font_id = IntAttr(*owner, "itemfont", -1);
    look.font = QtTheme::Font(manager ? manager->GetFont(font_id) : nullptr, scale);

    // Buttons centre their text, except check boxes. Text controls start top-left, and this check
    // comes last, so it wins over the button case.
    int fallback_align = Qt::AlignLeft | Qt::AlignVCenter;
    if (is_button && !dynamic_cast<const CCheckBoxUI*>(&c)) fallback_align = Qt::AlignCenter;
    if (dynamic_cast<const CTextUI*>(&c)) fallback_align = Qt::AlignLeft | Qt::AlignTop;
    std::string align = Attr(c, "align");
    if (owner && align.empty()) align = Attr(*owner, "itemalign");
    look.align = Align(align, Attr(c, "valign"), fallback_align);
    look.wrap = dynamic_cast<const CTextUI*>(&c) != nullptr || BoolAttr(c, "multiline", false) ||
                BoolAttr(c, "wordbreak", false);
    look.elide = BoolAttr(c, "endellipsis", false);
    std::string padding = Attr(c, "textpadding");
    if (owner && padding.empty()) padding = Attr(*owner, "itemtextpadding");
    look.text_padding = Margins(UiText::ParseRect(padding).value_or(UiRect{}), scale);

    // Each colour is taken from the control first, then from the list's item attribute, then from
    // the theme. The theme supplies defaults for hot background, selected background (accent at
    // alpha 60) and selected text.
    if (owner) {
        // Rows take their colours from their list.
        if (!look.bk.isValid()) look.bk = ColourAttr(*owner, "itembkcolor");
        if (!look.hot_bk.isValid()) look.hot_bk = ColourAttr(*owner, "itemhotbkcolor");
        if (!look.selected_bk.isValid()) look.selected_bk = ColourAttr(*owner, "itemselectedbkcolor");
        if (!look.text_colour.isValid()) look.text_colour = ColourAttr(*owner, "itemtextcolor");
        if (!look.hot_text.isValid()) look.hot_text = ColourAttr(*owner, "itemhottextcolor");
        if (!look.selected_text.isValid()) look.selected_text = ColourAttr(*owner, "itemselectedtextcolor");
        if (!look.disabled_text.isValid()) look.disabled_text = ColourAttr(*owner, "itemdisabledtextcolor");
        if (!look.hot_bk.isValid()) look.hot_bk = QtTheme::SurfaceHigh();
        if (!look.selected_bk.isValid()) {
            QColor accent = QtTheme::Accent();
            accent.setAlpha(60);
            look.selected_bk = accent;
        }
        if (!look.selected_text.isValid()) look.selected_text = QtTheme::Accent();
    }

    // A themed look is used only for a button with no state images and no background colour.
    // Example: "CloseBtn" lowercases to "closebtn", which gives the glyph "close". A check box or
    // an option without a group is drawn as a check, a grouped option as a tab, and
    // "DeviceKeyButton" keeps no theme.
    const bool has_images = look.normal || look.hot || look.pushed || look.bk_image || look.selected_image;
    if (is_button && !has_images && !look.bk.isValid()) {
        const std::string name = UiText::Lower(c.GetName());
        if (name == "closebtn" || name == "minbtn" || name == "maxbtn" || name == "restorebtn") {
            look.theme = Theme::TitleButton;
            look.title_glyph = QString::fromStdString(name.substr(0, name.size() - 3));
        } else if (option) {
            const bool check = dynamic_cast<const CCheckBoxUI*>(&c) || option->GetGroup().empty();
            look.theme = check ? Theme::Check : Theme::Tab;
        } else if (!c.IsA("DeviceKeyButton")) {
            look.theme = Theme::Button;
        }
    }
    look_ = std::move(look);
}

// --- painting

void QtControlWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    PaintWidget(painter);
}

// When the parent container has a picture surface, that surface draws the keys. It covers the
// parent's whole rect, so this widget's geometry is already in the picture's coordinates.
void QtControlWidget::Repaint() {
    auto* container = dynamic_cast<QtContainerWidget*>(parentWidget());
    if (QtKeyPictureWidget* picture = container ? container->Picture() : nullptr) {
        picture->update(geometry());
        return;
    }
    update();
}

void QtControlWidget::PaintWidget(QPainter& painter) {
    ++paints_;
    Renderer().CountPaint();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    PaintBackground(painter);
    PaintContent(painter);
    PaintBorder(painter);
}

// The background is chosen in priority order: disabled, selected, pushed, hot, then the plain
// colour. A second colour makes a top-to-bottom gradient. Example: a borderround of 8 at scale 1
// rounds the corners with a radius of 4. The background image is drawn over the colour.
void QtControlWidget::PaintBackground(QPainter& painter) {
    const Look& l = look_;
    QColor bk = l.bk;
    if (!l.enabled && l.disabled_bk.isValid()) {
        bk = l.disabled_bk;
    } else if (l.selected && l.selected_bk.isValid()) {
        bk = l.selected_bk;
    } else if (pressed_ && l.pushed_bk.isValid()) {
        bk = l.pushed_bk;
    } else if (hot_ && l.hot_bk.isValid()) {
        bk = l.hot_bk;
    }
    if (bk.isValid() && bk.alpha() > 0) {
        const QRectF r = rect();
        QBrush brush(bk);
        if (l.bk2.isValid()) {
            QLinearGradient gradient(r.topLeft(), r.bottomLeft());
            gradient.setColorAt(0, bk);
            gradient.setColorAt(1, l.bk2);
            brush = QBrush(gradient);
        }
        if (l.border_round > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(brush);
            painter.drawRoundedRect(r, Px(l.border_round) / 2.0, Px(l.border_round) / 2.0);
        } else {
            painter.fillRect(r, brush);
        }
    }
    if (l.bk_image) QtImageCache::Draw(painter, rect(), *l.bk_image, Scale());
}

// A themed look replaces state images and text with drawn shapes.
void QtControlWidget::PaintContent(QPainter& painter) {
    const Look& l = look_;
    if (l.theme != Theme::None) {
        PaintThemed(painter);
        return;
    }
    const QtImage* state = nullptr;
    double opacity = 1.0;
    // Example: a disabled check box that is selected and has a selected image but no disabled
    // image shows the selected image at 45% opacity.
    if (!l.enabled) {
        state = l.disabled;
        // Without a picture of its own, a control that cannot be changed now shows the
        // state it is in (a check box that is on stays ticked), dimmed.
        if (!state) {
            state = l.selected && l.selected_image ? l.selected_image : l.normal;
            opacity = 0.45;
        }
    } else if (l.selected) {
        if (pressed_) state = l.selected_pushed;
        if (!state && hot_) state = l.selected_hot;
        if (!state) state = l.selected_image;
    } else if (pressed_) {
        state = l.pushed;
    } else if (hot_) {
        state = l.hot;
    }
    // The focused image is used only when no other state image applies, and the normal image is
    // the last fallback.
    if (!state && hasFocus()) state = l.focused;
    if (!state) state = l.normal;
    if (state) {
        painter.setOpacity(opacity);
        QtImageCache::Draw(painter, rect(), *state, Scale());
        painter.setOpacity(1.0);
    }
    // The fore image goes over the state image, and the text goes over both.
    const QtImage* fore = l.selected && l.selected_fore ? l.selected_fore : l.fore;
    if (fore) QtImageCache::Draw(painter, rect(), *fore, Scale());
    PaintText(painter, rect());
}

// The text colour follows the same priority as the background. Disabled text with no colour of its
// own uses the theme's dim text.
QColor QtControlWidget::CurrentTextColour() const {
    const Look& l = look_;
    if (!l.enabled) return l.disabled_text.isValid() ? l.disabled_text : QtTheme::TextDim();
    if (l.selected && l.selected_text.isValid()) return l.selected_text;
    if (pressed_ && l.pushed_text.isValid()) return l.pushed_text;
    if (hot_ && l.hot_text.isValid()) return l.hot_text;
    return l.text_colour.isValid() ? l.text_colour : QtTheme::Text();
}

// Returns nothing when there is no text or the padding leaves no room. Wrapping ignores
// "endellipsis", and eliding measures against the padded width.
std::optional<QtControlWidget::TextBox> QtControlWidget::TextIn(const QRect& area) const {
    const Look& l = look_;
    if (l.text.isEmpty()) return std::nullopt;
    const QRect r = area.marginsRemoved(l.text_padding);
    if (r.width() <= 0 || r.height() <= 0) return std::nullopt;
    if (l.wrap) return TextBox{l.text, l.font, r, l.align | Qt::TextWordWrap};
    const QString shown = l.elide ? QFontMetrics(l.font).elidedText(l.text, Qt::ElideRight, r.width()) : l.text;
    return TextBox{shown, l.font, r, l.align | Qt::TextSingleLine | Qt::TextExpandTabs};
}

// Mirrors the drawing code's layout: no text for title glyphs, and check text shifted past the
// box.
std::optional<QtControlWidget::TextBox> QtControlWidget::DrawnText() const {
    switch (look_.theme) {
        case Theme::TitleButton:
            return std::nullopt;  // a drawn glyph
        case Theme::Check:
            return TextIn(CheckTextArea());
        default:
            return TextIn(rect());
    }
}

void QtControlWidget::PaintText(QPainter& painter, const QRect& area) {
    const std::optional<TextBox> box = TextIn(area);
    if (!box) return;
    painter.setFont(box->font);
    painter.setPen(CurrentTextColour());
    painter.drawText(box->area, box->flags, box->text);
}

// Example: at scale 1 the box is 16, so text starts at 2 + 16 + 6 = 24. At scale 0.5 the box stays
// at the minimum of 10, so text starts at 1 + 10 + 3 = 14.
QRect QtControlWidget::CheckTextArea() const {
    const int box = std::max(10, Px(16));
    QRect area = rect();
    area.setLeft(Px(2) + box + Px(6));
    return area;
}

// The focus colour replaces the border colour while focused, and nothing is drawn without a valid
// colour. The rect is inset by half the pen width so the stroke stays inside. Example: width 2
// insets each side by 1.
void QtControlWidget::PaintBorder(QPainter& painter) {
    const Look& l = look_;
    if (l.border_size <= 0) return;
    QColor colour = l.border;
    if (l.focus_border.isValid() && hasFocus()) colour = l.focus_border;
    if (!colour.isValid()) return;
    const double width = std::max(1, Px(l.border_size));
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF r = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    if (l.border_round > 0) {
        painter.drawRoundedRect(r, Px(l.border_round) / 2.0, Px(l.border_round) / 2.0);
    } else {
        painter.drawRect(r);
    }
}

// The half-pixel inset keeps 1-pixel outlines sharp. The disabled 45% opacity covers every theme
// and is reset at the end.
void QtControlWidget::PaintThemed(QPainter& painter) {
    const Look& l = look_;
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::max(2.0, Scale() * 4);
    if (!l.enabled) painter.setOpacity(0.45);
    switch (l.theme) {
        case Theme::Button: {
            QColor fill = pressed_ ? QtTheme::AccentDeep() : QtTheme::SurfaceHigh();
            // Lightening is skipped while pressed, so the deep accent fill shows.
            if (hot_ && !pressed_) fill = fill.lighter(125);
            painter.setPen(QPen(hot_ ? QtTheme::Accent() : QtTheme::Border(), 1));
            painter.setBrush(fill);
            painter.drawRoundedRect(r, radius, radius);
            PaintText(painter, rect());
            break;
        }
        case Theme::TitleButton: {
            if (hot_ || pressed_) {
                // Close turns to the danger colour on hover, other title buttons to the raised
                // surface, and pressing darkens either.
                QColor fill = l.title_glyph == QLatin1String("close") ? QtTheme::Danger() : QtTheme::SurfaceHigh();
                if (pressed_) fill = fill.darker(120);
                painter.fillRect(rect(), fill);
            }
            // Glyphs are 32% of the shorter side, centred. The last branch draws the "restore"
            // glyph as two offset squares.
            const double side = std::min(width(), height()) * 0.32;
            const QPointF c = QRectF(rect()).center();
            painter.setPen(QPen(hot_ ? QColor(Qt::white) : QtTheme::Text(), std::max(1.0, Scale() * 1.4),
                                Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            if (l.title_glyph == QLatin1String("close")) {
                painter.drawLine(c + QPointF(-side / 2, -side / 2), c + QPointF(side / 2, side / 2));
                painter.drawLine(c + QPointF(-side / 2, side / 2), c + QPointF(side / 2, -side / 2));
            } else if (l.title_glyph == QLatin1String("min")) {
                painter.drawLine(c + QPointF(-side / 2, 0), c + QPointF(side / 2, 0));
            } else if (l.title_glyph == QLatin1String("max")) {
                painter.drawRect(QRectF(c.x() - side / 2, c.y() - side / 2, side, side));
            } else {
                const double o = side / 4;
                painter.drawRect(QRectF(c.x() - side / 2, c.y() - side / 2 + o, side - o, side - o));
                painter.drawLine(QPointF(c.x() - side / 2 + o, c.y() - side / 2), QPointF(c.x() + side / 2, c.y() - side / 2));
                painter.drawLine(QPointF(c.x() + side / 2, c.y() - side / 2), QPointF(c.x() + side / 2, c.y() + side / 2 - o));
            }
            break;
        }
        case Theme::Tab: {
            // A selected tab gets an accent tint at alpha 38 and an accent bar along the bottom,
            // inset by the corner radius.
            if (l.selected) {
                QColor tint = QtTheme::Accent();
                tint.setAlpha(38);
                painter.setPen(Qt::NoPen);
                painter.setBrush(tint);
                painter.drawRoundedRect(r, radius, radius);
                const double bar = std::max(2.0, Scale() * 2);
                painter.fillRect(QRectF(r.left() + radius, r.bottom() - bar + 0.5, r.width() - 2 * radius, bar),
                                 QtTheme::Accent());
            } else if (hot_) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QtTheme::SurfaceHigh());
                painter.drawRoundedRect(r, radius, radius);
            }
            // Saved and restored because the tab text changes the painter's font and pen.
            painter.save();
            // A selected tab without its own selected text colour draws in the accent colour as
            // one line, without the eliding or tab expansion of PaintText.
            if (l.selected && !l.selected_text.isValid()) {
                painter.setFont(l.font);
                painter.setPen(QtTheme::Accent());
                const QRect area = rect().marginsRemoved(l.text_padding);
                painter.drawText(area, l.align | Qt::TextSingleLine, l.text);
            } else {
                PaintText(painter, rect());
            }
            painter.restore();
            break;
        }
        case Theme::Check: {
            const int box = std::max(10, Px(16));
            // The box sits 2 pixels from the left, centred vertically. The tick points are
            // fractions of the box size, so they scale with it.
            const QRectF b(Px(2) + 0.5, (height() - box) / 2.0 + 0.5, box - 1, box - 1);
            painter.setPen(QPen(l.selected || hot_ ? QtTheme::Accent() : QtTheme::Border(), std::max(1.0, Scale())));
            painter.setBrush(l.selected ? QtTheme::Accent() : QtTheme::Surface());
            painter.drawRoundedRect(b, box / 5.0, box / 5.0);
            if (l.selected) {
                QPainterPath tick;
                tick.moveTo(b.left() + box * 0.22, b.top() + box * 0.52);
                tick.lineTo(b.left() + box * 0.42, b.top() + box * 0.72);
                tick.lineTo(b.left() + box * 0.78, b.top() + box * 0.30);
                painter.setPen(QPen(QtTheme::Base(), std::max(1.5, box / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(tick);
            }
            PaintText(painter, CheckTextArea());
            break;
        }
        case Theme::None:
            break;
    }
    painter.setOpacity(1.0);
}

// --- input

bool QtControlWidget::Act(std::string_view type, std::string_view value) {
    // Returns false without acting when the model control is gone.
    CControlUI* control = Control();
    if (!control) return false;
    // A separate weak copy is kept because the action may destroy the control or detach this
    // widget. It is checked before marking dirty, and AfterUserAction runs either way.
    std::weak_ptr<const int> alive = life_;
    std::string error;
    const bool ok = control->PerformUserAction(type, value, &error);
    if (!ok) LOG_DEBUG(kTag, "%.*s refused: %s", static_cast<int>(type.size()), type.data(), error.c_str());
    // The widget shows what the model made of it (a refused choice goes back).
    if (!alive.expired() && control_) window_.MarkControlDirty(*control_);
    Renderer().AfterUserAction();
    return ok;
}

// Only the left button is handled here. A non-clickable control starts a caption drag, and when
// the window declines, the event is ignored so it reaches the parent. A clickable control only
// marks itself pressed, and the click is sent on release.
void QtControlWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!look_.clickable) {
        drag_ = window_.StartCaptionDrag(event->globalPosition().toPoint(),
                                         window_.mapFromGlobal(event->globalPosition().toPoint()));
        if (!drag_) event->ignore();
        return;
    }
    pressed_ = true;
    Repaint();
}

// Move events arrive only while a button is held. While pressed, hot_ follows whether the pointer
// is inside, so dragging out shows the normal state and releasing there sends no click.
void QtControlWidget::mouseMoveEvent(QMouseEvent* event) {
    if (drag_) {
        window_.DragTo(event->globalPosition().toPoint());
        return;
    }
    if (pressed_) {
        const bool inside = rect().contains(event->position().toPoint());
        if (inside != hot_) {
            hot_ = inside;
            Repaint();
        }
    }
}

// A right-button release sends "menu" only when the control's "menu" attribute is true, and other
// non-left buttons do nothing. A drag ends without a click.
void QtControlWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        if (event->button() == Qt::RightButton && Control() && BoolAttr(*Control(), "menu", false)) Act("menu");
        return;
    }
    if (drag_) {
        drag_ = false;
        window_.EndDrag();
        return;
    }
    if (!pressed_) return;
    pressed_ = false;
    Repaint();
    if (rect().contains(event->position().toPoint())) Act("click");
}

// A row sends "itemactivate" instead of a second press. For a button, the second press is handled
// as a normal press, so its release clicks again.
void QtControlWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (look_.row) {
        Act("itemactivate");
        return;
    }
    // A button clicked twice quickly is clicked twice.
    mousePressEvent(event);
}

// hot_ is always updated, but a repaint happens only when the look depends on hover.
void QtControlWidget::enterEvent(QEnterEvent* /*event*/) {
    hot_ = true;
    if (look_.clickable || look_.row || look_.hot || look_.hot_bk.isValid()) Repaint();
}

void QtControlWidget::leaveEvent(QEvent* /*event*/) {
    hot_ = false;
    if (look_.clickable || look_.row || look_.hot || look_.hot_bk.isValid()) Repaint();
}

// Repaints only when the look has a focused image or a focus border.
void QtControlWidget::focusInEvent(QFocusEvent* event) {
    FocusEntered(event->reason());
    if (look_.focused || look_.focus_border.isValid()) Repaint();
}

void QtControlWidget::focusOutEvent(QFocusEvent* event) {
    FocusLeft(event->reason());
    if (look_.focused || look_.focus_border.isValid()) Repaint();
}

void QtControlWidget::FocusEntered(Qt::FocusReason reason) {
    // Coming back to the window keeps the model's focus as it was.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    CControlUI* control = Control();
    if (control && !control->IsFocused()) Act("setfocus");
}

void QtControlWidget::FocusLeft(Qt::FocusReason reason) {
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    CControlUI* control = Control();
    if (control && control->IsFocused()) Act("killfocus");
}

// Space, Return and Enter click a clickable control on key press. Other keys go to QWidget's
// default handling.
void QtControlWidget::keyPressEvent(QKeyEvent* event) {
    if (look_.clickable && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                            event->key() == Qt::Key_Enter)) {
        Act("click");
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace lumora
