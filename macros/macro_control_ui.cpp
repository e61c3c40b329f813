/*
 * A macro editor panel that shows a list of macro names beside the selected macro's steps. Each
 * macro is kept as one file in a data folder, and a list file names them. SetDataFolder must come
 * first and LoadMacroList next, since every file operation builds its path from the list's folder.
 * Selecting a macro reads its file into step rows, each holding its step as compact JSON text in
 * its user data; the step handlers edit those rows, and SaveMacro turns them back into a file.
 * Create, rename and delete change a copy of the list and commit it only once the list file is
 * saved.
 */
#include "macros/macro_control_ui.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "macros/macro_document.h"
#include "macros/macro_step_catalogue.h"
#include "platform/logger.h"
#include "profiles/json_file.h"
#include "ui/edit_ui.h"
#include "ui/label_ui.h"
#include "ui/list_container_element_ui.h"
#include "ui/list_text_element_ui.h"
#include "ui/list_ui.h"
#include "ui/option_ui.h"
#include "ui/ui_text.h"

namespace lumora {
namespace {

constexpr const char* kTag = "macros";

// Each panel's two edit tabs form a group of their own (the pages share one window).
int g_panels = 0;

struct HandMadeButton {
    std::string_view prefix;
    int button;
};
// A command is one of these prefixes followed by "down", "up" or "click", e.g. "left_click".
constexpr HandMadeButton kHandMadeButtons[] = {
    {"left_", MacroStepCatalogue::kLeftButton},       {"middle_", MacroStepCatalogue::kMiddleButton},
    {"right_", MacroStepCatalogue::kRightButton},     {"forward_", MacroStepCatalogue::kForwardButton},
    {"back_", MacroStepCatalogue::kBackButton},
};

struct MoveButton {
    std::string_view button;
    std::string_view edit;
    int type;
    bool down;
};
// The flag picks the step's action, true "down" and false "up"; the edit holds the distance typed
// for that direction.
constexpr MoveButton kMoveButtons[] = {
    {"macro_inset_moveleftkey_btn", "mouse_x_left_edit", MacroEvent::kMouseMoveX, true},
    {"macro_inset_moverightkey_btn", "mouse_x_right_edit", MacroEvent::kMouseMoveX, false},
    {"macro_inset_moveupkey_btn", "mouse_y_up_edit", MacroEvent::kMouseMoveY, true},
    {"macro_inset_movedownkey_btn", "mouse_y_down_edit", MacroEvent::kMouseMoveY, false},
};

bool IsBlank(std::string_view text) {
    // An empty text counts as blank too, since all_of holds on an empty range.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; });
}

// A file of ours names its steps "Events"; an exported macro without steps still carries "Version".
bool HoldsMacro(const Json::Value& document) {
    if (!document.isObject()) return false;
    // Null when the member is absent. A present "Events" that is not an array rejects the document
    // even when it also carries "Version".
    const Json::Value* events = document.find("Events", "Events" + 6);
    if (events) return events->isArray();
    return document.isMember("Version");
}

}  // namespace

CMacroControlUI::CMacroControlUI() {
    Json::StreamWriterBuilder writer;
    // No indentation, so each step's stored text is a single compact line.
    writer["indentation"] = "";
    writer_.reset(writer.newStreamWriter());
    Json::CharReaderBuilder reader;
    reader_.reset(reader.newCharReader());
    // The first panel gets serial 1.
    serial_ = ++g_panels;
}

CMacroControlUI::~CMacroControlUI() = default;

std::string_view CMacroControlUI::GetClass() const { return "MacroControlUI"; }

bool CMacroControlUI::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "MacroControl") || CHorizontalLayoutUI::IsA(kind);
}

void CMacroControlUI::DoEvent(TEventUI& event) {
    // The scroll timer fires once: it is killed at once and only brings the selected step into
    // view.
    if (event.Type == UiEventType::Timer && event.wParam == kScrollTimer) {
        KillTimer(kScrollTimer);
        if (CListUI* steps = StepList(); steps && steps->GetCurSel() >= 0) steps->EnsureVisible(steps->GetCurSel());
        return;
    }
    CHorizontalLayoutUI::DoEvent(event);
}

