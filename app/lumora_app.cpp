/*
 * Runs the program's whole life on the calling thread: Start builds the pieces in order, Run hands
 * control to the UI library's message loop, and Shutdown takes down what Start built, in reverse.
 * Most start-up failures return at once with a reason in error_; a failed single-instance lock or
 * bus is only logged. loop_ is shared: the UI library, the bus and the signal callback all use it,
 * and the signal watcher posts work onto it instead of touching the window itself. started_ stops
 * a second Start and makes Shutdown safe to repeat, and Main maps the start result to an exit
 * code.
 */
#include "app/lumora_app.h"

#include "app/control_classes.h"
#include "platform/bus_client.h"
#include "platform/logger.h"
#include "platform/message_catalogue.h"
#include "platform/paths.h"
#include "platform/registered_messages.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"

namespace lumora {

namespace {
constexpr const char* kTag = "app";
}

// loop_ can read options_.clock here only because options_ is declared before loop_, so it has
// already taken the moved-in options when loop_ is built.
LumoraApp::LumoraApp(Options options) : options_(std::move(options)), loop_(options_.clock) {}

LumoraApp::~LumoraApp() { Shutdown(); }

LumoraApp::StartResult LumoraApp::Start() {
    if (started_) {
        error_ = "already started";
        return StartResult::Failed;
    }
    // Set before any check can fail, so Shutdown after a failed Start still cleans up whatever was
    // built.
    started_ = true;
    // The shipped data folder can itself be empty, hence the second check; it also guarantees
    // PrepareUiLibrary a non-empty path.
    if (options_.programFolder.empty()) options_.programFolder = Paths::ShippedDataFolder();
    if (options_.programFolder.empty()) {
        error_ = "cannot find the program's folder";
        return StartResult::Failed;
    }

    fonts_.Load(options_.programFolder);

    const std::uint32_t product = RegisteredMessages::UWM_PRODUCT_MSG();
    LOG_INFO(kTag, "软件标示：%u", product);
    if (!MessageCatalogue::InRange(product)) {
        error_ = "cannot register the product message";
        return StartResult::Failed;
    }

    // The lock is taken after the fonts and the product message, but before the UI library or any
    // window is touched.
    switch (instance_.TryAcquire()) {
        case SingleInstance::Result::AlreadyRunning:
            // HandOver's result is not checked: even when the running instance cannot be reached,
            // this start ends as HandedOver and Main exits 0.
            HandOver(options_.handOverTimeout);
            return StartResult::HandedOver;
        case SingleInstance::Result::Failed:
            // As with a failed mutex, start anyway: a program that cannot lock is still usable.
            LOG_WARNING(kTag, "starting without the single-instance lock: %s", instance_.Error().c_str());
            break;
        case SingleInstance::Result::Acquired:
            break;
    }

    // The window built below loads its skin from the paths set here, so this must come first.
    PrepareUiLibrary();

    if (options_.demoDevices) {
        rig_ = std::make_unique<SimRig>(options_.demoPacing);
        std::string error;
        if (!rig_->Create(*options_.demoDevices, &error)) {
            error_ = "demo: " + error;
            return StartResult::Failed;
        }
        LOG_INFO(kTag, "demo with %zu emulated devices", rig_->Created().size());
    }

    CMainWnd::Options windowOptions;
    windowOptions.startDiscovery = options_.startDiscovery;
    windowOptions.versionText = LUMORA_VERSION;
    if (SimRig* rig = rig_.get()) {
        // The emulated keyboard and mouse stand in for the machine's input devices too.
        windowOptions.capture.reader.find = [rig] { return rig->InputNodes(); };
        windowOptions.capture.reader.open = [rig](const EvdevNode& node) { return rig->OpenInput(node); };
        windowOptions.capture.reader.watch.clear();
    }
    windowOptions.audioRecorder = options_.audioRecorder;
    window_ = std::make_unique<CMainWnd>(windowOptions);
    if (!window_->CreateMainWindow()) {
        const UiLoadError& skin = window_->GetSkinError();
        error_ = "the main window could not be built";
        if (!skin.Empty()) error_ += ": " + skin.ToString();
        return StartResult::Failed;
    }
    // The rig pointer is null outside a demo run.
    automation_ = std::make_unique<AutomationCommands>(*window_, rig_.get());
    window_->SetBus(&bus_.Server());
    // A bus that cannot start leaves the program running; the result is still Running.
    if (!bus_.Start(window_->GetHWND(), automation_.get()))
        LOG_ERROR(kTag, "other programs cannot reach this instance: %s", bus_.Server().Error().c_str());

    if (options_.sleepBus) {
        // The handle is copied because the callback runs on the sleep watcher's thread, and the
        // stop token lets the send give up when the watcher stops.
        const CWindowWnd::Handle handle = window_->GetHWND();
        sleep_.Start(
            [handle](bool going_to_sleep, std::stop_token stop) {
                // Sent, not posted: the window has handled it before the sleep delay lock goes.
                WindowMessage msg;
                msg.message = WM_POWERBROADCAST;
                msg.wParam = going_to_sleep ? CMainWnd::PBT_APMSUSPEND : CMainWnd::PBT_APMRESUMEAUTOMATIC;
                CWindowWnd::SendMessageTo(handle, msg, stop);
            },
            *options_.sleepBus);
    }
    if (options_.watchSignals) {
        // The callback runs off the UI thread, so it only posts to the loop; the window is touched
        // only by the posted task.
        const bool watching = signals_.Start([this](int /*signal*/) {
            loop_.Post([this] {
                // Destroying the window ends the loop through its own clean-up.
                if (window_ && window_->IsWindow())
                    window_->DestroyWindow();
                else
                    loop_.Quit(0);
            });
        });
        // If no watcher takes the blocked signals, they are unblocked so they are not left blocked
        // with nobody to handle them.
        if (!watching) SignalWatcher::UnblockSignals();
    }
    return StartResult::Running;
}

void LumoraApp::PrepareUiLibrary() {
    CPaintManagerUI::SetMessageLoop(&loop_);
    if (options_.installRenderer) options_.installRenderer(loop_);
    // Start has made programFolder non-empty, so back() is safe; "/opt/lumora" becomes
    // "/opt/lumora/" and the skin path "/opt/lumora/skin/".
    std::string instance = options_.programFolder.string();
    if (instance.back() != '/') instance += '/';
    CPaintManagerUI::SetInstancePath(instance);
    CPaintManagerUI::SetResourceType(1);
    CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + "skin/");
    // A missing table is the library's to report; the main window then names what it lacks.
    CResourceManager::GetInstance().LoadResource("res.xml");
    ControlClasses::RegisterAll();
    if (!RegisteredMessages::RegisterAll()) LOG_ERROR(kTag, "not every registered message could be registered");
}

