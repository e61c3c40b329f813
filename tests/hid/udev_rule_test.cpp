/*
 * Reads the shipped udev rule file, skipping blank lines and '#' comments, and requires its rules
 * to equal, in order, the lines built from SupportedInterfaces(), so that adding or removing a
 * supported device without updating the file fails the test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hid/interface_slot.h"

namespace lumora {
namespace {

// The rule lines the shipped file must hold: one per vendor:product of the table, in
// table order, each pair once.
std::vector<std::string> ExpectedLines() {
    std::vector<std::string> lines;
    std::set<std::pair<uint16_t, uint16_t>> seen;
    for (const InterfaceSlot& slot : SupportedInterfaces()) {
        // insert reports false for a vendor:product pair already seen, so a device listed once per
        // interface still yields one rule.
        if (!seen.insert({slot.vendorId, slot.productId}).second) continue;
        char line[128];
        // %04X gives four uppercase hex digits, the form the kernel uses in HID device names such
        // as 0003:320F:5055.0001.
        std::snprintf(line, sizeof line, R"(SUBSYSTEM=="hidraw", KERNELS=="0003:%04X:%04X.*", TAG+="uaccess")",
                      slot.vendorId, slot.productId);
        lines.emplace_back(line);
    }
    return lines;
}

TEST(UdevRuleTest, ShippedRuleGrantsExactlyTheSupportedDevices) {
    std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/dist/70-lumora.rules");
    ASSERT_TRUE(in) << "dist/70-lumora.rules is missing";
    std::vector<std::string> rules;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        rules.push_back(line);
    }
    EXPECT_EQ(rules, ExpectedLines());
    // The table currently holds six distinct vendor:product pairs.
    EXPECT_EQ(ExpectedLines().size(), 6u);
}

}  // namespace
}  // namespace lumora