CControlUI* CMacroControlUI::Find(std::string_view name) const {
    // Only controls that were found are cached; a name not found is searched again on every call.
    for (const auto& [known, control] : found_)
        if (known == name) return control;
    CControlUI* control = FindSubControl(name);
    if (control) found_.emplace_back(std::string(name), control);
    return control;
}

CListUI* CMacroControlUI::NameList() const { return dynamic_cast<CListUI*>(Find("macro_name_list")); }

CListUI* CMacroControlUI::StepList() const { return dynamic_cast<CListUI*>(Find("macro_action_list")); }

CEditUI* CMacroControlUI::NameEdit() const { return dynamic_cast<CEditUI*>(Find("macro_edit_macroname")); }

// --- set-up

void CMacroControlUI::SetDataFolder(const std::filesystem::path& folder) {
    // Resets the list so nothing from an earlier folder stays; LoadMacroList then reads this
    // folder.
    list_ = MacroList();
    list_.SetFolder(folder);
    // Serial 2 gives "macro_edit_tab_2", so selecting a tab in one panel does not deselect another
    // panel's tab.
    const std::string group = "macro_edit_tab_" + std::to_string(serial_);
    for (std::string_view tab : {"macro_tab_macroaction_edit", "macro_tab_macrodelay_edit"})
        if (auto* option = dynamic_cast<COptionUI*>(Find(tab))) option->SetGroup(group);
}

void CMacroControlUI::LoadMacroList() {
    const std::filesystem::path folder = list_.Folder();
    MacroList list = MacroList::Load(folder);
    if (!list.Known()) {
        // Numbers in the keys point into this list: an empty one would make every macro
        // key play another macro. The macro files say which macros there were.
        MacroList rebuilt = MacroList::FromMacroFiles(folder);
        const std::filesystem::path file = folder / MacroList::kFileName;
        const std::filesystem::path aside = CJsonFile::KeepAside(file);
        // An empty path means the damaged file could not be moved aside; it stays in place, and
        // the rebuilt list is not saved over it.
        if (aside.empty()) {
            LOG_ERROR(kTag, "%s cannot be read nor kept aside; %zu macros found beside it are shown", file.c_str(),
                      rebuilt.Size());
        } else if (!rebuilt.Save()) {
            std::error_code error;
            // Puts the damaged file back under its own name; a failure here is ignored.
            std::filesystem::rename(aside, file, error);
            LOG_ERROR(kTag, "%s was damaged and could not be made again", file.c_str());
        } else {
            LOG_WARNING(kTag, "%s was damaged (kept as %s); made again from %zu macro files", file.c_str(),
                        aside.c_str(), rebuilt.Size());
        }
        // In all three branches the rebuilt list is what the panel shows.
        list = std::move(rebuilt);
    }
    // Set again so later saves of this list go to the same folder.
    list.SetFolder(folder);
    list_ = std::move(list);
    names_ = list_.Names();
    if (CListUI* rows = NameList()) {
        // Deselected before clearing; with the steps emptied and the controls disabled, nothing
        // refers to a macro until one is selected.
        rows->SelectItem(-1, false, false);
        rows->RemoveAll();
        for (const MacroList::Entry& entry : list_.Entries()) AddMacroRow(entry);
    }
    if (CListUI* steps = StepList()) steps->RemoveAll();
    EnableMacroControls(false);
}

void CMacroControlUI::AddMacroRow(const MacroList::Entry& entry) {
    CListUI* rows = NameList();
    if (!rows) return;
    auto row = std::make_unique<CListTextElementUI>();
    row->SetFixedHeight(kRowHeight);
    row->SetText(entry.name);
    // The identifier rides on the row as user data; ShowSelectedMacro reads it back to find the
    // macro's file.
    row->SetUserData(entry.guid);
    rows->Add(std::move(row));
}

