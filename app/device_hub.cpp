/*
 * Ties the device discovery thread to the device pages and their tabs in the main window. The
 * discovery thread reports arrivals and removals by sending messages to the window and waiting for
 * them, so the slot list and the pages change on the UI thread only. A page and its tab are built
 * per kind row the first time one is needed. They are then shown, hidden or switched between cable
 * and receiver as interfaces come and go. Per-tab work runs on one-shot message loop timers, one
 * id per tab and slot, guarded by timer_mutex_ so any thread may arm them.
 */
#include "app/device_hub.h"

#include <algorithm>
#include <cstring>

#include "app/main_wnd.h"
#include "devices/device_option_ui.h"
#include "devices/light_streamer.h"
#include "devices/mp_device_power_ui.h"
#include "devices/orvane_usb_device.h"
#include "platform/logger.h"
#include "platform/registered_messages.h"
#include "ui/container_ui.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager_ui.h"
#include "ui/tab_layout_ui.h"

namespace lumora {

namespace {
constexpr const char* kTag = "devices";
// Names of the page switcher, the tab bar and the no-device indicator in the main skin.
constexpr std::string_view kPageLayout = "device_switch";
constexpr std::string_view kTabLayout = "device_select_layout";
constexpr std::string_view kNoDevice = "No_device_Link";

// The page's timer ids must be consecutive from kFramePump to kLinkWatchdog, since a timer's slot
// is its id minus kFramePump.
constexpr unsigned kFramePump = COrvaneUSBDevice::kTimerFramePump;
constexpr unsigned kDeviceReady = COrvaneUSBDevice::kTimerDeviceReady;
constexpr unsigned kReload = COrvaneUSBDevice::kTimerReload;
constexpr unsigned kSpare1 = COrvaneUSBDevice::kTimerSpare1;
constexpr unsigned kSpare2 = COrvaneUSBDevice::kTimerSpare2;
constexpr unsigned kPowerStatus = COrvaneUSBDevice::kTimerPowerStatus;
constexpr unsigned kLinkWatchdog = COrvaneUSBDevice::kTimerLinkWatchdog;

// Delays in milliseconds: the first device-ready step, and its retry while a wireless link does
// not answer.
constexpr unsigned kReadyDelay = 500;
constexpr unsigned kReadyRetryDelay = 3000;
// The preview's refresh, no faster than the frames the light threads send the devices.
constexpr unsigned kPreviewWired = static_cast<unsigned>(LightStreamer::kPreviewPeriod.count());
constexpr unsigned kPreviewWireless = 500;
// Power status is read 50 ms after the device is ready and then every 5 s; the link watchdog first
// runs after 2 s and then every 3 s.
constexpr unsigned kPowerFirst = 50;
constexpr unsigned kPowerEvery = 5000;
constexpr unsigned kWatchdogFirst = 2000;
constexpr unsigned kWatchdogEvery = 3000;

struct FamilyTexts {
    const char* added;
    const char* removed;
    const char* lost;  // null: none
};

// Mouse pads and headsets share the pad's texts, and neither has a text for a lost device.
FamilyTexts TextsOf(DeviceHub::Family family) {
    switch (family) {
        case DeviceHub::Family::Keyboard: return {"添加一个键盘设备", "删除一个键盘设备", "键盘设备丢失"};
        case DeviceHub::Family::Mouse: return {"添加一个鼠标设备", "删除一个鼠标设备", "鼠标设备丢失"};
        case DeviceHub::Family::MousePad:
        case DeviceHub::Family::Headset: break;
    }
    return {"添加一个鼠标垫设备", "删除一个鼠标垫设备", nullptr};
}

// Only the cable kinds of keyboard and mouse. When their partner slot is connected, an arrival or
// removal switches the page's connection instead of opening or closing it.
bool IsWiredPairedKind(uint16_t kind) { return kind == kKindKeyboard || kind == kKindMouse; }

// Id 1006 lies inside the range but is excluded, so it can be neither armed nor queried.
bool ValidTimer(unsigned id) { return id >= kFramePump && id <= kLinkWatchdog && id != 1006; }
}  // namespace

// The discovery object reports to this hub through the discovery-thread callbacks below.
DeviceHub::DeviceHub(CMainWnd& window) : window_(window), discovery_(slots_, *this) {}

DeviceHub::~DeviceHub() { Shutdown(); }

// Any unlisted kind is treated as a mouse pad.
DeviceHub::Family DeviceHub::FamilyOf(uint16_t device_kind) {
    switch (device_kind) {
        case kKindKeyboard:
        case kKindKeyboardReceiver: return Family::Keyboard;
        case kKindMouse:
        case kKindMouseReceiver: return Family::Mouse;
        case kKindHeadset: return Family::Headset;
        default: return Family::MousePad;
    }
}

void DeviceHub::BuildInitialPages() {
    {
        // Timer ids are taken under the lock before any timer can be armed. With no message loop
        // none are taken, and ArmSlot refuses every arm.
        std::lock_guard lock(timer_mutex_);
        loop_ = CPaintManagerUI::GetMessageLoop();
        if (loop_)
            for (auto& ids : timer_ids_)
                for (auto& id : ids) id = loop_->NewTimerId();
    }
    // Stored atomically so the discovery thread can read it; 0 means there is no window to send
    // to.
    handle_ = window_.GetHWND();
    const auto& table = SupportedInterfaces();
    // Only the first two kind rows get pages at start; other rows get theirs when their device
    // first arrives. A row whose command slot or page fails is logged and skipped.
    for (int row = 0; row < 2; ++row) {
        const DeviceKindEntry& kind = DeviceTables::Kinds()[static_cast<size_t>(row)];
        const auto slot = DeviceTables::CommandSlot(kind.vendorId, kind.productId, kind.deviceKind);
        if (!slot || !AddDevicePage(table[*slot], row))
            LOG_ERROR(kTag, "the %.*s page could not be built", static_cast<int>(kind.kindName.size()),
                      kind.kindName.data());
    }
    // Every tab starts hidden, so this shows the no-device indicator.
    RefreshTabState();
}

bool DeviceHub::StartDiscovery() { return discovery_.Start(); }

void DeviceHub::Shutdown() {
    // A report waiting for the UI thread (which is the caller) must give up first.
    discovery_stop_.request_stop();
    discovery_.Stop();
    {
        std::lock_guard lock(timer_mutex_);
        // With closing_ set, ArmSlot refuses, so no callback can arm a timer again after the kill
        // below.
        closing_ = true;
        if (loop_)
            for (auto& ids : timer_ids_)
                for (auto id : ids) loop_->KillTimer(id);
    }
    // The pages are forgotten here: the window's tree, which owns them, may go next.
    for (TabEntry& entry : tabs_) {
        if (!entry.page) continue;
        // The owner is cleared before the workers stop, so the page no longer reports to this hub.
        entry.page->SetOwner(nullptr);
        entry.page->StopWorkers();
        entry = TabEntry{};
    }
    mice_.clear();
    keyboards_.clear();
    pads_.clear();
    headsets_.clear();
    power_panels_.clear();
    // From here sends and posts from any thread see 0 and are dropped. When the destructor runs
    // Shutdown again, the tab entries are already empty and their loop does nothing.
    handle_ = 0;
}

// --- discovery thread

void DeviceHub::SendToWindow(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    const CWindowWnd::Handle handle = handle_.load();
    if (handle == 0) return;
    // Sent and waited for; the stop token lets Shutdown end a wait that the UI thread, busy in
    // Shutdown, would never answer.
    CWindowWnd::SendMessageTo(handle, WindowMessage{message, wParam, lParam, {}}, discovery_stop_.get_token());
}

void DeviceHub::DeviceArrived(size_t slot) { SendToWindow(WM_DEVICE_ARRIVED, slot, 0); }

void DeviceHub::DeviceRemoved(size_t slot) { SendToWindow(WM_DEVICE_REMOVED, slot, 0); }

// Posted rather than sent, so discovery does not wait for the window to handle it.
void DeviceHub::FirstPassDone() {
    const CWindowWnd::Handle handle = handle_.load();
    if (handle != 0)
        CWindowWnd::PostMessageTo(handle, WindowMessage{RegisteredMessages::UWM_PRODUCT_MSG(), 0, 0, {}});
}

// --- any thread

void DeviceHub::ArmTabTimer(int tab_index, unsigned timer_id, unsigned delay_ms) {
    if (!ValidTimer(timer_id)) {
        LOG_WARNING(kTag, "tab timer %u is not one of the tab's", timer_id);
        return;
    }
    // The slot is the id's offset from kFramePump; the callback gets the id back to choose its
    // work.
    ArmSlot(tab_index, timer_id - kFramePump, delay_ms, timer_id);
}

bool DeviceHub::ArmSlot(int tab_index, size_t slot, unsigned delay_ms, unsigned timer_id) {
    // Refused for an out-of-range tab or slot, after Shutdown, or without a loop, and the return
    // value says so.
    if (tab_index < 0 || tab_index >= DeviceTables::kRows || slot >= kTimerSlots) return false;
    std::lock_guard lock(timer_mutex_);
    if (closing_ || !loop_) return false;
    const MessageLoop::TimerId id = timer_ids_[static_cast<size_t>(tab_index)][slot];
    // Each tab and slot has its own id, so the link retry and each tab timer never share one. The
    // lambda captures this; Shutdown kills every id before the hub goes.
    loop_->SetTimer(id, std::chrono::milliseconds(delay_ms), MessageLoop::TimerMode::OneShot,
                    [this, tab_index, slot, timer_id] {
                        // The link retry slot runs the probe step, and the timer_id it was armed
                        // with (0) is unused.
                        if (slot == kLinkRetrySlot)
                            LinkProbeStep(tab_index);
                        else
                            OnTabTimer(tab_index, timer_id);
                    });
    return true;
}

bool DeviceHub::TabTimerArmed(int tab_index, unsigned timer_id) const {
    if (tab_index < 0 || tab_index >= DeviceTables::kRows || !ValidTimer(timer_id)) return false;
    std::lock_guard lock(timer_mutex_);
    // Asks the loop whether this tab's timer for that id is still pending.
    return loop_ && loop_->HasTimer(timer_ids_[static_cast<size_t>(tab_index)][timer_id - kFramePump]);
}

void DeviceHub::PostOwnerMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    const CWindowWnd::Handle handle = handle_.load();
    if (handle != 0) CWindowWnd::PostMessageTo(handle, WindowMessage{message, wParam, lParam, {}});
}

