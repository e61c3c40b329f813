#pragma once
// The headset's page (13 ear-cup LEDs). Its light effects are HeadsetLightEffects and its
// frames go out as ear-cup output reports; the headset's protocol and audio library
// replace the other base operations they name.

#include "devices/orvane_usb_device.h"
#include "profiles/hs6533_profiledata.h"

namespace lumora {

class COrvaneHS6533Device : public COrvaneUSBDevice {
public:
    COrvaneHS6533Device();
    // Stops the workers while the whole object still stands.
    ~COrvaneHS6533Device() override;

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    int ApplyProfileLighting() override;
    void LoadLightFiles() override;
    // Over as many ring entries as the headset has lights.
    void LightHeldKeys() override;
    // As the base, and the profile data starts again at its first entry and learns the kind index.
    void SetKindIndex(int index) override;
    // As the base, and the profile data keeps the settings too.
    void SetLightSettings(const LightInfo& settings) override;
    // Wave, orbit and twin orbit.
    void RenderExtra1() override;
    void RenderExtra2() override;
    void RenderExtra3() override;

    CHs6533Profiledata& Profile() { return profile_; }

protected:
    // The frame as the twelve ear-cup reports, back to back.
    size_t EncodeFrame(const LightFrame& frame, uint8_t* out, size_t capacity) override;
    // Each report with SetOutputReport on the command interface; false when one failed.
    bool SendFrame(const uint8_t* bytes, size_t length) override;

private:
    CHs6533Profiledata profile_;
};

}  // namespace lumora
