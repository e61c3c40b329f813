// The real-kernel run: started by the initramfs of a small VM (scripts/vm-test). The
// emulated devices go behind /dev/uhid and the program's own hid, discovery and
// transport code reaches them through the kernel's hidraw nodes. Prints one line per
// step and "LUMORA-VM RESULT: PASS" or "LUMORA-VM RESULT: FAIL" at the end.

#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/alsa_conf_library.h"
#include "audio/headset_audio.h"
#include "hid/discovery_thread.h"
#include "hid/emulated_hid_backend.h"
#include "hid/hid_backends.h"
#include "hid/hid_device.h"
#include "hid/hidraw_backend.h"
#include "hid/interface_slots.h"
#include "sim/sim_descriptors.h"
#include "sim/sim_rig.h"
#include "sim/uhid_bridge.h"
#include "transport/device_transport.h"

namespace lumora {
namespace {

using Clock = std::chrono::steady_clock;
// kPlugCycles bounds the unplug/replug loop. kNodeTimeout bounds every wait for the kernel,
// discovery, the headset light report and streamed frames.
constexpr int kPlugCycles = 200;
constexpr auto kNodeTimeout = std::chrono::seconds(5);

// Set by any failed Check. Step lines, the plug-cycle loop and the exit code all read it.
bool g_failed = false;

// Adds the newline and flushes at once, so each step line reaches the VM console even if the guest
// stops right after it.
void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

// Gives ok back so callers can skip dependent steps. A failure is only recorded and printed with
// "FAIL: "; the run goes on.
bool Check(bool ok, const char* format, ...) {
    if (ok) return true;
    g_failed = true;
    std::printf("FAIL: ");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
    return false;
}

// Counts the entries in /proc/self/fd except "." and "..". The minus one removes the descriptor
// opendir holds while listing, so two calls compare like with like.
size_t OpenDescriptors() {
    size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count - 1;  // the directory's own
}

// The udev rule check runs only when this file is executable.
constexpr const char* kUdevadm = "/usr/bin/udevadm";

// Entry names such as "hidraw0", in readdir order, for every hidraw node the kernel lists.
std::vector<std::string> HidrawNodes() {
    std::vector<std::string> nodes;
    if (DIR* dir = opendir("/sys/class/hidraw")) {
        while (dirent* entry = readdir(dir))
            if (std::strncmp(entry->d_name, "hidraw", 6) == 0) nodes.emplace_back(entry->d_name);
        closedir(dir);
    }
    return nodes;
}

// What udev's rules would do to the node on "add": true when they tag it uaccess.
bool UdevTagsUaccess(const std::string& node) {
    const std::string command = std::string(kUdevadm) + " test --action=add /sys/class/hidraw/" + node + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return false;
    bool tagged = false;
    char line[512];
    // A line counts only if it is udevadm's TAGS= line and names uaccess between colons.
    while (std::fgets(line, sizeof line, out))
        if (std::strncmp(line, "TAGS=", 5) == 0 && std::strstr(line, ":uaccess:")) tagged = true;
    pclose(out);
    return tagged;
}

// What the program learns about one collection, whichever backend delivers it.
struct Seen {
    // Compared with the defaulted ==, so every field must match for an emulated and a kernel
    // collection to agree.
    uint16_t vendor, product, usage_page, usage, input_length, output_length, feature_length;
    uint32_t interface_number, collection_number;
    bool operator==(const Seen&) const = default;
};

// Vendor, product and usage page in four hex digits and usage in two, for failure messages.
std::string Describe(const Seen& s) {
    char text[160];
    std::snprintf(text, sizeof text, "%04x:%04x if %u col %u usage %04x:%02x in %u out %u feature %u", s.vendor,
                  s.product, s.interface_number, s.collection_number, s.usage_page, s.usage, s.input_length,
                  s.output_length, s.feature_length);
    return text;
}

// Every collection the backend lists, by the part of its path after the node.
std::map<std::string, Seen> Survey(const std::shared_ptr<HidBackend>& backend) {
    // Installs the backend alone so HidDevice::Open resolves paths through it. Keys are the path
    // from '#' on, so an emulated and a hidraw collection compare by that suffix though their node
    // parts differ. The backend list is left empty afterwards.
    HidBackends::Set({backend});
    std::vector<std::string> paths;
    backend->Enumerate(paths);
    std::map<std::string, Seen> seen;
    for (const auto& path : paths) {
        HidDevice device;
        // A collection that cannot be opened is left out, so the count comparison in Run also
        // fails.
        if (!Check(device.Open(path, true, false, true, false), "cannot open %s", path.c_str())) continue;
        const auto& caps = device.Caps();
        seen[path.substr(path.find('#'))] = Seen{device.Attributes().vendor_id, device.Attributes().product_id,
                                                 caps.usage_page, caps.usage, caps.input_report_byte_length,
                                                 caps.output_report_byte_length, caps.feature_report_byte_length,
                                                 device.InterfaceNumber(), device.CollectionNumber()};
    }
    HidBackends::Set({});
    return seen;
}

// The command channels of the discovered devices, one per command slot, with the
// frames streamed to the wired ones from a thread of their own.
class Channels : public DiscoverySink {
public:
    explicit Channels(InterfaceSlots& slots) : slots_(slots) {}
    ~Channels() override { StopStreaming(); }