void CMacroControlUI::EnableMacroControls(bool on) {
    for (std::string_view name :
         {"macro_action_layout", "mouse_move_layout", "macro_btn_export", "macro_btn_name_sub", "macro_btn_name_edit"})
        if (CControlUI* control = Find(name)) control->SetEnabled(on);
}

// --- macros

int CMacroControlUI::GetSelectedMacro() const {
    const CListUI* rows = NameList();
    return rows ? rows->GetCurSel() : -1;
}

void CMacroControlUI::SelectMacro(int number) {
    if (CListUI* rows = NameList()) rows->SelectItem(number, false, false);
    // Loads the steps of whatever row is now selected; for -1 it only empties the step list.
    ShowSelectedMacro();
}

std::optional<std::filesystem::path> CMacroControlUI::SelectedMacroFile() const {
    const int selected = GetSelectedMacro();
    if (selected < 0) return std::nullopt;
    return list_.MacroFilePath(static_cast<std::size_t>(selected));
}

bool CMacroControlUI::WriteMacroFile(const std::filesystem::path& path, const MacroDocument& macro) const {
    return CJsonFile::WriteJson(path, macro.ToJson());
}

CMacroControlUI::Result CMacroControlUI::CreateMacro(std::string* name) {
    // At the maximum, nothing is written.
    if (list_.Size() >= MacroList::kMaxMacros) return Result::Unchanged;
    const std::filesystem::path folder = list_.Folder();
    if (folder.empty()) return Result::NotWritten;
    MacroDocument macro;
    macro.name = list_.NewMacroName();
    std::error_code error;
    // Draws identifiers until one has no file yet; an error while checking ends the loop with the
    // current identifier.
    do {
        macro.guid = CJsonFile::MakeTimestampId();
    } while (std::filesystem::exists(folder / (macro.guid + std::string(MacroList::kMacroExtension)), error));
    const std::filesystem::path file = folder / (macro.guid + std::string(MacroList::kMacroExtension));
    // The file comes first: a list made again from the macro files then has this macro too.
    if (!WriteMacroFile(file, macro)) return Result::NotWritten;
    // Works on a copy so that list_ keeps matching the list file if the save fails.
    MacroList changed = list_;
    changed.Append({macro.name, macro.guid});
    if (!changed.Save()) {
        // Removes the new file again so no macro file remains that the list does not name.
        std::filesystem::remove(file, error);
        return Result::NotWritten;
    }
    list_ = std::move(changed);
    AddMacroRow(list_.Entries().back());
    // The new macro is last, so its row is selected and its empty step list shown.
    SelectMacro(static_cast<int>(list_.Size()) - 1);
    if (name) *name = macro.name;
    return Result::Done;
}

CMacroControlUI::Renamed CMacroControlUI::RenameMacro() {
    const int selected = GetSelectedMacro();
    // No macro and a blank name report -1; every other outcome reports the selected index so the
    // caller can point at the row.
    if (selected < 0 || static_cast<std::size_t>(selected) >= list_.Size()) return {RenameResult::NoMacro, -1, {}};
    CEditUI* edit = NameEdit();
    const std::string name = edit ? edit->GetText() : std::string();
    if (IsBlank(name)) return {RenameResult::Blank, -1, {}};
    // Its own name counts: a change of letter case alone is refused too.
    if (list_.HasName(name)) return {RenameResult::Taken, selected, {}};
    MacroList changed = list_;
    changed.Rename(static_cast<std::size_t>(selected), name);
    if (!changed.Save()) return {RenameResult::NotWritten, selected, {}};
    list_ = std::move(changed);
    if (CListUI* rows = NameList())
        if (CControlUI* row = rows->GetItemAt(selected)) row->SetText(name);
    // The edit is emptied only on success, so a refused name stays there for correction.
    if (edit) edit->SetText("");
    return {RenameResult::Renamed, selected, name};
}

