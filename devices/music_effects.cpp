/*
 * Turns audio band levels into keyboard light frames in four styles. AddBands raises the bars,
 * peaks and pulse held in EffectState, or feeds ripples, and marks the new levels fresh. Each Turn
 * sinks those values unless fresh levels have just arrived, advances the rainbow counter and
 * redraws the whole frame. Active reports whether another Turn would still change anything.
 * Heights are kept in 1/256 of a light, so a full column is kFullBar.
 */
#include "devices/music_effects.h"

#include <algorithm>

#include "devices/keyboard_light_layout.h"
#include "devices/light_tables.h"
#include "devices/ripple_effects.h"

namespace lumora {
namespace {

using T = LightTables;
using K = KeyboardLightLayout;
constexpr uint16_t kFullBar = MusicEffects::kLight * K::kRows;
// The rainbow style's colours move a wheel step every 4 turns.
constexpr uint16_t kRainbowTurns = 4 * T::kWheelSteps;

// Subtracts without going below zero: Sink(5, 8) gives 0.
uint16_t Sink(uint16_t value, uint16_t fall) { return value > fall ? static_cast<uint16_t>(value - fall) : 0; }

// `to` over `from` by share/256.
Rgb Blend(Rgb from, Rgb to, int share) {
    // Share 0 gives `from` and 256 gives `to`; share 128 between 0 and 200 gives 100.
    const auto mix = [share](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * share / 256); };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

// A dark light is all zero, whatever its alpha.
LedColour Light(Rgb colour, uint8_t alpha) {
    return alpha == 0 || colour == Rgb{} ? LedColour{} : LedColour::Of(colour, alpha);
}

void Put(EffectContext& c, size_t column, size_t row, LedColour colour) {
    const uint8_t light = K::At(column, row);
    // A matrix position whose light index is not below the frame's count is skipped.
    if (light < c.frame.count) c.frame.lights[light] = colour;
}

void Fill(EffectContext& c, LedColour colour) {
    for (size_t light = 0; light < c.frame.count; ++light) c.frame.lights[light] = colour;
}

// The column of the bars that matrix column `x` shows.
size_t BarOf(const EffectContext& c, size_t x) { return c.settings.fx == 1 ? K::kColumns - 1 - x : x; }

Rgb ColumnColour(const EffectContext& c, size_t x) {
    // With the rainbow or multicolour flag, each column takes a wheel colour spaced evenly across
    // the wheel by its position; otherwise every column is the foreground colour.
    return c.music.rainbow || c.settings.multiColor ? T::WheelAt(static_cast<int>(x * T::kWheelSteps / K::kColumns))
                                                    : c.music.foreground;
}

void DrawBars(EffectContext& c, uint8_t alpha) {
    const EffectState& s = c.state;
    const bool rainbow_style = c.music.style == MusicStyle::kRainbow;
    const Rgb background = rainbow_style ? Rgb{} : c.music.background;
    Fill(c, Light(background, alpha));
    for (size_t x = 0; x < K::kColumns; ++x) {
        const size_t bar = BarOf(c, x);
        const int height = s.music.bars[bar];
        // The peak mark shows once the bar has fallen below the light the peak is in.
        const int bar_top = height > 0 ? (height - 1) / MusicEffects::kLight : -1;
        const int peak_top = s.music.peaks[bar] > 0 ? (s.music.peaks[bar] - 1) / MusicEffects::kLight : -1;
        for (size_t up = 0; up < K::kRows; ++up) {
            const size_t row = K::kRows - 1 - up;
            // This is how much of the light `up` the bar covers: a height of 300 gives 256 for row
            // 0 and 44 for row 1.
            const int share = std::clamp(height - static_cast<int>(up * MusicEffects::kLight), 0, 256);
            // A peak is drawn only above the bar's top row, so a peak inside the bar is covered by
            // the bar.
            const bool peak_here = peak_top > bar_top && peak_top == static_cast<int>(up);
            Rgb colour;
            if (peak_here)
                colour = c.music.peak;
            else if (share == 0)
                continue;
            else if (rainbow_style)
                colour = Blend({}, T::WheelAt(s.counter / 4 + static_cast<int>(x * 8 + up * 12)), share);
            else
                colour = Blend(background, ColumnColour(c, x), share);
            Put(c, x, row, Light(colour, alpha));
        }
    }
}

void DrawPulse(EffectContext& c, uint8_t alpha) {
    const int share = c.state.music.pulse;
    // The whole frame first takes the first column's blend. Only with rainbow or multicolour is
    // each matrix light then redrawn in its own column's colour.
    Fill(c, Light(Blend(c.music.background, ColumnColour(c, 0), share), alpha));
    if (!(c.music.rainbow || c.settings.multiColor)) return;
    for (size_t x = 0; x < K::kColumns; ++x)
        for (size_t row = 0; row < K::kRows; ++row)
            Put(c, x, row, Light(Blend(c.music.background, ColumnColour(c, x), share), alpha));
}

void DrawRipples(EffectContext& c, uint8_t alpha) {
    const bool rainbow = c.music.rainbow || c.settings.multiColor;
    for (size_t light = 0; light < c.frame.count; ++light) {
        const int level = c.state.KeyLevel(light);
        const Rgb lit = rainbow ? T::WheelAt(c.state.hues[light]) : c.music.foreground;
        // Adding level >> 7 turns a level of 255 into a share of 256, which gives the lit colour
        // exactly; 128 becomes 129.
        c.frame.lights[light] = Light(Blend(c.music.background, lit, level + (level >> 7)), alpha);
    }
}

}  // namespace

// The columns split the 25 bands into integer ranges that together cover every band. A column
// takes its loudest band, with negative levels counting as 0 because the maximum starts at 0. The
// result is scaled so kFullBand fills the column: a loudest band of 300 gives half of kFullBar,
// and anything above kFullBand is capped.
uint16_t MusicEffects::ColumnHeight(std::span<const int32_t, kBands> bands, size_t column) {
    if (column >= K::kColumns) return 0;
    const size_t first = column * kBands / K::kColumns;
    const size_t last = ((column + 1) * kBands - 1) / K::kColumns;
    int64_t loudest = 0;
    for (size_t b = first; b <= last && b < kBands; ++b) loudest = std::max<int64_t>(loudest, bands[b]);
    return static_cast<uint16_t>(std::min<int64_t>(kFullBar, loudest * kFullBar / kFullBand));
}

void MusicEffects::AddBands(EffectState& s, const MusicStyle& style, std::span<const int32_t, kBands> bands) {
    if (style.style == MusicStyle::kRipples) {
        // The ripple style turns the bands into a single audio level and leaves the bars and the
        // pulse untouched.
        RippleEffects::AddAudioLevel(s, RippleEffects::AudioLevel(bands));
        return;
    }
    for (size_t column = 0; column < K::kColumns; ++column) {
        const uint16_t height = ColumnHeight(bands, column);
        // New levels only ever raise bars and peaks; lowering them is left to the sinking in Turn.
        s.music.bars[column] = std::max(s.music.bars[column], height);
        s.music.peaks[column] = std::max(s.music.peaks[column], height);
    }
    int64_t sum = 0;
    for (int32_t level : bands) sum += std::max(level, 0);
    // Negative levels are dropped, and the mean is scaled so that kFullPulse lights fully: a mean
    // of 200 gives 128. The sum is divided by the band count before scaling.
    const int64_t pulse = std::min<int64_t>(kLight, sum / static_cast<int64_t>(kBands) * kLight / kFullPulse);
    s.music.pulse = std::max(s.music.pulse, static_cast<uint16_t>(pulse));
    // The flag makes the next Turn skip sinking, so the new levels are drawn at their full height.
    s.music.fresh = true;
}

void MusicEffects::Turn(EffectContext& c) {
    EffectState& s = c.state;
    const uint8_t alpha = T::Level(c.settings.light);
    if (c.music.style == MusicStyle::kRipples) {
        RippleEffects::MoveMusicRipple(c);
        DrawRipples(c, alpha);
        return;
    }
    // Sinking happens only when no levels have arrived since the last turn; then bars fall four
    // times as fast as peaks.
    if (!s.music.fresh) {
        for (size_t column = 0; column < K::kColumns; ++column) {
            s.music.bars[column] = Sink(s.music.bars[column], kBarFall);
            s.music.peaks[column] = Sink(s.music.peaks[column], kPeakFall);
        }
        s.music.pulse = Sink(s.music.pulse, kPulseFall);
    }
    s.music.fresh = false;
    // The counter wraps after kRainbowTurns, which is one full rainbow cycle.
    s.counter = static_cast<uint16_t>((s.counter + 1) % kRainbowTurns);
    if (c.music.style == MusicStyle::kPulse)
        DrawPulse(c, alpha);
    else
        DrawBars(c, alpha);
}

bool MusicEffects::Active(const EffectContext& c) {
    const EffectState& s = c.state;
    if (c.music.style == MusicStyle::kRipples) return RippleEffects::KeyboardRipplesActive(s, c.frame.count);
    if (c.music.style == MusicStyle::kPulse) return s.music.pulse != 0;
    const auto up = [](uint16_t v) { return v != 0; };
    // The bars can all be zero while the peaks are still sinking, so both arrays are checked.
    return std::any_of(s.music.bars.begin(), s.music.bars.end(), up) ||
           std::any_of(s.music.peaks.begin(), s.music.peaks.end(), up);
}

}  // namespace lumora