    // Every arrival is counted, but only command-role slots get a transport. A receiver's path
    // opens the wireless record. If Open fails the channel stays closed and streaming skips it.
    void DeviceArrived(size_t slot) override {
        ++arrivals_[slot];
        const InterfaceSlot s = slots_.Get(slot);
        if (s.role != kCommandInterface) return;
        auto& channel = channels_[slot];
        if (!Check(channel.transport.Open(s.path, s.IsReceiver()), "cannot open the command channel %s",
                   s.path.c_str()))
            return;
        channel.open = true;
    }
    // open is cleared before Close, so the streaming thread stops choosing this channel. Close
    // also cancels a transfer in progress.
    void DeviceRemoved(size_t slot) override {
        ++removals_[slot];
        auto& channel = channels_[slot];
        channel.open = false;
        channel.transport.Close();
    }
    void FirstPassDone() override {}
    void AccessDenied(const std::string& path) override {
        Check(false, "no permission to open %s", path.c_str());  // the guest runs as root
    }

    // Hands out the slot's transport whether or not it is open; arrival and removal counts are per
    // slot, starting at zero.
    DeviceTransport& Transport(size_t slot) { return channels_[slot].transport; }
    int Arrivals(size_t slot) const { return arrivals_[slot]; }
    int Removals(size_t slot) const { return removals_[slot]; }

