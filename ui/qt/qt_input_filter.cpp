/*
 * Turns key and mouse-button events at the program's top-level windows into window messages for
 * the model. An event is handled only when its receiver is a QWindow that the renderer maps to a
 * window with a model. A key is packed with its set-1 scan code and may be consumed by the model,
 * whereas a button message is only sent so the model sees it, and the event always continues to
 * the widgets.
 */
#include "ui/qt/qt_input_filter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>

#include "platform/evdev_key_map.h"
#include "ui/qt/qt_renderer.h"
#include "ui/qt/qt_window.h"
#include "ui/window_message.h"

namespace lumora {

namespace {

struct ButtonMessages {
    std::uint32_t down;
    std::uint32_t up;
    // The XBUTTON number, shifted into the high word of wParam when the message is sent.
    std::uintptr_t extra;
};

std::optional<ButtonMessages> MessagesOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return ButtonMessages{WM_LBUTTONDOWN, WM_LBUTTONUP, 0};
        case Qt::RightButton: return ButtonMessages{WM_RBUTTONDOWN, WM_RBUTTONUP, 0};
        case Qt::MiddleButton: return ButtonMessages{WM_MBUTTONDOWN, WM_MBUTTONUP, 0};
        case Qt::BackButton: return ButtonMessages{WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON1};
        case Qt::ForwardButton: return ButtonMessages{WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON2};
        // Any other button sends no message.
        default: return std::nullopt;
    }
}

}  // namespace

bool QtInputFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    const bool button =
        type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease;
    // Anything but a key or button event, or one at a non-window object, passes untouched.
    if ((!key && !button) || !watched->isWindowType()) return false;
    QtWindow* window = renderer_.WindowForHandle(static_cast<QWindow*>(watched));
    CWindowWnd* model = window ? window->Model() : nullptr;
    if (!model) return false;

    if (key) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const auto set1 = EvdevKeyMap::FromNative(keyEvent->nativeScanCode());
        KeyMessageParam param;
        // A native code with no set-1 mapping is sent as scan code 0, not extended.
        param.scanCode = set1 ? set1->scanCode : 0;
        param.extended = set1 && set1->extended;
        param.repeat = keyEvent->isAutoRepeat();
        param.released = type == QEvent::KeyRelease;
        const LRESULT taken = model->SendMessage(param.released ? WM_KEYUP : WM_KEYDOWN, 0, param.Pack());
        // A result of 0 leaves the key to Qt; any other result consumes the event and lets the
        // renderer react to the user action.
        if (taken == 0) return false;
        renderer_.AfterUserAction();
        return true;
    }

    const auto* mouseEvent = static_cast<QMouseEvent*>(event);
    const auto messages = MessagesOf(mouseEvent->button());
    if (!messages) return false;
    // The model's geometry is in Qt's device-independent pixels, as the event's.
    const QPointF at = mouseEvent->position();
    // The position is rounded to the nearest pixel, halves away from zero, e.g. 10.5 becomes 11.
    const PointParam point{static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y()))};
    model->SendMessage(type == QEvent::MouseButtonRelease ? messages->up : messages->down, messages->extra << 16,
                       point.Pack());
    // Button events are never consumed, so the widgets still receive them.
    return false;
}

}  // namespace lumora
