/*
 * Routes lighting-panel notifications to handlers that edit a page's LightInfo or AudioLightInfo
 * and push it out. It also drives synchronised lighting across device pages. A panel row runs only
 * when the sender lies inside both a COrvaneUSBDevice page and a CLightControlUI panel. Most edits
 * read the page's current record, change one field, usually take the page out of sync, and pass
 * the record to Apply. SyncLightingToAll creates one SyncPage adapter per following open page. It
 * registers the adapter with the SyncLighting thread and keeps it in sync_pages_ for this object's
 * lifetime.
 */
#include "app/light_actions.h"

#include <array>

#include "app/device_hub.h"
#include "app/main_wnd.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_device.h"
#include "devices/orvane_usb_device.h"
#include "lighting/light_control_ui.h"
#include "lighting/light_mode_layout.h"
#include "lighting/light_panel_edits.h"
#include "lighting/sync_effect_map.h"
#include "platform/logger.h"
#include "ui/check_box_ui.h"
#include "ui/color_palette_ui.h"
#include "ui/color_select_dialog.h"

namespace lumora {
namespace {

constexpr const char* kTag = "lighting";
// The function page of the profile panel's lighting tab ("deng_Op_tab").
constexpr int kLightingFunctionPage = 1;

// Includes the control itself, then walks parents until a dynamic_cast to T succeeds. Returns null
// at the root.
template <typename T>
T* Ancestor(CControlUI* control) {
    for (CControlUI* c = control; c; c = c->GetParent()) {
        if (auto* found = dynamic_cast<T*>(c)) return found;
    }
    return nullptr;
}

}  // namespace

// A device page as the synchronisation thread sees it.
class LightActions::SyncPage final : public SyncLighting::Page {
public:
    // The panel kind is read once here and then returned unchanged by Kind().
    explicit SyncPage(COrvaneUSBDevice& page) : page_(page), kind_(page.PanelKind()) {}
    int Kind() const override { return kind_; }
    bool Opened() const override { return page_.CommandTransport().Opened(); }
    bool Synced() const override { return page_.CommandTransport().Synced(); }
    // Sets every LED of the page to one colour, then wakes the streamer so the new colours go out.
    void SetAllLeds(LedColour colour) override {
        for (int i = 0; i < page_.LedCount(); ++i) page_.SetLedColour(i, colour);
        page_.Streamer().Wake();
    }

private:
    COrvaneUSBDevice& page_;
    const int kind_;
};

LightActions::LightActions(CMainWnd& window) : window_(window) {}

// The destructor body runs before any member is destroyed. sync_pages_ is declared after sync_, so
// it is destroyed first.
LightActions::~LightActions() { StopSync(); }

bool LightActions::StartSync() { return sync_.Start(); }

void LightActions::StopSync() { sync_.Stop(); }

COrvaneUSBDevice* LightActions::PageOf(CControlUI* control) { return Ancestor<COrvaneUSBDevice>(control); }

CLightControlUI* LightActions::PanelOf(CControlUI* control) { return Ancestor<CLightControlUI>(control); }

void LightActions::AddRoutes(NotifyRouter& router) {
    using Match = NotifyRouter::Match;
    using Row = NotifyRouter::Row;
    // Every row acts on the page and the panel the control lies in.
    auto on = [](auto handler) {
        // The handler receives the page, the panel, the message and the router's number,
        // unchanged.
        return [handler](TNotifyUI& msg, int number) {
            COrvaneUSBDevice* page = PageOf(msg.pSender);
            CLightControlUI* panel = PanelOf(msg.pSender);
            if (page && panel) handler(*page, *panel, msg, number);
        };
    };
    auto add = [&router, &on](std::string_view type, std::string_view name, auto handler) {
        // Every row added this way is a Match::Name row at stage 1 with true as its last field.
        router.Add(type, 1, Row{Match::Name, std::string(name), nullptr, on(handler), true});
    };
    using Page = COrvaneUSBDevice;
    using Panel = CLightControlUI;
    add("itemselect", "light_combo_modeSelect", [this](Page& p, Panel& l, TNotifyUI&, int) { ModeChosen(p, l); });
    add("valuechanged", "deng_light_slider", [this](Page& p, Panel& l, TNotifyUI&, int) { LevelChanged(p, l, false); });
    add("valuechanged", "deng_speed_slider", [this](Page& p, Panel& l, TNotifyUI&, int) { LevelChanged(p, l, true); });
    // The left direction check stores 1 in info.fx and the right one stores 0.
    add("selectchanged", "deng_FXL_check", [this](Page& p, Panel& l, TNotifyUI&, int) { DirectionChosen(p, l, 1); });
    add("selectchanged", "deng_FXR_check", [this](Page& p, Panel& l, TNotifyUI&, int) { DirectionChosen(p, l, 0); });
    add("selectchanged", "deng_7color_check", [this](Page& p, Panel& l, TNotifyUI&, int) { MulticolourChanged(p, l); });
    add("itemselect", "light_combo_ZZCCmodeSelect", [this](Page& p, Panel& l, TNotifyUI&, int) { SubModeChosen(p, l); });
    add("itemselect", "light_combo_custommodeSelect",
        [this](Page& p, Panel& l, TNotifyUI&, int) { CustomGroupChosen(p, l); });
    add("colorchanged", "deng_Color_Pallet",
        [this](Page& p, Panel& l, TNotifyUI&, int) { ColourChosen(p, l, l.PaletteColour(), true, false); });
    // Preset buttons are matched by prefix, and their colour comes from the button's name.
    // leaves_sync is false, so a preset keeps synchronised lighting. The colour goes to the
    // palette. A palette change instead leaves sync and sets the swatch.
    router.Add("click", 1, Row{Match::Prefix, "color_option_", nullptr,
                               on([this](Page& p, Panel& l, TNotifyUI& msg, int) {
                                   ColourChosen(p, l, l.PresetColour(msg.pSender->GetName()), false, true);
                               }),
                               true});
    const std::array<std::string_view, 3> edits = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
    // One killfocus row per channel edit. c is 0, 1 or 2 in the array's R, G, B order.
    for (int c = 0; c < 3; ++c)
        add("killfocus", edits[static_cast<size_t>(c)],
            [this, c](Page& p, Panel& l, TNotifyUI& msg, int) { ChannelTyped(p, l, *msg.pSender, c); });
    add("click", "deng_same_mode", [this](Page& p, Panel&, TNotifyUI&, int) { SyncLightingToAll(p); });
    // The keyboard's custom colours: the fill buttons and the keys of its picture while
    // the lighting page shows (the key panel takes the click as well, a stage before).
    add("click", "custom_bright_color_btn", [](Page& p, Panel&, TNotifyUI&, int) {
        // On a page that is not a keyboard, these buttons do nothing.
        if (auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(&p)) keyboard->FillCustomColours(true);
    });
    add("click", "custom_off_color_btn", [](Page& p, Panel&, TNotifyUI&, int) {
        if (auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(&p)) keyboard->FillCustomColours(false);
    });
    // A drag over the picture paints every key it crosses ("keypaint", from the window).
    auto paint_key = [](TNotifyUI& msg, int n) {
        auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(PageOf(msg.pSender));
        if (keyboard && keyboard->GetFunctionPage() == kLightingFunctionPage) keyboard->PaintCustomKey(n);
    };
    // A key click (stage 2) and a keypaint (stage 0) share one handler. The router's number picks
    // the key. Nothing is painted unless the keyboard shows function page 1.
    router.Add("click", 2, Row{Match::Prefix, "key_", nullptr, paint_key, false});
    router.Add("keypaint", 0, Row{Match::Prefix, "key_", nullptr, paint_key, true});
    // The mouse's lights, clicked or dragged over: both rows along its sides and the logo.
    auto paint_light = [](CControlUI* sender, int light) {
        auto* mouse = dynamic_cast<COrvaneMouseDevice*>(PageOf(sender));
        if (mouse && mouse->GetFunctionPage() == kLightingFunctionPage) mouse->PaintLight(light);
    };
    // For both event types there are two prefix rows ("light_" and "light_0_") passing the
    // router's number, plus a "logo" row passing kLogoLight. That makes six rows.
    for (const char* type : {"click", "keypaint"}) {
        for (const char* row : {"light_", "light_0_"})
            router.Add(type, 0,
                       Row{Match::Prefix, row, nullptr,
                           [paint_light](TNotifyUI& msg, int n) { paint_light(msg.pSender, n); }, true});
        router.Add(type, 0,
                   Row{Match::Name, "logo", nullptr,
                       [paint_light](TNotifyUI& msg, int) { paint_light(msg.pSender, COrvaneMouseDevice::kLogoLight); },
                       true});
    }
    // The swatches open the colour palette window; a confirmed colour counts as chosen in the palette.
    add("click", "deng_colordp_btn", [this](Page& p, Panel& l, TNotifyUI&, int) {
        // A confirmed colour both leaves sync and goes to the palette. A cancelled dialog changes
        // nothing.
        if (const auto colour = AskColour(l.PaletteColour())) ColourChosen(p, l, *colour, true, true);
    });
    add("click", "deng_audiocolordp_btn", [this](Page& p, Panel& l, TNotifyUI&, int) {
        const auto colour = AskColour(l.AudioPaletteColour());
        if (!colour) return;
        // The dialog's colour is stored with false as the last flag. The audio preset buttons
        // below pass true.
        AudioChanged(p, true, [c = *colour](AudioLightInfo& r) { LightPanelEdits::SetAudioColour(r, c, false); });
        p.SetAudioLightSettings(p.AudioLightSettings());  // the panel shows the new colour
    });

    // Audio lighting: the record is read back from the panel, changed and stored.
    auto audio = [this](Page& p, Panel&, TNotifyUI&, int) { AudioChanged(p, true, [](AudioLightInfo&) {}); };
    add("itemselect", "light_combo_audiomodeSelect", audio);
    add("selectchanged", "deng_7audiocolor_check", audio);
    auto type = [this](Page& p, Panel&, TNotifyUI&, int) { AudioChanged(p, false, [](AudioLightInfo&) {}); };
    add("selectchanged", "audio_BkColor_check", type);
    add("selectchanged", "audio_FgColor_check", type);
    add("colorchanged", "deng_audioColor_Pallet", [this](Page& p, Panel& l, TNotifyUI&, int) {
        const std::uint32_t colour = l.AudioPaletteColour();
        AudioChanged(p, true, [colour](AudioLightInfo& r) { LightPanelEdits::SetAudioColour(r, colour, false); });
    });
    router.Add("click", 1, Row{Match::Prefix, "audiocolor_option_", nullptr,
                               on([this](Page& p, Panel& l, TNotifyUI& msg, int) {
                                   const std::uint32_t colour = l.PresetColour(msg.pSender->GetName());
                                   AudioChanged(p, true, [colour](AudioLightInfo& r) {
                                       LightPanelEdits::SetAudioColour(r, colour, true);
                                   });
                               }),
                               true});
    const std::array<std::string_view, 3> audio_edits = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
    for (int c = 0; c < 3; ++c)
        add("killfocus", audio_edits[static_cast<size_t>(c)], [this, c](Page& p, Panel&, TNotifyUI& msg, int) {
            const std::uint8_t value = LightPanelEdits::ParseChannel(msg.pSender->GetText()).value;
            AudioChanged(p, false, [c, value](AudioLightInfo& r) { LightPanelEdits::SetAudioChannel(r, c, value); });
        });
}

std::optional<std::uint32_t> LightActions::AskColour(std::uint32_t start) {
    // Alpha is stripped before the dialog. Only a result of 1 counts as confirmed. The answer gets
    // alpha 0xFF, so a start of 0x12345678 shows 0x345678, and an answer of 0xABCDEF returns
    // 0xFFABCDEF. A result is therefore never 0.
    const ColorSelectResult answer = CColorSelectDialog::Show(&window_, window_.Dpi(), start & 0xFFFFFFu);
    if (answer.result != 1) return std::nullopt;
    return 0xFF000000u | (answer.colour & 0xFFFFFFu);
}

void LightActions::Apply(COrvaneUSBDevice& page, const LightInfo& info) {
    // The order is: store the record on the page, save the profile, apply the profile lighting,
    // then write to the device with the window's screen size.
    page.SetLightSettings(info);
    page.SaveProfile();
    page.ApplyProfileLighting();
    page.WriteDeviceSettings(0, 0, 1, window_.ScreenWidth(), window_.ScreenHeight());
}

// Clears the transport's synced flag, the same flag SyncPage::Synced reads for the sync thread.
void LightActions::LeaveSync(COrvaneUSBDevice& page) { page.CommandTransport().SetSynced(false); }

void LightActions::ModeChosen(COrvaneUSBDevice& page, CLightControlUI& panel) {
    LightInfo info = page.GetLightSettings();
    const int position = panel.SelectedMode();
    // When StorePosition rejects the position, the handler returns before sync is left, the panel
    // changes or anything is written.
    if (!LightPanelEdits::StorePosition(position, info.selectItem)) return;
    LeaveSync(page);
    panel.SelectMode(position);
    Apply(page, info);
}

void LightActions::LevelChanged(COrvaneUSBDevice& page, CLightControlUI& panel, bool speed) {
    LightInfo info = page.GetLightSettings();
    const int value = speed ? panel.Speed() : panel.Brightness();
    if (!LightPanelEdits::StorePosition(value, speed ? info.speed : info.light)) return;
    LeaveSync(page);
    Apply(page, info);
}

void LightActions::DirectionChosen(COrvaneUSBDevice& page, CLightControlUI& panel, int direction) {
    // Not range-checked like the slider values: the direction is cast straight to uint8 for
    // info.fx.
    panel.SetDirection(direction);
    LeaveSync(page);
    LightInfo info = page.GetLightSettings();
    info.fx = static_cast<std::uint8_t>(direction);
    Apply(page, info);
}

void LightActions::MulticolourChanged(COrvaneUSBDevice& page, CLightControlUI& panel) {
    LeaveSync(page);
    LightInfo info = page.GetLightSettings();
    info.multiColor = panel.Multicolour() ? 1 : 0;
    Apply(page, info);
}

void LightActions::SubModeChosen(COrvaneUSBDevice& page, CLightControlUI& panel) {
    // Only a keyboard panel has sub-modes. Unlike the other edits, this one does not call
    // LeaveSync.
    if (panel.PanelKind() != LightModeLayout::kKeyboard) return;
    LightInfo info = page.GetLightSettings();
    if (!LightPanelEdits::StorePosition(panel.SelectedSubMode(), info.zzccLedMode)) return;
    Apply(page, info);  // the sub-mode keeps synchronised lighting
}

void LightActions::CustomGroupChosen(COrvaneUSBDevice& page, CLightControlUI& panel) {
    auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(&page);
    if (!keyboard || panel.PanelKind() != LightModeLayout::kKeyboard) return;
    LightInfo info = page.GetLightSettings();
    if (!LightPanelEdits::StorePosition(panel.SelectedCustomGroup(), info.customGroup)) return;
    keyboard->SelectCustomGroup(info.customGroup);
    // The same steps as Apply except ApplyProfileLighting. The keyboard reloads the group's
    // colours itself afterwards.
    page.SetLightSettings(info);
    page.SaveProfile();
    page.WriteDeviceSettings(0, 0, 1, window_.ScreenWidth(), window_.ScreenHeight());
    // The group's colours go to the keyboard and the preview.
    keyboard->ReloadCustomColours();
}

void LightActions::ColourChosen(COrvaneUSBDevice& page, CLightControlUI& panel, std::uint32_t argb, bool leaves_sync,
                                bool to_palette) {
    if (argb == 0) return;  // no such preset button
    LightInfo info = page.GetLightSettings();
    LightPanelEdits::SetColour(info, argb);
    if (leaves_sync) LeaveSync(page);
    panel.SetChannels(argb);
    // A single colour always turns multicolour off on the panel.
    panel.SetMulticolour(false);
    if (to_palette) panel.SetPaletteColour(argb);
    else panel.SetSwatchColour(argb);
    Apply(page, info);
}

void LightActions::ChannelTyped(COrvaneUSBDevice& page, CLightControlUI& panel, CControlUI& edit, int channel) {
    // When parsing produced a display form, the edit shows it. The parsed value is what gets
    // stored.
    const LightPanelEdits::Channel typed = LightPanelEdits::ParseChannel(edit.GetText());
    if (typed.shown) edit.SetText(*typed.shown);
    LightInfo info = page.GetLightSettings();
    LightPanelEdits::SetChannel(info, channel, typed.value);
    LeaveSync(page);
    panel.SetMulticolour(false);
    // The palette shows the record's colour after the one channel has changed.
    panel.SetPaletteColour(LightPanelEdits::Argb(info));
    Apply(page, info);
}

template <typename Change>
void LightActions::AudioChanged(COrvaneUSBDevice& page, bool take_swatch, Change change) {
    // Stores, saves and applies the audio record, but unlike Apply it does not call
    // WriteDeviceSettings.
    AudioLightInfo info = page.GetAudioLightSettings(take_swatch ? 1 : 0);
    change(info);
    page.SetAudioLightSettings(info);
    page.SaveProfile();
    page.ApplyProfileLighting();
}

std::vector<COrvaneUSBDevice*> LightActions::AllPages() const {
    std::vector<COrvaneUSBDevice*> pages;
    using Family = DeviceHub::Family;
    // Pages are collected family by family: keyboards, mice, mouse pads, then headsets.
    for (Family family : {Family::Keyboard, Family::Mouse, Family::MousePad, Family::Headset})
        for (COrvaneUSBDevice* page : window_.Devices().FamilyPages(family)) pages.push_back(page);
    return pages;
}

bool LightActions::SyncLightingToAll(COrvaneUSBDevice& source) {
    const LightInfo record = source.GetLightSettings();
    // The effect depends on the source's panel kind and selected mode. When the mode has none, the
    // method returns false and no page changes.
    const auto effect = SyncEffectMap::EffectOf(source.PanelKind(), record.selectItem);
    if (!effect) {
        LOG_INFO(kTag, "%s: mode %d has no synchronised form", source.KindName().c_str(), record.selectItem);
        return false;
    }
    // The source page is also in AllPages, so it is treated like the others. Closed pages are
    // skipped, and so are pages for which Follow returns nothing.
    for (COrvaneUSBDevice* page : AllPages()) {
        if (!page->CommandTransport().Opened()) continue;
        const auto follows = SyncEffectMap::Follow(record, *effect, page->PanelKind(), page->GetLightSettings());
        if (!follows) continue;
        // operator[] inserts an empty slot the first time a page appears. The adapter is created
        // and handed to the sync thread only once, and it stays even after the page leaves sync.
        auto& entry = sync_pages_[page];
        if (!entry) {
            entry = std::make_unique<SyncPage>(*page);
            sync_.AddPage(entry.get());
        }
        // The page is marked synced before its panel shows the followed record and before that
        // record is applied.
        page->CommandTransport().SetSynced(true);
        if (ILightingPanel* panel = page->LightingPanel()) panel->ShowLightSettings(*follows);
        Apply(*page, *follows);
    }
    // The thread's settings come from the source's record and effect. The method returns true even
    // when no other page followed.
    sync_.SetSettings(SyncRenderer::Settings::From(record, *effect));
    return true;
}

void LightActions::SetSyncAvailable(bool available) {
    sync_available_ = available;
    for (COrvaneUSBDevice* page : AllPages()) {
        if (ILightingPanel* panel = page->LightingPanel()) panel->SetSyncOffered(available);
        // Withdrawing the offer takes every page out of sync. Offering it again does not put any
        // page back.
        if (!available) LeaveSync(*page);
    }
}

}  // namespace lumora