// --- lookups

DeviceHub::TabEntry* DeviceHub::Entry(int tab_index) {
    // Null both for a row out of range and for a row with no page, never built or cleared by
    // Shutdown.
    if (tab_index < 0 || tab_index >= DeviceTables::kRows) return nullptr;
    TabEntry& entry = tabs_[static_cast<size_t>(tab_index)];
    return entry.page ? &entry : nullptr;
}

const DeviceHub::TabEntry* DeviceHub::Entry(int tab_index) const {
    return const_cast<DeviceHub*>(this)->Entry(tab_index);
}

COrvaneUSBDevice* DeviceHub::Page(int tab_index) const {
    const TabEntry* entry = Entry(tab_index);
    return entry ? entry->page : nullptr;
}

CDeviceOptionUI* DeviceHub::Tab(int tab_index) const {
    const TabEntry* entry = Entry(tab_index);
    return entry ? entry->tab : nullptr;
}

// Headset, and any value not listed, gives the headset list.
std::vector<COrvaneUSBDevice*>& DeviceHub::FamilyList(Family family) {
    switch (family) {
        case Family::MousePad: return pads_;
        case Family::Mouse: return mice_;
        case Family::Keyboard: return keyboards_;
        case Family::Headset: break;
    }
    return headsets_;
}

