/*
 * Base control state: text, visibility, enabling, input flags, colours, images, style and layout
 * sizes. Skin attributes enter through SetAttribute, which dispatches by name to setters that
 * repaint through the manager; unknown names are kept in extra_. Scripted properties are read by
 * GetProperty and checked by SetProperty before being applied through the same SetAttribute.
 * Focus, repaint, timers and notifications all go through manager_ and do nothing while no manager
 * is set. A style named before a manager exists is applied later, when SetManager runs with init.
 */
#include "ui/control_ui.h"

#include <algorithm>

#include "ui/container_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/skin_attributes.h"
#include "ui/window_wnd.h"

namespace lumora {

namespace {
// The names SetProperty accepts without an extra_ entry, which PropertyNames also lists first;
// built once on first use.
const std::vector<std::string>& BaseProperties() {
    static const std::vector<std::string> names = {
        "name",      "class",   "text",     "textid", "resourcetext", "tooltip", "visible", "shown",
        "enabled",   "mouse",   "keyboard", "focused", "userdata",    "tag",     "bkcolor", "bkimage",
        "foreimage", "style",   "width",    "height",  "float",       "pos",     "padding", "virtualwnd"};
    return names;
}
}  // namespace

CControlUI::CControlUI() : life_(std::make_shared<const int>(0)) {}

// While still attached, the control is handed to the manager's ReapObjects before it goes away.
CControlUI::~CControlUI() {
    if (manager_) manager_->ReapObjects(this);
}

std::string_view CControlUI::GetClass() const { return "ControlUI"; }

bool CControlUI::IsA(std::string_view kind) const { return UiText::EqualsNoCase(kind, "Control"); }

void CControlUI::SetName(std::string_view name) {
    // Equal names return early, so NamesChanged fires only on a real change.
    if (name_ == name) return;
    name_ = name;
    if (manager_) manager_->NamesChanged();
}

std::string CControlUI::GetText() const {
    // With resource text on, text_ is a text id; the raw id stays readable through the textid
    // property.
    if (resource_text_) return CResourceManager::GetInstance().Text(text_);
    return text_;
}

void CControlUI::SetText(std::string_view text) {
    if (text_ == text) return;
    text_ = text;
    Invalidate();
}

void CControlUI::SetResourceText(bool on) {
    if (resource_text_ == on) return;
    resource_text_ = on;
    Invalidate();
}

std::string CControlUI::GetToolTip() const {
    if (resource_text_) return CResourceManager::GetInstance().Text(tooltip_);
    return tooltip_;
}

void CControlUI::SetToolTip(std::string_view tip) {
    tooltip_ = tip;
    Invalidate();
}

bool CControlUI::IsVisible() const {
    // Walks up through every parent: one hidden ancestor makes the control count as hidden.
    for (const CControlUI* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
    }
    return true;
}

void CControlUI::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    if (!visible && manager_) {
        // A hidden control cannot keep the focus (nor can one inside a hidden container).
        CControlUI* focus = manager_->GetFocus();
        // Walks from the focused control up to the root, so focus is cleared when it sits on this
        // control or anywhere below it, for example a button inside a container being hidden.
        for (CControlUI* c = focus; c; c = c->parent_) {
            if (c == this) {
                manager_->SetFocus(nullptr);
                break;
            }
        }
    }
    Invalidate();
}

void CControlUI::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Invalidate();
}

bool CControlUI::IsEnabledInTree() const {
    // Like IsVisible, a single disabled ancestor disables the whole subtree.
    for (const CControlUI* c = this; c; c = c->parent_) {
        if (!c->enabled_) return false;
    }
    return true;
}

void CControlUI::SetMouseEnabled(bool on) {
    mouse_enabled_ = on;
    Invalidate();
}

void CControlUI::SetKeyboardEnabled(bool on) {
    keyboard_enabled_ = on;
    Invalidate();
}

bool CControlUI::IsFocused() const { return manager_ && manager_->GetFocus() == this; }

void CControlUI::SetFocus() {
    if (manager_) manager_->SetFocus(this);
}

void CControlUI::SetUserData(std::string_view data) { user_data_ = data; }

void CControlUI::SetBkColor(std::uint32_t argb) {
    if (bk_color_ == argb) return;
    bk_color_ = argb;
    Invalidate();
}

void CControlUI::SetBkImage(std::string_view image) {
    if (bk_image_ == image) return;
    bk_image_ = image;
    Invalidate();
}

