/*
 * Mirrors a CTrayIcon model onto a QSystemTrayIcon. Sync copies the icon picture and the tooltip
 * and shows the icon only where a tray exists. Desktop activations become window-message codes,
 * which go with the cursor position to the model's Click, after which the renderer is told a user
 * action happened. The model is held by pointer and has to outlive this object.
 */
#include "ui/qt/qt_tray_icon.h"

#include <QCursor>

#include "platform/logger.h"
#include "ui/qt/qt_renderer.h"
#include "ui/tray_icon.h"

namespace lumora {

QtTrayIcon::QtTrayIcon(QtRenderer& renderer, CTrayIcon& model) : renderer_(renderer), model_(&model) {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                     [this](QSystemTrayIcon::ActivationReason reason) { Activate(reason); });
    Sync();
}

// The icon is hidden explicitly so it leaves the tray before the member is destroyed.
QtTrayIcon::~QtTrayIcon() { icon_.hide(); }

void QtTrayIcon::Sync() {
    // The picture is fetched again only when the resource number changes or no picture is set yet,
    // so the first Sync always asks the renderer, even for resource 0.
    if (model_->GetIconResource() != resource_ || icon_.icon().isNull()) {
        resource_ = model_->GetIconResource();
        icon_.setIcon(renderer_.IconFor(resource_));
    }
    icon_.setToolTip(QString::fromStdString(model_->GetTooltipText()));
    if (QSystemTrayIcon::isSystemTrayAvailable()) icon_.show();
}

void QtTrayIcon::ShowMessage(const std::string& title, const std::string& text) {
    if (!icon_.isVisible() || !QSystemTrayIcon::supportsMessages()) {
        LOG_INFO("qt", "the desktop shows no tray messages: %s", title.c_str());
        return;
    }
    icon_.showMessage(QString::fromStdString(title), QString::fromStdString(text), QSystemTrayIcon::Warning);
}

void QtTrayIcon::Activate(QSystemTrayIcon::ActivationReason reason) {
    std::uint32_t message = 0;
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            message = WM_LBUTTONUP;
            break;
        case QSystemTrayIcon::Context:
            message = WM_RBUTTONUP;
            break;
        case QSystemTrayIcon::DoubleClick:
            message = WM_LBUTTONDBLCLK;
            break;
        // Other reasons, such as a middle click, reach neither the model nor the renderer.
        default:
            return;
    }
    const QPoint cursor = QCursor::pos();
    model_->Click(message, UiPoint{cursor.x(), cursor.y()});
    renderer_.AfterUserAction();
}

}  // namespace lumora