const std::vector<COrvaneUSBDevice*>& DeviceHub::FamilyPages(Family family) const {
    return const_cast<DeviceHub*>(this)->FamilyList(family);
}

COrvaneUSBDevice* DeviceHub::FindFamilyPage(Family family, const InterfaceSlot& identity) const {
    for (COrvaneUSBDevice* page : FamilyPages(family))
        if (page->Identity().SameIdentity(identity)) return page;
    return nullptr;
}

bool DeviceHub::AnyTabPageWithIdentity(const InterfaceSlot& identity) const {
    // Searches the tabs in the skin's tab bar, not tabs_.
    for (CDeviceOptionUI* tab : TabsInOrder()) {
        const COrvaneUSBDevice* page = tab->GetPage();
        if (page && page->Identity().SameIdentity(identity)) return true;
    }
    return false;
}

std::vector<CDeviceOptionUI*> DeviceHub::TabsInOrder() const {
    std::vector<CDeviceOptionUI*> out;
    CControlUI* bar = window_.FindControl(kTabLayout);
    CContainerUI* container = bar ? bar->AsContainer() : nullptr;
    if (!container) return out;
    // Tabs come in bar order; items that are not device tabs are skipped.
    for (int i = 0; i < container->GetCount(); ++i)
        if (auto* tab = dynamic_cast<CDeviceOptionUI*>(container->GetItemAt(i))) out.push_back(tab);
    return out;
}

// Counts the visible flag, so a tab counts even while the whole window is hidden or minimised.
int DeviceHub::VisibleTabCount() const {
    int count = 0;
    for (CDeviceOptionUI* tab : TabsInOrder())
        if (tab->GetVisibleFlag()) ++count;
    return count;
}

bool DeviceHub::LinkProbeRunning(int tab_index) const {
    const TabEntry* entry = Entry(tab_index);
    return entry && entry->link_probe;
}

// Maps a slot to the row whose identity the page carries. Example: a receiver's event slot maps
// first to the command slot of the same vendor, product and kind, then, when that receiver is
// paired, to its partner row.
size_t DeviceHub::PageSlotFor(size_t slot) {
    const auto& table = SupportedInterfaces();
    size_t row = slot;
    if (table[row].role == kEventInterface) {
        if (auto command = DeviceTables::CommandSlot(table[row].vendorId, table[row].productId, table[row].deviceKind))
            row = *command;
    }
    if (table[row].IsReceiver() && table[row].paired && table[row].partner < table.size()) row = table[row].partner;
    return row;
}

// --- arrival and removal

void DeviceHub::OpenDeviceInterface(size_t slot) {
    if (slot >= slots_.Count()) return;
    // A copy, as OpenFailed and SwitchConnection may free or change this slot before the handler
    // ends.
    const InterfaceSlot s = slots_.Get(slot);
    const Family family = FamilyOf(s.deviceKind);
    LOG_DEBUG(kTag, "%s", TextsOf(family).added);
    // The claimed path later tells CloseDeviceInterface which record this interface opened; a
    // failure clears it again.
    claimed_paths_[slot] = s.path;

    const InterfaceSlot& identity = SupportedInterfaces()[PageSlotFor(slot)];
    // The first interface of a kind with no page yet builds the page; if the build fails, the
    // interface goes on without one.
    if (!AnyTabPageWithIdentity(identity)) {
        const auto row = DeviceTables::FindKindRow(identity.vendorId, identity.productId, identity.deviceKind);
        if (!row || !AddDevicePage(identity, *row))
            LOG_ERROR(kTag, "no page for the device on %s; it is used once it is plugged in again", s.path.c_str());
    }
    const bool opened = s.role == kCommandInterface ? OpenCommandInterface(slot, s, family)
                                                    : OpenEventInterface(slot, s, family);
    // An interface that could not be opened changes nothing the user would look for.
    if (opened) window_.BringToFront();
}

