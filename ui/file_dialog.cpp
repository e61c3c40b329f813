/*
 * Runs file dialogs through one process-wide state: Show fills the default extension, records the
 * request in a bounded queue, then takes a one-shot armed answer if there is one, else asks the
 * installed handler, else cancels. The handler is called with the owner window disabled and the
 * open flag raised, so a dialog started from inside a handler is refused. Answers are then
 * normalised: an empty path counts as a cancel, and a save path without an extension gets the
 * default one.
 */
#include "ui/file_dialog.h"

#include <deque>
#include <filesystem>
#include <utility>

#include "platform/logger.h"

namespace lumora {

namespace {
constexpr const char* kTag = "ui";

// armed tells "armed to cancel" (armed with no answer) apart from "not armed", which armed_answer
// alone cannot.
struct DialogState {
    CFileDialog::Handler handler;
    std::deque<FileDialogRequest> requests;
    bool open = false;
    bool armed = false;
    std::optional<std::string> armed_answer;
};

// A function-local static, so the state is built on first use and shared by every CFileDialog
// call.
DialogState& State() {
    static DialogState state;
    return state;
}

bool HasExtension(const std::string& path) {
    const std::filesystem::path p(path);
    // "name." has the extension "." in std::filesystem; that is counted as no extension here.
    return p.has_extension() && p.extension() != ".";
}
}  // namespace

// With "Profile Files(*.json)" the last "(*." and the last ')' enclose "json". "(*.*)" gives "*"
// and "(*.json;*.txt)" gives "json;*.txt", and both return empty because of the wildcard or
// separator check; a ')' before the "(*." also returns empty.
std::string CFileDialog::ExtensionOf(std::string_view filter) {
    const auto open = filter.rfind("(*.");
    const auto close = filter.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open + 3) return {};
    std::string_view ext = filter.substr(open + 3, close - open - 3);
    if (ext.empty() || ext.find_first_of("*?;, ") != std::string_view::npos) return {};
    return std::string(ext);
}

std::optional<std::string> CFileDialog::GetOpenFileName(CWindowWnd* owner, std::string_view filter,
                                                        std::string_view title) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.owner = owner ? owner->GetHWND() : 0;
    request.filter = filter;
    request.title = title;
    return Show(std::move(request));
}

std::optional<std::string> CFileDialog::GetSaveFileName(CWindowWnd* owner, std::string_view filter,
                                                        std::string_view initial_name, std::string_view title) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.owner = owner ? owner->GetHWND() : 0;
    request.filter = filter;
    request.initial_name = initial_name;
    request.title = title;
    return Show(std::move(request));
}

namespace {
std::optional<std::string> TakeArmedAnswer(const FileDialogRequest& request) {
    auto& state = State();
    // std::exchange both reads and clears the answer, so each armed answer, a cancel included,
    // serves exactly one dialog.
    std::optional<std::string> answer = std::exchange(state.armed_answer, std::nullopt);
    state.armed = false;
    LOG_INFO(kTag, "file dialog \"%s\" answered as armed: %s", request.filter.c_str(),
             answer ? answer->c_str() : "cancel");
    return answer;
}

std::optional<std::string> AskHandler(const FileDialogRequest& request) {
    auto& state = State();
    const CFileDialog::Handler handler = state.handler;  // a handler may replace itself while it runs
    // The owner is looked up again after the handler returns, because the handler may have
    // destroyed it. It is re-enabled only if it was enabled before, so a window that was already
    // disabled stays disabled.
    CWindowWnd* owner = CWindowWnd::FromHandle(request.owner);
    const bool owner_was_enabled = owner && owner->IsWindowEnabled();
    if (owner_was_enabled) owner->EnableWindow(false);
    state.open = true;
    std::optional<std::string> answer = handler(request);
    state.open = false;
    if (owner_was_enabled) {
        if (CWindowWnd* o = CWindowWnd::FromHandle(request.owner)) o->EnableWindow(true);
    }
    return answer;
}
}  // namespace

std::optional<std::string> CFileDialog::Show(FileDialogRequest request) {
    auto& state = State();
    // A refused dialog returns before anything is recorded, so Requests never shows it.
    if (state.open) {
        LOG_WARNING(kTag, "file dialog refused: another one is open");
        return std::nullopt;
    }
    // The extension is filled before the request is recorded, so the recorded copy shows the
    // extension that will be appended.
    if (request.default_extension.empty()) request.default_extension = ExtensionOf(request.filter);
    state.requests.push_back(request);
    while (state.requests.size() > kMaxRecorded) state.requests.pop_front();
    if (!state.armed && !state.handler) {
        LOG_INFO(kTag, "file dialog \"%s\" cancelled: no dialog handler", request.filter.c_str());
        return std::nullopt;
    }
    // An armed answer takes precedence over any handler.
    std::optional<std::string> answer = state.armed ? TakeArmedAnswer(request) : AskHandler(request);
    if (answer && answer->empty()) answer.reset();
    // For a Save request with default "json", "out" becomes "out.json", while "out.txt" is kept as
    // it is.
    if (answer && request.kind == FileDialogRequest::Kind::Save && !request.default_extension.empty() &&
        !HasExtension(*answer)) {
        *answer += "." + request.default_extension;
    }
    return answer;
}

bool CFileDialog::IsOpen() { return State().open; }

void CFileDialog::SetHandler(Handler handler) { State().handler = std::move(handler); }

void CFileDialog::ArmAnswer(std::optional<std::string> answer) {
    State().armed = true;
    State().armed_answer = std::move(answer);
}

bool CFileDialog::HasArmedAnswer() { return State().armed; }

void CFileDialog::DisarmAnswer() {
    State().armed = false;
    State().armed_answer.reset();
}

// Returns a copy in deque order, oldest first.
std::vector<FileDialogRequest> CFileDialog::Requests() {
    const auto& requests = State().requests;
    return {requests.begin(), requests.end()};
}

void CFileDialog::ClearRequests() { State().requests.clear(); }

}  // namespace lumora
