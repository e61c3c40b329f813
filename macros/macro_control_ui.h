#pragma once
// The macro panel of a keyboard or mouse page ("MacroControlItem"): the device's macro
// list ("macro.config" in the device's data folder) in "macro_name_list", and the steps
// of the selected macro as rows of "macro_action_list". It creates, renames, deletes,
// imports and exports macros and their ".mac" files, shows and saves a macro's steps,
// moves and deletes steps, makes mouse steps by hand, and is where the recorder puts
// what it captures (MacroRecorder). Messages, questions, file dialogs, the capture
// itself and what a deletion does to the device's profiles are the main window's.
//
// Set-up, by the page when it binds its controls: SetDataFolder, LoadMacroList,
// GetMacroNames. The list in memory is the authority afterwards: every change is made to
// it and written whole; when the file cannot be written the change is not made.
//
// A step row ("macro_action") keeps the step's JSON text as its user data: name, mark
// and delay shown come from it, moves carry it along, and saving reads it back with the
// delay typed into the row's "macro_delay" edit.
//
// UI thread only. Controls are looked up by name inside the panel, so each page has its own.

#include <json/json.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macros/macro_event.h"
#include "macros/macro_list.h"
#include "macros/macro_recorder.h"
#include "ui/horizontal_layout_ui.h"

namespace lumora {

class CEditUI;
class CListUI;
struct MacroDocument;

class CMacroControlUI : public CHorizontalLayoutUI {
public:
    static constexpr unsigned kScrollTimer = 4101;
    static constexpr unsigned kScrollDelayMs = 50;
    static constexpr int kRowHeight = 30;
    static constexpr int kDelayEditHeight = 25;
    static constexpr int kDelayEditChars = 6;
    static constexpr std::uint32_t kDelayEditColour = 0xFF444444;
    static constexpr int kDefaultFixedDelay = 50;
    static constexpr std::string_view kStepMenuXml = "XML/Menus/macro_action_menu.xml";
    static constexpr std::string_view kStepRowName = "macro_action";
    static constexpr std::string_view kDelayEditName = "macro_delay";

    enum class Result {
        Done,
        Unchanged,   // nothing to do, or refused (a full list, no macro selected)
        NotWritten,  // a file could not be written; the list is as it was
        NotAMacro,   // an imported file holds no macro
    };
    enum class RenameResult { NoMacro, Blank, Taken, NotWritten, Renamed };
    struct Renamed {
        RenameResult result = RenameResult::NoMacro;
        int number = -1;
        std::string name;
    };

    CMacroControlUI();
    ~CMacroControlUI() override;

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;
    void DoEvent(TEventUI& event) override;

    // --- set-up
    void SetDataFolder(const std::filesystem::path& folder);
    const std::filesystem::path& GetDataFolder() const { return list_.Folder(); }
    // Reads the list and shows one row per macro, selecting none. A list that cannot be
    // read is kept aside and made again from the macro files in the folder.
    void LoadMacroList();
    // The names as LoadMacroList read them.
    std::vector<std::string> GetMacroNames() const { return names_; }
    const MacroList& List() const { return list_; }

    // --- macros
    int GetSelectedMacro() const;
    // Selects a macro row (none for -1) and shows it.
    void SelectMacro(int number);
    // Appends "macro_<n>" with a new identifier and an empty macro file and selects it;
    // Unchanged when the list holds kMaxMacros. The name goes to *name.
    Result CreateMacro(std::string* name);
    // The selected macro takes the name in "macro_edit_macroname".
    Renamed RenameMacro();
    // Removes macro `number`: the list is written without it, then its file is deleted,
    // the step list emptied and the first macro shown (none: the step areas, export,
    // delete and rename are disabled).
    Result DeleteMacro(int number);
    // Writes the selected macro's file from the step rows.
    Result SaveMacro();
    // Shows the selected macro's steps from its file.
    void ShowSelectedMacro();
    // The selected macro's steps, as its file holds them, written to `path`.
    Result ExportMacro(const std::filesystem::path& path);
    // A new macro with the steps of the macro file at `path`, selected and shown.
    Result ImportMacro(const std::filesystem::path& path, std::string* name);
    // The selected macro's file; nothing without one.
    std::optional<std::filesystem::path> SelectedMacroFile() const;

    // --- steps
    int GetStepCount() const;
    int GetSelectedStep() const;
    void SelectStep(int index);
    // The step JSON a row holds; null for no such row.
    Json::Value GetStep(int index) const;
    std::string GetStepText(int index) const;
    std::string GetStepDelayText(int index) const;
    void MoveStepUp();
    void MoveStepDown();
    void MoveStepToTop();
    void MoveStepToBottom();
    void DeleteStep();
    void DeleteAllSteps();
    // A step menu command or move button that makes steps by hand ("left_down",
    // "back_click", "macro_inset_moveleftkey_btn", ...): true when `command` is one (the
    // caller saves the macro afterwards).
    bool MakeStepByHand(std::string_view command);

    // --- what recording uses
    // On: the name area and the step list take no mouse input, the edit tabs, the step
    // buttons (moves, delete, save, cancel and the hand-made moves) are disabled, and the
    // stop button replaces the start button. Off undoes each.
    void SetRecordingLook(bool on);
    bool IsRecordingLook() const { return recording_look_; }
    bool IsConstantDelaySelected() const;
    // Reads "macro_fixed_time_edit" (limited to 65535, written back when it differs) into
    // the fixed delay.
    int ReadFixedDelay();
    int FixedDelay() const { return fixed_delay_; }
    MacroRecorder& Recorder() { return recorder_; }
    // A row made from `step` at `index` (the end when out of range); `recorded` rows get a
    // little padding. The delay shown is the step's.
    void InsertStep(int index, const Json::Value& step, bool recorded);
    // The row's step text and edit take `delay`: as the integer 0 when `integer`, else as
    // decimal text.
    void SetStepDelay(int index, int delay, bool integer = false);
    // The row's step becomes `step`; its name and mark are drawn again.
    void ReplaceStep(int index, const Json::Value& step);
    // In 50 ms the selected step is scrolled into view (timer 4101).
    void ScrollToSelectionSoon();

    // Controls inside the panel, by name.
    CControlUI* Find(std::string_view name) const;

private:
    CListUI* NameList() const;
    CListUI* StepList() const;
    CEditUI* NameEdit() const;
    void EnableMacroControls(bool on);
    void AddMacroRow(const MacroList::Entry& entry);
    // Builds a row from a step; nullptr when the text is no step.
    std::unique_ptr<CControlUI> MakeStepRow(const Json::Value& step, bool recorded);
    void DrawStep(CControlUI& row, const MacroEvent& event);
    // The row at index taken out and built again at `to` from its step text.
    void MoveStep(int from, int to);
    // A step made by hand, after the selected step (after the first when none is selected).
    void InsertHandMadeStep(const MacroEvent& step);
    std::string StepToText(const Json::Value& step) const;
    Json::Value TextToStep(std::string_view text) const;
    // Writes a macro file; true when written.
    bool WriteMacroFile(const std::filesystem::path& path, const MacroDocument& macro) const;

    MacroList list_;
    std::vector<std::string> names_;
    int serial_ = 0;
    int fixed_delay_ = kDefaultFixedDelay;
    bool recording_look_ = false;
    MacroRecorder recorder_{*this};
    std::unique_ptr<Json::StreamWriter> writer_;
    std::unique_ptr<Json::CharReader> reader_;
    mutable std::vector<std::pair<std::string, CControlUI*>> found_;
};

}  // namespace lumora