bool DeviceHub::OpenCommandInterface(size_t slot, const InterfaceSlot& s, Family family) {
    // A receiver arriving while its cable holds the page changes nothing and still counts as
    // opened.
    if (slots_.PartnerConnected(slot)) {
        // The wired connection keeps the page; a cable plugged beside the receiver takes it over.
        if (IsWiredPairedKind(s.deviceKind)) SwitchConnection(slot);
        return true;
    }
    const InterfaceSlot& identity = SupportedInterfaces()[PageSlotFor(slot)];
    COrvaneUSBDevice* page = FindFamilyPage(family, identity);
    if (!page) return false;
    DeviceTransport& transport = page->CommandTransport();
    const bool receiver = s.IsReceiver();
    // An already open transport is kept as it is, together with the identity it was given.
    if (!transport.Opened()) {
        if (!transport.Open(s.path, receiver)) {
            // The open error comes from the record the path was meant for: Secondary for a
            // receiver, Primary for a cable.
            OpenFailed(slot, s.path, (receiver ? transport.Secondary() : transport.Primary()).OpenError());
            return false;
        }
        page->SetIdentity(identity);
    }
    const int tab = page->TabIndex();
    // A receiver's tab is not shown here; the device-ready step shows it once the link answers.
    if (!receiver) {
        const CDeviceOptionUI* own = Tab(tab);
        // Selects only when no other tab is visible. With this tab and one other visible, the
        // count is 2, others is 1, and the selection is left alone.
        const int others = VisibleTabCount() - (own && own->GetVisibleFlag() ? 1 : 0);
        ShowDeviceTab(tab, true, others == 0);
    }
    // Cable and receiver alike get the device-ready step 500 ms later.
    ArmTabTimer(tab, kDeviceReady, kReadyDelay);
    return true;
}

bool DeviceHub::OpenEventInterface(size_t slot, const InterfaceSlot& s, Family family) {
    COrvaneUSBDevice* page = FindFamilyPage(family, SupportedInterfaces()[PageSlotFor(slot)]);
    if (!page) return false;
    // Keyboard and mouse keep one event record per connection (the cable's and the
    // receiver's), in whichever record is free: the events say by their path which it is.
    DeviceTransport& events = page->EventTransport();
    // Other families use one event record only.
    const bool two = family == Family::Keyboard || family == Family::Mouse;
    bool opened = false;
    int error = 0;
    {
        std::lock_guard io(events.IoLock());
        // Primary is tried first, then Secondary for keyboard and mouse; the choice and the open
        // both happen under the page's I/O lock.
        HidDevice* record = !events.Primary().IsOpen()           ? &events.Primary()
                            : two && !events.Secondary().IsOpen() ? &events.Secondary()
                                                                  : nullptr;
        if (!record) {
            LOG_WARNING(kTag, "every event record of the page is in use; %s not opened", s.path.c_str());
            return false;
        }
        opened = record->Open(s.path, true, true, true, false);
        error = record->OpenError();
        if (opened) events.SetOpened(true);
    }
    if (!opened) {
        OpenFailed(slot, s.path, error);
        return false;
    }
    // The event worker starts only after a successful open.
    page->StartWorker(COrvaneUSBDevice::Worker::Event);
    return true;
}

// The discovery thread waits for this handler, so the slot list is ours to change.
void DeviceHub::ReleaseSlot(size_t slot) {
    slots_.Free(slot);
    claimed_paths_[slot].clear();
}

void DeviceHub::OpenFailed(size_t slot, const std::string& path, int error) {
    // Only an access-denied error marks the slot unusable; any other error frees it for the next
    // discovery pass.
    if (!HidDevice::IsAccessDenied(error)) {
        // Gone again already, or busy: the next pass tries it afresh.
        LOG_WARNING(kTag, "cannot open %s; tried again on the next pass", path.c_str());
        ReleaseSlot(slot);
        return;
    }
    // It stays so until the device is plugged in again: not claimed again until then.
    LOG_WARNING(kTag, "%s: no permission to open it for writing (%s); the udev rule is missing", path.c_str(),
                std::strerror(error));
    slots_.MarkUnusable(slot);
    claimed_paths_[slot].clear();
    AccessDenied(path);
}

// Posted, not sent: the message the window shows waits for the user, and discovery must not.
void DeviceHub::AccessDenied(const std::string& /*path*/) { PostOwnerMessage(WM_ACCESS_DENIED, 0, 0); }

