#include "app/automation_commands.h"

#include "app/automation_protocol.h"
#include "app/main_wnd.h"
#include "platform/logger.h"
#include "platform/message_loop.h"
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

std::string UsageText() {
    std::string text = "usage:";
    for (const auto& command : AutomationProtocol::kCommands) text += "\n  " + std::string(command.usage);
    return text + "\n";
}
}  // namespace

BusReply AutomationCommands::Failed(std::string reason) {
    return BusReply{AutomationProtocol::kFailed, std::move(reason) + "\n"};
}

BusReply AutomationCommands::ArmDialog(const std::string& kind, const std::string& answer) {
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
        std::string_view hex = answer;
        if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
        if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
            return Failed("not a colour RRGGBB: " + answer);
        CColorSelectDialog::ArmAnswer(static_cast<std::uint32_t>(std::stoul(std::string(hex), nullptr, 16)));
        return BusReply{AutomationProtocol::kOk, {}};
    }
    return BusReply{AutomationProtocol::kUsage, "usage: dialog file PATH|cancel, or dialog colour RRGGBB|cancel\n"};
}

// What the user's clicks on the tray icon and its menu do.
BusReply AutomationCommands::Tray(const std::vector<std::string>& args) {
    const std::string& what = args[1];
    const bool menu = what == "menu";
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
    if (!tray.Click(what == "click" ? WM_LBUTTONUP : WM_RBUTTONUP, tray.GetLastClickPoint()))
        return Failed("the tray icon has no window");
    return BusReply{AutomationProtocol::kOk, {}};
}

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
        if (!rig_) return Failed("this instance runs no emulated devices (start it with --demo)");
        const SimRig::CommandResult result = rig_->Execute(args);
        const std::int32_t status = result.status == SimRig::kOk      ? AutomationProtocol::kOk
                                    : result.status == SimRig::kUsage ? AutomationProtocol::kUsage
                                                                      : AutomationProtocol::kFailed;
        std::string text = result.text;
        if (!text.empty() && text.back() != '\n') text += '\n';
        return BusReply{status, text};
    }
    if (command->name == "dialog") return ArmDialog(args[1], args[2]);
    if (command->name == "tray") return Tray(args);
    if (command->name == "modal") {
        if (!WindowImplBase::AnswerModal(args[1], &error)) return Failed(error);
        return BusReply{AutomationProtocol::kOk, {}};
    }

    const std::string& controlName = command->name == "notify" ? args[2] : args[1];
    CControlUI* control = main_.FindAutomationControl(controlName, &error);
    if (!control) return Failed(error);

    if (command->name == "notify") {
        const std::string value = count == 3 ? args[3] : std::string();
        if (!control->PerformUserAction(args[1], value, &error)) return Failed(error);
        return BusReply{AutomationProtocol::kOk, {}};
    }
    if (command->name == "set") {
        if (!control->SetProperty(args[2], args[3], &error)) return Failed(error);
        return BusReply{AutomationProtocol::kOk, {}};
    }
    // get
    auto value = control->GetProperty(args[2]);
    if (!value) return Failed("no property " + args[2] + " on " + controlName);
    return BusReply{AutomationProtocol::kOk, *value + "\n"};
}

}  // namespace lumora
