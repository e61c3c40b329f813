/*
 * Turns the argument list lumora-ctl sends into a BusReply whose status is one of
 * AutomationProtocol's and whose text, when there is any, ends in a newline. Execute checks the
 * command word and its argument count against AutomationProtocol::kCommands before anything else,
 * so each handler may index the arguments that count guarantees. Commands that act on a control
 * find it through the main window first. Tray, input and capture act on the main window itself,
 * mostly by sending it the window messages the desktop would, and the reply is built only after
 * the window has handled them.
 */
#include "app/automation_commands.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "app/automation_protocol.h"
#include "app/main_wnd.h"
#include "devices/orvane_usb_device.h"
#include "platform/evdev_key_map.h"
#include "platform/input_capture.h"
#include "platform/logger.h"
#include "platform/message_loop.h"
#include "platform/message_catalogue.h"
#include "sim/sim_rig.h"
#include "ui/color_select_dialog.h"
#include "ui/control_tree_dump.h"
#include "ui/control_ui.h"
#include "ui/file_dialog.h"
#include "ui/paint_manager_ui.h"
#include "ui/tray_icon.h"

#include <filesystem>

namespace lumora {

namespace {
constexpr const char* kTag = "automation";

// Decimal or 0x-hexadecimal, the whole text.
std::optional<long> ParseNumber(std::string_view text) {
    // std::from_chars accepts a leading minus, so "-5" parses to -5 and each caller checks the
    // range itself. Example: "0x1F" is read in base 16 as 31. "0x" alone is too short for the
    // prefix test, stays base 10 and fails at the 'x'. "12a" fails because from_chars stops before
    // the end.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A mode name wins over a number; otherwise the text must be a number from 1 to 0xFFFF, so "0x10"
// gives 16 and "0" is refused.
std::optional<int> ParseMode(std::string_view text) {
    static constexpr std::pair<std::string_view, int> kModes[] = {
        {"single", InputCapture::kSingleKey},       {"append", InputCapture::kRecordAppend},
        {"before", InputCapture::kRecordBefore},    {"after", InputCapture::kRecordAfter},
        {"replace", InputCapture::kRecordReplace},
    };
    for (const auto& [name, mode] : kModes)
        if (text == name) return mode;
    const auto number = ParseNumber(text);
    if (!number || *number <= 0 || *number > 0xFFFF) return std::nullopt;
    return static_cast<int>(*number);
}

// One line of the capture log: the message's name from the catalogue, or "?" when it has none,
// then wParam and either the key record's scan code and extended flag or the mouse record's
// position and extra button. Any record that is not a key record is read as a mouse record, and
// text beyond the 160-byte buffer is cut off by snprintf.
std::string Describe(const CMainWnd::HookMessageSeen& seen) {
    const std::string name = MessageCatalogue::Process().NameOf(seen.message).value_or("?");
    char text[160];
    if (const auto* key = std::get_if<KeyHookRecord>(&seen.record)) {
        std::snprintf(text, sizeof text, "%s %zu scan=0x%02x ext=%d", name.c_str(), static_cast<std::size_t>(seen.wParam),
                      key->scanCode, key->Extended() ? 1 : 0);
    } else {
        const auto& mouse = std::get<MouseHookRecord>(seen.record);
        std::snprintf(text, sizeof text, "%s %zu x=%d y=%d xbutton=%u", name.c_str(),
                      static_cast<std::size_t>(seen.wParam), mouse.x, mouse.y, mouse.ExtraButton());
    }
    return text;
}

// Lists the usage of every command in kCommands order, one indented line each.
std::string UsageText() {
    std::string text = "usage:";
    for (const auto& command : AutomationProtocol::kCommands) text += "\n  " + std::string(command.usage);
    return text + "\n";
}
}  // namespace

// The newline keeps every failure text line-terminated like the other replies.
BusReply AutomationCommands::Failed(std::string reason) {
    return BusReply{AutomationProtocol::kFailed, std::move(reason) + "\n"};
}

BusReply AutomationCommands::ArmDialog(const std::string& kind, const std::string& answer) {
    // "cancel" arms a cancelled answer for either dialog kind, so it is tested before the answer
    // is parsed.
    const bool cancel = answer == "cancel";
    if (kind == "file") {
        if (cancel) {
            CFileDialog::ArmAnswer(std::nullopt);
        } else {
            // The instance runs elsewhere than the script: a relative path would mean another file.
            if (!std::filesystem::path(answer).is_absolute()) return Failed("not an absolute path: " + answer);
            CFileDialog::ArmAnswer(answer);
        }
        return BusReply{AutomationProtocol::kOk, {}};
    }
    if (kind == "colour" || kind == "color") {
        if (cancel) {
            CColorSelectDialog::ArmAnswer(std::nullopt);
            return BusReply{AutomationProtocol::kOk, {}};
        }
        // One leading '#' is allowed, then exactly six hex digits in either case: "#FF8000" arms
        // 0xFF8000, while "FF80" or "#GG0000" fail. The check leaves the stoul below no text it
        // could throw on.
        std::string_view hex = answer;
        if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
        if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
            return Failed("not a colour RRGGBB: " + answer);
        CColorSelectDialog::ArmAnswer(static_cast<std::uint32_t>(std::stoul(std::string(hex), nullptr, 16)));
        return BusReply{AutomationProtocol::kOk, {}};
    }
    // Any other kind gets a usage reply, not a failure.
    return BusReply{AutomationProtocol::kUsage, "usage: dialog file PATH|cancel, or dialog colour RRGGBB|cancel\n"};
}

// What the user's clicks on the tray icon and its menu do.
BusReply AutomationCommands::Tray(const std::vector<std::string>& args) {
    // Execute guarantees at least one argument after the word, so args[1] exists.
    const std::string& what = args[1];
    const bool menu = what == "menu";
    // "menu" needs its ITEM and nothing more, three words in all; "click" and "rclick" take
    // nothing, so "tray click now" is a usage error.
    if (!(what == "click" || what == "rclick" || menu) || args.size() != (menu ? 3u : 2u))
        return BusReply{AutomationProtocol::kUsage, "usage: tray click|rclick|menu ITEM\n"};
    CTrayIcon& tray = main_.Tray();
    if (!tray.IsCreated()) return Failed("there is no tray icon");
    std::string error;
    if (menu) {
        if (!main_.ClickTrayMenuItem(args[2], &error)) return Failed(error);
        // The menu posts its command, as a desktop menu does. It is carried out before the
        // answer, so that a window it opens is reported as one a "notify" opens is.
        if (MessageLoop* loop = CPaintManagerUI::GetMessageLoop()) loop->RunUntilIdle();
        return BusReply{AutomationProtocol::kOk, {}};
    }
    // A click is delivered as the up message of that button, at the point the tray last recorded
    // for a click.
    if (!tray.Click(what == "click" ? WM_LBUTTONUP : WM_RBUTTONUP, tray.GetLastClickPoint()))
        return Failed("the tray icon has no window");
    return BusReply{AutomationProtocol::kOk, {}};
}

// The order of checks decides the reply: an empty list or an unknown word answers with the whole
// usage text, a wrong count with that command's usage line, and only then does a handler run.
// Example: "get lamp color" has count 2, inside get's range of 2 to 2.
BusReply AutomationCommands::Execute(const std::vector<std::string>& args) {
    if (args.empty()) return BusReply{AutomationProtocol::kUsage, UsageText()};
    const auto command = AutomationProtocol::Find(args[0]);
    if (!command) return BusReply{AutomationProtocol::kUsage, "unknown command " + args[0] + "\n" + UsageText()};
    const std::size_t count = args.size() - 1;
    if (count < command->minArgs || count > command->maxArgs)
        return BusReply{AutomationProtocol::kUsage, "usage: " + std::string(command->usage) + "\n"};
    LOG_DEBUG(kTag, "%s", args[0].c_str());

    std::string error;
    if (command->name == "tree") return BusReply{AutomationProtocol::kOk, ControlTreeDump::DumpWindows()};
    if (command->name == "sim") {
        // A rig exists only when one was passed to the constructor.
        if (!rig_) return Failed("this instance runs no emulated devices (start it with --demo)");
        const SimRig::CommandResult result = rig_->Execute(args);
        // Any rig status other than kOk and kUsage becomes kFailed.
        const std::int32_t status = result.status == SimRig::kOk      ? AutomationProtocol::kOk
                                    : result.status == SimRig::kUsage ? AutomationProtocol::kUsage
                                                                      : AutomationProtocol::kFailed;
        std::string text = result.text;
        // A newline is added only to a non-empty text that lacks one; an empty text stays empty.
        if (!text.empty() && text.back() != '\n') text += '\n';
        return BusReply{status, text};
    }
    // dialog takes exactly two arguments, so both indexes exist.
    if (command->name == "dialog") return ArmDialog(args[1], args[2]);
    if (command->name == "tray") return Tray(args);
    if (command->name == "input") return Input(args);
    if (command->name == "capture") return Capture(args);
    if (command->name == "modal") {
        if (!WindowImplBase::AnswerModal(args[1], &error)) return Failed(error);
        return BusReply{AutomationProtocol::kOk, {}};
    }

    // notify names its TYPE before the control; set and get name the control first.
    const std::string& controlName = command->name == "notify" ? args[2] : args[1];
    CControlUI* control = main_.FindAutomationControl(controlName, &error);
    if (!control) return Failed(error);

    if (command->name == "notify") {
        // VALUE is optional; without it the action gets an empty string.
        const std::string value = count == 3 ? args[3] : std::string();
        if (!control->PerformUserAction(args[1], value, &error)) return Failed(error);
        return BusReply{AutomationProtocol::kOk, {}};
    }
    if (command->name == "set") {
        if (!control->SetProperty(args[2], args[3], &error)) return Failed(error);
        return BusReply{AutomationProtocol::kOk, {}};
    }
    // get
    // A light of a page nobody watches shows what the page renders now.
    for (CControlUI* c = control; c; c = c->GetParent()) {
        // The walk starts at the control itself and climbs its parents to the first device page.
        // That page's preview is refreshed once, so the property read next matches the current
        // lighting even when no frame pump runs for the page.
        if (auto* page = dynamic_cast<COrvaneUSBDevice*>(c)) {
            page->RefreshPreviewNow();
            break;
        }
    }
    // A missing property is a failure naming both the property and the control.
    auto value = control->GetProperty(args[2]);
    if (!value) return Failed("no property " + args[2] + " on " + controlName);
    return BusReply{AutomationProtocol::kOk, *value + "\n"};
}

BusReply AutomationCommands::Input(const std::vector<std::string>& args) {
    const std::string& what = args[1];
    // Every input error is a usage reply prefixed with "input: ".
    auto usage = [](std::string text) { return BusReply{AutomationProtocol::kUsage, "input: " + text + "\n"}; };
    if (what == "focus" || what == "pointer") {
        if (args.size() != 3 || (args[2] != "in" && args[2] != "out")) return usage("expected " + what + " in|out");
        const bool in = args[2] == "in";
        // Focus arrives as WM_ACTIVATE with wParam 1 or 0; the pointer as a hover or leave message
        // without parameters.
        if (what == "focus")
            main_.SendMessage(WM_ACTIVATE, in ? 1 : 0);
        else
            main_.SendMessage(in ? WM_MOUSEHOVER : WM_MOUSELEAVE);
        return BusReply{AutomationProtocol::kOk, {}};
    }
    if (what == "key") {
        if (args.size() != 4) return usage("expected key CODE press|release|repeat");
        const auto code = ParseNumber(args[2]);
        // The code must lie from 1 to EvdevKeyMap::kMaxCode; ParseNumber also lets it be written
        // in hexadecimal, such as "0x1e".
        if (!code || *code < 1 || *code > EvdevKeyMap::kMaxCode) return usage("key code must be 1 to 0x2ff");
        const std::string& action = args[3];
        if (action != "press" && action != "release" && action != "repeat")
            return usage("expected press, release or repeat");
        const auto key = EvdevKeyMap::Key(static_cast<std::uint16_t>(*code));
        KeyMessageParam param;
        // A code the key map does not know is still sent, with scan code 0 and no extended flag.
        param.scanCode = key ? key->scanCode : 0;
        param.extended = key && key->extended;
        param.repeat = action == "repeat";
        param.released = action == "release";
        // Press and repeat both send WM_KEYDOWN and differ only in the repeat flag packed into
        // lParam. The reply says whether the window's handler returned non-zero.
        const LRESULT taken = main_.SendMessage(param.released ? WM_KEYUP : WM_KEYDOWN, 0, param.Pack());
        return BusReply{AutomationProtocol::kOk, taken ? "taken\n" : "passed on\n"};
    }
    if (what == "button") {
        static constexpr struct {
            std::string_view name;
            std::uint32_t down, up;
            std::uintptr_t extra;
        } kButtons[] = {
            {"left", WM_LBUTTONDOWN, WM_LBUTTONUP, 0},     {"right", WM_RBUTTONDOWN, WM_RBUTTONUP, 0},
            {"middle", WM_MBUTTONDOWN, WM_MBUTTONUP, 0},   {"back", WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON1},
            {"forward", WM_XBUTTONDOWN, WM_XBUTTONUP, XBUTTON2},
        };
        // Four words give the button and action alone, six add a position; five is refused.
        if (args.size() != 4 && args.size() != 6) return usage("expected button NAME press|release [X Y]");
        const auto* button = std::find_if(std::begin(kButtons), std::end(kButtons),
                                          [&](const auto& b) { return b.name == args[2]; });
        if (button == std::end(kButtons)) return usage("unknown button " + args[2] + " (left, right, middle, back, forward)");
        if (args[3] != "press" && args[3] != "release") return usage("expected press or release");
        PointParam at;
        if (args.size() == 6) {
            const auto x = ParseNumber(args[4]);
            const auto y = ParseNumber(args[5]);
            // Both coordinates must be present and within 0 to 0x7FFF, as in "10 20"; without them
            // the default PointParam is packed.
            if (!x || !y || *x < 0 || *y < 0 || *x > 0x7FFF || *y > 0x7FFF)
                return usage("X and Y are a position in the window, 0 to 32767");
            at = PointParam{static_cast<int>(*x), static_cast<int>(*y)};
        }
        // The extra value goes into the high word of wParam: back and forward carry XBUTTON1 or
        // XBUTTON2 there, the other buttons carry 0.
        main_.SendMessage(args[3] == "press" ? button->down : button->up, button->extra << 16, at.Pack());
        return BusReply{AutomationProtocol::kOk, {}};
    }
    return usage("expected key, button, focus or pointer");
}

BusReply AutomationCommands::Capture(const std::vector<std::string>& args) {
    const std::string& what = args[1];
    InputCapture* capture = main_.Capture();
    // Every capture command, "stop" and "log" included, fails when the main window has no capture.
    if (!capture) return Failed("this instance captures no input");
    if (what == "start") {
        if (args.size() != 3) return BusReply{AutomationProtocol::kUsage, "capture: expected start MODE\n"};
        const auto mode = ParseMode(args[2]);
        if (!mode)
            return BusReply{AutomationProtocol::kUsage,
                            "capture: MODE is single, append, before, after, replace or a number\n"};
        // The hook message log is emptied before the start is tried, so a later "log" shows only
        // what came in after this command.
        main_.ClearHookMessages();
        if (!main_.StartScriptCapture(*mode)) return Failed("refused: a recording runs");
        return BusReply{AutomationProtocol::kOk, {}};
    }
    // Apart from start, each subcommand takes no argument; this one check covers them all.
    if (args.size() != 2) return BusReply{AutomationProtocol::kUsage, "capture: " + what + " takes no argument\n"};
    if (what == "stop") {
        main_.StopScriptCapture();
        return BusReply{AutomationProtocol::kOk, {}};
    }
    if (what == "status") {
        // The mode is shown as its number, or "none" when nothing is being captured.
        std::string text = "mode: " + (capture->Capturing() ? std::to_string(capture->Mode()) : std::string("none")) + "\n";
        text += std::string("window focus: ") + (capture->WindowFocused() ? "yes" : "no") + "\n";
        text += std::string("pointer over window: ") + (capture->PointerOverWindow() ? "yes" : "no") + "\n";
        const EvdevReader::Status evdev = capture->EvdevStatus();
        // Evdev is in one of three states: unavailable, available but not reading, or reading with
        // counts of devices opened, refused for permission and failed.
        if (!capture->EvdevAvailable())
            text += "evdev: unavailable\n";
        else if (!evdev.reading)
            text += "evdev: not reading\n";
        else
            text += "evdev: reading " + std::to_string(evdev.open) + ", refused " + std::to_string(evdev.denied) +
                    " (permission), failed " + std::to_string(evdev.failed) + "\n";
        return BusReply{AutomationProtocol::kOk, text};
    }
    if (what == "log") {
        std::string text;
        for (const auto& seen : main_.HookMessages()) text += Describe(seen) + "\n";
        return BusReply{AutomationProtocol::kOk, text};
    }
    return BusReply{AutomationProtocol::kUsage, "capture: expected start MODE, stop, status or log\n"};
}

}  // namespace lumora
