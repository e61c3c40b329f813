/*
 * Creates device-layer controls from names: CreateDevicePage matches a page element against a
 * fixed table and builds a new page, while DeviceControlClasses hands the class creators to
 * whoever registers them.
 */
#include "devices/device_page_factory.h"

#include "devices/device_option_ui.h"
#include "devices/magic_control_ui.h"
#include "devices/mp_device_power_ui.h"
#include "devices/orvane_hs6533_device.h"
#include "devices/orvane_keyboard_device.h"
#include "devices/orvane_mouse_device.h"
#include "devices/orvane_mouse_pad_device.h"
#include "devices/orvane_usb_device.h"
#include "devices/voice6533_control_ui.h"
#include "ui/ui_text.h"

namespace lumora {
namespace {
template <typename T>
CControlFactory::Creator Make() {
    // Each creator builds a new T and returns it as its CControlUI base.
    return [] { return std::unique_ptr<CControlUI>(std::make_unique<T>()); };
}
}  // namespace

std::unique_ptr<CControlUI> CreateDevicePage(std::string_view element_name) {
    // The table is built once, on the first call; the lookup is a case-insensitive linear scan,
    // and the first matching name wins.
    static const std::pair<std::string_view, CControlFactory::Creator> kPages[] = {
        {"OrvaneMousePadDevice", Make<COrvaneMousePadDevice>()},
        {"OrvaneHS6533Device", Make<COrvaneHS6533Device>()},
        {"OrvaneMouseDevice", Make<COrvaneMouseDevice>()},
        {"OrvaneKeyboardDevice", Make<COrvaneKeyboardDevice>()},
    };
    for (const auto& [name, create] : kPages)
        if (UiText::EqualsNoCase(element_name, name)) return create();
    return nullptr;
}

std::vector<std::pair<std::string, CControlFactory::Creator>> DeviceControlClasses() {
    // A new list is built on every call, so each registration gets its own creators.
    return {
        {"CDeviceOptionUI", Make<CDeviceOptionUI>()},
        {"CMpDevicePowerUI", Make<CMpDevicePowerUI>()},
        {"CMagicControlUI", Make<CMagicControlUI>()},
        {"CVoice6533ControlUI", Make<CVoice6533ControlUI>()},
        {"COrvaneUSBDevice", Make<COrvaneUSBDevice>()},
        {"COrvaneMousePadDevice", Make<COrvaneMousePadDevice>()},
        {"COrvaneHS6533Device", Make<COrvaneHS6533Device>()},
    };
}

}  // namespace lumora
