#pragma once
// The products the update service knows, one row each: three device models (the
// mouse, the keyboard and the mouse pad, whose firmware versions are hexadecimal
// numbers) and the application (a decimal version). A row's application key names
// the product and model to the service. The table is constant; the opener of the
// settings window fills the current versions for each opening.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

struct CatalogueRow {
    std::int32_t typeNumber = 0;
    std::int32_t keyNumber = 0;
    std::int32_t version = 0;  // current version; 0: not connected or unknown (the row is not listed)
    std::string company;
    std::string model;
    std::string shortText;
    std::string displayName;
    std::string versionText;  // the application row's current version as shown; empty in device rows

    // Firmware rows count in hexadecimal, the application row in decimal.
    bool HexVersion() const;
};

class DeviceCatalogue {
public:
    static constexpr std::int32_t kFirmwareType = 1;
    static constexpr std::int32_t kApplicationType = 2;
    static constexpr std::size_t kMouseRow = 0;
    static constexpr std::size_t kKeyboardRow = 1;
    static constexpr std::size_t kMousePadRow = 2;
    static constexpr std::size_t kDeviceRows = 3;
    static constexpr std::size_t kApplicationRow = 3;
    static constexpr std::size_t kRows = 4;

    // The four rows, versions 0; the application row shows "V" and the given version
    // ("1.02" gives "V1.02").
    static std::vector<CatalogueRow> Rows(std::string_view application_version);

    // company_type_model_short_key, e.g. "ZELKO_1_HT_KB_2".
    static std::string MakeAppKey(const CatalogueRow& row);

    // An installed version text as a number: every "." removed, then the leading
    // decimal digits ("1.0.2" gives 102, "1.2.10" gives 1210). 0 when there are no
    // digits or the number does not fit.
    static std::int32_t ParseInstalledVersion(std::string_view text);
};

}  // namespace lumora
