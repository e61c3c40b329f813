#pragma once
// The keyboard's music mode (position 29): the 25 audio band levels drawn in the
// profile's audio style. Spectrum: a bar per matrix column, from the bottom row up, in
// the foreground colour (wheel colours by column with the rainbow flag) over the
// background colour, each with a peak mark in the selected audio style's colour that
// sinks more slowly. Pulse: every light between the background and the foreground
// colour by the overall level. Ripples: the levels start ripples (RippleEffects),
// drawn in the foreground colour over the background. Rainbow: the bars in wheel
// colours that move, over dark lights, with the peak marks.
//
// New levels lift the bars, the peaks and the pulse and are drawn at once; every
// further turn (two counted ticks, 4 ms, the mode's threshold) they sink, so the lights settle back smoothly
// when the sound stops and then stand still. Direction 1 puts the low bands on the
// right. Nothing here allocates.

#include <cstdint>
#include <span>

#include "devices/effect_state.h"

namespace lumora {

class MusicEffects {
public:
    static constexpr size_t kBands = 25;
    static constexpr uint16_t kLight = 256;  // one light's share of a bar or of the pulse
    // A band level that fills a column (6 lights), and an average level that lights
    // the pulse fully: loud beats in music move the reduced levels by about this much.
    static constexpr int64_t kFullBand = 600;
    static constexpr int64_t kFullPulse = 400;
    // How far bars, peaks and the pulse sink per turn: a full bar in about 0.8 s, a
    // peak in 3 s, the pulse in 0.5 s.
    static constexpr uint16_t kBarFall = 8;
    static constexpr uint16_t kPeakFall = 2;
    static constexpr uint16_t kPulseFall = 2;

    // The height (in 1/256 of a light) of each band column: the loudest band it covers.
    static uint16_t ColumnHeight(std::span<const int32_t, kBands> bands, size_t column);
    // Takes a spectrum's levels in the style given.
    static void AddBands(EffectState& s, const MusicStyle& style, std::span<const int32_t, kBands> bands);
    // One turn: sinks and draws.
    static void Turn(EffectContext& c);
    // Whether a turn would still change the lights.
    static bool Active(const EffectContext& c);
};

}  // namespace lumora
