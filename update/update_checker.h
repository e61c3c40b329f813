#pragma once
// Asks the update service about one catalogue row: a form-encoded POST of the row's
// application key and current version to "<base>updates", answered with a JSON object
//
//   { "name": "KB", "version": "0105", "version_name": "1.5", "path": "https://..." }
//
// Runs on the settings window's check thread; one request at a time per checker.
// The answer is untrusted: it is read into a bounded buffer, anything but a JSON
// object with text members is ignored, and numbers are read bounded.
//
// The base address comes from LUMORA_UPDATE_URL, else the settings store value
// "UpdateURL" under "SOFTWARE\Halvek Trine Keyboard", else the build's default.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "update/device_catalogue.h"
#include "update/http_client.h"
#include "update/update_info.h"

namespace lumora {

class SettingsStore;
class StopEvent;

class UpdateChecker {
public:
    static constexpr std::string_view kEndpoint = "updates";
    static constexpr std::size_t kAnswerSize = 102400;
    static constexpr std::string_view kUrlVariable = "LUMORA_UPDATE_URL";
    static constexpr std::string_view kSettingsKey = "SOFTWARE\\Halvek Trine Keyboard";
    static constexpr std::string_view kUrlValue = "UpdateURL";

    struct Result {
        UpdateInfo info;      // name empty: the service knows nothing newer (or could not tell)
        bool reached = true;  // false: the service could not be reached for this row
    };

    explicit UpdateChecker(std::string base_url);

    // The configured base address; empty when none is configured.
    static std::string ConfiguredBaseUrl(const SettingsStore& settings);
    // base + "updates" ("/" put between when base lacks it); empty for an empty base.
    static std::string ServiceUrl(std::string_view base_url);
    // "app_key=KEY&version=V" (hexadecimal without leading zeros for firmware rows,
    // decimal for the application) followed by one zero byte, which the length counts.
    static std::string RequestBody(const CatalogueRow& row, std::string_view key);
    // The current version as listed before an answer: "V%04x" of the firmware version,
    // the application's version text.
    static std::string ListingVersion(const CatalogueRow& row);
    // What an answer says about the row; a name that stays empty means nothing known.
    static UpdateInfo ParseAnswer(const CatalogueRow& row, std::string_view text);
    // Leading digits of `base` (10 or 16); no digits, or a number beyond 32 bits, give 0.
    static std::uint32_t ParseNumber(std::string_view text, int base);

    // One request for the row; a set stop event ends it at once (then not reached).
    Result CheckUpdate(const CatalogueRow& row, std::string_view key, const StopEvent* stop = nullptr);

    HttpClient& Client() { return client_; }

private:
    HttpClient client_;
    std::string url_;
};

}  // namespace lumora