CMacroControlUI::Result CMacroControlUI::DeleteMacro(int number) {
    if (number < 0 || static_cast<std::size_t>(number) >= list_.Size()) return Result::Unchanged;
    // Taken before Remove, since afterwards this index names the next macro.
    const auto file = list_.MacroFilePath(static_cast<std::size_t>(number));
    MacroList changed = list_;
    changed.Remove(static_cast<std::size_t>(number));
    // The list first: while it still names the macro, its file must stay.
    if (!changed.Save()) return Result::NotWritten;
    list_ = std::move(changed);
    if (file) {
        std::error_code error;
        // remove gives false without an error when the file is already gone; only a real error is
        // logged, and the macro counts as deleted either way.
        if (!std::filesystem::remove(*file, error) && error)
            LOG_WARNING(kTag, "%s not deleted: %s", file->c_str(), error.message().c_str());
    }
    if (CListUI* rows = NameList()) {
        rows->SelectItem(-1, false, false);
        rows->RemoveAt(number);
    }
    if (CListUI* steps = StepList()) steps->RemoveAll();
    // Afterwards the first macro is selected and shown, or the controls are disabled when none is
    // left.
    if (list_.Size() > 0) {
        SelectMacro(0);
    } else {
        EnableMacroControls(false);
    }
    return Result::Done;
}

CMacroControlUI::Result CMacroControlUI::SaveMacro() {
    const int selected = GetSelectedMacro();
    if (selected < 0 || static_cast<std::size_t>(selected) >= list_.Size()) return Result::Unchanged;
    const MacroList::Entry& entry = list_.Entries()[static_cast<std::size_t>(selected)];
    const auto file = list_.MacroFilePath(static_cast<std::size_t>(selected));
    if (!file) return Result::Unchanged;
    MacroDocument macro;
    macro.guid = entry.guid;
    macro.name = entry.name;
    if (CListUI* steps = StepList()) {
        macro.events.reserve(static_cast<std::size_t>(steps->GetCount()));
        // Rows are read in order. Reading stops at the first row with empty text or text that is
        // no event, and rows after it are not written.
        for (int i = 0; i < steps->GetCount(); ++i) {
            CControlUI* row = steps->GetItemAt(i);
            const std::string& text = row->GetUserData();
            if (text.empty()) break;
            Json::Value step = TextToStep(text);
            auto event = MacroEvent::FromJson(step);
            if (!event) break;
            auto* edit = dynamic_cast<CEditUI*>(row->AsContainer() ? row->AsContainer()->FindSubControl(kDelayEditName)
                                                                   : nullptr);
            // The delay edit wins over the stored delay; a row without an edit keeps its stored
            // delay, and an emptied edit counts as "0".
            std::string typed = edit ? edit->GetText() : std::to_string(event->delay);
            if (typed.empty()) typed = "0";
            event->delay = MacroEvent::ParseDelay(typed);
            const std::string delay = std::to_string(event->delay);
            // What is shown is what is saved.
            if (edit && edit->GetText() != delay) edit->SetText(delay);
            // The stored text is rewritten only when its delay is not already that string, e.g. a
            // stored number 50 becomes "50".
            if (!step["Delay"].isString() || step["Delay"].asString() != delay) {
                step["Delay"] = delay;
                row->SetUserData(StepToText(step));
            }
            macro.events.push_back(std::move(*event));
        }
    }
    // Only the macro file is written; the name and identifier come unchanged from the list entry.
    if (!WriteMacroFile(*file, macro)) return Result::NotWritten;
    return Result::Done;
}

void CMacroControlUI::ShowSelectedMacro() {
    CListUI* steps = StepList();
    const int selected = GetSelectedMacro();
    // With no selection, the steps are emptied but the controls keep their enabled state.
    if (selected < 0) {
        if (steps) steps->RemoveAll();
        return;
    }
    CListUI* rows = NameList();
    CControlUI* row = rows ? rows->GetItemAt(selected) : nullptr;
    const std::string guid = row ? row->GetUserData() : std::string();
    // A row without an identifier leaves the step list and the controls as they were.
    if (guid.empty()) return;
    EnableMacroControls(true);
    if (!steps) return;
    steps->SelectItem(-1, false, false);
    steps->RemoveAll();
    // Only a plain file stem is joined to the folder; any other identifier leaves an empty step
    // list.
    if (!MacroList::IsPlainFileStem(guid)) {
        LOG_WARNING(kTag, "macro %d has an identifier that names no file of ours", selected);
        return;
    }
    const auto macro = MacroDocument::Load(list_.Folder() / (guid + std::string(MacroList::kMacroExtension)));
    // An unreadable file leaves the step list empty while the controls stay enabled.
    if (!macro) return;
    // -1 appends, so the rows keep the file's order.
    for (const MacroEvent& event : macro->events) InsertStep(-1, event.ToJson(), false);
}