void DeviceHub::CloseDeviceInterface(size_t slot) {
    if (slot >= slots_.Count()) return;
    const InterfaceSlot& s = SupportedInterfaces()[slot];
    const Family family = FamilyOf(s.deviceKind);
    const FamilyTexts texts = TextsOf(family);
    LOG_DEBUG(kTag, "%s", texts.removed);
    if (texts.lost) LOG_DEBUG(kTag, "%s", texts.lost);
    // Moved out and then cleared, so the slot's claimed path is empty whatever the move left
    // behind.
    const std::string path = std::move(claimed_paths_[slot]);
    claimed_paths_[slot].clear();

    COrvaneUSBDevice* page = FindFamilyPage(family, SupportedInterfaces()[PageSlotFor(slot)]);
    // An event interface leaves its page and tab as they are. Only its own record closes, and the
    // worker restarts if the other connection's record remains open.
    if (s.role == kEventInterface) {
        if (!page) return;
        page->StopWorker(COrvaneUSBDevice::Worker::Event);
        CloseEventRecord(*page, path);
        return;
    }
    // With the partner still connected the tab stays. A cable kind hands the page to the receiver;
    // a receiver leaving closes only its own record, and only when it is still open on this path.
    if (slots_.PartnerConnected(slot)) {
        if (IsWiredPairedKind(s.deviceKind)) {
            SwitchConnection(slot);
        } else if (page && !path.empty()) {
            // The cable holds the page; only the receiver's record, if it is still open, goes.
            DeviceTransport& transport = page->CommandTransport();
            HidDevice& record = transport.Secondary();
            if (record.IsOpen() && record.Path() == path) {
                record.Cancel();
                std::lock_guard io(transport.IoLock());
                record.Close();
            }
        }
        return;
    }
    if (!page) return;
    // With no partner left, the page loses its command connection: the transport closes, any link
    // probe stops and the tab hides.
    page->CommandTransport().Close();
    StopLinkProbe(page->TabIndex());
    HideDeviceTab(page->TabIndex());
}

// The page's event threads are stopped; the other connection's record stays where it is.
void DeviceHub::CloseEventRecord(COrvaneUSBDevice& page, const std::string& path) {
    DeviceTransport& events = page.EventTransport();
    bool open = false;
    {
        std::lock_guard io(events.IoLock());
        // An empty path closes every open record.
        for (HidDevice* record : {&events.Primary(), &events.Secondary()})
            if (record->IsOpen() && (path.empty() || record->Path() == path)) record->Close();
        open = events.Primary().IsOpen() || events.Secondary().IsOpen();
        events.SetOpened(open);
    }
    if (open) page.StartWorker(COrvaneUSBDevice::Worker::Event);
}

void DeviceHub::SwitchConnection(size_t slot) {
    // Copied because ReleaseSlot below may free this slot.
    const InterfaceSlot s = slots_.Get(slot);
    if (!s.paired) return;
    const size_t partner = s.partner;
    const auto& table = SupportedInterfaces();
    const Family family = FamilyOf(s.deviceKind);
    COrvaneUSBDevice* page = FindFamilyPage(family, table[slot]);
    // The page may carry either row's identity, so both rows are tried.
    if (!page && partner < table.size()) page = FindFamilyPage(family, table[partner]);
    if (!page) return;

    // The cable was plugged in (its slot is claimed): the page goes wired on it; it was
    // pulled: the page goes wireless on the receiver. While the page is open this is the
    // opposite of its wireless flag; a page that a failed switch left closed still ends
    // up on the connection that is there.
    DeviceTransport& transport = page->CommandTransport();
    const bool to_wired = s.connected != 0;
    const size_t target = to_wired ? slot : partner;
    const std::string path = to_wired ? s.path : slots_.Get(partner).path;
    // Only the target side's record is closed and reopened; the other record is left as it was.
    HidDevice& record = to_wired ? transport.Primary() : transport.Secondary();
    const bool was_open = transport.Opened();
    bool opened = false;
    // The transport counts as closed during the switch, and the record's pending I/O is cancelled
    // before the lock is taken.
    transport.SetOpened(false);
    record.Cancel();
    {
        std::lock_guard io(transport.IoLock());
        record.Close();
        opened = !path.empty() && record.Open(path, true, true, true, false);
    }
    const int tab = page->TabIndex();
    if (!opened) {
        // Gone again meanwhile: discovery claims it afresh on its next pass.
        LOG_WARNING(kTag, "cannot switch the connection to %s; tried again on the next pass", path.c_str());
        ReleaseSlot(target);
        // A cable that fails to open leaves the page on its receiver when that record is still
        // open and the page was open before.
        if (to_wired && was_open && transport.Secondary().IsOpen()) {
            transport.SetOpened(true);  // the receiver still serves the page
            return;
        }
        StopLinkProbe(tab);
        HideDeviceTab(tab);
        return;
    }
    transport.SetOpened(true);
    // Going wireless, a page with a power panel probes the link, and the probe arms the watchdog
    // when it ends; other pages arm the watchdog directly. The ready step runs only when the page
    // was closed before the switch.
    if (!to_wired) {
        transport.SetTransportMode(DeviceTransport::kModeWireless);
        if (page->HasPowerPanel())
            StartLinkProbe(tab);
        else
            ArmTabTimer(tab, kLinkWatchdog, kWatchdogFirst);
        if (!was_open) ArmTabTimer(tab, kDeviceReady, kReadyDelay);
    } else {
        // On the cable, any probe stops, the ready step runs, the tab is shown through a sent
        // WM_SHOW_DEVICE_TAB with 1, and the power status is read at once.
        StopLinkProbe(tab);
        transport.SetTransportMode(1);
        ArmTabTimer(tab, kDeviceReady, kReadyDelay);
        window_.SendMessage(WM_SHOW_DEVICE_TAB, static_cast<std::uintptr_t>(tab), 1);
        if (page->HasPowerPanel()) page->ReadPowerStatus();
    }
}

