#pragma once
// A tray icon of the model (CTrayIcon) on the desktop: QSystemTrayIcon with the
// picture of the model's icon resource and its tooltip. A left click is WM_LBUTTONUP, a right
// click WM_RBUTTONUP, a double click WM_LBUTTONDBLCLK, each arriving at the owner
// window as the icon's tray message. Where the desktop has no tray the icon is
// not shown (CTrayIcon::IsSystemTrayAvailable() says so).

#include <QSystemTrayIcon>

#include <string>

namespace lumora {

class CTrayIcon;
class QtRenderer;

class QtTrayIcon {
public:
    QtTrayIcon(QtRenderer& renderer, CTrayIcon& model);
    ~QtTrayIcon();
    QtTrayIcon(const QtTrayIcon&) = delete;
    QtTrayIcon& operator=(const QtTrayIcon&) = delete;

    void Sync();
    // A desktop notification from the icon, where the desktop shows them.
    void ShowMessage(const std::string& title, const std::string& text);
    QSystemTrayIcon& Icon() { return icon_; }
    // What the desktop's click does.
    void Activate(QSystemTrayIcon::ActivationReason reason);

private:
    QtRenderer& renderer_;
    CTrayIcon* model_;
    QSystemTrayIcon icon_;
    int resource_ = 0;
};

}  // namespace lumora