void CControlUI::SetForeImage(std::string_view image) {
    if (fore_image_ == image) return;
    fore_image_ = image;
    Invalidate();
}

void CControlUI::SetStyle(std::string_view style_name, const CPaintManagerUI* style_source) {
    style_ = style_name;
    // The control's own manager wins over the given source; with neither, the style is only
    // remembered and marked pending.
    const CPaintManagerUI* source = manager_ ? manager_ : style_source;
    style_pending_ = source == nullptr;
    if (!source) return;
    // An unknown style name applies nothing, yet the pending mark has already been cleared.
    if (const std::string* list = source->GetStyle(style_name)) {
        const std::string copy = *list;  // applying may add styles
        ApplyAttributeList(copy);
    }
}

void CControlUI::SetPadding(const UiRect& padding) {
    padding_ = padding;
    Invalidate();
}

void CControlUI::SetFixedWidth(int width) {
    // Negative widths become 0.
    fixed_width_ = std::max(0, width);
    Invalidate();
}

void CControlUI::SetFixedHeight(int height) {
    fixed_height_ = std::max(0, height);
    Invalidate();
}

void CControlUI::SetFloat(bool on) {
    float_ = on;
    Invalidate();
}

void CControlUI::SetPos(const UiRect& pos) {
    pos_ = pos;
    Invalidate();
}

std::string CControlUI::GetVirtualWnd() const {
    // Returns the first non-empty name found on this control or its ancestors, or empty when none
    // is set.
    for (const CControlUI* c = this; c; c = c->parent_) {
        if (!c->virtual_wnd_.empty()) return c->virtual_wnd_;
    }
    return {};
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    manager_ = manager;
    parent_ = parent;
    // InitControl runs before the deferred style is applied, so the style's attributes are set on
    // a control the manager already knows.
    if (init && manager) manager->InitControl(this);
    // A style named before the control reached a manager is applied now.
    if (init && manager && style_pending_) SetStyle(std::string(style_));
}

void CControlUI::SetAttribute(std::string_view name, std::string_view value) {
    // Names match case-insensitively. Unparsable values fall back to defaults: true for visible,
    // enabled, mouse, keyboard and float, false for resourcetext, and 0 for numbers and colours.
    auto is = [&](std::string_view n) { return UiText::EqualsNoCase(name, n); };
    if (is("name")) {
        SetName(value);
    } else if (is("text")) {
        SetText(value);
    } else if (is("tooltip")) {
        SetToolTip(value);
    } else if (is("resourcetext")) {
        SetResourceText(UiText::ParseBool(value).value_or(false));
    } else if (is("visible")) {
        SetVisible(UiText::ParseBool(value).value_or(true));
    } else if (is("enabled")) {
        SetEnabled(UiText::ParseBool(value).value_or(true));
    } else if (is("mouse")) {
        SetMouseEnabled(UiText::ParseBool(value).value_or(true));
    } else if (is("keyboard")) {
        SetKeyboardEnabled(UiText::ParseBool(value).value_or(true));
    } else if (is("userdata")) {
        SetUserData(value);
    } else if (is("tag")) {
        SetTag(static_cast<std::uintptr_t>(UiText::ParseInt(value).value_or(0)));
    } else if (is("bkcolor")) {
        SetBkColor(UiText::ParseColour(value).value_or(0));
    } else if (is("bkimage")) {
        SetBkImage(value);
    } else if (is("foreimage")) {
        SetForeImage(value);
    } else if (is("style")) {
        SetStyle(value);
    } else if (is("padding")) {
        SetPadding(UiText::ParseRect(value).value_or(UiRect{}));
    } else if (is("width")) {
        // Clamped to 0..1000000 before narrowing, so an oversized number such as 5000000000
        // becomes 1000000 instead of wrapping in the int.
        SetFixedWidth(static_cast<int>(std::clamp<long long>(UiText::ParseInt(value).value_or(0), 0, 1000000)));
    } else if (is("height")) {
        SetFixedHeight(static_cast<int>(std::clamp<long long>(UiText::ParseInt(value).value_or(0), 0, 1000000)));
    } else if (is("float")) {
        // "true" or a relative float description: any value but false means floating.
        SetFloat(UiText::ParseBool(value).value_or(true));
    } else if (is("pos")) {
        const auto rect = UiText::ParseRect(value).value_or(UiRect{});
        SetPos(rect);
        // A position also gives the size, but only where no fixed size is set: a rectangle 100
        // wide leaves width 100 when it was 0, and leaves an earlier width of 80 as it is.
        if (fixed_width_ == 0) fixed_width_ = std::max(0, rect.Width());
        if (fixed_height_ == 0) fixed_height_ = std::max(0, rect.Height());
    } else if (is("virtualwnd")) {
        SetVirtualWnd(value);
    } else {
        // Unknown names are kept as given, case included. They are read back by GetAttribute and
        // GetProperty and are accepted by later SetProperty calls.
        extra_[std::string(name)] = std::string(value);
        Invalidate();
    }
}