// The link of a page that just went wireless is asked up to kLinkAttempts times, 50 ms
// apart; the waits are timer steps, so the UI thread never sleeps for them.
void DeviceHub::StartLinkProbe(int tab_index) {
    // Resets the count and runs the first step at once rather than after a delay.
    TabEntry* entry = Entry(tab_index);
    if (!entry) return;
    entry->link_attempts = 0;
    entry->link_probe = true;
    LinkProbeStep(tab_index);
}

void DeviceHub::LinkProbeStep(int tab_index) {
    TabEntry* entry = Entry(tab_index);
    if (!entry || !entry->link_probe) return;
    COrvaneUSBDevice& page = *entry->page;
    const DeviceTransport& transport = page.CommandTransport();
    // The probe ends quietly when the transport closed or left wireless mode meanwhile.
    if (!transport.Opened() || !transport.Wireless()) {
        entry->link_probe = false;  // the connection changed meanwhile
        return;
    }
    if (!page.QueryLinkAlive()) {
        LOG_DEBUG(kTag, "获取2.4G模式失败");
        // Each failure before the kLinkAttempts-th arms a retry after kLinkRetryMs; the last
        // failure falls through as a success does.
        if (++entry->link_attempts < kLinkAttempts) {
            ArmSlot(tab_index, kLinkRetrySlot, kLinkRetryMs, 0);
            return;
        }
    }
    // Either way the power status is read and the watchdog takes over deciding whether the tab
    // shows.
    entry->link_probe = false;
    LOG_DEBUG(kTag, "获取2");
    page.ReadPowerStatus();
    ArmTabTimer(tab_index, kLinkWatchdog, kWatchdogFirst);
}

void DeviceHub::StopLinkProbe(int tab_index) {
    TabEntry* entry = Entry(tab_index);
    if (!entry) return;
    // Clearing the flag makes a step that is already due return at once; the retry timer is killed
    // as well.
    entry->link_probe = false;
    std::lock_guard lock(timer_mutex_);
    if (loop_) loop_->KillTimer(timer_ids_[static_cast<size_t>(tab_index)][kLinkRetrySlot]);
}

// --- pages and tabs

bool DeviceHub::AddDevicePage(const InterfaceSlot& command_row, int kind_row) {
    const auto row = DeviceTables::FindKindRow(command_row.vendorId, command_row.productId, command_row.deviceKind);
    // Refused when the command row's identity belongs to another kind row or when that row already
    // has a page.
    if (!row || *row != kind_row || Entry(kind_row)) return false;
    const DeviceKindEntry& kind = DeviceTables::Kinds()[static_cast<size_t>(kind_row)];
    const DevicePageEntry& entry = DeviceTables::Pages()[static_cast<size_t>(kind_row)];
    CPaintManagerUI& pm = window_.GetPaintManager();

    auto* pages = dynamic_cast<CTabLayoutUI*>(pm.FindControl(kPageLayout));
    auto* powers = dynamic_cast<CTabLayoutUI*>(pm.FindControl(kind.powerLayout));
    CControlUI* bar = pm.FindControl(kTabLayout);
    CContainerUI* tabs = bar ? bar->AsContainer() : nullptr;
    // Nothing is built unless the page switcher, the kind's power layout and the tab bar all
    // exist.
    if (!pages || !powers || !tabs) {
        LOG_ERROR(kTag, "the main skin lacks \"device_switch\", \"device_power_switch\" or \"device_select_layout\"");
        return false;
    }
    auto build = [&](std::string_view file) {
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> tree = builder.Create(file, {}, &window_, &pm);
        if (!tree) LOG_ERROR(kTag, "not built: %s", builder.GetError().ToString().c_str());
        return tree;
    };
    // All three trees are built before any is added, so a failure leaves the skin unchanged and
    // frees the built trees.
    std::unique_ptr<CControlUI> panel_tree = build(DeviceTables::kPowerPanelXml);
    std::unique_ptr<CControlUI> page_tree = build(entry.pageXml);
    std::unique_ptr<CControlUI> tab_tree = build(kind.tabXml);
    auto* panel = dynamic_cast<CMpDevicePowerUI*>(panel_tree.get());
    auto* page = dynamic_cast<COrvaneUSBDevice*>(page_tree.get());
    auto* tab = dynamic_cast<CDeviceOptionUI*>(tab_tree.get());
    if (!panel || !page || !tab) {
        LOG_ERROR(kTag, "the %.*s page is incomplete: power panel %s, page %s, tab %s",
                  static_cast<int>(kind.kindName.size()), kind.kindName.data(), panel ? "built" : "missing",
                  page ? "built" : "missing", tab ? "built" : "missing");
        return false;
    }

    // Add takes ownership; the raw pointers kept here stay valid as long as the window's tree
    // holds the controls.
    powers->Add(std::move(panel_tree));
    panel->SetKind(command_row.deviceKind, kind_row);
    // The listener forwards each status the panel shows to the battery tray under the kind's name.
    panel->SetStatusListener([this, name = std::string(kind.kindName)](const CMpDevicePowerUI& shown) {
        window_.Batteries().OnStatus(name, shown.GetStatus());
    });
    power_panels_.push_back(panel);

    pages->Add(std::move(page_tree));
    page->SetPageXmlName(std::string(entry.pageXml));
    page->SetOwner(this);
    page->SetKeyCount(entry.keyCount);
    page->SetLedCount(entry.ledCount);
    page->SetTabIndex(kind_row);
    page->SetPowerPanelFlag(entry.powerPanel);
    page->SetProfileName(window_.CurrentProfileName());
    page->SetKindName(std::string(kind.kindName));
    page->SetPowerPanel(panel);
    page->SetIdentity(command_row);
    page->SetKindIndex(kind.kindIndex);
    page->SetLightFileBaseName(std::string(entry.lightFileBaseName));
    page->SetScreenSize(window_.ScreenWidth(), window_.ScreenHeight());
    page->SetTab(tab);
    page->InitPage();
    window_.HideMissingDesktopSettings(page);
    // The page joins its family's list, where arriving interfaces look it up.
    FamilyList(FamilyOf(command_row.deviceKind)).push_back(page);

    tabs->Add(std::move(tab_tree));
    tab->SetGroup(kind.tabGroup);
    // The tab finds its page by index in the page switcher and its power panel by index, with -1
    // for none, which makes ShowDeviceTab hide the power layout.
    tab->BindTabLayout(kPageLayout, pages->GetItemIndex(page));
    // The pad's panel is not polled, but it shows the phone lying on the pad.
    const bool shows_power = entry.powerPanel != 0 || command_row.deviceKind == kKindMousePad;
    tab->BindPowerLayout(kind.powerLayout, shows_power ? powers->GetItemIndex(panel) : -1);
    tab->SetDeviceKind(command_row.deviceKind);
    tab->SetLabel(kind.kindName);
    tab->SetPage(page);
    tab->SetTabIndex(kind_row);
    // A new tab starts hidden; an opened command interface or a link check shows it.
    tab->SetVisible(false);

    // The entry is stored last, so Entry finds this row only once the page is complete.
    tabs_[static_cast<size_t>(kind_row)] = TabEntry{page, tab, panel, 0, 0, false};
    LOG_INFO(kTag, "%.*s page built", static_cast<int>(kind.kindName.size()), kind.kindName.data());
    return true;
}