CMacroControlUI::Result CMacroControlUI::ExportMacro(const std::filesystem::path& path) {
    const int selected = GetSelectedMacro();
    if (selected < 0 || static_cast<std::size_t>(selected) >= list_.Size()) return Result::Unchanged;
    const MacroList::Entry& entry = list_.Entries()[static_cast<std::size_t>(selected)];
    MacroDocument macro;
    // The saved file is exported, not the rows shown, so unsaved step changes are left out; an
    // unreadable file exports a macro without steps.
    if (const auto file = SelectedMacroFile())
        if (auto saved = MacroDocument::Load(*file)) macro = std::move(*saved);
    macro.guid = entry.guid;
    macro.name = entry.name;
    // Read whole before writing: the target may be the macro's own file.
    return WriteMacroFile(path, macro) ? Result::Done : Result::NotWritten;
}

CMacroControlUI::Result CMacroControlUI::ImportMacro(const std::filesystem::path& path, std::string* name) {
    // Checked on the raw document first, so a JSON file of another kind is refused before the
    // macro loader reads it.
    if (!HoldsMacro(CJsonFile::ReadJson(path))) return Result::NotAMacro;
    auto macro = MacroDocument::Load(path);
    if (!macro) return Result::NotAMacro;
    std::string created;
    // Creates an empty macro with a fresh name, file and list entry and selects it; its file is
    // then overwritten with the imported steps.
    const Result result = CreateMacro(&created);
    if (result != Result::Done) return result;
    // The file's own identifier and name are not ours.
    macro->guid = list_.Entries().back().guid;
    macro->name = created;
    const auto file = list_.MacroFilePath(list_.Size() - 1);
    if (!file || !WriteMacroFile(*file, *macro)) {
        // Removes the entry and file just created, so a failed import leaves the list as it was.
        DeleteMacro(static_cast<int>(list_.Size()) - 1);
        return Result::NotWritten;
    }
    // Shown again because CreateMacro showed the macro while its file was still empty.
    ShowSelectedMacro();
    if (name) *name = created;
    return Result::Done;
}

// --- steps

int CMacroControlUI::GetStepCount() const {
    const CListUI* steps = StepList();
    return steps ? steps->GetCount() : 0;
}

int CMacroControlUI::GetSelectedStep() const {
    const CListUI* steps = StepList();
    return steps ? steps->GetCurSel() : -1;
}

void CMacroControlUI::SelectStep(int index) {
    if (CListUI* steps = StepList()) steps->SelectItem(index, false, false);
}

std::string CMacroControlUI::GetStepText(int index) const {
    const CListUI* steps = StepList();
    const CControlUI* row = steps ? steps->GetItemAt(index) : nullptr;
    return row ? row->GetUserData() : std::string();
}

Json::Value CMacroControlUI::GetStep(int index) const {
    const std::string text = GetStepText(index);
    // A row without text, or an index beyond the list, gives a null value.
    return text.empty() ? Json::Value() : TextToStep(text);
}

std::string CMacroControlUI::GetStepDelayText(int index) const {
    const CListUI* steps = StepList();
    const CControlUI* row = steps ? steps->GetItemAt(index) : nullptr;
    const CContainerUI* container = row ? row->AsContainer() : nullptr;
    const CControlUI* edit = container ? container->FindSubControl(kDelayEditName) : nullptr;
    return edit ? edit->GetText() : std::string();
}

