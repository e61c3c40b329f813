#pragma once
// The main window's part in the lighting panels and synchronised lighting: the router
// rows of every panel control, which change the light settings of the page the control
// lies in and send them to the device (SetLightSettings, SaveProfile,
// ApplyProfileLighting, WriteDeviceSettings); "deng_same_mode", which puts every open
// device into the selected page's effect; the offer of that button while more than one
// device tab is visible; and the thread that keeps synchronised devices in step.
//
// UI thread only, but for the thread of SyncLighting; owned by the main window.

#include <map>
#include <memory>
#include <optional>

#include "app/notify_router.h"
#include "app/sync_lighting.h"
#include "platform/monotonic_clock.h"
#include "profiles/profile_records.h"

namespace lumora {

class CControlUI;
class CLightControlUI;
class CMainWnd;
class COrvaneUSBDevice;

class LightActions {
public:
    explicit LightActions(CMainWnd& window);
    ~LightActions();
    LightActions(const LightActions&) = delete;
    LightActions& operator=(const LightActions&) = delete;

    void AddRoutes(NotifyRouter& router);
    // The synchronisation thread runs from the window's initialisation to its clean-up.
    bool StartSync();
    void StopSync();

    // Every open device takes the effect of `source` (when its mode has a common form).
    // False when nothing changed.
    bool SyncLightingToAll(COrvaneUSBDevice& source);
    // More than one device tab is visible: every panel offers "deng_same_mode"; without
    // the offer every page leaves synchronised lighting.
    void SetSyncAvailable(bool available);
    bool SyncAvailable() const { return sync_available_; }
    SyncLighting& Sync() { return sync_; }

    // The page and the lighting panel a control lies in; null outside of one.
    static COrvaneUSBDevice* PageOf(CControlUI* control);
    static CLightControlUI* PanelOf(CControlUI* control);

private:
    class SyncPage;

    // The record written to the device: SetLightSettings, SaveProfile, ApplyProfileLighting, WriteDeviceSettings.
    void Apply(COrvaneUSBDevice& page, const LightInfo& info);
    void LeaveSync(COrvaneUSBDevice& page);
    // The colour palette window from `start` (ARGB); the confirmed colour as ARGB.
    std::optional<std::uint32_t> AskColour(std::uint32_t start);
    std::vector<COrvaneUSBDevice*> AllPages() const;

    void ModeChosen(COrvaneUSBDevice& page, CLightControlUI& panel);
    void LevelChanged(COrvaneUSBDevice& page, CLightControlUI& panel, bool speed);
    void DirectionChosen(COrvaneUSBDevice& page, CLightControlUI& panel, int direction);
    void MulticolourChanged(COrvaneUSBDevice& page, CLightControlUI& panel);
    void SubModeChosen(COrvaneUSBDevice& page, CLightControlUI& panel);
    void CustomGroupChosen(COrvaneUSBDevice& page, CLightControlUI& panel);
    // A single colour from the palette, a preset or a typed channel; presets keep sync.
    void ColourChosen(COrvaneUSBDevice& page, CLightControlUI& panel, std::uint32_t argb, bool leaves_sync,
                      bool to_palette);
    void ChannelTyped(COrvaneUSBDevice& page, CLightControlUI& panel, CControlUI& edit, int channel);
    // The audio record read from the panel, changed by `change`, stored and applied.
    template <typename Change>
    void AudioChanged(COrvaneUSBDevice& page, bool take_swatch, Change change);

    CMainWnd& window_;
    MonotonicClock clock_;
    SyncLighting sync_{clock_};
    std::map<COrvaneUSBDevice*, std::unique_ptr<SyncPage>> sync_pages_;
    bool sync_available_ = false;
};

}  // namespace lumora
