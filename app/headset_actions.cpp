/*
 * Registers the headset page's rows with the notify router. Each row is keyed by a control name
 * (Match::Name) or a name prefix (Match::Prefix), and calls a member of the COrvaneHS6533Device
 * page that contains the sender. Prefix rows hand the router's int argument to a member that takes
 * one. Name rows ignore that argument.
 */
#include "app/headset_actions.h"

#include "devices/orvane_hs6533_device.h"

namespace lumora {

// Starts at the control itself and climbs through its parents. Returns the first one that is a
// COrvaneHS6533Device, or null when the chain ends without one.
COrvaneHS6533Device* HeadsetActions::PageOf(CControlUI* control) {
    for (CControlUI* c = control; c; c = c->GetParent())
        if (auto* page = dynamic_cast<COrvaneHS6533Device*>(c)) return page;
    return nullptr;
}

void HeadsetActions::AddRoutes(NotifyRouter& router) {
    using Match = NotifyRouter::Match;
    using Row = NotifyRouter::Row;
    using Operation = void (COrvaneHS6533Device::*)();
    using NumberedOperation = void (COrvaneHS6533Device::*)(int);
    // Wraps a member that takes no argument and ignores the router's int. When the sender lies
    // outside a headset page, the action does nothing.
    auto on = [](Operation op) {
        return [op](TNotifyUI& msg, int) {
            if (COrvaneHS6533Device* page = PageOf(msg.pSender)) (page->*op)();
        };
    };
    // Same as `on`, but the router's int goes on to the member, for example the band or option a
    // prefixed name selects.
    auto numbered = [](NumberedOperation op) {
        return [op](TNotifyUI& msg, int n) {
            if (COrvaneHS6533Device* page = PageOf(msg.pSender)) (page->*op)(n);
        };
    };
    // Both helpers build rows with a null third field and false as the last field. They differ
    // only in the match kind.
    const auto named = [&](const char* type, int stage, const char* name, NotifyRouter::Action action) {
        router.Add(type, stage, Row{Match::Name, name, nullptr, std::move(action), false});
    };
    const auto prefixed = [&](const char* type, int stage, const char* prefix, NotifyRouter::Action action) {
        router.Add(type, stage, Row{Match::Prefix, prefix, nullptr, std::move(action), false});
    };

    named("valuechanged", 0, "6533_MicIn_slider", on(&COrvaneHS6533Device::OnMicVolume));
    named("valuechanged", 0, "6533_MicMoniter_slider", on(&COrvaneHS6533Device::OnMonitorVolume));
    prefixed("valuechanged", 0, "6533_eq_hz_slider_", numbered(&COrvaneHS6533Device::OnBandMoved));
    named("selectchanged", 0, "6533_MicIn_option", on(&COrvaneHS6533Device::OnMicSwitch));
    named("selectchanged", 0, "6533_MicMoniter_option", on(&COrvaneHS6533Device::OnMonitorSwitch));
    named("selectchanged", 0, "magic_enable_option", on(&COrvaneHS6533Device::OnVoiceChangerSwitch));
    prefixed("selectchanged", 0, "magic_option_", numbered(&COrvaneHS6533Device::OnVoiceChoice));
    prefixed("selectchanged", 0, "6533_eq_option_", numbered(&COrvaneHS6533Device::OnEqualiserOption));
    named("itemselect", 0, "custom_eq_name_combo", on(&COrvaneHS6533Device::OnCustomEqualiserChosen));
    // Save and delete clicks are added at stage 2. Every other headset row uses stage 0.
    named("click", 2, "hs_EQ_btn_save", on(&COrvaneHS6533Device::OnSaveCustomEqualiser));
    named("click", 2, "hs_EQ_btn_delete", on(&COrvaneHS6533Device::OnDeleteCustomEqualiser));
}

}  // namespace lumora
