#include "platform/evdev_device_finder.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/evdev_key_map.h"

namespace lumora {
namespace {

constexpr std::size_t kMaxAttributeSize = 4096;
constexpr unsigned kEvKey = 1;  // EV_KEY
// sysfs prints a bitmap as words of the kernel's long, most significant first.
constexpr unsigned kWordBits = sizeof(unsigned long) * 8;

std::optional<std::string> ReadAttribute(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(kMaxAttributeSize, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Least significant word first; nothing when a word is not hexadecimal.
std::optional<std::vector<unsigned long>> ParseBitmap(std::string_view text) {
    std::vector<unsigned long> words;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        unsigned long value = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
        if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
        words.push_back(value);
        if (blank == std::string_view::npos) break;
        text.remove_prefix(blank + 1);
    }
    std::reverse(words.begin(), words.end());
    return words;
}

bool HasBit(const std::vector<unsigned long>& words, unsigned bit) {
    const std::size_t word = bit / kWordBits;
    return word < words.size() && ((words[word] >> (bit % kWordBits)) & 1UL) != 0;
}

// The number of an "eventN" entry.
std::optional<unsigned> EventNumber(std::string_view name) {
    constexpr std::string_view kPrefix = "event";
    if (!name.starts_with(kPrefix) || name.size() == kPrefix.size()) return std::nullopt;
    unsigned number = 0;
    const auto digits = name.substr(kPrefix.size());
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

bool ReportsKeysOrButtons(const std::filesystem::path& device) {
    const auto ev = ReadAttribute(device / "capabilities" / "ev");
    const auto key = ReadAttribute(device / "capabilities" / "key");
    if (!ev || !key) return false;
    const auto evBits = ParseBitmap(*ev);
    const auto keyBits = ParseBitmap(*key);
    if (!evBits || !keyBits || !HasBit(*evBits, kEvKey)) return false;
    for (const auto& row : EvdevKeyMap::Rows())
        if (HasBit(*keyBits, row.code)) return true;
    for (unsigned code = 0x110; code <= 0x116; ++code)
        if (EvdevKeyMap::Button(static_cast<std::uint16_t>(code)) && HasBit(*keyBits, code)) return true;
    return false;
}

}  // namespace

EvdevDeviceFinder::EvdevDeviceFinder() : EvdevDeviceFinder(Roots{}) {}

std::vector<EvdevNode> EvdevDeviceFinder::Find() const {
    std::vector<std::pair<unsigned, EvdevNode>> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(roots_.sysfs, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        const auto number = EventNumber(entry);
        if (!number) continue;
        const std::filesystem::path device = it->path() / "device";
        if (!ReportsKeysOrButtons(device)) continue;
        found.emplace_back(*number, EvdevNode{(roots_.dev / entry).string(), ReadAttribute(device / "name").value_or("")});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<EvdevNode> nodes;
    nodes.reserve(found.size());
    for (auto& [number, node] : found) nodes.push_back(std::move(node));
    return nodes;
}

}  // namespace lumora