std::string CMacroControlUI::StepToText(const Json::Value& step) const {
    std::ostringstream out;
    writer_->write(step, &out);
    return out.str();
}

Json::Value CMacroControlUI::TextToStep(std::string_view text) const {
    Json::Value value;
    std::string errors;
    // Text that does not parse gives a null value.
    if (!reader_->parse(text.data(), text.data() + text.size(), &value, &errors)) return Json::Value();
    return value;
}

std::unique_ptr<CControlUI> CMacroControlUI::MakeStepRow(const Json::Value& step, bool recorded) {
    const auto event = MacroEvent::FromJson(step);
    // A step that is no event gives no row; InsertStep logs it and skips it.
    if (!event) return nullptr;
    CPaintManagerUI* manager = GetManager();
    auto row = std::make_unique<CListContainerElementUI>();
    // The children, in order, are the name label (0), the mark label (1) and the delay edit (2);
    // DrawStep relies on the first two by position.
    row->SetName(kStepRowName);
    row->SetFixedHeight(kRowHeight);
    row->SetAttribute("childvalign", "vcenter");
    row->SetUserData(StepToText(step));
    auto name = std::make_unique<CLabelUI>();
    name->SetResourceText(true);
    row->Add(std::move(name));
    row->Add(std::make_unique<CLabelUI>());
    auto delay = std::make_unique<CEditUI>();
    delay->SetName(kDelayEditName);
    delay->SetStyle(MacroStepCatalogue::kTextStyle, manager);
    delay->SetBkColor(kDelayEditColour);
    delay->SetFixedHeight(kDelayEditHeight);
    delay->SetNumberOnly(true);
    delay->SetMaxChar(kDelayEditChars);
    // The edit starts at the event's delay; SaveMacro later reads it back from here.
    delay->SetText(std::to_string(event->delay));
    row->Add(std::move(delay));
    DrawStep(*row, *event);
    // Recorded steps get extra left padding on their name label; a row rebuilt by MoveStep passes
    // false and loses it.
    if (recorded) row->GetItemAt(0)->SetAttribute("textpadding", "3,0,0,0");
    return row;
}

void CMacroControlUI::DrawStep(CControlUI& row, const MacroEvent& event) {
    CContainerUI* container = row.AsContainer();
    // Needs the two labels that MakeStepRow adds first.
    if (!container || container->GetCount() < 2) return;
    const MacroStepCatalogue::Look look = MacroStepCatalogue::LookOf(event);
    CControlUI* name = container->GetItemAt(0);
    name->SetStyle(look.nameStyle, GetManager());
    name->SetText(look.name);
    CControlUI* mark = container->GetItemAt(1);
    // Cleared before restyling, so the mark of the previous look does not remain when the new look
    // has no mark text.
    mark->SetText("");
    mark->SetStyle(look.markStyle, GetManager());
    if (!look.markText.empty()) mark->SetText(look.markText);
}

void CMacroControlUI::InsertStep(int index, const Json::Value& step, bool recorded) {
    CListUI* steps = StepList();
    if (!steps) return;
    auto row = MakeStepRow(step, recorded);
    if (!row) {
        LOG_WARNING(kTag, "a step that is no step was not shown");
        return;
    }
    // A negative or too large index appends, e.g. -1 on a list of 4 adds row 4.
    if (index < 0 || index >= steps->GetCount())
        steps->Add(std::move(row));
    else
        steps->AddAt(std::move(row), index);
}

void CMacroControlUI::SetStepDelay(int index, int delay, bool integer) {
    CListUI* steps = StepList();
    CControlUI* row = steps ? steps->GetItemAt(index) : nullptr;
    if (!row) return;
    Json::Value step = TextToStep(row->GetUserData());
    if (!step.isObject()) return;
    // Clamped first, so the stored step and the edit show the same value.
    delay = MacroEvent::ClampDelay(delay);
    // `integer` chooses a JSON number or a decimal string for "Delay"; SaveMacro stores strings.
    step["Delay"] = integer ? Json::Value(delay) : Json::Value(std::to_string(delay));
    row->SetUserData(StepToText(step));
    if (CContainerUI* container = row->AsContainer())
        if (CControlUI* edit = container->FindSubControl(kDelayEditName)) edit->SetText(std::to_string(delay));
}

