#pragma once
// The main window's rows for the headset's audio panels: the microphone and monitor
// sliders and switches, the voice changer, the equaliser presets and bands, and the
// custom equalisers. Each row acts on the headset page its control belongs to.
// UI thread only.

#include "app/notify_router.h"

namespace lumora {

class CControlUI;
class COrvaneHS6533Device;

class HeadsetActions {
public:
    static void AddRoutes(NotifyRouter& router);
    // The headset page a control lies in; null outside of one.
    static COrvaneHS6533Device* PageOf(CControlUI* control);
};

}  // namespace lumora
