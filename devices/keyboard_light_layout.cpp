/*
 * Holds the keyboard's LED matrix and derives from it the lookups its effects walk: the matrix
 * place of each light, diagonal bands, the spiral order, the snake-shaped sweep order and the two
 * tables of the show sequence. Each derived table is a function-local static filled by a lambda on
 * first use and returned by reference after that. Cells holding N (kNoLight, 170, equal to
 * kLights) mark places without a light, and every walk drops them by comparing against kLights or
 * kKeys.
 */
#include "devices/keyboard_light_layout.h"

namespace lumora {
namespace {

using Layout = KeyboardLightLayout;
// A short name so that the empty cells stand out in the table below.
constexpr uint8_t N = Layout::kNoLight;

// Indexed [column][row], six rows per column. For example, column 1 is N, 0, 42, 63, 84, 105, so
// light 42 sits at column 1, row 2.
constexpr std::array<Layout::Column, Layout::kColumns> kMatrix = {{
    {N, 120, 121, 122, 123, 124}, {N, 0, 42, 63, 84, 105},       {21, 22, 43, 64, 102, 106},
    {1, 23, 44, 65, 85, 20},      {2, 24, 45, 66, 86, 107},      {3, 25, 46, 67, 87, 126},
    {4, 26, 47, 68, 88, 127},     {18, 27, 48, 69, 89, 108},     {5, 28, 49, 70, 90, 128},
    {6, 29, 50, 71, 91, 129},     {7, 30, 51, 72, 92, 109},      {8, 31, 52, 73, 93, 125},
    {9, 32, 53, 74, 94, 110},     {10, 33, 54, 62, 100, 111},    {11, 34, 55, 75, 19, 130},
    {12, 101, 103, 79, 95, 112},  {13, 35, 56, 82, 80, 113},     {14, 36, 57, 83, 96, 114},
    {15, 37, 58, 17, 81, 115},    {N, 38, 59, 76, 97, 116},      {N, 39, 60, 77, 98, 104},
    {N, 40, 61, 78, 99, 117},     {N, 41, 16, 119, 118, 131},
}};

// The matrix turned around and indexed by light number; placed stays false for any light that no
// cell names.
struct Places {
    std::array<uint8_t, Layout::kLights> column{};
    std::array<uint8_t, Layout::kLights> row{};
    std::array<bool, Layout::kLights> placed{};
};

const Places& MatrixPlaces() {
    static const Places places = [] {
        Places p;
        for (size_t c = 0; c < Layout::kColumns; ++c)
            for (size_t r = 0; r < Layout::kRows; ++r) {
                const uint8_t light = kMatrix[c][r];
                // Skips the N cells, which would otherwise index one past the end of these arrays.
                if (light >= Layout::kLights) continue;
                p.column[light] = static_cast<uint8_t>(c);
                p.row[light] = static_cast<uint8_t>(r);
                p.placed[light] = true;
            }
        return p;
    }();
    return places;
}

}  // namespace

const std::array<Layout::Column, Layout::kColumns>& KeyboardLightLayout::Matrix() { return kMatrix; }

// Either pointer may be null when only one coordinate is wanted.
bool KeyboardLightLayout::Place(size_t light, size_t* column, size_t* row) {
    if (light >= kLights || !MatrixPlaces().placed[light]) return false;
    if (column) *column = MatrixPlaces().column[light];
    if (row) *row = MatrixPlaces().row[light];
    return true;
}

// Column 0, row 0 gives band 0, and column 22, row 5 gives (44 + 5) × 12 / 50 = 11, so matrix
// lights fall in bands 0 to 11.
uint8_t KeyboardLightLayout::Band(size_t light) {
    size_t column = 0, row = 0;
    if (!Place(light, &column, &row)) return kBands;
    // Bands slant down to the right: two columns weigh as much as one row.
    return static_cast<uint8_t>((2 * column + row) * kBands / (2 * kColumns + kRows - 2));
}

// Peels the matrix ring by ring: the top row left to right, the right column down, the bottom row
// right to left, then the left column up. The top < bottom and left < right checks keep a single
// leftover row or column from being walked twice. Only light numbers below kKeys are kept, so the
// extra lights 126 to 131 and empty cells are left out.
const std::array<uint8_t, Layout::kKeys>& KeyboardLightLayout::Spiral() {
    static const auto spiral = [] {
        std::array<uint8_t, kKeys> order{};
        size_t n = 0;
        int left = 0, right = static_cast<int>(kColumns) - 1, top = 0, bottom = static_cast<int>(kRows) - 1;
        auto take = [&](int c, int r) {
            const uint8_t light = kMatrix[static_cast<size_t>(c)][static_cast<size_t>(r)];
            if (light < kKeys && n < kKeys) order[n++] = light;
        };
        while (left <= right && top <= bottom) {
            for (int c = left; c <= right; ++c) take(c, top);
            for (int r = top + 1; r <= bottom; ++r) take(right, r);
            if (top < bottom)
                for (int c = right - 1; c >= left; --c) take(c, bottom);
            if (left < right)
                for (int r = bottom - 1; r > top; --r) take(left, r);
            ++left, --right, ++top, --bottom;
        }
        return order;
    }();
    return spiral;
}

// Even columns run from row 0 to row 5 and odd ones back from row 5 to row 0, making a snake.
// Lights that no cell names are appended in rising order, so each of the 170 indexes is listed.
const std::array<uint8_t, Layout::kLights>& KeyboardLightLayout::Sweep() {
    static const auto sweep = [] {
        std::array<uint8_t, kLights> order{};
        std::array<bool, kLights> taken{};
        size_t n = 0;
        for (size_t c = 0; c < kColumns; ++c)
            for (size_t i = 0; i < kRows; ++i) {
                const uint8_t light = kMatrix[c][c % 2 == 0 ? i : kRows - 1 - i];
                if (light >= kLights) continue;
                order[n++] = light;
                taken[light] = true;
            }
        for (size_t light = 0; light < kLights; ++light)
            if (!taken[light]) order[n++] = static_cast<uint8_t>(light);
        return order;
    }();
    return sweep;
}

// Step i is matrix column i + 1, so the steps cover columns 1 to 20.
const std::array<std::array<uint8_t, Layout::kRows>, Layout::kShowSteps>& KeyboardLightLayout::ShowColumns() {
    static const auto steps = [] {
        std::array<std::array<uint8_t, kRows>, kShowSteps> s{};
        for (size_t i = 0; i < kShowSteps; ++i) s[i] = kMatrix[i + 1];
        return s;
    }();
    return steps;
}

const std::array<std::array<uint8_t, 2>, Layout::kShowPairs>& KeyboardLightLayout::ShowPairs() {
    static const auto pairs = [] {
        std::array<std::array<uint8_t, 2>, kShowPairs> p{};
        // Rows 2 and 3, from the outer columns towards the middle.
        for (size_t i = 0; i < kShowPairs; ++i) {
            const size_t row = i < 8 ? 2 : 3;
            const size_t step = i % 8;
            // Step 0 of row 2 pairs column 1 with column 21 (lights 42 and 61); step 7 pairs
            // column 8 with column 14.
            p[i] = {kMatrix[1 + step][row], kMatrix[kColumns - 2 - step][row]};
        }
        return p;
    }();
    return pairs;
}

}  // namespace lumora
