/*
 * Builds the service address and the form body for a catalogue row, sends one POST through the
 * checker's HTTP client and turns the JSON answer into an UpdateInfo for the settings window.
 * ServiceUrl fixes the address once, at construction. CheckUpdate then resets the client for each
 * request, fills a zeroed buffer of kAnswerSize bytes and hands the text to ParseAnswer, which
 * uses ParseNumber to compare the offered version with the row's. Firmware rows (HexVersion) use
 * hexadecimal versions throughout, other rows decimal ones. Reachability is judged apart from the
 * parsed answer, so an error page counts as not reached rather than up to date.
 */
#include "update/update_checker.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/logger.h"
#include "platform/settings_store.h"
#include "profiles/json_file.h"

#ifndef LUMORA_DEFAULT_UPDATE_URL
// An empty default leaves the address unconfigured unless the environment or the settings store
// supplies one.
#define LUMORA_DEFAULT_UPDATE_URL ""
#endif

namespace lumora {

namespace {
constexpr const char* kTag = "update";

// Formats a version as "V" plus at least four lowercase hexadecimal digits, e.g. 0x105 gives
// "V0105"; the cast prints a negative version as its 32-bit pattern, which still fits the buffer.
std::string Hex4(std::int32_t version) {
    char text[16];
    std::snprintf(text, sizeof text, "V%04x", static_cast<unsigned>(version));
    return text;
}
}  // namespace

// With an empty base, url_ stays empty.
UpdateChecker::UpdateChecker(std::string base_url) : url_(ServiceUrl(base_url)) {}

std::string UpdateChecker::ConfiguredBaseUrl(const SettingsStore& settings) {
    // A non-empty environment variable wins, then a non-empty stored value, then the build
    // default; an empty value at either level falls through to the next.
    if (const char* variable = std::getenv(std::string(kUrlVariable).c_str()); variable && *variable) return variable;
    if (auto stored = settings.GetString(kSettingsKey, kUrlValue); stored && !stored->empty()) return *stored;
    return LUMORA_DEFAULT_UPDATE_URL;
}

std::string UpdateChecker::ServiceUrl(std::string_view base_url) {
    if (base_url.empty()) return {};
    std::string url(base_url);
    // Example: a base "srv/api" becomes "srv/api/updates", and "srv/api/" gets no second slash.
    if (url.back() != '/') url += '/';
    return url + std::string(kEndpoint);
}

std::string UpdateChecker::RequestBody(const CatalogueRow& row, std::string_view key) {
    char version[16];
    // Example: version 0x105 is sent as "105" for a firmware row, and version 261 is sent as "261"
    // for any other row.
    if (row.HexVersion())
        std::snprintf(version, sizeof version, "%x", static_cast<unsigned>(row.version));
    else
        std::snprintf(version, sizeof version, "%d", row.version);
    std::string body = "app_key=" + std::string(key) + "&version=" + version;
    body.push_back('\0');
    return body;
}

std::string UpdateChecker::ListingVersion(const CatalogueRow& row) {
    return row.HexVersion() ? Hex4(row.version) : row.versionText;
}

// Stops at the first character that is not a digit of the base, so "0105x" in base 16 gives 0x105
// and "1.5" in base 10 gives 1. The 64-bit accumulator lets the overflow test run after each
// digit; past 0xFFFFFFFF the whole result is 0.
std::uint32_t UpdateChecker::ParseNumber(std::string_view text, int base) {
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) break;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFu) return 0;
    }
    return static_cast<std::uint32_t>(value);
}

UpdateInfo UpdateChecker::ParseAnswer(const CatalogueRow& row, std::string_view text) {
    UpdateInfo info;
    const Json::Value answer = CJsonFile::ParseJson(text);
    // Anything that is not a JSON object gives the default info: state kUpToDate with an empty
    // name.
    if (!answer.isObject()) return info;
    // Members must be texts when present; an answer that breaks that is not believed at all.
    for (const char* member : {"name", "version", "version_name", "path"}) {
        if (answer.isMember(member) && !answer[member].isString()) {
            LOG_WARNING(kTag, "answer for %s ignored: \"%s\" is not a text", row.displayName.c_str(), member);
            return info;
        }
    }
    // Absent members read as empty text; the type checks above mean asString only ever meets
    // strings.
    auto text_of = [&](const char* member) { return answer.isMember(member) ? answer[member].asString() : std::string(); };
    info.downloadUrl = text_of("path");
    info.name = text_of("name");
    info.versionName = text_of("version_name");
    const std::string version = text_of("version");
    // For hex rows the offered version is "V" plus the raw text, e.g. "0105" gives "V0105", in the
    // same form as Hex4 of the current version; decimal rows show version_name instead, e.g.
    // "1.5".
    info.latestVersion = "V" + version;
    std::uint32_t latest = 0;
    // Example: a firmware row at 0x104 answered "0105" parses to 0x105, which is greater, so the
    // row needs an update. A version that parses to 0 never beats a non-negative current version.
    if (row.HexVersion()) {
        latest = ParseNumber(version, 16);
        info.currentVersion = Hex4(row.version);
    } else {
        latest = ParseNumber(version, 10);
        info.currentVersion = "V" + std::to_string(row.version);
        info.latestVersion = info.versionName;
    }
    // Compared as signed 32-bit numbers, as the service's versions always were.
    info.state = static_cast<std::int32_t>(latest) > row.version ? UpdateRowState::kNeedUpdate
                                                                 : UpdateRowState::kUpToDate;
    return info;
}

UpdateChecker::Result UpdateChecker::CheckUpdate(const CatalogueRow& row, std::string_view key,
                                                 const StopEvent* stop) {
    Result result;
    const std::string body = RequestBody(row, key);
    // Each request starts from a freshly reset client, so one checker serves the rows one after
    // another.
    client_.ResetHttpClient();
    // Zero-filled, so the answer is read below as text up to its first zero byte.
    std::vector<std::uint8_t> answer(kAnswerSize, 0);
    HttpClient::Outcome outcome;
    const std::int32_t length =
        client_.HttpRequest("POST", url_, {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()},
                            static_cast<std::int32_t>(body.size()), answer, stop, &outcome);
    // Not started (no address configured) counts as unreachable too.
    if (length < 0 || !outcome.sent || outcome.aborted) {
        result.reached = false;
        return result;
    }
    const std::string_view text(reinterpret_cast<const char*>(answer.data()));
    // The answer is parsed before the status is looked at, so a usable JSON object is believed
    // even under a non-2xx status. Only a nameless, non-object answer with such a status is marked
    // not reached.
    result.info = ParseAnswer(row, text);
    // An error page in place of an answer (a proxy's 502, a missing endpoint) means the
    // service was not reached, not that everything is up to date.
    if (result.info.name.empty() && (outcome.status < 200 || outcome.status > 299) &&
        !CJsonFile::ParseJson(text).isObject()) {
        LOG_WARNING(kTag, "the update service answered %ld for %s", outcome.status, row.displayName.c_str());
        result.reached = false;
    }
    return result;
}

}  // namespace lumora
