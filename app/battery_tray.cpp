/*
 * Keeps the tray tooltip and the low-battery message in step with the status blocks the power
 * panels report. OnStatus feeds BatteryWatch, shows a tray message when a warning is due and
 * rewrites the tooltip; OnDeviceGone drops the device from the tooltip and rewrites it too.
 */
#include "app/battery_tray.h"

#include "platform/logger.h"
#include "ui/resource_manager.h"
#include "ui/tray_icon.h"

namespace lumora {
namespace {

std::string Text(std::string_view id) { return CResourceManager::GetInstance().Text(id); }

std::string ChargeText(std::uint8_t charge) {
    // Charge codes outside the three known states give an empty text, and Tooltip then leaves out
    // the parentheses.
    switch (charge) {
        case BatteryWatch::kExternalPower: return Text("battery_state_powered");
        case BatteryWatch::kCharging: return Text("battery_state_charging");
        case BatteryWatch::kOnBattery: return Text("battery_state_battery");
        default: return {};
    }
}

// "{device}" and "{level}" in a language text.
std::string Fill(std::string text, std::string_view device, std::uint8_t level) {
    const auto replace = [&text](std::string_view key, const std::string& value) {
        // The search resumes after the inserted value, so a value that itself contains the key is
        // not replaced again.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    };
    replace("{device}", std::string(device));
    replace("{level}", std::to_string(level));
    return text;
}

}  // namespace

void BatteryTray::OnStatus(std::string_view kind, std::span<const std::uint8_t> status) {
    if (watch_.Update(kind, status)) {
        // Update has just added the kind if it was new, so Find cannot return null here.
        const BatteryWatch::Device* device = watch_.Find(kind);
        const std::string name = Text(kind);
        LOG_INFO("power", "%s battery low: %u %%", name.c_str(), device->level);
        tray_.ShowMessage(Text("battery_low_title"), Fill(Text("battery_low_text"), name, device->level));
    }
    Refresh();
}

void BatteryTray::OnDeviceGone(std::string_view kind) {
    watch_.Forget(kind);
    Refresh();
}

std::string BatteryTray::Tooltip() const {
    std::string text = title_;
    for (const BatteryWatch::Device& d : watch_.Wireless()) {
        text += "\n" + Text(d.kind) + ": " + std::to_string(d.level) + "%";
        if (const std::string state = ChargeText(d.charge); !state.empty()) text += " (" + state + ")";
    }
    return text;
}

void BatteryTray::Refresh() {
    if (tray_.IsCreated()) tray_.SetTooltipText(Tooltip());
}

}  // namespace lumora
