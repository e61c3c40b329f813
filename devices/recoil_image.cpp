#include "devices/recoil_image.h"

#include "macros/macro_document.h"
#include "platform/logger.h"

namespace lumora {

std::optional<std::vector<std::uint8_t>> RecoilImage::Build(const Patterns& patterns) {
    return MacroImage::Build(patterns);
}

std::filesystem::path RecoilImage::PatternPath(const std::filesystem::path& folder, std::size_t pattern) {
    return folder / ("ShootData_" + std::to_string(pattern) + ".Shoot");
}

RecoilImage::Patterns RecoilImage::ReadPatterns(const std::filesystem::path& folder) {
    Patterns patterns;
    for (std::size_t i = 0; i < kPatterns; ++i) {
        const std::filesystem::path path = PatternPath(folder, i);
        const auto document = MacroDocument::Load(path);
        if (!document) {
            LOG_INFO("device", "recoil pattern %s cannot be read; it goes out without steps", path.c_str());
            continue;
        }
        patterns[i].reserve(document->events.size());
        for (const MacroEvent& event : document->events) patterns[i].push_back(PackedMacroEvent::Pack(event));
    }
    return patterns;
}

}  // namespace lumora