void DeviceHub::ShowDeviceTab(int tab_index, bool visible, bool select) {
    CDeviceOptionUI* tab = Tab(tab_index);
    if (!tab) return;
    tab->SetVisible(visible);
    // Selecting switches the page layout to the tab's page and shows the power layout only when
    // the tab has a power panel.
    if (select) {
        if (auto* pages = dynamic_cast<CTabLayoutUI*>(window_.FindControl(kPageLayout)))
            pages->SelectItem(tab->GetBindTabIndex());
        if (auto* powers = dynamic_cast<CTabLayoutUI*>(window_.FindControl(tab->GetPowerLayoutName()))) {
            powers->SetVisible(tab->GetPowerIndex() >= 0);
            if (tab->GetPowerIndex() >= 0) powers->SelectItem(tab->GetPowerIndex());
        }
        tab->Selected(true);
    }
    RefreshTabState();
}

void DeviceHub::HideDeviceTab(int tab_index) {
    CDeviceOptionUI* tab = Tab(tab_index);
    if (!tab) return;
    // The battery tray drops the device from its tooltip but keeps its warning state.
    if (const COrvaneUSBDevice* page = Page(tab_index)) window_.Batteries().OnDeviceGone(page->KindName());
    int picked = -1;
    // Only hiding the selected, visible tab moves the selection: popups close and the first other
    // visible tab in bar order is picked. With none left, RefreshTabState shows the no-device
    // indicator.
    if (tab->GetVisibleFlag() && tab->IsSelected()) {
        window_.ClosePopups();
        for (CDeviceOptionUI* other : TabsInOrder()) {
            if (other != tab && other->GetVisibleFlag()) {
                picked = other->GetTabIndex();
                break;
            }
        }
    }
    tab->SetVisible(false);
    if (picked >= 0)
        ShowDeviceTab(picked, true, true);
    else
        RefreshTabState();
}

void DeviceHub::OnShowDeviceTabMessage(int tab_index, bool show) {
    if (!show) {
        HideDeviceTab(tab_index);
        return;
    }
    const CDeviceOptionUI* tab = Tab(tab_index);
    // A tab already visible is left alone, so repeated show messages do not reselect it; a newly
    // shown tab is selected only when no tab was visible.
    if (!tab || tab->GetVisibleFlag()) return;
    ShowDeviceTab(tab_index, true, VisibleTabCount() == 0);
}

// The no-device indicator and the offer of synchronised lighting follow the visible tabs.
void DeviceHub::RefreshTabState() {
    const int visible = VisibleTabCount();
    if (CControlUI* indicator = window_.FindControl(kNoDevice)) indicator->SetVisible(visible == 0);
    // With no tab visible, both the power layout and the page layout go back to item 0.
    if (visible == 0) {
        if (auto* powers = dynamic_cast<CTabLayoutUI*>(window_.FindControl("device_power_switch")))
            powers->SelectItem(0);
        if (auto* pages = dynamic_cast<CTabLayoutUI*>(window_.FindControl(kPageLayout))) pages->SelectItem(0);
    }
    // Synchronised lighting needs at least two visible tabs.
    sync_available_ = visible > 1;
    window_.Lights().SetSyncAvailable(sync_available_);
    // A recording ends with its page's tab.
    window_.Macros().CheckRecordingPage();
    UpdatePreviews();
}