    // Every 5 ms the thread fills a 512-byte frame with one byte value, which rises each round and
    // wraps after 255. It sends the frame to each open wired channel, and wireless channels get
    // none.
    void StartStreaming() {
        streaming_ = true;
        streamer_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "stream");
            std::array<uint8_t, 512> frame{};
            uint8_t step = 0;
            while (streaming_) {
                frame.fill(step++);
                for (auto& channel : channels_)
                    if (channel.open && !channel.transport.Wireless())
                        channel.transport.StreamLightFrame(frame.data(), frame.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    // Clears the flag and joins. The destructor calls it too, so the thread never outlives
    // channels_.
    void StopStreaming() {
        streaming_ = false;
        if (streamer_.joinable()) streamer_.join();
    }

private:
    struct Channel {
        DeviceTransport transport;
        // Atomic because the streaming thread reads it while discovery's callbacks set it.
        std::atomic<bool> open{false};
    };
    InterfaceSlots& slots_;
    // Indexed by slot number, 0 to kSupportedInterfaceCount - 1, the same numbers InterfaceSlots
    // uses.
    std::array<Channel, kSupportedInterfaceCount> channels_;
    std::array<int, kSupportedInterfaceCount> arrivals_{};
    std::array<int, kSupportedInterfaceCount> removals_{};
    std::atomic<bool> streaming_{false};
    std::thread streamer_;
};

// The slots a device's interfaces fill.
std::vector<size_t> SlotsOf(const SimDevice& device) {
    std::vector<size_t> slots;
    for (size_t i = 0; i < kSupportedInterfaceCount; ++i)
        if (SupportedInterfaces()[i].vendorId == device.Identity().vendor_id &&
            SupportedInterfaces()[i].productId == device.Identity().product_id)
            slots.push_back(i);
    return slots;
}

// Discovery passes until every slot of the device is claimed (or freed); false on time-out.
bool PassUntil(DiscoveryThread& discovery, InterfaceSlots& slots, const std::vector<size_t>& of, bool claimed) {
    // Each round runs one discovery pass on this thread, then checks every listed slot's connected
    // flag against claimed. The deadline is checked only after a pass, so at least one pass always
    // runs.
    const auto until = Clock::now() + kNodeTimeout;
    for (;;) {
        discovery.Pass();
        bool done = true;
        for (size_t slot : of) done = done && (slots.Get(slot).connected != 0) == claimed;
        if (done) return true;
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// What the program does with a device once it is there: configuration mode, the
// information block, a paged read and write of the settings memory, and back.
void Configure(DeviceTransport& transport, const char* name) {
    // Each step is checked on its own, so a failed step is reported and the later ones still run.
    Check(transport.BeginConfig() == DeviceTransport::kSuccess, "%s: BeginConfig", name);
    std::array<uint8_t, 34> info{};
    Check(transport.ReadDeviceInfo(info.data()) == DeviceTransport::kSuccess, "%s: ReadDeviceInfo", name);
    std::array<uint8_t, 66> settings{};
    Check(transport.ReadSettings(settings.data(), settings.size(), 0) == DeviceTransport::kSuccess,
          "%s: ReadSettings", name);
    // Flipping byte 10 and the last byte makes the write differ from what was read. Since a page
    // carries at most 56 data bytes, the 66 bytes take at least two pages, with byte 65 in the
    // last.
    std::array<uint8_t, 66> written = settings;
    written[10] ^= 0x5A;
    written[65] ^= 0xA5;
    Check(transport.WriteSettings(written.data(), written.size(), 0) == DeviceTransport::kSuccess,
          "%s: WriteSettings", name);
    std::array<uint8_t, 66> back{};
    Check(transport.ReadSettings(back.data(), back.size(), 0) == DeviceTransport::kSuccess && back == written,
          "%s: the settings read back differ from those written", name);
    // EndConfig itself waits 10 ms before sending its command.
    Check(transport.EndConfig() == DeviceTransport::kSuccess, "%s: EndConfig", name);
}

int Run() {
    // Elapsed milliseconds since the run began. "(failures above)" stays once any Check has
    // failed, so it does not single out the step just finished.
    const auto started = Clock::now();
    auto step = [&](const char* name) {
        Say("step %-28s %6lld ms %s", name,
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()),
            g_failed ? "(failures above)" : "ok");
    };
    // Without uhid nothing can be emulated, so the run stops. The uinput and sound card checks
    // only record a failure.
    if (!Check(access("/dev/uhid", R_OK | W_OK) == 0, "no /dev/uhid")) return 1;
    // For the macro recorder's and the headset's runs.
    Check(access("/dev/uinput", R_OK | W_OK) == 0, "no /dev/uinput");
    Check(access("/proc/asound/card0", F_OK) == 0, "no sound card from snd-dummy");

    // Each emulated device is listed in the emulated backend and also put behind uhid, so the
    // kernel makes hidraw nodes for the same models.
    SimRig rig(true, true);
    rig.CreateAll();
    auto emulated = std::make_shared<EmulatedHidBackend>();
    auto hidraw = std::make_shared<HidrawBackend>();
    std::map<std::string, std::unique_ptr<UhidBridge>> bridges;
    for (const auto& name : SimRig::Names()) {
        emulated->AddEndpoint(rig.Device(name));
        auto bridge = std::make_unique<UhidBridge>(rig.Device(name));
        // A bridge that failed to create is still kept, and counts in bridges.size() below.
        Check(bridge->Create(), "%s behind uhid: %s", name.c_str(), bridge->Error().c_str());
        bridges[name] = std::move(bridge);
    }
    step("plugged through uhid");

    // The kernel adds its devices from a worker: wait for all the nodes.
    std::map<std::string, Seen> kernel;
    // The emulated survey is the reference. The kernel survey is repeated every 20 ms until it
    // lists at least as many collections or the time runs out, because nodes appear only once the
    // kernel's worker has added them.
    const auto expected = Survey(emulated);
    for (const auto until = Clock::now() + kNodeTimeout; Clock::now() < until;) {
        kernel = Survey(hidraw);
        if (kernel.size() >= expected.size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The counts must match and be non-zero, then each emulated collection must be found by its
    // path suffix with every field equal.
    Check(!expected.empty() && expected.size() == kernel.size(), "%zu collections emulated, %zu through the kernel",
          expected.size(), kernel.size());
    for (const auto& [path, seen] : expected) {
        auto it = kernel.find(path);
        if (!Check(it != kernel.end(), "%s: not found through the kernel", path.c_str())) continue;
        Check(it->second == seen, "%s: emulated %s, kernel %s", path.c_str(), Describe(seen).c_str(),
              Describe(it->second).c_str());
    }
    Say("compared %zu collections of %zu devices", expected.size(), bridges.size());
    step("identities compared");

    // The shipped udev rule tags exactly the supported devices' nodes, tried on the
    // kernel's own devices with udevadm where the image has it.
    if (access(kUdevadm, X_OK) == 0) {
        // A boot keyboard with an id of its own is expected to be the single node the rule leaves
        // untagged. The 200 ms pause gives the kernel time to add its node.
        SimDevice::Config config = SimHost::CommandDevice("other", 0x1234, 0x0001);
        config.descriptor = SimDescriptors::BootKeyboard();
        auto other = std::make_shared<SimDevice>(config);
        UhidBridge other_bridge(other);
        Check(other_bridge.Create(), "a device of another maker behind uhid: %s", other_bridge.Error().c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Every vendor/product pair of the supported interfaces; wanted means a node's pair is in
        // this set.
        std::set<std::pair<uint16_t, uint16_t>> supported;
        for (const auto& slot : SupportedInterfaces()) supported.insert({slot.vendorId, slot.productId});
        size_t tagged = 0, untagged = 0;
        for (const auto& node : HidrawNodes()) {
            HidrawBackend::NodeInfo info;
            // Nodes whose information cannot be read are skipped and counted neither way.
            if (!hidraw->ReadNodeInfo(node, info, false)) continue;
            const bool wanted = supported.count({info.identity.vendor_id, info.identity.product_id}) > 0;
            const bool got = UdevTagsUaccess(node);
            Check(got == wanted, "udev rule: %s (%04x:%04x) %s", node.c_str(), info.identity.vendor_id,
                  info.identity.product_id, wanted ? "not tagged" : "tagged, though not ours");
            ++(got ? tagged : untagged);
        }
        // Each uhid device gives one hidraw node, so the tagged count must equal the number of
        // bridges and only the foreign keyboard may stay untagged.
        Check(tagged == bridges.size() && untagged == 1, "udev rule: %zu nodes tagged, %zu not", tagged, untagged);
        other_bridge.Destroy();
        step("udev rule");
    } else {
        Say("udev rule: not checked, no udevadm in this image");
    }

    // From here discovery sees only the kernel's hidraw nodes. all lists every slot number, and
    // each slot must arrive exactly once.
    HidBackends::Set({hidraw});
    InterfaceSlots slots;
    Channels channels(slots);
    DiscoveryThread discovery(slots, channels);
    std::vector<size_t> all(kSupportedInterfaceCount);
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    Check(PassUntil(discovery, slots, all, true), "discovery did not claim every supported interface");
    for (size_t i = 0; i < kSupportedInterfaceCount; ++i)
        Check(channels.Arrivals(i) == 1, "slot %zu arrived %d times", i, channels.Arrivals(i));
    step("discovery");

    // Runs the configuration sequence on every command slot of every device.
    for (const auto& name : SimRig::Names()) {
        for (size_t slot : SlotsOf(*rig.Device(name)))
            if (SupportedInterfaces()[slot].role == kCommandInterface) Configure(channels.Transport(slot), name.c_str());
    }
    step("configured every device");

    // The headset's ear-cup lights are output reports set with HIDIOCSOUTPUT, which
    // reach the device as SET_REPORT requests.
    {
        // The last supported slot is taken as the headset's. Its device node is the part of the
        // path before '#'.
        const std::string path = slots.Get(kSupportedInterfaceCount - 1).path;
        const int fd = ::open(path.substr(0, path.find('#')).c_str(), O_RDWR | O_CLOEXEC);
        // The bytes from index 3 on carry 0x10 plus their index, e.g. 0x13 at index 3 and 0x14 at
        // index 4.
        std::array<uint8_t, HeadsetModel::kLightReportSize> report{HeadsetModel::kLightReportId,
                                                                   HeadsetModel::kGroups[0], 0xAA};
        for (size_t i = 3; i < report.size(); ++i) report[i] = static_cast<uint8_t>(0x10 + i);
        const uint32_t before = rig.Headset()->LightReports();
        // The report length is encoded in the request number. errno is printed with the failure
        // but only means something when the ioctl failed.
        Check(fd >= 0 && ::ioctl(fd, HIDIOCSOUTPUT(report.size()), report.data()) >= 0,
              "headset: HIDIOCSOUTPUT failed (errno %d)", errno);
        // Polls every 5 ms until the headset model has counted a new light report or the time runs
        // out.
        for (const auto until = Clock::now() + kNodeTimeout;
             rig.Headset()->LightReports() == before && Clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Exactly one report must have arrived, and none refused.
        Check(rig.Headset()->LightReports() == before + 1 && rig.Headset()->RefusedLightReports() == 0,
              "headset: the light report did not arrive");
        // Closed only if it was opened, since a failed open leaves -1.
        if (fd >= 0) ::close(fd);
    }
    step("headset output report");

    // The headset's ALSA backend on a real kernel card: snd-dummy's mixer has capture
    // volumes and switches, and no equaliser (a host effect, "unsupported" on ALSA).
    {
        // Start's messages report start-up problems, so an empty list is expected. The dummy card
        // must offer a capture volume for the microphone.
        HeadsetAudio audio(AlsaConfLibrary::ForDevice("hw:CARD=Dummy"));
        const std::vector<std::string> messages = audio.Start();
        Check(messages.empty(), "ALSA: start-up said \"%s\"", messages.empty() ? "" : messages[0].c_str());
        Check(audio.Current().microphone && audio.Current().mic.slider.has_value(),
              "ALSA: the dummy card's capture volume was not found");
        Check(audio.Available(HeadsetAudio::Control::kEqualiser) == HeadsetAudio::Availability::kUnsupported,
              "ALSA: the equaliser is not reported unsupported");
        // Each volume is read back by a second, freshly started instance, so the value comes from
        // the card rather than the first object's state. A reading within 3 either way passes,
        // e.g. 77 to 83 for 80. The -100 default fails when no slider is found.
        for (const int slider : {80, 20, 50}) {
            Check(audio.SetMicVolume(slider) == HeadsetAudio::Result::kDone, "ALSA: volume %d not set", slider);
            HeadsetAudio again(AlsaConfLibrary::ForDevice("hw:CARD=Dummy"));  // read back by a second opener
            again.Start();
            const int read = again.Current().mic.slider.value_or(-100);
            Check(read >= slider - 3 && read <= slider + 3, "ALSA: volume %d read back as %d", slider, read);
        }
        // Mute is tried only where the card reports the control available.
        if (audio.Available(HeadsetAudio::Control::kMicMute) == HeadsetAudio::Availability::kAvailable) {
            Check(audio.SetMicMute(true) == HeadsetAudio::Result::kDone && audio.Current().mic.on == false,
                  "ALSA: the microphone did not mute");
            Check(audio.SetMicMute(false) == HeadsetAudio::Result::kDone && audio.Current().mic.on == true,
                  "ALSA: the microphone did not come back");
        }
    }
    step("ALSA mixer of snd-dummy");

    // Frames on the wired channels while the rest goes on.
    std::map<std::string, uint32_t> frames_before;
    // The three wired devices' frame counters are taken before streaming starts, and each must
    // rise within the time-out.
    for (const auto& name : {"keyboard", "mouse", "mousepad"}) frames_before[name] = rig.Device(name)->Model().FramesStreamed();
    channels.StartStreaming();
    for (const auto& [name, before] : frames_before) {
        const auto until = Clock::now() + kNodeTimeout;
        while (rig.Device(name)->Model().FramesStreamed() <= before && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Check(rig.Device(name)->Model().FramesStreamed() > before, "%s: no frame arrived", name.c_str());
    }
    step("streaming");

    // Pulled out in the middle of a paged write: the write fails, nothing hangs, and
    // the device comes back when plugged in again.
    {
        // The write is sent on the mouse's first slot. At no more than 56 data bytes a page, 512
        // bytes take at least ten pages.
        auto mouse = rig.Device("mouse");
        const auto mouse_slots = SlotsOf(*mouse);
        SimFault fault;
        fault.kind = SimFault::Kind::Unplug;
        fault.at_command = 3;
        mouse->InjectFault(fault);
        std::vector<uint8_t> big(512, 0x33);
        const auto before = Clock::now();
        const int result = channels.Transport(mouse_slots[0]).WriteSettings(big.data(), big.size(), 0);
        // The write must fail and return within 3 seconds rather than wait out every page's
        // time-out.
        Check(result != DeviceTransport::kSuccess, "a write into an unplugged mouse reported success");
        Check(Clock::now() - before < std::chrono::seconds(3), "the interrupted write took too long");
        // Discovery must first free the mouse's slots. The model is then plugged back, its uhid
        // device created again, and it must be claimed and configurable once more.
        Check(PassUntil(discovery, slots, mouse_slots, false), "the pulled mouse was not noticed");
        rig.Plug("mouse");
        Check(bridges["mouse"]->Create(), "mouse back behind uhid: %s", bridges["mouse"]->Error().c_str());
        Check(PassUntil(discovery, slots, mouse_slots, true), "the re-plugged mouse was not found");
        Configure(channels.Transport(mouse_slots[0]), "mouse (re-plugged)");
    }
    step("unplugged during a paged write");

    // Baselines taken after the unplug test and while streaming goes on, so the cycles are judged
    // alone.
    const size_t descriptors = OpenDescriptors();
    std::map<std::string, uint32_t> frames_at_start;
    for (const auto& name : SimRig::Names()) frames_at_start[name] = rig.Device(name)->Model().FramesStreamed();
    // Only a failure new to the loop stops it; failures from earlier steps do not.
    const bool failed_before = g_failed;
    int cycles = 0;
    // A cycle that failed leaves the rest meaningless: stop there.
    for (; cycles < kPlugCycles && g_failed == failed_before; ++cycles) {
        const int cycle = cycles;
        // Devices are taken in turn, e.g. with three names cycle 4 uses the second.
        const std::string& name = SimRig::Names()[static_cast<size_t>(cycle) % SimRig::Names().size()];
        const auto of = SlotsOf(*rig.Device(name));
        // The model is unplugged and discovery must see its slots freed before the uhid device is
        // destroyed and recreated, and the slots claimed again.
        rig.Unplug(name);
        Check(PassUntil(discovery, slots, of, false), "cycle %d: %s was not noticed gone", cycle, name.c_str());
        bridges[name]->Destroy();
        rig.Plug(name);
        Check(bridges[name]->Create(), "cycle %d: %s: %s", cycle, name.c_str(), bridges[name]->Error().c_str());
        Check(PassUntil(discovery, slots, of, true), "cycle %d: %s was not found again", cycle, name.c_str());
    }
    // Gives the streaming thread a last moment before it is stopped; then each wired device must
    // have received frames during the cycles.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    channels.StopStreaming();
    for (const auto& name : {"keyboard", "mouse", "mousepad"})
        Check(rig.Device(name)->Model().FramesStreamed() > frames_at_start[name], "%s: no frame during the cycles",
              name);
    // Every removal was reported once, and every device is back.
    for (size_t i = 0; i < kSupportedInterfaceCount; ++i)
        Check(channels.Arrivals(i) == channels.Removals(i) + 1, "slot %zu: %d arrivals, %d removals", i,
              channels.Arrivals(i), channels.Removals(i));
    // The count must be unchanged after every transport was closed and reopened in each cycle.
    Check(OpenDescriptors() == descriptors, "%zu descriptors open before the cycles, %zu after", descriptors,
          OpenDescriptors());
    // Every command channel must still carry the configuration sequence after the cycles.
    for (const auto& name : SimRig::Names()) {
        for (size_t slot : SlotsOf(*rig.Device(name)))
            if (SupportedInterfaces()[slot].role == kCommandInterface) Configure(channels.Transport(slot), name.c_str());
    }
    Say("%d plug/unplug cycles while streaming", cycles);
    step("plug cycles");

    // With every uhid device destroyed, discovery must free every slot.
    for (auto& [name, bridge] : bridges) bridge->Destroy();
    Check(PassUntil(discovery, slots, all, false), "devices still claimed after they were all removed");
    step("all removed");
    // The process exit code is 1 if any Check failed.
    HidBackends::ResetToDefault();
    return g_failed ? 1 : 0;
}

}  // namespace
}  // namespace lumora

int main() {
    // Line buffering writes each line as soon as it ends, including those printed with printf
    // alone.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int result = lumora::Run();
    // The verdict line is printed whatever happened, for the VM script to read.
    std::printf("LUMORA-VM RESULT: %s\n", result == 0 ? "PASS" : "FAIL");
    std::fflush(stdout);
    return result;
}
