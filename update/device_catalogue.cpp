/*
 * Builds the fixed product table that the update check walks: three firmware rows and one
 * application row, each stamped with the same company and model strings. Each call to Rows builds
 * a fresh vector, so callers may fill in versions freely. MakeAppKey turns a row into its key for
 * the service, and ParseInstalledVersion turns an installed version text into a number.
 */
#include "update/device_catalogue.h"

#include <limits>

namespace lumora {

namespace {
// Product data: how the update service names the maker, the product line and each model.
constexpr std::string_view kCompany = "ZELKO";
constexpr std::string_view kModel = "HT";
}  // namespace

bool CatalogueRow::HexVersion() const { return typeNumber == DeviceCatalogue::kFirmwareType; }

std::vector<CatalogueRow> DeviceCatalogue::Rows(std::string_view application_version) {
    auto row = [](std::int32_t type, std::int32_t key, std::string_view short_text, std::string_view name) {
        CatalogueRow r;
        r.typeNumber = type;
        r.keyNumber = key;
        r.company = kCompany;
        r.model = kModel;
        r.shortText = short_text;
        r.displayName = name;
        return r;
    };
    std::vector<CatalogueRow> rows = {
        row(kFirmwareType, 1, "MS", "MS"),
        row(kFirmwareType, 2, "KB", "KB"),
        row(kFirmwareType, 3, "MP", "MP"),
        row(kApplicationType, 1, "AP", "AP"),
    };
    // Indexing by kApplicationRow relies on the application row being listed fourth, after the
    // three firmware rows.
    rows[kApplicationRow].versionText = "V" + std::string(application_version);
    return rows;
}

std::string DeviceCatalogue::MakeAppKey(const CatalogueRow& row) {
    return row.company + "_" + std::to_string(row.typeNumber) + "_" + row.model + "_" + row.shortText + "_" +
           std::to_string(row.keyNumber);
}

std::int32_t DeviceCatalogue::ParseInstalledVersion(std::string_view text) {
    std::int64_t value = 0;
    bool digits = false;
    for (char c : text) {
        if (c == '.') continue;
        // The digits stop at the first character other than a digit or dot, so "1.2a3" gives 12. A
        // leading letter leaves no digits and gives 0.
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // The overflow test runs after every digit, so a long digit string returns 0 rather than a
        // wrapped value.
        if (value > std::numeric_limits<std::int32_t>::max()) return 0;
        digits = true;
    }
    return digits ? static_cast<std::int32_t>(value) : 0;
}

}  // namespace lumora
