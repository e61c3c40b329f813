/*
 * Tracks notification-area icons in one process-wide registry, in creation order, and reports each
 * change to the renderer when one is installed. Creating and deleting an icon add it to and remove
 * it from the registry. ShowMessage keeps a bounded history. Click posts the icon's message to the
 * owner window by its handle.
 */
#include "ui/tray_icon.h"

#include <algorithm>

#include "platform/logger.h"
#include "ui/paint_manager_ui.h"
#include "ui/ui_renderer.h"

namespace lumora {

namespace {
constexpr const char* kTag = "ui";

// next_id starts at 1 and only grows, so no two icons share an id and 0 is never given.
struct TrayRegistry {
    std::vector<CTrayIcon*> icons;
    unsigned next_id = 1;
};

TrayRegistry& Registry() {
    static TrayRegistry registry;
    return registry;
}
}  // namespace

// The id is taken at construction, even for an icon that is never created.
CTrayIcon::CTrayIcon() : id_(Registry().next_id++) {}

CTrayIcon::~CTrayIcon() { DeleteTrayIcon(); }

bool CTrayIcon::CreateTrayIcon(CWindowWnd* owner, int icon_resource, std::string_view tooltip,
                               std::uint32_t message) {
    if (!owner || !owner->IsWindow()) {
        LOG_WARNING(kTag, "tray icon \"%.*s\" needs an owner window", static_cast<int>(tooltip.size()),
                    tooltip.data());
        return false;
    }
    // A handle is kept, not the window, so Click can check through FromHandle whether the owner
    // still exists.
    owner_ = owner->GetHWND();
    icon_ = icon_resource;
    tooltip_ = tooltip;
    message_ = message;
    // A second CreateTrayIcon updates the fields without adding the icon to the registry again; it
    // keeps its original place.
    if (!created_) {
        created_ = true;
        Registry().icons.push_back(this);
    }
    Changed();
    return true;
}

void CTrayIcon::DeleteTrayIcon() {
    // Does nothing when not created, so the destructor can call it after an explicit delete.
    if (!created_) return;
    created_ = false;
    auto& icons = Registry().icons;
    icons.erase(std::remove(icons.begin(), icons.end(), this), icons.end());
    if (IUiRenderer* renderer = CPaintManagerUI::GetRenderer()) renderer->TrayIconRemoved(*this);
}

void CTrayIcon::SetTooltipText(std::string_view tooltip) {
    if (tooltip_ == tooltip) return;
    tooltip_ = tooltip;
    // The tooltip is stored even without an icon, but it is reported only while one exists.
    if (created_) Changed();
}

void CTrayIcon::Changed() {
    if (IUiRenderer* renderer = CPaintManagerUI::GetRenderer()) renderer->TrayIconChanged(*this);
}

bool CTrayIcon::ShowMessage(std::string_view title, std::string_view text) {
    if (!created_) return false;
    // At kKeptMessages (16) the oldest is dropped first, so the 17th message removes the 1st.
    if (messages_.size() == kKeptMessages) messages_.erase(messages_.begin());
    messages_.push_back(Message{std::string(title), std::string(text)});
    LOG_INFO(kTag, "tray message: %.*s: %.*s", static_cast<int>(title.size()), title.data(),
             static_cast<int>(text.size()), text.data());
    if (IUiRenderer* renderer = CPaintManagerUI::GetRenderer()) renderer->TrayMessageShown(*this, messages_.back().title, messages_.back().text);
    return true;
}

bool CTrayIcon::Click(std::uint32_t mouse_message, UiPoint at) {
    // The click point is recorded before posting, with wParam the icon id and lParam the mouse
    // message.
    if (!created_ || !CWindowWnd::FromHandle(owner_)) return false;
    last_click_ = at;
    return CWindowWnd::PostMessageTo(owner_,
                                     WindowMessage{message_, id_, static_cast<std::intptr_t>(mouse_message), {}});
}

bool CTrayIcon::IsSystemTrayAvailable() {
    if (IUiRenderer* renderer = CPaintManagerUI::GetRenderer()) {
        // With no renderer, or one that gives no answer, a tray is taken to exist.
        if (auto available = renderer->SystemTrayAvailable()) return *available;
    }
    return true;
}

// Returns a copy of the registry list.
std::vector<CTrayIcon*> CTrayIcon::AllIcons() { return Registry().icons; }

}  // namespace lumora
