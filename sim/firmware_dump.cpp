/*
 * Turns raw device memory into readable text lines for dumps: the keyboard and mouse settings
 * records, the key slot colour table and the macro/pattern image. Each decoder reads little-endian
 * 16-bit words through Word and adds formatted lines through Add, which cuts any line at 159
 * characters. Only Image checks its input against a size; the record decoders and KeySlots expect
 * the caller to pass enough bytes (26, 71, or three per slot).
 */
#include "sim/firmware_dump.h"

#include <cstdio>
#include <string_view>

namespace lumora {
namespace {

// The number of steps printed for each record before the list ends with ", ...".
constexpr size_t kStepsShown = 12;

unsigned Word(const uint8_t* at) { return at[0] | (static_cast<unsigned>(at[1]) << 8); }

void Add(std::string& out, const char* format, auto... values) {
    char line[160];
    std::snprintf(line, sizeof line, format, values...);
    out += line;
}

}  // namespace

std::string FirmwareDump::KeyboardRecord(const uint8_t* r) {
    std::string out;
    Add(out, "  profile %u: mode code 0x%02x%s, brightness %u, speed byte %u (speed %d), direction %u, multicolour %u\n",
        r[0], r[1], r[1] == 0xFE ? " (host-driven)" : "", r[2], r[3], 4 - static_cast<int>(r[3]), r[4], r[5]);
    Add(out, "  colour %02x%02x%02x, ZZCCLedMode %u, byte 17 0x%02x, WFlag %u, Key6Flag %u, WinFlag %u\n", r[6], r[7],
        r[8], r[18], r[17], r[19], r[20], r[21]);
    Add(out, "  polling rate option %u, custom colour layout %u\n", r[22], r[25]);
    return out;
}

std::string FirmwareDump::MouseRecord(const uint8_t* r) {
    std::string out;
    Add(out, "  profile %u: mode code 0x%02x, brightness %u, speed byte %u (speed %d), direction %u, multicolour %u, "
             "colour %02x%02x%02x\n",
        r[0], r[1], r[2], r[3], 4 - static_cast<int>(r[3]), r[4], r[5], r[6], r[7], r[8]);
    Add(out, "  polling rate option %u, active DPI stage %u\n", r[11], r[12]);
    for (unsigned i = 0; i < 5; ++i) {
        // Five DPI stages of 9 bytes from offset 14 fill bytes 14..58, which is why the next line
        // starts at byte 59.
        const uint8_t* s = r + 14 + 9 * i;
        Add(out, "  stage %u: %s, XY %u, X %u, Y %u, colour %02x%02x%02x\n", i, s[0] ? "on" : "off", s[1], Word(s + 2),
            Word(s + 4), s[6], s[7], s[8]);
    }
    Add(out, "  byte 59 %u, screen %u x %u, angle correction %u/%u, device bytes %02x %02x %02x %02x %02x\n", r[59],
        Word(r + 60), Word(r + 62), r[64], r[65], r[66], r[67], r[68], r[69], r[70]);
    return out;
}

std::string FirmwareDump::KeySlots(const uint8_t* table, size_t slots) {
    std::string out;
    for (size_t k = 0; k < slots; ++k) {
        // Each line holds eight slots and starts with the index of its first slot: 20 slots give
        // lines at 0, 8 and 16, the last with four entries.
        if (k % 8 == 0) Add(out, "  %3zu:", k);
        const uint8_t* c = table + 3 * k;
        Add(out, " %02x%02x%02x", c[0], c[1], c[2]);
        if (k % 8 == 7 || k + 1 == slots) out += '\n';
    }
    return out;
}

std::string FirmwareDump::Image(const uint8_t* m, size_t size, const char* record_name) {
    std::string out;
    // An image starts with the bytes AA 55, its total length at offset 2, its record count at
    // offset 4 and an offset table of 16-bit words from offset 16.
    if (size < 16 || m[0] != 0xAA || m[1] != 0x55) {
        out += "  no image (no AA 55 at offset 0)\n";
        return out;
    }
    const size_t total = Word(m + 2);
    const size_t count = Word(m + 4);
    Add(out, "  %zu %ss, %zu bytes%s\n", count, record_name, total, total > size ? " (larger than the memory)" : "");
    // Every later bound uses the smaller of the stated length and the memory, so a header that
    // claims too much never moves a read past `size`.
    const size_t end = total < size ? total : size;
    for (size_t i = 0; i < count; ++i) {
        // With end 20, table entries 0 and 1 fit (bytes 16..19), while entry 2 would need bytes
        // 20..21 and ends the listing.
        if (16 + 2 * i + 2 > end) {
            Add(out, "  %s %zu: offset table cut short\n", record_name, i);
            break;
        }
        const size_t at = Word(m + 16 + 2 * i);
        if (at + 4 > end) {
            Add(out, "  %s %zu at %zu: outside the image\n", record_name, i, at);
            // A bad offset skips only its own record; the offset table is still good, so the loop
            // goes on to the next entry.
            continue;
        }
        const size_t steps = Word(m + at);
        Add(out, "  %s %zu at %zu: %zu steps", record_name, i, at, steps);
        for (size_t s = 0; s < steps && s < kStepsShown; ++s) {
            const uint8_t* p = m + at + 4 + 4 * s;
            if (p + 4 > m + end) {
                out += " (cut short)";
                break;
            }
            // Each 4-byte step holds a 16-bit time in ms, a byte whose top bit picks down or up
            // and whose low seven bits give a value, and one more byte.
            Add(out, "%s %ums %s %u/%u", s == 0 ? ":" : ",", Word(p), (p[2] & 0x80) ? "down" : "up", p[2] & 0x7F, p[3]);
        }
        if (steps > kStepsShown) out += ", ...";
        out += '\n';
    }
    return out;
}

}  // namespace lumora
