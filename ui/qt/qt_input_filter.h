#pragma once
// Keys and mouse buttons of the program's windows as the UI model's window messages,
// so that a window (the main window's input capture) can take keys before any
// control sees them and observe every click.
//
// Installed on the application by the renderer; it looks at events only where they
// first arrive, at a top-level QWindow, so each one is seen once whatever widget
// gets it next. A key becomes WM_KEYDOWN or WM_KEYUP with the set-1 scan code of the
// native scan code (X11 and Wayland give the evdev code + 8; a key is never known by
// Qt's key code or the keysym, which follow the layout), marked as auto-repeat when
// Qt says so; when the window answers 1 the key event ends there. A button press or
// release becomes WM_LBUTTONDOWN ... WM_XBUTTONUP at its position in the window and
// goes on to the widgets unchanged.

#include <QObject>

namespace lumora {

class QtRenderer;

class QtInputFilter : public QObject {
public:
    explicit QtInputFilter(QtRenderer& renderer) : renderer_(renderer) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QtRenderer& renderer_;
};

}  // namespace lumora
