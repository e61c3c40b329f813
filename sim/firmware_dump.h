#pragma once
// Readable decodings of the memory a keyboard or mouse keeps, for `sim dump`: the
// settings records, the key slot table, the macro image and the recoil image. The
// firmware's own reading of its memory, written apart from the program's codecs, so
// that a dump shows what a device would make of the bytes the program sent.

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumora {

class FirmwareDump {
public:
    // The keyboard's 26-byte record window (offset 25p).
    static std::string KeyboardRecord(const uint8_t* record);
    // The mouse's record window (offset 128p), 71 bytes.
    static std::string MouseRecord(const uint8_t* record);
    // N key slots of three bytes, several to a line.
    static std::string KeySlots(const uint8_t* table, size_t slots);
    // The macro image layout (header, offset table, records of packed steps), checked
    // against `size` (the memory it lies in). `record_name` names a record ("macro",
    // "pattern").
    static std::string Image(const uint8_t* memory, size_t size, const char* record_name);
};

}  // namespace lumora
