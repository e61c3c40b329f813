#pragma once
// The automation commands of lumora-ctl, carried out on the UI thread the way a user
// would act: "notify" delivers a user action to a control, "set" and "get" change
// and read its properties, "tree" lists every window with its controls, "modal"
// answers the open modal window, "sim" drives the emulated devices of a demo run,
// "dialog" arms the answer of the next file or colour dialog, "tray" clicks the tray
// icon or an item of its menu, "input" gives the main window key and button input as
// the desktop would (what the window source of the input capture sees), "capture"
// starts, stops and shows a capture and the hook messages it brought to the main window.
// Controls are found by CMainWnd::FindAutomationControl.

#include <string>
#include <vector>

#include "platform/bus_request.h"

namespace lumora {

class CMainWnd;
class SimRig;

class AutomationCommands {
public:
    // `rig`: the emulated devices of a demo run, or null.
    explicit AutomationCommands(CMainWnd& main, SimRig* rig = nullptr) : main_(main), rig_(rig) {}

    // args as lumora-ctl sends them: the command word and its arguments.
    // UI thread only.
    BusReply Execute(const std::vector<std::string>& args);

private:
    static BusReply Failed(std::string reason);
    // "file PATH|cancel" (PATH absolute) or "colour RRGGBB|cancel".
    static BusReply ArmDialog(const std::string& kind, const std::string& answer);
    BusReply Tray(const std::vector<std::string>& args);
    BusReply Input(const std::vector<std::string>& args);
    BusReply Capture(const std::vector<std::string>& args);

    CMainWnd& main_;
    SimRig* rig_;
};

}  // namespace lumora
