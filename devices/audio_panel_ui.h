#pragma once
// What the headset's audio panels share: a control the headset's audio library cannot
// serve is disabled and its tooltip says why (the backend has no such control, or there
// is no library or no endpoint for it); once it can be served again it is enabled with
// the tooltip its skin gave it. UI thread only.

#include <map>
#include <string>
#include <string_view>

#include "audio/headset_audio.h"
#include "ui/vertical_layout_ui.h"

namespace lumora {

class CAudioPanelUI : public CVerticalLayoutUI {
public:
    // Tooltips (text identifiers) of the two ways a control can be out of reach.
    static constexpr std::string_view kUnsupportedTip = "audio_unsupported_tip";
    static constexpr std::string_view kAbsentTip = "audio_absent_tip";

    bool IsA(std::string_view kind) const override;

    // The named child, enabled or disabled with its reason. False when there is no such child.
    bool ShowAvailability(std::string_view name, HeadsetAudio::Availability availability);

protected:
    template <typename T>
    T* Child(std::string_view name) const {
        return dynamic_cast<T*>(FindSubControl(name));
    }

private:
    // The skin's own tooltip of each control that was disabled once.
    std::map<std::string, std::string, std::less<>> skin_tips_;
};

}  // namespace lumora
