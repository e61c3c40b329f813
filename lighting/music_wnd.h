#pragma once
// The audio-lighting style window: four styles, each a name and a colour of three
// levels (0 to 9), one of them selected. It edits a copy of the style set; the
// caller takes Styles() when the window ended with 1 ("okbtn"), and nothing is kept
// after "closebtn" (0). Skin "music.xml"; a plain built-in layout with the same
// control names when the skin cannot be built. UI thread only.

#include <cstdint>
#include <string>

#include "lighting/audio_style_set.h"
#include "ui/window_impl_base.h"

namespace lumora {

class CSliderUI;

class MusicWnd : public WindowImplBase {
public:
    static constexpr std::uint32_t kStyle = 0x90000000;  // WS_POPUP, WS_VISIBLE
    static constexpr std::uint32_t kExStyle = 0x80;      // WS_EX_TOOLWINDOW
    static constexpr int kWidth = 369;
    static constexpr int kHeight = 276;

    explicit MusicWnd(AudioStyleSet styles);

    const AudioStyleSet& Styles() const { return styles_; }

    std::string GetWindowClassName() const override;
    std::string GetSkinFile() const override;
    std::string GetFallbackSkin() const override;
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

private:
    // The selected style's colour into the sliders, without notifications.
    void ShowColour();
    CSliderUI* Slider(std::size_t component);

    AudioStyleSet styles_;
};

}  // namespace lumora
