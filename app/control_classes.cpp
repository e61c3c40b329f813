/*
 * Builds, once, the list of custom control classes a skin may name, each with its creator, and
 * registers them with the control factory in the fixed order of kOrder. Creators come from
 * CControlFactory's custom classes, the device control classes and the panel classes added here.
 */
#include "app/control_classes.h"

#include <algorithm>
#include <string_view>

#include "devices/device_page_factory.h"
#include "lighting/light_control_ui.h"
#include "macros/macro_control_ui.h"
#include "panels/key_set_control_ui.h"
#include "panels/shoot_control_ui.h"
#include "platform/logger.h"
#include "profiles/device_profile_ui.h"
#include "update/update_info_list_item_ui.h"

namespace lumora {

const std::vector<ControlClasses::Row>& ControlClasses::Table() {
    // The order of registration; the creators come from the layers that own the classes.
    static constexpr std::string_view kOrder[] = {
        "CCircleProgressUI",     "CChartViewUI",        "CWndUI",
        "CSelectPanelUI",        "CDeviceKeyButtonUI",  "CHandImgButtonUI",
        "CHandImgSelectButtonUI", "CRedioMacroButtonUI", "CAudioRecordUI",
        "CUpdateInfoListItemUI", "CDeviceOptionUI",       "CMpDevicePowerUI",    "CComboEditContainerElementUI",
        "CLightControlUI",       "CMacroControlUI",       "CKeySetControlUI",      "CDeviceProfileUI",      "CShootControlUI",
        "CMagicControlUI",       "CVoice6533ControlUI",
        "COrvaneUSBDevice",      "COrvaneMousePadDevice", "COrvaneHS6533Device",
    };
    // Built on the first call and kept for the program's life; later calls return the same vector.
    static const std::vector<Row> table = [] {
        auto known = CControlFactory::CustomControlClasses();
        for (auto& entry : DeviceControlClasses()) known.push_back(std::move(entry));
        known.emplace_back("CUpdateInfoListItemUI", [] { return std::make_unique<CUpdateInfoListItemUI>(); });
        known.emplace_back("CLightControlUI",
                           [] { return std::unique_ptr<CControlUI>(std::make_unique<CLightControlUI>()); });
        known.emplace_back("CMacroControlUI",
                           [] { return std::unique_ptr<CControlUI>(std::make_unique<CMacroControlUI>()); });
        known.emplace_back("CKeySetControlUI",
                           [] { return std::unique_ptr<CControlUI>(std::make_unique<CKeySetControlUI>()); });
        known.emplace_back("CShootControlUI",
                           [] { return std::unique_ptr<CControlUI>(std::make_unique<CShootControlUI>()); });
        known.emplace_back("CDeviceProfileUI",
                           [] { return std::unique_ptr<CControlUI>(std::make_unique<CDeviceProfileUI>()); });
        std::vector<Row> rows;
        for (std::string_view name : kOrder) {
            // When a name has several creators, the first in `known` wins: CustomControlClasses,
            // then DeviceControlClasses, then the ones added here.
            const auto it = std::find_if(known.begin(), known.end(), [&](const auto& e) { return e.first == name; });
            if (it == known.end()) {
                // A class without a creator is left out with an error, and the other classes still
                // register.
                LOG_ERROR("app", "no creator for control class %.*s", static_cast<int>(name.size()), name.data());
                continue;
            }
            rows.push_back(Row{name, it->second});  // `name` views a literal; `known` goes away
        }
        return rows;
    }();
    return table;
}

void ControlClasses::RegisterAll() {
    CControlFactory& factory = CControlFactory::GetInstance();
    // Registers in Table's order, building the table first if nothing asked for it before.
    for (const Row& row : Table()) factory.RegistControl(row.name, row.create);
}

}  // namespace lumora
