/*
 * A dialog that edits its own copy of an audio style set. Four option buttons pick the selected
 * style, three sliders set that style's colour levels, and four edits hold the style names. Notify
 * routes each control message to the style set by the sender's name and refreshes the sliders when
 * the selection changes. InitWindow sets the slider ranges, marks the selected option and fills
 * the names before any edit arrives.
 */
#include "lighting/music_wnd.h"

#include <array>

#include "ui/control_ui.h"
#include "ui/option_ui.h"
#include "ui/slider_ui.h"
#include "ui/ui_text.h"

namespace lumora {

namespace {

// Indexed by colour component: slider c reads and writes `colour[c]` of the selected style.
constexpr std::array<const char*, 3> kSliders = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};
constexpr std::string_view kOption = "audio_select_tab";
constexpr std::string_view kName = "audio_edit_name";

// n of "<prefix>n" for n in 1..4, else 0.
std::size_t Number(const std::string& name, std::string_view prefix) {
    // "audio_select_tab3" gives 3; "audio_select_tab12" fails on length and "audio_select_tab0" on
    // the digit, and both give 0, which the callers take as no match.
    if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const char digit = name.back();
    return digit >= '1' && digit <= '4' ? static_cast<std::size_t>(digit - '0') : 0;
}

}  // namespace

MusicWnd::MusicWnd(AudioStyleSet styles) : styles_(std::move(styles)) {}

std::string MusicWnd::GetWindowClassName() const { return "MusicWnd"; }

std::string MusicWnd::GetSkinFile() const { return "music.xml"; }

std::string MusicWnd::GetFallbackSkin() const {
    // The slider maximum of 9 here is replaced by AudioStyle::kMaxLevel in InitWindow; the size
    // matches kWidth and kHeight.
    return R"(<Window size="369,276">
  <VerticalLayout name="root">
    <HorizontalLayout height="30"><Control/><Button name="closebtn" width="30" text="X"/></HorizontalLayout>
    <HorizontalLayout height="24"><Option name="audio_select_tab1" group="audio_style"/><Edit name="audio_edit_name1"/></HorizontalLayout>
    <HorizontalLayout height="24"><Option name="audio_select_tab2" group="audio_style"/><Edit name="audio_edit_name2"/></HorizontalLayout>
    <HorizontalLayout height="24"><Option name="audio_select_tab3" group="audio_style"/><Edit name="audio_edit_name3"/></HorizontalLayout>
    <HorizontalLayout height="24"><Option name="audio_select_tab4" group="audio_style"/><Edit name="audio_edit_name4"/></HorizontalLayout>
    <Slider name="audio_r_slider" min="0" max="9"/>
    <Slider name="audio_g_slider" min="0" max="9"/>
    <Slider name="audio_b_slider" min="0" max="9"/>
    <Button name="okbtn" text="OK"/>
  </VerticalLayout>
</Window>)";
}

// `component` must be below 3, as the callers' loops keep it; a missing control or one that is no
// slider gives null.
CSliderUI* MusicWnd::Slider(std::size_t component) { return dynamic_cast<CSliderUI*>(FindControl(kSliders[component])); }

void MusicWnd::InitWindow() {
    for (std::size_t c = 0; c < kSliders.size(); ++c) {
        if (CSliderUI* slider = Slider(c)) {
            slider->SetMinValue(0);
            slider->SetMaxValue(AudioStyle::kMaxLevel);
        }
    }
    // Option names count from 1 while style indices count from 0, so selected style 0 marks
    // "audio_select_tab1".
    const std::size_t selected = styles_.Selected() + 1;
    if (auto* option = dynamic_cast<COptionUI*>(FindControl(std::string(kOption) + std::to_string(selected))))
        option->Selected(true, false);
    for (std::size_t i = 0; i < AudioStyleSet::kStyles; ++i)
        if (CControlUI* edit = FindControl(std::string(kName) + std::to_string(i + 1)))
            edit->SetText(styles_.Style(i).name);
    ShowColour();
}

void MusicWnd::ShowColour() {
    const AudioStyle& style = styles_.Style(styles_.Selected());
    for (std::size_t c = 0; c < kSliders.size(); ++c)
        if (CSliderUI* slider = Slider(c)) slider->SetValue(style.colour[c]);
}

void MusicWnd::Notify(TNotifyUI& msg) {
    // A message without a sender gets an empty name, which matches none of the branches below and
    // goes to the base window.
    const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
    if (msg.sType == "click" && (name == "okbtn" || name == "closebtn")) {
        Close(name == "okbtn" ? 1 : 0);
        return;
    }
    if (msg.sType == "selectchanged") {
        if (const std::size_t n = Number(name, kOption)) {
            styles_.Select(n - 1);
            ShowColour();
            return;
        }
    }
    // Values sent while dragging are stored as well, so the level follows the thumb.
    if (msg.sType == "valuechanged" || msg.sType == "movevaluechanged") {
        for (std::size_t c = 0; c < kSliders.size(); ++c) {
            if (name != kSliders[c]) continue;
            // A matching name whose sender is no slider changes nothing but still ends the message
            // here.
            if (const auto* slider = dynamic_cast<const CSliderUI*>(msg.pSender)) styles_.SetLevel(c, slider->GetValue());
            return;
        }
    }
    if (msg.sType == "killfocus") {
        // A nonzero number means the sender had a name, so `msg.pSender` is not null below.
        if (const std::size_t n = Number(name, kName)) {
            // An emptied name takes the style's default name, in the edit too.
            msg.pSender->SetText(styles_.SetName(n - 1, msg.pSender->GetText()));
            return;
        }
    }
    // Every message not handled above, including a click on any other button, goes to the base
    // window.
    WindowImplBase::Notify(msg);
}

}  // namespace lumora
