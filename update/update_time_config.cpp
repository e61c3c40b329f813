/*
 * Keeps the date of the last update check in the data folder as the JSON object {"updatelasttime":
 * {"value": DATE}}. Read accepts only a non-empty text of at most kMaxDateLength characters.
 * ReadOrStartToday falls back to today's date, first moving aside a file that holds no usable
 * date, and writes the new date so that a later Read finds it.
 */
#include "update/update_time_config.h"

#include <ctime>

#include "platform/logger.h"
#include "platform/paths.h"
#include "profiles/json_file.h"

namespace lumora {

namespace {
constexpr const char* kTag = "update";
// A date text is short; anything longer is not ours.
constexpr std::size_t kMaxDateLength = 32;
}  // namespace

UpdateTimeConfig::UpdateTimeConfig(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::string> UpdateTimeConfig::Read() const {
    if (folder_.empty()) return std::nullopt;  // no data folder: nothing kept
    const Json::Value document = CJsonFile::ReadJson(File());
    if (!document.isObject()) return std::nullopt;
    const Json::Value& last = document["updatelasttime"];
    if (!last.isObject() || !last["value"].isString()) return std::nullopt;
    std::string date = last["value"].asString();
    // An empty or overlong date counts as absent, so ReadOrStartToday replaces it.
    if (date.empty() || date.size() > kMaxDateLength) return std::nullopt;
    return date;
}

bool UpdateTimeConfig::Write(std::string_view date) const {
    if (folder_.empty() || !Paths::EnsureFolder(folder_)) {
        LOG_WARNING(kTag, "cannot create %s", folder_.c_str());
        return false;
    }
    Json::Value document(Json::objectValue);
    document["updatelasttime"]["value"] = std::string(date);
    return CJsonFile::WriteJson(File(), document);
}

std::string UpdateTimeConfig::ReadOrStartToday() const {
    if (auto date = Read()) return *date;
    std::error_code error;
    // Only an existing file is kept aside; with the error code, a failed existence check counts as
    // no file instead of throwing.
    if (!folder_.empty() && std::filesystem::exists(File(), error)) {
        LOG_WARNING(kTag, "%s holds no date; kept aside", File().c_str());
        CJsonFile::KeepAside(File());
    }
    const std::string today = Today();
    // The write's result is ignored: today's date is returned even when it cannot be stored, and a
    // later call then finds no date again.
    Write(today);
    return today;
}

std::string UpdateTimeConfig::Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    return FormatDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string UpdateTimeConfig::FormatDate(int year, int month, int day) {
    // Month and day are not zero-padded, e.g. month 3 and day 5 end the text with "-3-5".
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

}  // namespace lumora
