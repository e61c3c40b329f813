#pragma once
// The macro memory image a keyboard or mouse plays its macros from, written from
// offset 0. All values little-endian:
//
//   0  AA 55              4  number of macros n       16      n offsets of the records
//   2  total size         6  ten bytes of 0           16+2n   the records back to back
//
// A record is its step count (2 bytes), two bytes of 0, then 4 bytes per step (the
// packed step). The size and offset fields have 16 bits: an image that does not fit
// them is refused, never wrapped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "macros/packed_macro_event.h"

namespace lumora {
class MacroList;
}

namespace lumora {

class MacroImage {
public:
    using Record = std::vector<PackedMacroEvent>;

    static constexpr std::size_t kHeaderSize = 16;
    static constexpr std::size_t kRecordHeaderSize = 4;
    static constexpr std::size_t kMaxSize = 0xFFFF;
    static constexpr std::uint8_t kMagic[2] = {0xAA, 0x55};

    // 16 + 6 × records + 4 × the sum of the step counts.
    static std::uint64_t SizeFor(std::span<const std::size_t> step_counts);
    // Nothing when the image would be larger than kMaxSize.
    static std::optional<std::vector<std::uint8_t>> Build(std::span<const Record> records);
    // The steps of the listed macros, packed, in the order given. A number the list does
    // not have, an identifier that is no plain file name, or a file that cannot be read
    // gives a record without steps, so the positions still match the key map.
    static std::vector<Record> ReadRecords(const MacroList& list, std::span<const int> numbers);

    // The image of the listed macros for a device with `capacity` bytes of macro memory:
    // `image` when it fits; otherwise `excess` = (size − capacity) / 4 + 1, the count the
    // user is told (and no image).
    struct ForDevice {
        std::optional<std::vector<std::uint8_t>> image;
        int excess = 0;
    };
    static ForDevice Prepare(const MacroList& list, std::span<const int> numbers, std::uint32_t capacity);
};

}  // namespace lumora
