// Feeds arbitrary bytes to the macro reading side as a macro file: the steps read back,
// pack and go into a macro image, which the emulator's own decoder then reads; and the
// same bytes as device memory to that decoder. Besides sanitizer reports it traps when a
// step leaves its ranges or a saved macro does not read back.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "devices/macro_image.h"
#include "macros/macro_document.h"
#include "macros/packed_macro_event.h"
#include "platform/logger.h"
#include "profiles/json_file.h"
#include "sim/firmware_dump.h"

using namespace lumora;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Logger::SetLevel(LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MacroDocument macro = MacroDocument::FromJson(CJsonFile::ParseJson(text));
    MacroImage::Record record;
    for (const MacroEvent& event : macro.events) {
        if (event.delay < 0 || event.delay > MacroEvent::kMaxDelay) std::abort();
        record.push_back(PackedMacroEvent::Pack(event));
    }
    // Written and read again, the steps are the same.
    if (MacroDocument::FromJson(CJsonFile::ParseJson(CJsonFile::StyledText(macro.ToJson()))).events != macro.events)
        std::abort();
    const std::vector<MacroImage::Record> records = {record, {}, record};
    if (const auto image = MacroImage::Build(records)) {
        if (image->size() != 16 + 6 * 3 + 8 * record.size()) std::abort();
        FirmwareDump::Image(image->data(), image->size(), "macro");
    }
    FirmwareDump::Image(data, size, "macro");
    if (size >= 71) {
        FirmwareDump::MouseRecord(data);
        FirmwareDump::KeyboardRecord(data);
        FirmwareDump::KeySlots(data, size / 3);
    }
    return 0;
}
