#pragma once
// One row of the settings window's update list: a check box with the row's name, the
// current and the latest version, the state text, a progress indicator with its
// percentage and a done mark. The row is built from its skin file with the settings
// window as builder callback; its parts are found by name on first use.
//
// Row states (UpdateRowState) decide the state text (a language identifier), which
// parts show, whether the check box may be used and the check box label's colours.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/list_container_element_ui.h"

namespace lumora {

class CCheckBoxUI;
class CPaintManagerUI;
class IDialogBuilderCallback;

class CUpdateInfoListItemUI : public CListContainerElementUI {
public:
    static constexpr std::string_view kClassName = "UpdateInfoListItemUI";
    static constexpr std::string_view kXml = "XML/CustomControlXML/device_Update_list_item.xml";
    static constexpr int kHeight = 50;

    struct StateLook {
        int state;
        std::string_view text;  // language identifier
        bool progress;
        bool done;
        bool checkEnabled;
        std::uint32_t colour;  // ARGB, normal and selected
        std::uint32_t disabledColour;
    };
    // The look of a state; null for a number that is no state.
    static const StateLook* LookOf(int state);

    // A row from its skin; null (logged) when the skin cannot be built.
    static std::unique_ptr<CUpdateInfoListItemUI> Build(IDialogBuilderCallback* callback, CPaintManagerUI* manager);

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    void SetRowName(std::string_view name);
    std::string GetRowName() const;
    void SetCurrentVersion(std::string_view version);
    std::string GetCurrentVersion() const;
    // Hidden while empty.
    void SetLatestVersion(std::string_view version);
    std::string GetLatestVersion() const;
    // Setting the state the row has already changes nothing.
    void SetState(int state);
    int GetState() const { return state_; }
    // "42%"
    void SetProgress(int value);
    int GetProgress() const;
    // Either resets the progress to 0.
    void ShowProgress(bool show);
    void ShowDoneMark(bool show);
    void EnableCheck(bool enabled);
    bool IsCheckEnabled() const;
    // Notifies "selectchanged" from the check box, as a click does.
    void SetCheck(bool checked);
    bool IsChecked() const;
    void SetCheckTextColours(std::uint32_t normal, std::uint32_t selected, std::uint32_t disabled);

    std::optional<std::string> GetProperty(std::string_view name) const override;
    std::vector<std::string> PropertyNames() const override;

private:
    CControlUI* Part(std::string_view name) const;
    CCheckBoxUI* Check() const;

    int state_ = 0;
};

}  // namespace lumora
