#pragma once
// What the lighting panel's handlers store: the changes they make to the light settings
// and audio-lighting records, without any control. The panel reads its controls, calls
// these and shows the result.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "profiles/profile_records.h"

namespace lumora {

class LightPanelEdits {
public:
    // A colour channel typed into an edit.
    struct Channel {
        std::uint8_t value = 0;
        // The text the edit must show instead of what was typed (nothing: leave it).
        std::optional<std::string> shown;
    };
    // Decimal text to a channel: above 255 saturates to 255 and a negative number to 0
    // (the edit then shows the limit), an empty edit is 0 and shows "0", text that does
    // not start with a number is 0 and stays. Any number of digits is read without overflow.
    static Channel ParseChannel(std::string_view text);

    // A list position to store as a record byte: no selection (-1) or a position that
    // does not fit below 255 changes nothing. True when `byte` was set.
    static bool StorePosition(int position, std::uint8_t& byte);

    // 0xFF000000 + red × 65536 + green × 256 + blue, as the palettes and swatches take it.
    static std::uint32_t Argb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    static std::uint32_t Argb(const LightInfo& info) { return Argb(info.red, info.green, info.blue); }

    // A single colour (palette, preset or typed channel): the colour set and the
    // multicolour flag cleared.
    static void SetColour(LightInfo& info, std::uint32_t argb);
    // Channel 0 red, 1 green, 2 blue; any other changes nothing and returns false.
    static bool SetChannel(LightInfo& info, int channel, std::uint8_t value);

    // Which audio colour the colour controls edit (1 foreground, 0 background), from the
    // two check boxes and the type shown before: when both are checked, the one checked last wins.
    static std::uint8_t ColourType(bool background_checked, bool foreground_checked, std::uint8_t previous);
    // The colour of the audio record's current type; a preset or typed foreground colour
    // also clears the rainbow flag.
    static void SetAudioColour(AudioLightInfo& info, std::uint32_t argb, bool clears_rainbow);
    static bool SetAudioChannel(AudioLightInfo& info, int channel, std::uint8_t value);
    // The colour of the record's current type, as a palette colour.
    static std::uint32_t AudioArgb(const AudioLightInfo& info);

    // A game message switches the page to `mode`. The user's mode is kept as the old mode
    // only when no game switch is already pending, so a run of messages still returns to it.
    static void EnterGameMode(LightInfo& info, std::uint8_t mode, bool switch_pending);
    // The timer after a game message: back to the old mode.
    static void LeaveGameMode(LightInfo& info) { info.selectItem = info.oldLedmode; }
};

}  // namespace lumora
