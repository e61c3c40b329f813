/*
 * Builds, once, the constant table of interfaces the program serves and answers device-kind
 * lookups from it. Each product appears as a command-interface row followed by an event-interface
 * row, except the last product, which has only a command row. DeviceKindOfPath compares a path's
 * vendor and product IDs against the rows.
 */
#include "hid/interface_slot.h"

#include "hid/hid_path.h"

namespace lumora {

const std::array<InterfaceSlot, kSupportedInterfaceCount>& SupportedInterfaces() {
    // Columns follow InterfaceSlot's field order, from vendorId through partner, then path;
    // connected is 0 and path empty in every row, so each slot starts out Free().
    static const std::array<InterfaceSlot, kSupportedInterfaceCount> table = {{
        {0x320F, 0x5055, 1, 4, kKindKeyboard, kCommandInterface, 0, 0xFF1C, 0x92, 1, 2, {}},
        {0x320F, 0x5055, 1, 3, kKindKeyboard, kEventInterface, 0, 0x000C, 0x01, 1, 3, {}},
        {0x320F, 0x5001, 1, 4, kKindKeyboardReceiver, kCommandInterface, 0, 0xFF1C, 0x92, 1, 0, {}},
        {0x320F, 0x5001, 1, 3, kKindKeyboardReceiver, kEventInterface, 0, 0x000C, 0x01, 1, 1, {}},
        {0x320F, 0x221C, 1, 4, kKindMouse, kCommandInterface, 0, 0xFF1C, 0x92, 1, 6, {}},
        {0x320F, 0x221C, 1, 3, kKindMouse, kEventInterface, 0, 0x000C, 0x01, 1, 7, {}},
        {0x320F, 0x221D, 1, 4, kKindMouseReceiver, kCommandInterface, 0, 0xFF1C, 0x92, 1, 4, {}},
        {0x320F, 0x221D, 1, 3, kKindMouseReceiver, kEventInterface, 0, 0x000C, 0x01, 1, 5, {}},
        {0x320F, 0x1004, 1, 4, kKindMousePad, kCommandInterface, 0, 0xFF1C, 0x92, 0, 0, {}},
        {0x320F, 0x1004, 1, 3, kKindMousePad, kEventInterface, 0, 0x000C, 0x01, 0, 0, {}},
        {0x0C76, 0x1630, 3, 0, kKindHeadset, kCommandInterface, 0, 0x000C, 0x01, 0, 0, {}},
    }};
    return table;
}

uint16_t DeviceKindOfPath(std::string_view path) {
    const uint16_t vendor = PathVendorId(path), product = PathProductId(path);
    // The first row matching vendor and product wins; both rows of a product carry the same kind,
    // so the interface and collection do not affect the result.
    for (const InterfaceSlot& row : SupportedInterfaces())
        if (row.vendorId == vendor && row.productId == product) return row.deviceKind;
    // 0 is no DeviceKind value, so it cannot be mistaken for a served kind.
    return 0;
}

}  // namespace lumora
