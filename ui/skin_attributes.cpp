/*
 * Checks whether a skin attribute name means anything for a given control, for a window element,
 * or as an image. Each row of a table pairs a kind with the names it acts on. Known walks every
 * row and matches the name case-insensitively. It then asks the control whether it IsA that kind,
 * so a control gets the rows of every kind it claims to be. The window and image lists are fixed
 * and are checked with the same case-insensitive match.
 */
#include "ui/skin_attributes.h"

#include <initializer_list>

#include "ui/control_ui.h"
#include "ui/ui_text.h"

namespace lumora {

namespace {
// kind is the string handed to CControlUI::IsA; names are the attribute names that kind acts on.
struct KindAttributes {
    std::string_view kind;
    std::initializer_list<std::string_view> names;
};

// Model attributes first, then those the Qt renderer reads from the control.
const KindAttributes kTable[] = {
    {"Control",
     {"name", "text", "tooltip", "resourcetext", "visible", "enabled", "mouse", "keyboard", "userdata", "tag",
      "bkcolor", "bkimage", "foreimage", "style", "padding", "width", "height", "float", "pos", "virtualwnd",
      // renderer: colours, border, state images, text
      "bkcolor2", "bordercolor", "focusbordercolor", "bordersize", "borderround", "hotbkcolor", "pushedbkcolor",
      "selectedbkcolor", "disabledbkcolor", "textcolor", "disabledtextcolor", "hottextcolor", "pushedtextcolor",
      "selectedtextcolor", "normalimage", "hotimage", "pushedimage", "focusedimage", "disabledimage",
      "selectedimage", "selectedhotimage", "selectedpushedimage", "selectedforeimage", "font", "align", "valign",
      "multiline", "wordbreak", "endellipsis", "textpadding", "showhtml", "autocalcwidth", "cursor", "menu"}},
    {"Container", {"childpadding", "inset", "mousechild", "childalign", "childvalign", "vscrollbar", "hscrollbar"}},
    {"TabLayout", {"selectedid"}},
    {"Option", {"group", "selected", "bindtablayoutname", "bindtabindex"}},
    {"Edit", {"maxchar", "numberonly", "readonly", "password", "tipvalue"}},
    {"Combo", {"tipvalue"}},
    {"Progress", {"min", "max", "value", "hor", "forecolor"}},
    {"Slider", {"step", "thumbimage"}},
    {"IListOwner",
     {"itemfont", "itemalign", "itemtextpadding", "itembkcolor", "itemhotbkcolor", "itemselectedbkcolor",
      "itemtextcolor", "itemhottextcolor", "itemselectedtextcolor", "itemdisabledtextcolor"}},
    {"ListItem", {"selected"}},
    {"MenuElement", {"checkitem", "checked"}},
    {"DeviceKeyButton", {"colour", "color", "keycolor", "brightness", "lit"}},
};

// A linear scan; "BkColor" matches "bkcolor".
bool Contains(std::initializer_list<std::string_view> names, std::string_view name) {
    for (std::string_view n : names) {
        if (UiText::EqualsNoCase(n, name)) return true;
    }
    return false;
}
}  // namespace

// Returns on the first row that has the name and whose kind the control is. A slider knows "step"
// through the Slider row, and knows the Progress names only as far as CProgressUI::IsA, to which
// CSliderUI passes other kinds, accepts them.
bool SkinAttributes::Known(const CControlUI& control, std::string_view name) {
    for (const KindAttributes& row : kTable) {
        if (Contains(row.names, name) && control.IsA(row.kind)) return true;
    }
    return false;
}

// Only "size" and "caption" are known on a window.
bool SkinAttributes::KnownWindowAttribute(std::string_view name) {
    return Contains({"size", "caption"}, name);
}

// Does not depend on the control: "thumbimage" counts as an image name on any control.
bool SkinAttributes::IsImage(std::string_view name) {
    return Contains({"bkimage", "foreimage", "normalimage", "hotimage", "pushedimage", "focusedimage", "disabledimage",
                     "selectedimage", "selectedhotimage", "selectedpushedimage", "selectedforeimage", "thumbimage"},
                    name);
}

}  // namespace lumora
