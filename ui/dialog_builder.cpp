/*
 * Builds control trees from skin XML, given either as a resource name or as literal text. Build
 * resets its per-run state, opens the source and walks it. A <Window> root first hands its
 * attributes and its Font, Image, Default and Style resources to the paint manager, then has its
 * children parsed. Each element becomes a control from the built-in factory, then the callback,
 * then the factory's registry, and is placed in a Sink: either a container or a list. A hard error
 * stops the build with error_ holding the file, line and message. Warnings are logged and
 * collected, and Include elements splice other files into the same sink.
 */
#include "ui/dialog_builder.h"

#include <algorithm>

#include "platform/logger.h"
#include "ui/container_ui.h"
#include "ui/control_factory.h"
#include "ui/control_ui.h"
#include "ui/dialog_builder_callback.h"
#include "ui/image_locator.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/skin_attributes.h"
#include "ui/ui_text.h"
#include "ui/xml_source.h"

namespace lumora {

namespace {
constexpr const char* kTag = "ui";
// Every warning is logged, but only the first 100 are kept in warnings_.
constexpr std::size_t kMaxWarnings = 100;

// Element names match case-insensitively, so <window> counts as a Window.
bool Is(const pugi::xml_node& node, std::string_view name) { return UiText::EqualsNoCase(node.name(), name); }

// Only ApplyWindow reads these, and only from a top-level <Window> root. ParseChildren skips them
// wherever they appear.
bool IsResourceElement(const pugi::xml_node& node) {
    return Is(node, "Font") || Is(node, "Image") || Is(node, "Default") || Is(node, "Style");
}
}  // namespace

// Where built controls go: a container if one is set, else the list. first records the first
// control that was taken, which lets Build tell that the skin made no control.
struct CDialogBuilder::Sink {
    CContainerUI* container = nullptr;
    std::vector<std::unique_ptr<CControlUI>>* list = nullptr;
    CControlUI* first = nullptr;