void CMacroControlUI::ReplaceStep(int index, const Json::Value& step) {
    CListUI* steps = StepList();
    CControlUI* row = steps ? steps->GetItemAt(index) : nullptr;
    const auto event = MacroEvent::FromJson(step);
    // A missing row, or a step that is no event, changes nothing.
    if (!row || !event) return;
    row->SetUserData(StepToText(step));
    DrawStep(*row, *event);
}

// DoEvent handles this timer once it fires.
void CMacroControlUI::ScrollToSelectionSoon() { SetTimer(kScrollTimer, kScrollDelayMs); }

void CMacroControlUI::MoveStep(int from, int to) {
    CListUI* steps = StepList();
    if (!steps) return;
    // Read before removal, since afterwards this index names another row. The row is rebuilt from
    // its stored text, so a delay typed into its edit but not yet saved gives way to the stored
    // one.
    const Json::Value step = GetStep(from);
    // Deselected first, so the list does not pick another row on the way.
    steps->SelectItem(-1, false, false);
    steps->RemoveAt(from);
    InsertStep(to, step, false);
    steps->SelectItem(to, false, false);
}

void CMacroControlUI::MoveStepUp() {
    CListUI* steps = StepList();
    const int s = GetSelectedStep();
    const int n = GetStepCount();
    if (!steps || s <= 0) return;
    MoveStep(s, s - 1);
    // Keeps a few rows below the moved one in view: s = 3 on 20 rows moves it to 2 and shows row
    // 8; near the end the list scrolls to the bottom.
    if (s + 5 < n)
        steps->EnsureVisible(s + 5);
    else
        steps->ScrollToEnd();
}

void CMacroControlUI::MoveStepDown() {
    CListUI* steps = StepList();
    const int s = GetSelectedStep();
    const int n = GetStepCount();
    if (!steps || s < 0 || s == n - 1) return;
    MoveStep(s, s + 1);
    // s = 3 on 20 rows moves it to 4 and shows row 10.
    if (s + 7 < n)
        steps->EnsureVisible(s + 7);
    else
        steps->ScrollToEnd();
}

void CMacroControlUI::MoveStepToTop() {
    CListUI* steps = StepList();
    const int s = GetSelectedStep();
    if (!steps || s <= 0) return;
    MoveStep(s, 0);
    steps->ScrollToTop();
}

void CMacroControlUI::MoveStepToBottom() {
    CListUI* steps = StepList();
    const int s = GetSelectedStep();
    const int n = GetStepCount();
    if (!steps || s < 0 || s == n - 1) return;
    // After the removal the list has n - 1 rows, so index n - 1 is past the end and the row is
    // appended.
    MoveStep(s, n - 1);
    steps->ScrollToEnd();
}

void CMacroControlUI::DeleteStep() {
    CListUI* steps = StepList();
    const int s = GetSelectedStep();
    if (steps && s >= 0) steps->RemoveAt(s);
}

void CMacroControlUI::DeleteAllSteps() {
    if (CListUI* steps = StepList()) {
        steps->SelectItem(-1, false, false);
        steps->RemoveAll();
    }
}

