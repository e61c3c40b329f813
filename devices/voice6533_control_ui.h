#pragma once
// The headset's microphone and equaliser panel ("Voice6533Control", skin
// "Voice6533Control.xml"): microphone and monitor switch, volume slider, gain and range;
// the equaliser's presets ("6533_eq_option_" 1 to 12, 13 the custom equaliser), its ten
// band sliders and the named custom equalisers. It shows what the headset page gives it
// and reads back what the user set; the page does the rest. UI thread only.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/headset_audio.h"
#include "devices/audio_panel_ui.h"

namespace lumora {

class CVoice6533ControlUI : public CAudioPanelUI {
public:
    static constexpr int kPresets = 12;
    static constexpr int kCustomType = HeadsetAudio::kCustomEqType;

    // What a volume row shows; a value the headset did not give shows "-".
    struct LevelShown {
        int slider = 0;
        bool on = false;
        std::optional<double> gain, min, max, step;
    };

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    // Control names of the microphone (monitor false) or monitor row: "6533_MicIn_" or
    // "6533_MicMoniter_" followed by "slider", "option", "value" or "range".
    static std::string LevelControl(bool monitor, std::string_view part);
    static std::string BandSlider(size_t band);
    static std::string EqOption(int type);

    void ShowLevel(bool monitor, const LevelShown& level);
    // Slider and switch as the user set them.
    int LevelSlider(bool monitor) const;
    bool LevelSwitch(bool monitor) const;

    // The equaliser type (1 to 12, 13 custom; anything else selects no preset), the custom
    // names with the selected one (-1 none) and the ten bands.
    void ShowEqualiser(int type, const std::vector<std::string>& names, int custom_index,
                       const HeadsetAudio::Bands& bands);
    void ShowBand(size_t band, int value);
    HeadsetAudio::Bands Bands() const;
    // The custom equaliser chosen in "custom_eq_name_combo" (-1 none).
    int SelectedCustom() const;
    // The name typed for a new custom equaliser, trimmed.
    std::string TypedName() const;
    void ClearTypedName();
    // The custom-name controls work only for the custom equaliser.
    void EnableCustomNames(bool enabled);
    // A note under the volumes (a text identifier; empty clears it).
    void ShowNote(std::string_view text_id);
    std::string Note() const;
};

}  // namespace lumora