    CControlUI* Add(std::unique_ptr<CControlUI> control) {
        CControlUI* raw = nullptr;
        if (container) {
            raw = container->Add(std::move(control));
        } else if (list) {
            raw = control.get();
            list->push_back(std::move(control));
        }
        // When the container refuses a control, raw stays null and first is left as it was.
        if (raw && !first) first = raw;
        return raw;
    }
};

std::unique_ptr<CControlUI> CDialogBuilder::Create(std::string_view xml, std::string_view /*type*/,
                                                   IDialogBuilderCallback* callback, CPaintManagerUI* manager) {
    std::vector<std::unique_ptr<CControlUI>> built;
    Sink sink;
    sink.list = &built;
    // A successful Build has a non-null sink.first, and in list mode that means built is
    // non-empty, so front() is valid below. Any extra top-level controls are destroyed when built
    // goes out of scope.
    if (!Build(xml, callback, manager, sink)) return nullptr;
    if (built.size() > 1) {
        // error_.file is set to the source name by a successful Build.
        LOG_WARNING(kTag, "%s: %zu top-level controls, only the first is used", error_.file.c_str(), built.size());
    }
    return std::move(built.front());
}

CControlUI* CDialogBuilder::CreateInto(std::string_view xml, std::string_view /*type*/,
                                       IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                       CContainerUI* parent) {
    if (!parent) {
        error_ = UiLoadError{std::string(xml.substr(0, 200)), 0, "no parent to build into"};
        return nullptr;
    }
    // Built aside first so that a broken skin leaves the parent as it was.
    std::vector<std::unique_ptr<CControlUI>> built;
    Sink sink;
    sink.list = &built;
    if (!Build(xml, callback, manager, sink)) return nullptr;
    CControlUI* first = nullptr;
    for (auto& control : built) {
        CControlUI* raw = parent->Add(std::move(control));
        // Controls keep their order; if the parent refuses them all, the result is null even
        // though the build succeeded.
        if (!first) first = raw;
    }
    return first;
}

std::unique_ptr<XmlSource> CDialogBuilder::Open(std::string_view xml) {
    UiLoadError error;
    std::unique_ptr<XmlSource> source;
    // Text not starting with '<' is first looked up as a resource name. If the resource manager
    // has no path for it, or the text is empty, the text goes to XmlSource::Load as given. error_
    // is written only on failure.
    if (!xml.empty() && xml.front() != '<') {
        if (auto path = CResourceManager::GetInstance().GetXmlPath(xml)) {
            source = XmlSource::Load(*path, &error);
            if (!source) error_ = error;
            return source;
        }
    }
    source = XmlSource::Load(xml, &error);
    if (!source) error_ = error;
    return source;
}

bool CDialogBuilder::Build(std::string_view xml, IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                           Sink& sink) {
    // Each run starts clean, so a reused builder reports only the current skin's error and
    // warnings.
    callback_ = callback;
    manager_ = manager;
    controls_ = 0;
    error_ = {};
    warnings_.clear();
    auto source = Open(xml);
    if (!source) {
        LOG_ERROR(kTag, "skin not built: %s", error_.ToString().c_str());
        return false;
    }
    if (!ParseDocument(*source, sink, 0)) {
        LOG_ERROR(kTag, "skin not built: %s", error_.ToString().c_str());
        return false;
    }
    // Unknown elements are only warnings, so a skin of nothing but unknown elements parses, yet it
    // builds nothing. This turns that case into an error at the root's line.
    if (!sink.first) {
        Fail(*source, source->Document().document_element(), "no control in skin");
        LOG_ERROR(kTag, "skin not built: %s", error_.ToString().c_str());
        return false;
    }
    error_.file = source->Name();
    return true;
}

bool CDialogBuilder::ParseDocument(const XmlSource& source, Sink& sink, int include_depth) {
    const pugi::xml_node root = source.Document().document_element();
    if (Is(root, "Window")) {
        // Window attributes and resources are applied only for the top-level file. An included
        // file with a <Window> root contributes its controls but not its resources. Depth restarts
        // at 1 in every document, so kMaxDepth limits nesting within one file.
        if (include_depth == 0) ApplyWindow(source, root);
        return ParseChildren(source, root, sink, 1, include_depth);
    }
    return ParseElement(source, root, sink, 1, include_depth);
}

void CDialogBuilder::ApplyWindow(const XmlSource& source, const pugi::xml_node& window) {
    // With no manager, nothing here is applied or checked.
    if (!manager_) return;
    for (const pugi::xml_attribute& a : window.attributes()) {
        if (!SkinAttributes::KnownWindowAttribute(a.name())) {
            Warn(source, window, std::string("attribute ") + a.name() + " of <Window> has no effect");
        }
        // Unknown attributes are still passed on; they only raise a warning.
        manager_->SetWindowAttribute(a.name(), a.value());
        if (UiText::EqualsNoCase(a.name(), "size")) {
            // The rect's first two numbers are taken as the initial width and height.
            if (auto r = UiText::ParseRect(a.value())) manager_->SetInitSize(r->left, r->top);
        }
    }
    for (pugi::xml_node child = window.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !IsResourceElement(child)) continue;
        const bool shared = child.attribute("shared").as_bool(false);
        if (Is(child, "Font")) {
            const int id = child.attribute("id").as_int(-1);
            const char* face = child.attribute("name").as_string();
            // Size defaults to 12 and is clamped, so size="0" becomes 1. A default font needs no
            // id; any other font needs an id of 0 or more, and a missing id reads as -1 and is
            // warned about.
            const int size = std::clamp(child.attribute("size").as_int(12), 1, 1000);
            const bool bold = child.attribute("bold").as_bool(false);
            const bool underline = child.attribute("underline").as_bool(false);
            const bool italic = child.attribute("italic").as_bool(false);
            if (child.attribute("default").as_bool(false)) {
                manager_->SetDefaultFont(face, size, bold, underline, italic, shared);
            } else if (id >= 0) {
                manager_->AddFont(id, face, size, bold, underline, italic, shared);
            } else {
                Warn(source, child, "font without id ignored");
            }
        } else if (Is(child, "Image")) {
            std::string attributes;
            for (const pugi::xml_attribute& a : child.attributes()) {
                // The element's attributes are serialised back into a name="value" list, which is
                // stored under the image's name and whose file part is checked.
                attributes += std::string(a.name()) + "=\"" + a.value() + "\" ";
            }
            manager_->AddImage(child.attribute("name").as_string(), attributes);
            CheckImage(source, child, ImageLocator::FileOf(attributes));
        } else if (Is(child, "Default")) {
            // The defaults of a class are checked against a control of that class.
            const std::string_view class_name = child.attribute("name").as_string();
            // Created in the same order as ParseElement, so the check runs against the class the
            // skin would really build. The sample is then discarded, and the defaults are
            // registered even for an unknown class.
            std::unique_ptr<CControlUI> sample = CControlFactory::GetInstance().CreateBuiltin(class_name);
            if (!sample && callback_) sample = callback_->CreateControl(class_name);
            if (!sample) sample = CControlFactory::GetInstance().CreateControl(class_name);
            if (sample) {
                for (const auto& [name, value] : UiText::ParseAttributeList(child.attribute("value").as_string()))
                    CheckAttribute(source, child, *sample, name, value);
            } else {
                Warn(source, child, "defaults for unknown element <" + std::string(class_name) + ">");
            }
            manager_->AddDefaultAttributeList(child.attribute("name").as_string(), child.attribute("value").as_string(),
                                              shared);
        } else if (Is(child, "Style")) {
            // Styles are stored unchecked; they are checked when a control names one in
            // ApplyAttributes.
            manager_->AddStyle(child.attribute("name").as_string(), child.attribute("value").as_string(), shared);
        }
    }
}