// Connects to the bus named "lumora" and sends the product message with wParam 0 and lParam 1;
// each failure is logged and gives false.
bool LumoraApp::HandOver(std::chrono::milliseconds timeout) {
    BusClient client;
    if (!client.Connect("lumora", timeout)) {
        LOG_WARNING(kTag, "another instance holds the lock but cannot be reached: %s", client.Error().c_str());
        return false;
    }
    if (!client.Send(RegisteredMessages::kProductName, 0, 1)) {
        LOG_WARNING(kTag, "cannot hand over to the running instance: %s", client.Error().c_str());
        return false;
    }
    LOG_INFO(kTag, "another instance runs; it was asked to come to the front");
    return true;
}

int LumoraApp::Run() {
    // A Run without a live main window, e.g. after a failed Start, returns 1 without entering the
    // loop.
    if (!window_ || !window_->IsWindow()) return 1;
    // With a renderer its own event loop drives ours.
    return CPaintManagerUI::RunMessageLoop();
}

void LumoraApp::Shutdown() {
    if (!started_) return;
    started_ = false;
    // The watcher threads stop first, so nothing is posted or sent to the window while it is taken
    // down.
    signals_.Stop();
    sleep_.Stop();
    bus_.Stop();
    if (window_) {
        window_->SetBus(nullptr);
        if (window_->IsWindow()) window_->DestroyWindow();
    }
    // automation_ holds the window, and the window's pages close their transports before rig_
    // removes the devices, hence this order.
    automation_.reset();
    window_.reset();
    rig_.reset();
    CResourceManager::GetInstance().Release();
    // The library's loop is cleared only if it is still this app's loop.
    if (CPaintManagerUI::GetMessageLoop() == &loop_) CPaintManagerUI::SetMessageLoop(nullptr);
    CPaintManagerUI::ResetShared();
    instance_.Release();
    fonts_.Remove();
}

int LumoraApp::Main() {
    switch (Start()) {
        case StartResult::HandedOver:
            Shutdown();
            return 0;
        case StartResult::Failed:
            Shutdown();
            return 1;
        case StartResult::Running:
            break;
    }
    const int code = Run();
    Shutdown();
    return code;
}

}  // namespace lumora