bool CMacroControlUI::MakeStepByHand(std::string_view command) {
    for (const HandMadeButton& hand : kHandMadeButtons) {
        // The first matching prefix decides: "left_drag" returns false without trying the move
        // buttons.
        if (command.substr(0, hand.prefix.size()) != hand.prefix) continue;
        const std::string_view action = command.substr(hand.prefix.size());
        const bool press = action == "down" || action == "click";
        const bool release = action == "up" || action == "click";
        if (!press && !release) return false;
        // "click" adds down and then up. Each goes in after the selected row, or after row 0, so
        // up lands after down.
        if (press) InsertHandMadeStep(MacroEvent{"down", hand.button, 0, MacroEvent::kMouseButton});
        if (release) InsertHandMadeStep(MacroEvent{"up", hand.button, 0, MacroEvent::kMouseButton});
        return true;
    }
    for (const MoveButton& move : kMoveButtons) {
        if (command != move.button) continue;
        auto* edit = dynamic_cast<CEditUI*>(Find(move.edit));
        // Text that is no number counts as 0.
        const long long typed = edit ? UiText::ParseInt(edit->GetText()).value_or(0) : 0;
        // One byte on the device: a longer move is the longest there is, not some other length.
        const int distance = static_cast<int>(std::clamp<long long>(typed, 0, 0xFF));
        // "300" becomes 255 and the edit then shows 255.
        if (edit && edit->GetText() != std::to_string(distance)) edit->SetText(std::to_string(distance));
        InsertHandMadeStep(MacroEvent{move.down ? "down" : "up", distance, 0, move.type});
        return true;
    }
    return false;
}

void CMacroControlUI::InsertHandMadeStep(const MacroEvent& made) {
    CListUI* steps = StepList();
    if (!steps) return;
    MacroEvent step = made;
    // The delay is the last value ReadFixedDelay kept, not what the edit shows now.
    step.delay = fixed_delay_;
    const int n = steps->GetCount();
    // An empty list takes the step as row 0, with no selection made.
    if (n == 0) {
        InsertStep(0, step.ToJson(), false);
        return;
    }
    const int selected = steps->GetCurSel();
    // Selected row 2 gives row 3; with nothing selected the step goes in as row 1.
    const int at = (selected >= 0 ? selected : 0) + 1;
    InsertStep(at, step.ToJson(), false);
    steps->SelectItem(at, false, false);
    steps->EnsureVisible(at);
}

// --- recording

void CMacroControlUI::SetRecordingLook(bool on) {
    recording_look_ = on;
    // Mouse input is turned off for the name tab and the step list and their children, so no macro
    // or step can be picked while recording.
    for (std::string_view name : {"macro_name_tab", "macro_action_list"}) {
        if (CControlUI* control = Find(name)) {
            control->SetMouseEnabled(!on);
            if (CContainerUI* container = control->AsContainer()) container->SetMouseChildEnabled(!on);
        }
    }
    // The steps change only through the recorder: a step moved or deleted by hand would
    // move where the next one lands, and cancel would reload the macro under it.
    for (std::string_view name :
         {"macro_tab_macroaction_edit", "macro_tab_macrodelay_edit", "macro_btn_uptop", "macro_btn_up", "macro_btn_down",
          "macro_btn_downbottom", "macro_btn_delete", "macro_btn_deleteall", "macro_btn_save", "macro_btn_cancel",
          "macro_inset_moveleftkey_btn", "macro_inset_moverightkey_btn", "macro_inset_moveupkey_btn",
          "macro_inset_movedownkey_btn"})
        if (CControlUI* control = Find(name)) control->SetEnabled(!on);
    // The start and stop buttons swap visibility.
    if (CControlUI* start = Find("macro_btn_starredio")) start->SetVisible(!on);
    if (CControlUI* stop = Find("macro_btn_stopredio")) stop->SetVisible(on);
}

bool CMacroControlUI::IsConstantDelaySelected() const {
    // False when the option is missing.
    const auto* option = dynamic_cast<const COptionUI*>(Find("macro_check_time"));
    return option && option->IsSelected();
}

int CMacroControlUI::ReadFixedDelay() {
    CControlUI* edit = Find("macro_fixed_time_edit");
    // Without the edit, the last value kept stays.
    if (!edit) return fixed_delay_;
    const int delay = MacroEvent::ParseDelay(edit->GetText());
    // Writes the parsed value back into the edit whenever the text differs from it, so the edit
    // always shows the delay the steps will use.
    if (delay != fixed_delay_ || edit->GetText() != std::to_string(delay)) {
        edit->SetText(std::to_string(delay));
        fixed_delay_ = delay;
    }
    return fixed_delay_;
}

}  // namespace lumora
