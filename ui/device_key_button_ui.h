#pragma once
// A key or light button of a device picture. Besides being a button it keeps a
// colour value (red | blue << 8 | green << 16, as the device page hands it over)
// and a brightness (0..255) for the renderer to draw the key lit with.
//
// The page sets the name of the key's function as its text ("Page Down"); the
// legend printed on the cap in the skin ("PgDn") is kept, and while the key does
// its own job the renderer may draw that legend where the name does not fit.

#include <cstdint>

#include "ui/button_ui.h"

namespace lumora {

class CDeviceKeyButtonUI : public CButtonUI {
public:
    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    std::uint32_t GetKeyColor() const { return colour_; }
    int GetBrightness() const { return brightness_; }
    // One change, one redraw.
    void SetKeyColor(std::uint32_t colour, int brightness);
    void SetKeyColor(std::uint32_t colour) { SetKeyColor(colour, brightness_); }
    void SetBrightness(int brightness) { SetKeyColor(colour_, brightness); }
    bool IsLit() const { return lit_; }
    void SetLit(bool lit);

    // The skin's legend in the present language, or empty where the key does
    // another job than its own or the skin gives none.
    std::string GetLegend() const;
    void SetOwnFunction(bool own);

    void SetAttribute(std::string_view name, std::string_view value) override;
    std::optional<std::string> GetProperty(std::string_view name) const override;
    bool SetProperty(std::string_view name, std::string_view value, std::string* error) override;
    std::vector<std::string> PropertyNames() const override;

private:
    std::uint32_t colour_ = 0;
    int brightness_ = 0;
    bool lit_ = false;
    std::string legend_;  // the skin's text (a text id where the key's text is one)
    bool own_function_ = true;
};

}  // namespace lumora
