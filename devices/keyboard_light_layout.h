#pragma once
// Where the keyboard's lights sit: the LED matrix of 23 columns by 6 rows of light
// indexes (170 = no light), and the orders and groups the keyboard effects walk that
// this model's geometry gives: the diagonal bands, the spiral, the sweep order and the
// tables of the show sequence. Light indexes 0 to 125 are keys, 126 to 131 extra lights.

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumora {

class KeyboardLightLayout {
public:
    static constexpr size_t kColumns = 23;
    static constexpr size_t kRows = 6;
    static constexpr uint8_t kNoLight = 170;
    static constexpr size_t kKeys = 126;
    static constexpr size_t kLights = 170;
    static constexpr size_t kBands = 12;
    static constexpr size_t kShowSteps = 20;
    static constexpr size_t kShowPairs = 16;

    using Column = std::array<uint8_t, kRows>;
    static const std::array<Column, kColumns>& Matrix();
    static uint8_t At(size_t column, size_t row) { return column < kColumns && row < kRows ? Matrix()[column][row] : kNoLight; }
    // The matrix place of a light; false for lights outside the matrix.
    static bool Place(size_t light, size_t* column, size_t* row);
    // The diagonal band (0 to 11) of a light in the matrix, else kBands.
    static uint8_t Band(size_t light);
    // The 126 keys from the outside of the matrix inwards, clockwise.
    static const std::array<uint8_t, kKeys>& Spiral();
    // All 170 light indexes: the matrix column by column, down and up in turn, then the rest.
    static const std::array<uint8_t, kLights>& Sweep();
    // Show sequence: six lights per step (a column each), then pairs closing in from both sides.
    static const std::array<std::array<uint8_t, kRows>, kShowSteps>& ShowColumns();
    static const std::array<std::array<uint8_t, 2>, kShowPairs>& ShowPairs();
};

}  // namespace lumora
