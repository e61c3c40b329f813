/*
 * Builds the little-endian macro memory image out of packed macro steps. ReadRecords loads and
 * packs each listed macro, SizeFor counts the bytes an image needs, and Build lays out the header,
 * the offset table and the records. Prepare chains the three for one device: it checks the size
 * against the device's capacity before building, and Build then also refuses anything over the
 * 16-bit limit.
 */
#include "devices/macro_image.h"

#include <algorithm>

#include "macros/macro_document.h"
#include "macros/macro_list.h"
#include "platform/logger.h"

namespace lumora {
namespace {

// Writes the low byte, then the high byte. Bits above 16 are dropped, so every value passed in
// must already be within 0xFFFF.
void Put16(std::vector<std::uint8_t>& image, std::size_t at, std::size_t value) {
    image[at] = static_cast<std::uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::uint64_t MacroImage::SizeFor(std::span<const std::size_t> step_counts) {
    // Each record costs 2 bytes in the offset table plus its 4-byte record header, hence 6 per
    // record. Two macros of 3 and 5 steps give 16 + 12 + 32 = 60.
    std::uint64_t size = kHeaderSize + 6ull * step_counts.size();
    for (const std::size_t count : step_counts) size += 4ull * count;
    return size;
}

std::optional<std::vector<std::uint8_t>> MacroImage::Build(std::span<const Record> records) {
    std::vector<std::size_t> counts;
    counts.reserve(records.size());
    for (const Record& record : records) counts.push_back(record.size());
    const std::uint64_t size = SizeFor(counts);
    // Checking the size before anything is written keeps the total size and every offset inside
    // Put16's 16 bits.
    if (size > kMaxSize) return std::nullopt;

    std::vector<std::uint8_t> image(static_cast<std::size_t>(size), 0);
    image[0] = kMagic[0];
    image[1] = kMagic[1];
    Put16(image, 2, image.size());
    Put16(image, 4, records.size());
    // Records start after the header and the offset table. With two records of 3 and 5 steps,
    // record 0 is at 20, record 1 at 36, and the image ends at 60.
    std::size_t at = kHeaderSize + 2 * records.size();
    for (std::size_t i = 0; i < records.size(); ++i) {
        Put16(image, kHeaderSize + 2 * i, at);
        // Record bytes 2 and 3 are not written; they keep the zero the vector was filled with.
        Put16(image, at, records[i].size());
        at += kRecordHeaderSize;
        for (const PackedMacroEvent& step : records[i]) {
            std::copy(step.bytes.begin(), step.bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
            at += PackedMacroEvent::kSize;
        }
    }
    return image;
}

std::vector<MacroImage::Record> MacroImage::ReadRecords(const MacroList& list, std::span<const int> numbers) {
    // Sized to `numbers` up front, so a macro that is skipped still leaves an empty record at its
    // position.
    std::vector<Record> records(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] < 0) continue;
        const auto path = list.MacroFilePath(static_cast<std::size_t>(numbers[i]));
        if (!path) continue;
        const auto document = MacroDocument::Load(*path);
        if (!document) {
            LOG_INFO("device", "macro %d (%s) cannot be read; it goes out without steps", numbers[i], path->c_str());
            continue;
        }
        records[i].reserve(document->events.size());
        for (const MacroEvent& event : document->events) records[i].push_back(PackedMacroEvent::Pack(event));
    }
    return records;
}

MacroImage::ForDevice MacroImage::Prepare(const MacroList& list, std::span<const int> numbers,
                                          std::uint32_t capacity) {
    const std::vector<Record> records = ReadRecords(list, numbers);
    std::vector<std::size_t> counts;
    counts.reserve(records.size());
    for (const Record& record : records) counts.push_back(record.size());
    const std::uint64_t size = SizeFor(counts);
    ForDevice out;
    if (size > capacity) {
        LOG_WARNING("device", "macro image of %llu bytes does not fit %u bytes of macro memory",
                    static_cast<unsigned long long>(size), capacity);
        // Example: 1030 bytes for 1024 of capacity gives 6 / 4 + 1 = 2. The value is capped so
        // that it fits an int.
        out.excess = static_cast<int>(std::min<std::uint64_t>((size - capacity) / 4 + 1, 0x7FFFFFFF));
        return out;
    }
    // Build can still return nothing here when the capacity is above 0xFFFF; `excess` then stays
    // 0.
    out.image = Build(records);
    return out;
}

}  // namespace lumora
