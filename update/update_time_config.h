#pragma once
// "updatetime.config" in the product data folder: the date of the last update check,
//
//   { "updatelasttime" : { "value" : "2024-5-7" } }
//
// year-month-day of the local date without leading zeros. A file that holds no such
// date is kept aside before it is written anew. Without a folder (no home folder)
// nothing is read or written.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

class UpdateTimeConfig {
public:
    static constexpr std::string_view kFileName = "updatetime.config";

    explicit UpdateTimeConfig(std::filesystem::path folder);

    // The stored date; nothing when the file is missing, unreadable or has no date.
    std::optional<std::string> Read() const;
    // Writes the date (the folder is created when missing); false when it could not.
    bool Write(std::string_view date) const;
    // The stored date, or today's, which is then stored: what the window shows as the last check.
    std::string ReadOrStartToday() const;

    std::filesystem::path File() const { return folder_ / kFileName; }

    static std::string Today();
    static std::string FormatDate(int year, int month, int day);

private:
    std::filesystem::path folder_;
};

}  // namespace lumora
