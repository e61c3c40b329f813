/*
 * Handles every palette request through one shared state. Show refuses a second dialog while one
 * is open, records the request, and then answers from an armed answer, the installed handler, or a
 * cancel, in that order. The arm functions and the request log read and change that same state.
 */
#include "ui/color_select_dialog.h"

#include <deque>

#include "platform/logger.h"

namespace lumora {

namespace {
constexpr const char* kTag = "ui";

struct DialogState {
    CColorSelectDialog::Handler handler;
    std::deque<ColorSelectRequest> requests;
    bool open = false;
    bool armed = false;
    std::optional<std::uint32_t> armed_colour;
};

DialogState& State() {
    static DialogState state;
    return state;
}
}  // namespace

ColorSelectResult CColorSelectDialog::Show(CWindowWnd* owner, int dpi, std::uint32_t start_colour) {
    // Only the low 24 bits of the start colour are kept, so 0xFF336699 is recorded and returned as
    // 0x336699.
    ColorSelectRequest request{owner ? owner->GetHWND() : 0, dpi, start_colour & 0xFFFFFFu};
    ColorSelectResult cancelled{0, request.start_colour};
    auto& state = State();
    // Checked before the request is recorded, so a refused dialog leaves no entry in Requests.
    if (state.open) {
        LOG_WARNING(kTag, "colour dialog refused: another one is open");
        return cancelled;
    }
    state.requests.push_back(request);
    while (state.requests.size() > kMaxRecorded) state.requests.pop_front();
    // The armed answer is used and cleared before the handler is asked, even when it cancels, so
    // it answers this dialog and no later one.
    if (state.armed) {
        const std::optional<std::uint32_t> colour = state.armed_colour;
        state.armed = false;
        state.armed_colour.reset();
        if (!colour) {
            LOG_INFO(kTag, "colour dialog cancelled as armed");
            return cancelled;
        }
        LOG_INFO(kTag, "colour dialog answered as armed: %06X", static_cast<unsigned>(*colour & 0xFFFFFFu));
        return ColorSelectResult{1, *colour & 0xFFFFFFu};
    }
    if (!state.handler) {
        LOG_INFO(kTag, "colour dialog cancelled: no dialog handler");
        return cancelled;
    }
    // Copied so that a handler which calls SetHandler while it runs does not destroy the function
    // being executed.
    const Handler handler = state.handler;
    const bool owner_was_enabled = owner && owner->IsWindowEnabled();
    if (owner_was_enabled) owner->EnableWindow(false);
    state.open = true;
    ColorSelectResult result = handler(request);
    state.open = false;
    if (owner_was_enabled) {
        // Re-enabled through a fresh lookup by handle, and only when that lookup finds a window.
        if (CWindowWnd* o = CWindowWnd::FromHandle(request.owner)) o->EnableWindow(true);
    }
    // Any result other than 1 keeps the handler's code but reports the start colour, not whatever
    // colour the handler returned.
    if (result.result != 1) return {result.result, request.start_colour};
    result.colour &= 0xFFFFFFu;
    return result;
}

bool CColorSelectDialog::IsOpen() { return State().open; }

void CColorSelectDialog::SetHandler(Handler handler) { State().handler = std::move(handler); }

void CColorSelectDialog::ArmAnswer(std::optional<std::uint32_t> colour) {
    State().armed = true;
    State().armed_colour = colour;
}

bool CColorSelectDialog::HasArmedAnswer() { return State().armed; }

void CColorSelectDialog::DisarmAnswer() {
    State().armed = false;
    State().armed_colour.reset();
}

std::vector<ColorSelectRequest> CColorSelectDialog::Requests() {
    const auto& requests = State().requests;
    return {requests.begin(), requests.end()};
}

void CColorSelectDialog::ClearRequests() { State().requests.clear(); }

}  // namespace lumora