bool CControlUI::KnowsAttribute(std::string_view name) const { return SkinAttributes::Known(*this, name); }

void CControlUI::ApplyAttributeList(std::string_view list) {
    for (const auto& [name, value] : UiText::ParseAttributeList(list)) SetAttribute(name, value);
}

std::optional<std::string> CControlUI::GetAttribute(std::string_view name) const {
    // Looks only at the unknown names kept in extra_, never at the built-in properties.
    auto it = extra_.find(name);
    if (it != extra_.end()) return it->second;
    return std::nullopt;
}

// visible and enabled report the control's own flags, shown reports the whole parent chain, and
// text is resolved while textid is raw.
std::optional<std::string> CControlUI::GetProperty(std::string_view name) const {
    auto is = [&](std::string_view n) { return UiText::EqualsNoCase(name, n); };
    if (is("name")) return name_;
    if (is("class")) return std::string(GetClass());
    if (is("text")) return GetText();
    if (is("textid")) return text_;
    if (is("resourcetext")) return UiText::FormatBool(resource_text_);
    if (is("tooltip")) return GetToolTip();
    if (is("visible")) return UiText::FormatBool(visible_);
    if (is("shown")) return UiText::FormatBool(IsVisible());
    if (is("enabled")) return UiText::FormatBool(enabled_);
    if (is("mouse")) return UiText::FormatBool(mouse_enabled_);
    if (is("keyboard")) return UiText::FormatBool(keyboard_enabled_);
    if (is("focused")) return UiText::FormatBool(IsFocused());
    if (is("userdata")) return user_data_;
    if (is("tag")) return std::to_string(tag_);
    if (is("bkcolor")) return UiText::FormatColour(bk_color_);
    if (is("bkimage")) return bk_image_;
    if (is("foreimage")) return fore_image_;
    if (is("style")) return style_;
    if (is("width")) return std::to_string(fixed_width_);
    if (is("height")) return std::to_string(fixed_height_);
    if (is("float")) return UiText::FormatBool(float_);
    if (is("pos")) return UiText::FormatRect(pos_);
    if (is("padding")) return UiText::FormatRect(padding_);
    if (is("virtualwnd")) return GetVirtualWnd();
    return GetAttribute(name);
}

// Writes the message only when error is given and always returns false, so callers can return its
// result directly.
bool CControlUI::Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// Records the reason on failure and hands the parse result back to the caller to test.
std::optional<bool> CControlUI::BoolValue(std::string_view value, std::string* error) {
    auto b = UiText::ParseBool(value);
    if (!b) Fail(error, "not a boolean: " + std::string(value));
    return b;
}

std::optional<long long> CControlUI::IntValue(std::string_view value, std::string* error) {
    auto n = UiText::ParseInt(value);
    if (!n) Fail(error, "not a number: " + std::string(value));
    return n;
}

// Values are checked here because SetAttribute would silently apply its defaults: without the
// check, visible set to "maybe" would become true.
bool CControlUI::SetProperty(std::string_view name, std::string_view value, std::string* error) {
    auto is = [&](std::string_view n) { return UiText::EqualsNoCase(name, n); };
    // Derived or raw values cannot be set this way.
    if (is("class") || is("shown") || is("focused") || is("textid")) {
        return Fail(error, "property is read-only: " + std::string(name));
    }
    if (is("visible") || is("enabled") || is("mouse") || is("keyboard") || is("resourcetext") || is("float")) {
        if (!BoolValue(value, error)) return false;
    } else if (is("width") || is("height") || is("tag")) {
        if (!IntValue(value, error)) return false;
    } else if (is("bkcolor")) {
        if (!UiText::ParseColour(value)) return Fail(error, "not a colour: " + std::string(value));
    } else if (is("pos") || is("padding")) {
        if (!UiText::ParseRect(value)) return Fail(error, "not a rectangle: " + std::string(value));
    } else {
        // Names with no format check, such as text, tooltip or style, are accepted when built in.
        // Other names are accepted only if SetAttribute already put them in extra_, so this path
        // never creates a new one.
        const auto& names = BaseProperties();
        const bool known = std::any_of(names.begin(), names.end(),
                                        [&](const std::string& n) { return UiText::EqualsNoCase(n, name); });
        if (!known && extra_.find(name) == extra_.end()) {
            return Fail(error, "no property " + std::string(name) + " on " + std::string(GetClass()));
        }
    }
    SetAttribute(name, value);
    return true;
}

