/*
 * A button that keeps a selected state. Options sharing a group name are registered in their
 * manager's option group, and selecting one clears the others. An option bound to a tab layout
 * name and index switches that tab when it becomes selected. Attributes from skins set the state
 * silently, properties validate their value first, and the "selectchanged" user action drives
 * Activate as a click would.
 */
#include "ui/option_ui.h"

#include "ui/paint_manager_ui.h"
#include "ui/tab_layout_ui.h"

namespace lumora {

std::string_view COptionUI::GetClass() const { return "OptionUI"; }

bool COptionUI::IsA(std::string_view kind) const { return UiText::EqualsNoCase(kind, "Option") || CButtonUI::IsA(kind); }

void COptionUI::SetGroup(std::string_view group) {
    // The option leaves the old group and joins the new one only while it has a manager. Without a
    // manager, SetManager registers the group later when it is called with init.
    if (group_ == group) return;
    if (GetManager() && !group_.empty()) GetManager()->RemoveOptionGroup(group_, this);
    group_ = group;
    if (GetManager() && !group_.empty()) GetManager()->AddOptionGroup(group_, this);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CButtonUI::SetManager(manager, parent, init);
    // Joining only on init avoids a second registration. AddOptionGroup refuses duplicates in any
    // case.
    if (init && manager && !group_.empty()) manager->AddOptionGroup(group_, this);
}

void COptionUI::Selected(bool selected, bool trigger_event) {
    // Unchanged state returns early: no repaint, no event and no tab switch.
    if (selected_ == selected) return;
    selected_ = selected;
    Invalidate();
    CPaintManagerUI* manager = GetManager();
    if (manager && !group_.empty()) {
        if (selected_) {
            if (const auto* members = manager->GetOptionGroup(group_)) {
                // The member list is copied because the calls below run handlers that may change
                // the group while it is being iterated.
                const std::vector<CControlUI*> others = *members;
                for (CControlUI* other : others) {
                    if (other == this) continue;
                    // The others are cleared with Selected(false). In a group, the grouped branch
                    // only notifies on selection, so only the newly selected option sends
                    // "selectchanged".
                    if (auto* option = dynamic_cast<COptionUI*>(other)) option->Selected(false, trigger_event);
                }
            }
            if (trigger_event) Notify("selectchanged");
        }
    } else if (manager && trigger_event) {
        Notify("selectchanged");
    }
    if (selected_) SelectBoundTab();
}

void COptionUI::SelectBoundTab() {
    // A negative index, which includes an unparsable "bindtabindex", disables the binding.
    if (bound_tab_.empty() || bound_index_ < 0 || !GetManager()) return;
    // The nearest tab layout of that name: panels repeated on several pages of one window
    // each switch their own.
    for (CControlUI* above = GetParent(); above; above = above->GetParent()) {
        const CContainerUI* container = above->AsContainer();
        if (!container) continue;
        // The search climbs ancestors from the nearest one up. The first container whose
        // FindSubControl yields a tab layout of that name is switched.
        if (auto* tab = dynamic_cast<CTabLayoutUI*>(container->FindSubControl(bound_tab_))) {
            tab->SelectItem(bound_index_);
            return;
        }
    }
    // If no ancestor holds the tab, the manager's name index is used, which returns the first such
    // name in pre-order.
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(GetManager()->FindControl(bound_tab_))) tab->SelectItem(bound_index_);
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate()) return false;
    if (!group_.empty()) {
        // A grouped option is only ever selected by a click. Clicking it while selected changes
        // nothing, because Selected returns early.
        Selected(true);
    } else {
        Selected(!selected_);
    }
    return true;
}

void COptionUI::SetAttribute(std::string_view name, std::string_view value) {
    if (UiText::EqualsNoCase(name, "group")) {
        SetGroup(value);
    } else if (UiText::EqualsNoCase(name, "selected")) {
        // Skin attributes apply without an event. A value that is not a boolean leaves the option
        // cleared.
        Selected(UiText::ParseBool(value).value_or(false), false);
    } else if (UiText::EqualsNoCase(name, "bindtablayoutname")) {
        bound_tab_ = value;
    } else if (UiText::EqualsNoCase(name, "bindtabindex")) {
        bound_index_ = static_cast<int>(UiText::ParseInt(value).value_or(-1));
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

std::optional<std::string> COptionUI::GetProperty(std::string_view name) const {
    if (UiText::EqualsNoCase(name, "selected")) return UiText::FormatBool(selected_);
    if (UiText::EqualsNoCase(name, "group")) return group_;
    if (UiText::EqualsNoCase(name, "bindtablayoutname")) return bound_tab_;
    if (UiText::EqualsNoCase(name, "bindtabindex")) return std::to_string(bound_index_);
    return CButtonUI::GetProperty(name);
}

bool COptionUI::SetProperty(std::string_view name, std::string_view value, std::string* error) {
    if (UiText::EqualsNoCase(name, "selected")) {
        // Unlike SetAttribute, a bad boolean is reported through error and leaves the state
        // untouched.
        const auto b = BoolValue(value, error);
        if (!b) return false;
        Selected(*b, false);
        return true;
    }
    if (UiText::EqualsNoCase(name, "bindtabindex")) {
        // The value is checked here and then parsed again by SetAttribute.
        if (!IntValue(value, error)) return false;
        SetAttribute(name, value);
        return true;
    }
    if (UiText::EqualsNoCase(name, "group") || UiText::EqualsNoCase(name, "bindtablayoutname")) {
        SetAttribute(name, value);
        return true;
    }
    return CButtonUI::SetProperty(name, value, error);
}

std::vector<std::string> COptionUI::PropertyNames() const {
    auto names = CButtonUI::PropertyNames();
    names.insert(names.end(), {"selected", "group", "bindtablayoutname", "bindtabindex"});
    return names;
}

bool COptionUI::PerformUserAction(std::string_view type, std::string_view value, std::string* error) {
    if (UiText::EqualsNoCase(type, "selectchanged")) {
        if (!CheckReachable(error, true)) return false;
        // An empty value means a plain click: it toggles an ungrouped option or selects a grouped
        // one.
        if (!value.empty()) {
            const auto wanted = BoolValue(value, error);
            if (!wanted) return false;
            if (*wanted == selected_) return true;  // already so: the user changes nothing
            // Clearing a grouped option cannot be done by clicking it, so the action is rejected
            // instead of faked.
            if (!*wanted && !group_.empty()) return Fail(error, "an option of a group is cleared by selecting another");
        }
        Activate();
        return true;
    }
    return CButtonUI::PerformUserAction(type, value, error);
}

}  // namespace lumora
