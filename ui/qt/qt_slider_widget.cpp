#include "ui/qt/qt_slider_widget.h"

#include <QColor>
#include <QDir>
#include <QEvent>
#include <QSlider>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "ui/image_locator.h"
#include "ui/slider_ui.h"
#include "ui/ui_text.h"

namespace lumora {
namespace {

// The thumb picture for a style sheet. The folder (wherever the program is installed,
// with any blanks, parentheses, semicolons or quotes in its name) reaches Qt as a
// search path; the style sheet names only the skin's own file, quoted. Qt's style
// sheets read no escapes, so a file name with a quote or a backslash has none (the
// default thumb is drawn).
std::optional<QString> ThumbUrl(const std::string& path) {
    static std::map<std::string, QString> prefixes;  // folder -> search path prefix (UI thread)
    const std::filesystem::path file(path);
    const QString name = QString::fromStdString(file.filename().string());
    if (name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('\\'))) return std::nullopt;
    auto [at, added] = prefixes.try_emplace(file.parent_path().string());
    if (added) {
        // Letters only, the number in base 26: Qt takes a prefix of two or more letters.
        QString prefix = QStringLiteral("lumoraskin");
        for (std::size_t n = prefixes.size() - 1;; n /= 26) {
            prefix += QLatin1Char(static_cast<char>('a' + n % 26));
            if (n < 26) break;
        }
        QDir::setSearchPaths(prefix, {QString::fromStdString(at->first)});
        at->second = prefix;
    }
    return QStringLiteral("url(\"%1:%2\")").arg(at->second, name);
}

}  // namespace

QtSliderWidget::QtSliderWidget(QtWindow& window, CControlUI& control, QWidget* parent)
    : QtControlWidget(window, control, parent), slider_(new QSlider(Qt::Horizontal, this)) {
    slider_->setFocusPolicy(Qt::StrongFocus);
    slider_->setTracking(true);
    setFocusProxy(slider_);
    slider_->installEventFilter(this);
    QObject::connect(slider_, &QSlider::sliderMoved, this,
                     [this](int value) { Act("movevaluechanged", std::to_string(value)); });
    QObject::connect(slider_, &QSlider::sliderReleased, this,
                     [this] { Act("valuechanged", std::to_string(slider_->value())); });
    // Steps that are not a drag (keys, wheel, paging) end where they land.
    QObject::connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!syncing_ && !slider_->isSliderDown()) Act("valuechanged", std::to_string(value));
    });
}

bool QtSliderWidget::Sync() {
    const bool moved = QtControlWidget::Sync();
    const auto* slider = dynamic_cast<const CSliderUI*>(Control());
    if (!slider) return moved;
    syncing_ = true;
    slider_->setOrientation(slider->IsHorizontal() ? Qt::Horizontal : Qt::Vertical);
    slider_->setRange(slider->GetMinValue(), slider->GetMaxValue());
    slider_->setSingleStep(slider->GetChangeStep());
    slider_->setPageStep(slider->GetChangeStep());
    // While the thumb is held the user's position stands; the model has it already.
    if (!slider_->isSliderDown() && slider_->value() != slider->GetValue()) slider_->setValue(slider->GetValue());
    slider_->setEnabled(GetLook().enabled);
    // The property, not the attribute: a slider class may keep its thumb in a field.
    QString style;
    const std::string thumb = slider->GetProperty("thumbimage").value_or(std::string());
    const auto path = thumb.empty() ? std::nullopt : ImageLocator::Locate(thumb, slider->GetManager());
    if (const auto url = path ? ThumbUrl(*path) : std::nullopt) {
        const int side = Px(16);
        style += QStringLiteral("QSlider::handle { image: %1; background: transparent; border: none; "
                                "width: %2px; height: %2px; margin: -%3px 0; }")
                     .arg(*url)
                     .arg(side)
                     .arg((side - Px(4)) / 2);
    }
    const auto fore = UiText::ParseColour(slider->GetAttribute("forecolor").value_or(std::string()));
    if (fore && *fore != 0) {
        style += QStringLiteral(" QSlider::sub-page:horizontal, QSlider::add-page:vertical { background: %1; }")
                     .arg(QColor::fromRgba(*fore).name(QColor::HexArgb));
    }
    if (style != style_) {
        style_ = style;
        slider_->setStyleSheet(style);
    }
    slider_->setGeometry(rect());
    syncing_ = false;
    return moved;
}

bool QtSliderWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == slider_ && event->type() == QEvent::Wheel && !slider_->hasFocus()) {
        event->ignore();
        return true;
    }
    return QtControlWidget::eventFilter(watched, event);
}

void QtSliderWidget::resizeEvent(QResizeEvent* event) {
    QtControlWidget::resizeEvent(event);
    slider_->setGeometry(rect());
}

void QtSliderWidget::PaintContent(QPainter& /*painter*/) {
    // The slider draws itself over the skin's background.
}

}  // namespace lumora