void DeviceHub::UpdatePreviews() {
    // Headless nobody looks at a preview: it is refreshed when a script asks for it.
    const bool window_shown = CPaintManagerUI::GetRenderer() != nullptr && window_.IsWindowVisible() &&
                              !window_.IsIconic();
    for (size_t row = 0; row < tabs_.size(); ++row) {
        const TabEntry& entry = tabs_[row];
        if (!entry.page || !entry.tab) continue;
        // A preview counts as shown only with a renderer, the window visible and not minimised,
        // and the tab both visible and selected.
        const bool shown = window_shown && entry.tab->GetVisibleFlag() && entry.tab->IsSelected();
        entry.page->SetPreviewShown(shown);
        const int tab = static_cast<int>(row);
        // The frame pump starts at once only when none is pending, so repeated refreshes never
        // start a second chain.
        if (shown && entry.page->CommandTransport().Opened() && !TabTimerArmed(tab, kFramePump))
            ArmTabTimer(tab, kFramePump, 0);
    }
}

// --- tab timers

void DeviceHub::OnTabTimer(int tab_index, unsigned timer_id) {
    TabEntry* entry = Entry(tab_index);
    if (!entry) return;
    COrvaneUSBDevice& page = *entry->page;
    const DeviceTransport& transport = page.CommandTransport();
    switch (timer_id) {
        // A hidden preview ends the chain, and a closed transport stops the re-arm; UpdatePreviews
        // starts the chain again.
        case kFramePump:
            // The light buttons repaint themselves when their colour changes, so the
            // preview stays live without redrawing the whole page.
            if (!page.PreviewShown()) break;
            page.RefreshLights();
            // Wireless pages refresh every 500 ms, wired ones at the light streamer's preview
            // period.
            if (transport.Opened())
                ArmTabTimer(tab_index, kFramePump, transport.Wireless() ? kPreviewWireless : kPreviewWired);
            break;
        case kDeviceReady:
            // A wireless link that does not answer hides the tab and retries after 3 s, counting
            // attempts modulo kReadyAttemptWrap. Cable pages go straight to connecting.
            if (transport.Wireless() && transport.Opened()) {
                if (!page.QueryLinkAlive()) {
                    window_.SendMessage(WM_SHOW_DEVICE_TAB, static_cast<std::uintptr_t>(tab_index), 0);
                    entry->ready_attempts = (entry->ready_attempts + 1) % kReadyAttemptWrap;
                    ArmTabTimer(tab_index, kDeviceReady, kReadyRetryDelay);
                    return;
                }
                window_.SendMessage(WM_SHOW_DEVICE_TAB, static_cast<std::uintptr_t>(tab_index), 1);
            }
            // A wired device or a live link gets connected, its lighting worker started if not
            // running, its previews refreshed, and its power and watchdog timers armed.
            page.ConnectDevice();
            // Every page streams from its light thread, whatever its ConnectDevice starts.
            if (!page.WorkerRunning(COrvaneUSBDevice::Worker::Lighting))
                page.StartWorker(COrvaneUSBDevice::Worker::Lighting);
            window_.UpdateAudioWanted();  // the profile may put the keyboard in its music mode
            entry->ready_attempts = 0;
            UpdatePreviews();
            if (page.HasPowerPanel() && transport.Opened()) ArmTabTimer(tab_index, kPowerStatus, kPowerFirst);
            if (transport.Wireless()) ArmTabTimer(tab_index, kLinkWatchdog, kWatchdogFirst);
            break;
        case kReload:
            page.ReloadFromDevice();
            window_.UpdateAudioWanted();
            break;
        case kSpare1: page.OnSpareTimer1(); break;
        case kSpare2: page.OnSpareTimer2(); break;
        case kPowerStatus:
            page.ReadPowerStatus();
            // Re-armed only while the page has a power panel, so a page without one is read once.
            if (page.HasPowerPanel()) ArmTabTimer(tab_index, kPowerStatus, kPowerEvery);
            break;
        case kLinkWatchdog: {
            // A closed page stays in wireless mode; its watchdog ends with the connection.
            if (!transport.Wireless() || !transport.Opened()) break;
            const bool online = page.QueryLinkAlive();
            const bool shown = entry->tab->GetVisibleFlag();
            // The tab follows the link: shown, with its power read, when the link answers, and
            // hidden when it does not. Either way the check repeats every 3 s.
            if (online && !shown) {
                window_.SendMessage(WM_SHOW_DEVICE_TAB, static_cast<std::uintptr_t>(tab_index), 1);
                page.ReadPowerStatus();
            } else if (!online && shown) {
                window_.SendMessage(WM_SHOW_DEVICE_TAB, static_cast<std::uintptr_t>(tab_index), 0);
            }
            ArmTabTimer(tab_index, kLinkWatchdog, kWatchdogEvery);
            break;
        }
        default: break;
    }
}

}  // namespace lumora