std::vector<std::string> CControlUI::PropertyNames() const {
    // Base names come first, then extra_ keys in the map's order.
    std::vector<std::string> names = BaseProperties();
    for (const auto& [k, v] : extra_) names.push_back(k);
    return names;
}

// Checks run in a fixed order and the first failure names the reason: no manager, window disabled,
// hidden, disabled, and then, for mouse actions, the control's mouse flag and each ancestor
// container's mouse-child flag.
bool CControlUI::CheckReachable(std::string* error, bool needs_mouse) const {
    if (!manager_) return Fail(error, "control is not in a window");
    // A window whose owner is disabled, as CColorSelectDialog does while it is open, blocks every
    // action.
    if (const CWindowWnd* window = manager_->GetPaintWindow(); window && !window->IsWindowEnabled()) {
        return Fail(error, "window is disabled (a modal window is open): " + name_);
    }
    if (!IsVisible()) return Fail(error, "control is not visible: " + name_);
    if (!IsEnabledInTree()) return Fail(error, "control is disabled: " + name_);
    if (needs_mouse) {
        if (!mouse_enabled_) return Fail(error, "control takes no mouse input: " + name_);
        for (const CControlUI* c = parent_; c; c = c->parent_) {
            const CContainerUI* container = c->AsContainer();
            if (container && !container->IsMouseChildEnabled()) {
                return Fail(error, "control takes no mouse input: " + name_);
            }
        }
    }
    return true;
}

bool CControlUI::PerformUserAction(std::string_view type, std::string_view value, std::string* error) {
    auto is = [&](std::string_view n) { return UiText::EqualsNoCase(type, n); };
    // Focus actions need reachability but not mouse input.
    if (is("setfocus")) {
        if (!CheckReachable(error, false)) return false;
        SetFocus();
        return true;
    }
    if (is("killfocus")) {
        if (!CheckReachable(error, false)) return false;
        // The user enters the control and leaves it again.
        if (!IsFocused()) SetFocus();
        if (manager_ && IsFocused()) manager_->SetFocus(nullptr);
        return true;
    }
    if (is("click")) {
        if (!CheckReachable(error, true)) return false;
        // Reachability passing does not imply success, since Activate may still refuse.
        if (!Activate()) return Fail(error, "control cannot be clicked: " + name_);
        return true;
    }
    // Notifications of custom kinds ("click_select_end", ...) go out as they are;
    // the value, when numeric, travels as wParam.
    if (!CheckReachable(error, true)) return false;
    // A value that is not a number sends wParam 0.
    Notify(type, static_cast<std::uintptr_t>(UiText::ParseInt(value).value_or(0)));
    return true;
}

void CControlUI::DoEvent(TEventUI& event) {
    // Only timer events do anything at this level; each becomes a timer notification carrying the
    // event's wParam and lParam.
    if (event.Type == UiEventType::Timer) Notify("timer", event.wParam, event.lParam);
}

// Here a click succeeds whenever the control and all its ancestors are visible and enabled.
bool CControlUI::Activate() { return IsVisible() && IsEnabledInTree(); }

bool CControlUI::SetTimer(unsigned id, unsigned elapse_ms) {
    // Returns false without a manager, so a detached control cannot start a timer.
    return manager_ && manager_->SetTimer(this, id, elapse_ms);
}

bool CControlUI::KillTimer(unsigned id) { return manager_ && manager_->KillTimer(this, id); }

void CControlUI::KillAllTimers() {
    // Calls the manager's KillTimer with no id.
    if (manager_) manager_->KillTimer(this);
}

void CControlUI::Invalidate() {
    if (manager_) manager_->Invalidate(this);
}

void CControlUI::Notify(std::string_view type, std::uintptr_t wParam, std::intptr_t lParam) {
    if (manager_) manager_->SendNotify(this, type, wParam, lParam);
}

}  // namespace lumora
