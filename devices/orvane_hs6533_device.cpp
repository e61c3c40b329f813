#include "devices/orvane_hs6533_device.h"

#include <algorithm>

#include "devices/ear_cup_reports.h"
#include "devices/headset_light_effects.h"
#include "devices/reactive_effects.h"
#include "devices/wave_effects.h"

namespace lumora {

COrvaneHS6533Device::COrvaneHS6533Device() {
    AttachProfileData(&profile_);
    Engine().SetEffects(&HeadsetLightEffects::Instance());
}

COrvaneHS6533Device::~COrvaneHS6533Device() { StopWorkers(); }

std::string_view COrvaneHS6533Device::GetClass() const { return "OrvaneHS6533Device"; }

bool COrvaneHS6533Device::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "OrvaneHS6533Device") || COrvaneUSBDevice::IsA(kind);
}

int COrvaneHS6533Device::ApplyProfileLighting() { return ApplyLightingFromProfile(); }

size_t COrvaneHS6533Device::EncodeFrame(const LightFrame& frame, uint8_t* out, size_t capacity) {
    const EarCupReports::Frame reports = EarCupReports::Build(frame);
    if (capacity < sizeof reports) return 0;
    size_t n = 0;
    for (const EarCupReports::Report& report : reports) {
        std::copy(report.begin(), report.end(), out + n);
        n += report.size();
    }
    return n;
}

bool COrvaneHS6533Device::SendFrame(const uint8_t* bytes, size_t length) {
    bool ok = true;
    HidDevice& record = CommandTransport().Primary();
    for (size_t at = 0; at + EarCupReports::kReportSize <= length; at += EarCupReports::kReportSize)
        ok = record.SetOutputReport(bytes + at, EarCupReports::kReportSize, DeviceTransport::kWiredTimeoutMs) && ok;
    return ok;
}

void COrvaneHS6533Device::LoadLightFiles() { LoadLightLists(DeviceLightLists::kPadMacroListFile); }

void COrvaneHS6533Device::LightHeldKeys() { Engine().LightHeldKeys(static_cast<size_t>(LedCount())); }

void COrvaneHS6533Device::SetKindIndex(int index) {
    COrvaneUSBDevice::SetKindIndex(index);
    profile_.SetEntryIndex(0);
    profile_.SetKindIndex(index);
}

void COrvaneHS6533Device::SetLightSettings(const LightInfo& settings) {
    COrvaneUSBDevice::SetLightSettings(settings);
    profile_.SetLightInfo(settings);
}

void COrvaneHS6533Device::RenderExtra1() { Engine().RenderNow(&WaveEffects::HeadsetLights, Now()); }

void COrvaneHS6533Device::RenderExtra2() { Engine().RenderNow(&ReactiveEffects::HeadsetOrbit, Now()); }

// The twin orbit differs only by the marks its mode put on the ring.
void COrvaneHS6533Device::RenderExtra3() { Engine().RenderNow(&ReactiveEffects::HeadsetOrbit, Now()); }

}  // namespace lumora