bool CDialogBuilder::ParseChildren(const XmlSource& source, const pugi::xml_node& node, Sink& sink, int depth,
                                   int include_depth) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // Resources and nested <Window> elements are skipped below the root. Includes expand in
        // place, so their controls keep document order, and the first failure aborts the whole
        // build.
        if (IsResourceElement(child) || Is(child, "Window")) continue;
        if (Is(child, "Include")) {
            if (!ParseInclude(source, child, sink, depth, include_depth)) return false;
            continue;
        }
        if (!ParseElement(source, child, sink, depth, include_depth)) return false;
    }
    return true;
}

bool CDialogBuilder::ParseInclude(const XmlSource& source, const pugi::xml_node& node, Sink& sink, int /*depth*/,
                                  int include_depth) {
    const std::string file = node.attribute("source").as_string();
    if (file.empty()) return Fail(source, node, "Include without source");
    // e.g. with include_depth at kMaxIncludeDepth, one more Include fails. Count defaults to 1 and
    // must lie in 1..1000.
    if (include_depth + 1 > kMaxIncludeDepth) return Fail(source, node, "Include nested too deep: " + file);
    const int count = node.attribute("count").as_int(1);
    if (count < 1 || count > 1000) return Fail(source, node, "Include count out of range: " + file);
    const UiLoadError before = error_;
    auto included = Open(file);
    if (!included) {
        // The included file's own error (its line) if it is malformed; else where it was named.
        if (error_.line == 0) {
            const std::string reason = error_.message;
            // Fail replaces error_ with this file's name and the Include's line, keeping the
            // reason from Open.
            return Fail(source, node, "cannot include " + file + ": " + reason);
        }
        return false;
    }
    error_ = before;
    for (int i = 0; i < count; ++i) {
        // The one parsed file is walked count times, building new controls each time. controls_
        // grows by every pass, so count="3" over two controls adds 6.
        if (!ParseDocument(*included, sink, include_depth + 1)) return false;
    }
    return true;
}

