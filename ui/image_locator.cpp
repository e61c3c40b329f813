/*
 * Turns an image description into a readable file on disk. A plain name is first looked up in the
 * manager's <Image> table. The file or res part is then extracted, mapped through the resource
 * table's image paths, and resolved by XmlSource. For a ".png" name, a readable ".svg" of the same
 * stem is preferred.
 */
#include "ui/image_locator.h"

#include <sys/stat.h>
#include <unistd.h>

#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/ui_text.h"
#include "ui/xml_source.h"

namespace lumora {

namespace {
bool IsFilePart(std::string_view name) { return UiText::EqualsNoCase(name, "file") || UiText::EqualsNoCase(name, "res"); }

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && UiText::EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool IsReadableFile(const std::string& path) {
    struct stat st {};
    // The path must be a regular file that the process may read, so directories and unreadable
    // files count as not found.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}
}  // namespace

std::string ImageLocator::FileOf(std::string_view description) {
    // For "file='btn.png' dest='2,2,18,18'" the loop returns "btn.png". If several file or res
    // parts are present, the first one in the list wins.
    if (description.find('=') == std::string_view::npos) return std::string(description);
    for (const auto& [name, value] : UiText::ParseAttributeList(description)) {
        if (IsFilePart(name)) return value;
    }
    return {};
}

std::string ImageLocator::WithFile(std::string_view description, std::string_view file) {
    // The file part always comes first. Every file= and res= entry is dropped, and the other
    // entries are written back with single quotes.
    std::string out = "file='" + std::string(file) + "'";
    if (description.find('=') == std::string_view::npos) return out;
    for (const auto& [name, value] : UiText::ParseAttributeList(description)) {
        if (!IsFilePart(name)) out += " " + name + "='" + value + "'";
    }
    return out;
}

bool ImageLocator::IsSvg(std::string_view path) { return EndsWithNoCase(path, ".svg"); }

std::optional<std::string> ImageLocator::Locate(std::string_view description, const CPaintManagerUI* manager) {
    std::string text(description);
    // Only text without '=' can name an <Image>. A full description is used as it stands.
    if (manager && text.find('=') == std::string::npos) {
        if (const std::string* named = manager->GetImage(text)) text = *named;
    }
    const std::string file = FileOf(text);
    if (file.empty()) return std::nullopt;
    const std::string path =
        XmlSource::ResolvePath(CResourceManager::GetInstance().GetImagePath(file).value_or(file));
    if (EndsWithNoCase(path, ".png")) {
        // The check for ".png" is case-insensitive, but the SVG probed always ends in lower-case
        // ".svg".
        const std::string svg = path.substr(0, path.size() - 4) + ".svg";
        if (IsReadableFile(svg)) return svg;
    }
    if (IsReadableFile(path)) return path;
    return std::nullopt;
}

}  // namespace lumora
