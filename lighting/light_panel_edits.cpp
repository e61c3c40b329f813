/*
 * Pure functions that turn values read from the lighting panel's controls into bytes of the light
 * and audio-lighting records, and turn the records back into a palette colour. Audio edits go to
 * the foreground or background colour by the record's colour type, which ColourType picks.
 * EnterGameMode and LeaveGameMode share `oldLedmode`, so a leave restores what the first pending
 * enter kept.
 */
#include "lighting/light_panel_edits.h"

#include <cctype>

namespace lumora {

LightPanelEdits::Channel LightPanelEdits::ParseChannel(std::string_view text) {
    // Whitespace alone, such as " ", gets past this check and reaches the digit check, so it is 0
    // and stays as typed.
    if (text.empty()) return {0, std::string("0")};
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const size_t digits = i;
    unsigned value = 0;
    // Stops counting at 256: any longer number is above the limit anyway.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        if (value < 256) value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // No digit after the spaces and optional sign, as in "abc" or "-", leaves the text as typed.
    if (i == digits) return {0, std::nullopt};
    // "-12" is 0 and the edit shows "0", while "-0" is 0 and stays.
    if (negative && value != 0) return {0, std::string("0")};
    // "2999" reads 2, 29, 299 and then stops growing, so it saturates to 255 and the edit shows
    // "255".
    if (value > 255) return {255, std::string("255")};
    return {static_cast<std::uint8_t>(value), std::nullopt};
}

bool LightPanelEdits::StorePosition(int position, std::uint8_t& byte) {
    // 255 is refused along with -1, so the byte never receives 255 from here.
    if (position < 0 || position >= 255) return false;
    byte = static_cast<std::uint8_t>(position);
    return true;
}

std::uint32_t LightPanelEdits::Argb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
    return 0xFF000000u | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
}

void LightPanelEdits::SetColour(LightInfo& info, std::uint32_t argb) {
    info.red = static_cast<std::uint8_t>(argb >> 16);
    info.green = static_cast<std::uint8_t>(argb >> 8);
    info.blue = static_cast<std::uint8_t>(argb);
    info.multiColor = 0;
}

bool LightPanelEdits::SetChannel(LightInfo& info, int channel, std::uint8_t value) {
    std::uint8_t* bytes[] = {&info.red, &info.green, &info.blue};
    if (channel < 0 || channel > 2) return false;
    *bytes[channel] = value;
    info.multiColor = 0;
    return true;
}

std::uint8_t LightPanelEdits::ColourType(bool background_checked, bool foreground_checked, std::uint8_t previous) {
    // With both boxes checked, previous 1 means background was checked last and gives 0, while
    // previous 0 gives 1; background alone gives 0, and foreground alone or neither gives 1.
    return background_checked && (previous == 1 || !foreground_checked) ? 0 : 1;
}

void LightPanelEdits::SetAudioColour(AudioLightInfo& info, std::uint32_t argb, bool clears_rainbow) {
    const auto r = static_cast<std::uint8_t>(argb >> 16);
    const auto g = static_cast<std::uint8_t>(argb >> 8);
    const auto b = static_cast<std::uint8_t>(argb);
    if (info.colorTypeFlags == 1) {
        info.fgColorR = r;
        info.fgColorG = g;
        info.fgColorB = b;
        if (clears_rainbow) info.sevenColorFlags = 0;
    } else {
        info.bkColorR = r;
        info.bkColorG = g;
        info.bkColorB = b;
    }
}

bool LightPanelEdits::SetAudioChannel(AudioLightInfo& info, int channel, std::uint8_t value) {
    if (channel < 0 || channel > 2) return false;
    if (info.colorTypeFlags == 1) {
        std::uint8_t* bytes[] = {&info.fgColorR, &info.fgColorG, &info.fgColorB};
        *bytes[channel] = value;
        // Unlike SetAudioColour, a typed foreground channel always clears the rainbow flag.
        info.sevenColorFlags = 0;
    } else {
        std::uint8_t* bytes[] = {&info.bkColorR, &info.bkColorG, &info.bkColorB};
        *bytes[channel] = value;
    }
    return true;
}

std::uint32_t LightPanelEdits::AudioArgb(const AudioLightInfo& info) {
    return info.colorTypeFlags == 1 ? Argb(info.fgColorR, info.fgColorG, info.fgColorB)
                                    : Argb(info.bkColorR, info.bkColorG, info.bkColorB);
}

void LightPanelEdits::EnterGameMode(LightInfo& info, std::uint8_t mode, bool switch_pending) {
    // User mode 5, then game messages 10 and 12: the first message keeps 5 as the old mode, the
    // second finds a switch pending and leaves it, so LeaveGameMode returns to 5.
    if (!switch_pending) info.oldLedmode = info.selectItem;
    info.selectItem = mode;
}

}  // namespace lumora