bool CDialogBuilder::ParseElement(const XmlSource& source, const pugi::xml_node& node, Sink& sink, int depth,
                                  int include_depth) {
    if (depth > kMaxDepth) return Fail(source, node, "controls nested too deep");
    // Counted before creation, so skipped unknown elements also count toward kMaxControls.
    if (++controls_ > kMaxControls) return Fail(source, node, "too many controls");
    const std::string_view name = node.name();
    auto& factory = CControlFactory::GetInstance();
    // Built-ins come first, so the callback cannot replace a built-in class.
    std::unique_ptr<CControlUI> control = factory.CreateBuiltin(name);
    if (!control && callback_) control = callback_->CreateControl(name);
    if (!control) control = factory.CreateControl(name);
    if (!control) {
        Warn(source, node, "unknown element <" + std::string(name) + "> skipped");
        // An unknown element is skipped together with its whole subtree; the build goes on.
        return true;
    }
    if (CContainerUI* container = control->AsContainer()) {
        Sink children;
        children.container = container;
        // A container's subtree is built before the container itself is placed in its own sink.
        if (!ParseChildren(source, node, children, depth + 1, include_depth)) return false;
    } else if (node.first_child().type() == pugi::node_element) {
        Warn(source, node, "children of <" + std::string(name) + "> ignored: it is not a container");
    }
    CControlUI* raw = sink.Add(std::move(control));
    // A control its parent refuses is only warned about, and it gets no attributes.
    if (!raw) {
        Warn(source, node, "<" + std::string(name) + "> not taken by its parent");
        return true;
    }
    if (manager_) {
        if (const std::string* defaults = manager_->GetDefaultAttributeList(name)) {
            // Class defaults come first, so the element's own attributes override them. The list
            // is copied, so the control applies a string it owns and not one held by the manager.
            const std::string copy = *defaults;
            raw->ApplyAttributeList(copy);
        }
    }
    ApplyAttributes(source, node, *raw);
    return true;
}

void CDialogBuilder::ApplyAttributes(const XmlSource& source, const pugi::xml_node& node, CControlUI& control) {
    for (const pugi::xml_attribute& a : node.attributes()) {
        if (UiText::EqualsNoCase(a.name(), "style")) {
            // SetStyle applies the style itself; its attributes are only checked here, against
            // this control.
            control.SetStyle(a.value(), manager_);
            if (const std::string* style = manager_ ? manager_->GetStyle(a.value()) : nullptr) {
                for (const auto& [name, value] : UiText::ParseAttributeList(*style))
                    CheckAttribute(source, node, control, name, value);
            }
        } else {
            CheckAttribute(source, node, control, a.name(), a.value());
            // Unknown attributes are set anyway after the warning, so the control keeps them.
            control.SetAttribute(a.name(), a.value());
        }
    }
}

void CDialogBuilder::CheckAttribute(const XmlSource& source, const pugi::xml_node& node, const CControlUI& control,
                                    std::string_view name, std::string_view value) {
    if (!control.KnowsAttribute(name)) {
        Warn(source, node, "attribute " + std::string(name) + " of <" + node.name() + "> has no effect");
    } else if (SkinAttributes::IsImage(name)) {
        CheckImage(source, node, value);
    }
}

void CDialogBuilder::CheckImage(const XmlSource& source, const pugi::xml_node& node, std::string_view image) {
    // Image values that name no file are not looked up. manager_ may be null when Locate is
    // called.
    if (ImageLocator::FileOf(image).empty()) return;
    if (!ImageLocator::Locate(image, manager_)) Warn(source, node, "image " + std::string(image) + " not found");
}

bool CDialogBuilder::Fail(const XmlSource& source, const pugi::xml_node& node, std::string message) {
    // Holds only the latest failure, and returns false so that callers can return its result
    // directly.
    error_ = UiLoadError{source.Name(), source.LineOf(node), std::move(message)};
    return false;
}

void CDialogBuilder::Warn(const XmlSource& source, const pugi::xml_node& node, std::string message) {
    UiLoadError warning{source.Name(), source.LineOf(node), std::move(message)};
    LOG_WARNING(kTag, "%s", warning.ToString().c_str());
    if (warnings_.size() < kMaxWarnings) warnings_.push_back(std::move(warning));
}

}  // namespace lumora
