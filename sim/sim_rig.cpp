/*
 * Builds a rig of emulated devices and drives it from text commands. The constructor makes one
 * firmware model per device, plus receiver models wrapping the keyboard and mouse models, and one
 * Route per device that sends model events to the plugged cable interface, or else to the plugged,
 * linked receiver. Create turns spec names into SimDevices from host_, stores each in entries_ and
 * its Route, and gives keyboard and mouse interfaces an evdev input node. Execute parses a command
 * under mutex_ and hands it to a per-verb helper returning a status and reply text; mutex_ is
 * always taken before a route's mutex.
 */
#include "sim/sim_rig.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <linux/input.h>

#include "audio/emulated_audio_devices.h"
#include "hid/hid_path.h"
#include "platform/logger.h"
#include "sim/sim_descriptors.h"

namespace lumora {
namespace {

// Spec::device holds one of these; the constructor fills device_models_ and routes_ in this order,
// and EventCommand indexes kActions with it too.
constexpr size_t kKeyboard = 0, kMouse = 1, kPad = 2, kHeadset = 3;  // index of device_models_ and routes_
constexpr uint16_t kVersion = 0x0102;
constexpr uint32_t kMaxDelayMs = 60000;
constexpr uint32_t kMaxCount = 100;

const char* const kHelp =
    "sim plug DEVICE | sim unplug DEVICE\n"
    "sim event DEVICE USAGE            (1..0xffff on DEVICE's own event collection)\n"
    "sim event DEVICE ACTION [ARG]     keyboard: profile|light|reset  mouse: profile|dpi|click\n"
    "                                  mousepad: light|phone [0-3]  receivers: their device's actions\n"
    "sim fault DEVICE KIND [at=N] [delay=MS] [count=N]\n"
    "                                  KIND: status-ff|status-fe|no-reply|wrong-reply|late-reply|link-down|"
    "unplug|clear\n"
    "sim input DEVICE key CODE press|release|repeat\n"
    "                                  CODE: a Linux key code 1..0x2ff (30 is A)\n"
    "sim input DEVICE button left|right|middle|back|forward press|release\n"
    "sim link DEVICE up|down | sim dump DEVICE | sim list\n"
    "sim status DEVICE [level=N] [charge=0|1|2]\n"
    "                                  battery percent 0-100; charge 0 external power, 1 charging, 2 battery\n"
    "sim audio headset SETTING         library on|off  init ok|fail  monitor on|off  property NAME on|off\n"
    "                                  set NAME VALUE  endpoints FLOW TYPE:STATE[,...]|none  clear-log  reset\n"
    "sim set DEVICE REGION OFFSET HEX...  REGION: info|settings|keys|leds|status; OFFSET decimal or 0x-hex;\n"
    "                                  HEX: bytes as pairs of hex digits (\"0a\", \"0a0b0c\")\n"
    "DEVICE: keyboard, keyboard-receiver, mouse, mouse-receiver, mousepad, headset\n";

// Decimal or 0x-hexadecimal, the whole text, at most `max`.
bool ParseNumber(std::string_view text, uint32_t max, uint32_t* value) {
    // A "0x" prefix counts only when digits follow: "0x1f" gives 31, while "0x" alone is read in
    // base 10, stops at 'x' and is rejected.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return false;
    uint32_t v = 0;
    // from_chars takes no spaces or sign here and reports values above uint32_t as an error, so
    // the whole text must be digits within range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || end != text.data() + text.size() || v > max) return false;
    *value = v;
    return true;
}

// "0x" plus four hex digits and the terminator fit the 8-byte buffer for any uint16_t.
std::string Hex4(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

SimRig::CommandResult Result(int status, std::string text) { return {status, std::move(text)}; }

}  // namespace

// Receivers carry the index of the device behind them, so they share its Route and model; this
// order is also the order of Names, list, Created and InputNodes.
const SimRig::Spec SimRig::kSpecs[] = {
    {"keyboard", 0x320F, 0x5055, 1, false, false, kKeyboard, "Orvane K1 RGB Keyboard"},
    {"keyboard-receiver", 0x320F, 0x5001, 1, false, true, kKeyboard, "Orvane K1 2.4G Receiver"},
    {"mouse", 0x320F, 0x221C, 1, false, false, kMouse, "Orvane M1 Wireless Mouse"},
    {"mouse-receiver", 0x320F, 0x221D, 1, false, true, kMouse, "Orvane M1 2.4G Receiver"},
    {"mousepad", 0x320F, 0x1004, 1, false, false, kPad, "Orvane P1 Charge Mouse Pad"},
    {"headset", 0x0C76, 0x1630, 3, true, false, kHeadset, "Orvane H1 7.1 Headset"},
};
const size_t SimRig::kSpecCount = sizeof(kSpecs) / sizeof(kSpecs[0]);

// The cable wins when plugged; the receiver path also needs the receiver model's link up. The
// route mutex guards cable and receiver, which Create and the destructor rewrite from other
// threads. False means no interface took the report.
bool SimRig::Route::Deliver(const std::vector<uint8_t>& report) {
    std::lock_guard lock(mutex);
    if (cable && cable->Plugged()) {
        cable->SendInputReport(report);
        return true;
    }
    if (receiver && receiver->Plugged() && link && link->LinkUp()) {
        receiver->SendInputReport(report);
        return true;
    }
    return false;
}

// Each receiver model is built around its device's model, so the two interfaces of a wireless
// device work on one firmware.
SimRig::SimRig(bool pacing, bool only)
    : keyboard_(std::make_shared<KeyboardModel>()),
      mouse_(std::make_shared<MouseModel>()),
      pad_(std::make_shared<MousePadModel>()),
      headset_(std::make_shared<HeadsetModel>()),
      keyboard_receiver_(std::make_shared<ReceiverModel>(keyboard_)),
      mouse_receiver_(std::make_shared<ReceiverModel>(mouse_)),
      pacing_(pacing),
      host_(only) {
    device_models_ = {keyboard_, mouse_, pad_, headset_};
    // Only the keyboard and mouse routes get a link; the pad and headset routes can deliver by
    // cable alone.
    for (size_t i = 0; i < device_models_.size(); ++i) {
        auto route = std::make_shared<Route>();
        if (i == kKeyboard) route->link = keyboard_receiver_;
        if (i == kMouse) route->link = mouse_receiver_;
        // The sink holds the route by shared pointer, so each model keeps its route alive for as
        // long as the sink is set.
        device_models_[i]->SetEventSink([route](const std::vector<uint8_t>& report) { return route->Deliver(report); });
        routes_.push_back(std::move(route));
    }
}

SimRig::~SimRig() {
    // Called whether or not the headset was created.
    EmulatedAudioDevices::Remove(AudioNode(), headset_->Audio());
    // The sinks hold the routes, the routes the devices, the devices the models: break the ring.
    for (const auto& model : device_models_) model->SetEventSink(nullptr);
    // Dropping the devices under each route's own mutex keeps a Deliver running on another thread
    // from seeing them half cleared.
    for (auto& route : routes_) {
        std::lock_guard lock(route->mutex);
        route->cable.reset();
        route->receiver.reset();
    }
    std::lock_guard lock(mutex_);
    entries_.clear();  // the host unplugs the devices and ends their threads
}

const std::vector<std::string>& SimRig::Names() {
    // Built once on first use from kSpecs, in spec order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (size_t i = 0; i < kSpecCount; ++i) v.emplace_back(kSpecs[i].name);
        return v;
    }();
    return names;
}

const SimRig::Spec* SimRig::FindSpec(std::string_view name) {
    for (size_t i = 0; i < kSpecCount; ++i)
        if (name == kSpecs[i].name) return &kSpecs[i];
    return nullptr;
}

// An empty list means every device. Each comma-separated name must be a spec name, so "mouse,,pad"
// or a trailing comma fails on the empty name; duplicates are kept, and names is left untouched on
// failure.
bool SimRig::ParseDeviceList(std::string_view list, std::vector<std::string>* names, std::string* error) {
    std::vector<std::string> out;
    if (list.empty()) {
        out = Names();
    } else {
        while (true) {
            const size_t comma = list.find(',');
            const std::string_view name = list.substr(0, comma);
            if (!FindSpec(name)) {
                if (error) *error = "unknown device '" + std::string(name) + "'";
                return false;
            }
            out.emplace_back(name);
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
    if (names) *names = std::move(out);
    return true;
}

// A receiver interface gets its ReceiverModel, a cable interface the device model itself.
std::shared_ptr<FirmwareModel> SimRig::ModelOf(const Spec& spec) const {
    if (spec.receiver) return ReceiverOf(spec);
    return device_models_.at(spec.device);
}

// Always the device's own model, even for a receiver spec: cable state, memory writes, status and
// Describe all live there.
FirmwareModel& SimRig::DeviceModelOf(const Spec& spec) const { return *device_models_.at(spec.device); }

// Null for the mousepad and headset, which have no wireless link.
std::shared_ptr<ReceiverModel> SimRig::ReceiverOf(const Spec& spec) const {
    if (spec.device == kKeyboard) return keyboard_receiver_;
    if (spec.device == kMouse) return mouse_receiver_;
    return nullptr;
}

// Every name is checked before anything is built, so an unknown name creates nothing; names
// already in entries_, and repeats within the list, are skipped, which makes repeated calls
// harmless.
bool SimRig::Create(const std::vector<std::string>& names, std::string* error) {
    for (const auto& name : names)
        if (!FindSpec(name)) {
            if (error) *error = "unknown device '" + name + "'";
            return false;
        }
    std::lock_guard lock(mutex_);
    for (const auto& name : names) {
        if (entries_.count(name)) continue;
        const Spec& spec = *FindSpec(name);
        SimDevice::Config config;
        config.node = "sim:" + name;
        config.identity.vendor_id = spec.vendor;
        config.identity.product_id = spec.product;
        config.identity.version_number = kVersion;
        config.identity.interface_number = spec.interface_number;
        config.identity.name = spec.product_name;
        // Interfaces with more than one collection get the command descriptor; DumpLocked reports
        // their event and command paths at collections 3 and 4.
        config.descriptor = spec.single_collection ? SimDescriptors::HeadsetInterface()
                                                   : SimDescriptors::CommandInterface();
        // New devices follow the rig's current pacing, including any SetPacing made before they
        // were created.
        config.pacing = pacing_;
        config.model = ModelOf(spec);
        auto device = host_.Add(std::move(config));
        {
            // The route mutex is taken while mutex_ is held; code holding a route mutex must not
            // reach for mutex_.
            Route& route = *routes_[spec.device];
            std::lock_guard route_lock(route.mutex);
            (spec.receiver ? route.receiver : route.cable) = device;
        }
        // Only a cable interface sets the cable flag; creating a receiver leaves the device
        // model's cable state as it was.
        if (!spec.receiver) DeviceModelOf(spec).SetCableAttached(true);
        // The headset page finds the audio chip behind its HID node.
        if (spec.device == kHeadset) EmulatedAudioDevices::Add(AudioNode(), headset_->Audio());
        std::unique_ptr<SimInputDevice> input;
        // Receivers of the keyboard and mouse also get an input node, since their Spec::device is
        // the same index.
        if (spec.device == kKeyboard || spec.device == kMouse) input = std::make_unique<SimInputDevice>();
        // The entry points into the static kSpecs table, which outlives every entry.
        entries_[name] = Entry{&spec, std::move(device), std::move(input)};
        LOG_INFO("sim", "emulated %s plugged in", name.c_str());
    }
    return true;
}

// The result is ignored; every name from Names is a known spec.
void SimRig::CreateAll() { Create(Names()); }

// Walks Names rather than the map, so the result is in spec order.
std::vector<std::string> SimRig::Created() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& name : Names())
        if (entries_.count(name)) out.push_back(name);
    return out;
}

std::shared_ptr<SimDevice> SimRig::Device(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.device;
}

// Shares the lookup with the const overload; the caller must hold mutex_.
SimRig::Entry* SimRig::FindLocked(const std::string& name, std::string* error) {
    return const_cast<Entry*>(static_cast<const SimRig*>(this)->FindLocked(name, error));
}

const SimRig::Entry* SimRig::FindLocked(const std::string& name, std::string* error) const {
    const auto it = entries_.find(name);
    if (it != entries_.end()) return &it->second;
    // A spec name that was never created fails differently from a name no spec has.
    if (error) {
        if (FindSpec(name)) *error = name + " is not part of this demo";
        else
            *error = "unknown device '" + name +
                     "' (keyboard, keyboard-receiver, mouse, mouse-receiver, mousepad, headset)";
    }
    return nullptr;
}

// The model's cable flag follows the cable interface's plug state, so model events route by cable
// again.
bool SimRig::Plug(const std::string& name, std::string* error) {
    std::lock_guard lock(mutex_);
    Entry* entry = FindLocked(name, error);
    if (!entry) return false;
    entry->device->Plug();
    if (!entry->spec->receiver) DeviceModelOf(*entry->spec).SetCableAttached(true);
    return true;
}

bool SimRig::Unplug(const std::string& name, std::string* error) {
    std::lock_guard lock(mutex_);
    Entry* entry = FindLocked(name, error);
    if (!entry) return false;
    entry->device->Unplug();
    if (!entry->spec->receiver) DeviceModelOf(*entry->spec).SetCableAttached(false);
    return true;
}

// The report is the event report ID followed by the usage little-endian: usage 0x1234 goes out as
// {kEventReportId, 0x34, 0x12}. It goes straight to this interface, bypassing the Route and any
// link state.
bool SimRig::InjectEvent(const std::string& name, uint16_t usage, std::string* error) {
    std::lock_guard lock(mutex_);
    const Entry* entry = FindLocked(name, error);
    if (!entry) return false;
    if (entry->spec->single_collection) {
        if (error) *error = name + " has no event collection";
        return false;
    }
    if (!entry->device->Plugged()) {
        if (error) *error = name + " is unplugged";
        return false;
    }
    entry->device->SendInputReport({FirmwareModel::kEventReportId, static_cast<uint8_t>(usage & 0xFF),
                                    static_cast<uint8_t>(usage >> 8)});
    return true;
}

bool SimRig::InjectFault(const std::string& name, const SimFault& fault, std::string* error) {
    std::lock_guard lock(mutex_);
    const Entry* entry = FindLocked(name, error);
    if (!entry) return false;
    entry->device->InjectFault(fault);
    return true;
}

// A device and its receiver resolve to the same receiver model, so either name switches the same
// link.
bool SimRig::SetLink(const std::string& name, bool up, std::string* error) {
    std::lock_guard lock(mutex_);
    const Entry* entry = FindLocked(name, error);
    if (!entry) return false;
    const auto receiver = ReceiverOf(*entry->spec);
    if (!receiver) {
        if (error) *error = name + " has no wireless link";
        return false;
    }
    receiver->SetLinkUp(up);
    return true;
}

// pacing_ is kept so that devices created later start with the same setting.
void SimRig::SetPacing(bool on) {
    std::lock_guard lock(mutex_);
    pacing_ = on;
    for (auto& [name, entry] : entries_) entry.device->SetPacing(on);
}

std::string SimRig::Dump(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::string error;
    const Entry* entry = FindLocked(name, &error);
    return entry ? DumpLocked(*entry) : error + "\n";
}

// The fixed 256-byte line buffers truncate longer text. For a receiver, the description comes from
// the device model, because the receiver shares its memory.
std::string SimRig::DumpLocked(const Entry& entry) const {
    const Spec& spec = *entry.spec;
    const SimDevice& device = *entry.device;
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s (%s)\nidentity: vendor 0x%04x product 0x%04x interface %d version 0x%04x \"%s\"\n", spec.name,
                  device.Node().c_str(), spec.vendor, spec.product, spec.interface_number, kVersion, spec.product_name);
    out += line;
    // Each path is the node name followed by the suffix for the given collection number.
    auto path = [&](int collection) {
        return device.Node() + ComposePathSuffix(spec.vendor, spec.product, spec.interface_number, collection) + "\n";
    };
    if (spec.single_collection) {
        out += "path: " + path(0);
    } else {
        out += "events: " + path(3);
        out += "commands: " + path(4);
    }
    std::snprintf(line, sizeof line, "plugged: %s, open channels: %zu, pacing: %s\n", device.Plugged() ? "yes" : "no",
                  device.OpenChannels(), device.Pacing() ? "on" : "off");
    out += line;
    // A receiver reports "link:", and the cable interface of a wireless device "receiver link:",
    // both from the one receiver model.
    if (const auto receiver = ReceiverOf(spec))
        out += std::string(spec.receiver ? "link: " : "receiver link: ") + (receiver->LinkUp() ? "up" : "down") + "\n";
    std::snprintf(line, sizeof line, "commands seen: %u\n", device.CommandsSeen());
    out += line;
    out += spec.receiver ? DeviceModelOf(spec).Describe() : device.ModelPtr()->Describe();
    return out;
}

// A leading "sim" word is optional. help is answered without the lock; every other verb runs under
// mutex_. kUsage marks malformed input, kFailed a well-formed request the rig cannot carry out.
SimRig::CommandResult SimRig::Execute(const std::vector<std::string>& args) {
    size_t first = 0;
    if (!args.empty() && args[0] == "sim") first = 1;
    if (first >= args.size()) return Result(kUsage, std::string("missing command\n") + kHelp);
    const std::string& verb = args[first];
    // rest begins with DEVICE, so every helper finds the device name at args[0].
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(first) + 1, args.end());
    if (verb == "help") return Result(kOk, kHelp);

    std::lock_guard lock(mutex_);
    if (verb == "list") {
        std::string text;
        for (const auto& name : Names()) {
            const auto it = entries_.find(name);
            // A name with no entry is shown as absent rather than left out.
            const char* state = it == entries_.end()            ? "absent"
                                : it->second.device->Plugged() ? "plugged"
                                                                : "unplugged";
            text += name + ": " + state;
            // Only receiver lines show link state.
            if (it != entries_.end())
                if (const auto receiver = ReceiverOf(*it->second.spec); receiver && it->second.spec->receiver)
                    text += receiver->LinkUp() ? ", link up" : ", link down";
            text += "\n";
        }
        return Result(kOk, text);
    }
    // Unknown verbs are rejected before the device is looked up, so a bad verb is reported even
    // when the device name is also bad.
    if (verb != "plug" && verb != "unplug" && verb != "event" && verb != "fault" && verb != "link" && verb != "dump" &&
        verb != "audio" && verb != "set" && verb != "input" && verb != "status")
        return Result(kUsage, "unknown command '" + verb + "'\n" + kHelp);
    if (rest.empty()) return Result(kUsage, verb + ": missing DEVICE\n");
    std::string error;
    Entry* entry = FindLocked(rest[0], &error);
    // A spec that exists but was not created is kFailed; a name no spec has is kUsage.
    if (!entry) return Result(FindSpec(rest[0]) ? kFailed : kUsage, error + "\n");
    const std::string& name = rest[0];
    const bool cable = !entry->spec->receiver;

    // Mirrors Plug and Unplug but uses the entry found under the lock already held.
    if (verb == "plug" || verb == "unplug") {
        if (rest.size() > 1) return Result(kUsage, verb + ": too many arguments\n");
        const bool plug = verb == "plug";
        if (plug) entry->device->Plug();
        else entry->device->Unplug();
        if (cable) DeviceModelOf(*entry->spec).SetCableAttached(plug);
        return Result(kOk, name + (plug ? " plugged in\n" : " unplugged\n"));
    }
    if (verb == "dump") {
        if (rest.size() > 1) return Result(kUsage, "dump: too many arguments\n");
        return Result(kOk, DumpLocked(*entry));
    }
    if (verb == "link") {
        const auto receiver = ReceiverOf(*entry->spec);
        if (!receiver) return Result(kFailed, name + " has no wireless link\n");
        if (rest.size() != 2 || (rest[1] != "up" && rest[1] != "down"))
            return Result(kUsage, "link: expected 'link DEVICE up|down'\n");
        receiver->SetLinkUp(rest[1] == "up");
        return Result(kOk, name + ": link " + rest[1] + "\n");
    }
    if (verb == "event") return EventCommand(*entry, rest);
    if (verb == "audio") return AudioCommand(*entry, rest);
    if (verb == "set") return SetCommand(*entry, rest);
    if (verb == "input") return InputCommand(*entry, rest);
    if (verb == "status") return StatusCommand(*entry, rest);
    // Every other verb was handled above or rejected, so only fault can remain.
    return FaultCommand(*entry, rest);
}

// Matches the node that Create gives the headset ("sim:" plus its name).
std::string SimRig::AudioNode() { return "sim:headset"; }

// Headset only. "audio headset init fail" runs choice(2, "ok", "fail") and sets on to false, so
// SetInitFails(true) is called.
SimRig::CommandResult SimRig::AudioCommand(const Entry& entry, const std::vector<std::string>& args) {
    const std::string& name = args[0];
    if (entry.spec->device != kHeadset) return Result(kFailed, name + " has no audio chip\n");
    if (args.size() < 2) return Result(kUsage, "audio: missing SETTING\n");
    EmulatedAudioDevice& audio = *headset_->Audio();
    const std::string& what = args[1];
    const size_t count = args.size();
    // The last argument is one of two words.
    auto choice = [&](size_t i, const char* yes, const char* no, bool* on) {
        if (i + 1 != count || (args[i] != yes && args[i] != no)) return false;
        *on = args[i] == yes;
        return true;
    };
    bool on = false;
    if (what == "library" && choice(2, "on", "off", &on)) audio.SetLibraryPresent(on);
    else if (what == "init" && choice(2, "ok", "fail", &on)) audio.SetInitFails(!on);
    else if (what == "monitor" && choice(2, "on", "off", &on)) audio.SetMonitor(on);
    else if (what == "property" && count == 4 && choice(3, "on", "off", &on)) {
        if (!audio.SetPresent(args[2], on)) return Result(kUsage, "audio: unknown property '" + args[2] + "'\n");
    } else if (what == "set" && count == 4) {
        char* end = nullptr;
        // strtod must use the whole text; the empty check is needed because strtod on "" leaves
        // end on the terminator.
        const double value = std::strtod(args[3].c_str(), &end);
        if (args[3].empty() || *end != '\0' || !audio.SetValue(args[2], value))
            return Result(kUsage, "audio: cannot set '" + args[2] + "' to '" + args[3] + "'\n");
    } else if (what == "endpoints" && count == 4) {
        // FLOW may be only 0 or 1.
        uint32_t flow = 0;
        if (!ParseNumber(args[2], 1, &flow)) return Result(kUsage, "audio: FLOW is 0 (playback) or 1 (capture)\n");
        std::vector<AudioEndpoint> endpoints;
        if (args[3] != "none") {
            std::string_view list = args[3];
            // Ids run on from the flow's base id in list order: flow 0 with "1:1,2:4" gives
            // kPlaybackEndpointId with type 1 and state 1, then the next id with type 2 and state
            // 4. An empty item, as from a trailing comma, has no colon and is rejected.
            while (true) {
                const std::string_view item = list.substr(0, list.find(','));
                const size_t colon = item.find(':');
                uint32_t type = 0, state = 0;
                // The size check runs before each push, so the seventeenth item fails and at most
                // 16 are ever sent.
                if (colon == std::string_view::npos || !ParseNumber(item.substr(0, colon), 0xFFFF, &type) ||
                    !ParseNumber(item.substr(colon + 1), 0xFFFF, &state) || endpoints.size() >= 16)
                    return Result(kUsage, "audio: endpoints are TYPE:STATE[,TYPE:STATE...] (at most 16) or none\n");
                const int32_t id = static_cast<int32_t>(flow == 0 ? EmulatedAudioDevice::kPlaybackEndpointId
                                                                  : EmulatedAudioDevice::kMicEndpointId) +
                                   static_cast<int32_t>(endpoints.size());
                endpoints.push_back({id, static_cast<int32_t>(type), 0, static_cast<int32_t>(state)});
                // An item as long as the remaining list means no comma followed, so it was the
                // last one.
                if (item.size() == list.size()) break;
                list.remove_prefix(item.size() + 1);
            }
        }
        audio.SetEndpoints(static_cast<int32_t>(flow), std::move(endpoints));
    } else if (what == "clear-log" && count == 2) audio.ClearWrites();
    else if (what == "reset" && count == 2) audio.Reset();
    else return Result(kUsage, "audio: unknown or incomplete setting '" + what + "'\n" + kHelp);
    return Result(kOk, name + ": audio " + what + " done\n");
}

// A numeric argument is a raw usage sent to this interface alone; any other word is an action run
// on the device model, which decides where its event goes.
SimRig::CommandResult SimRig::EventCommand(const Entry& entry, const std::vector<std::string>& args) {
    const std::string& name = args[0];
    if (args.size() < 2) return Result(kUsage, "event: missing USAGE or ACTION\n");
    const std::string& what = args[1];
    uint32_t usage = 0;
    if (ParseNumber(what, 0xFFFF, &usage)) {
        if (args.size() > 2) return Result(kUsage, "event: too many arguments\n");
        // A parsed zero is rejected here, before the collection and plug checks.
        if (usage == 0) return Result(kUsage, "event: usage 0 means no event\n");
        if (entry.spec->single_collection) return Result(kFailed, name + " has no event collection\n");
        if (!entry.device->Plugged()) return Result(kFailed, name + " is unplugged\n");
        entry.device->SendInputReport({FirmwareModel::kEventReportId, static_cast<uint8_t>(usage & 0xFF),
                                       static_cast<uint8_t>(usage >> 8)});
        return Result(kOk, name + ": event " + Hex4(static_cast<uint16_t>(usage)) + " sent\n");
    }

    FirmwareModel::SentEvent sent;
    bool known = true;
    const size_t device = entry.spec->device;
    // Only the mousepad's phone action takes an argument; without one the phone type is 1.
    const bool takes_argument = device == kPad && what == "phone";
    if (args.size() > (takes_argument ? 3u : 2u)) return Result(kUsage, "event: too many arguments\n");
    if (device == kKeyboard && what == "profile") sent = keyboard_->PressProfileButton();
    else if (device == kKeyboard && what == "light") sent = keyboard_->PressLightButton();
    else if (device == kKeyboard && what == "reset") sent = keyboard_->FactoryReset();
    else if (device == kMouse && what == "profile") sent = mouse_->PressProfileButton();
    else if (device == kMouse && what == "dpi") sent = mouse_->PressDpiButton();
    else if (device == kMouse && what == "click") sent = mouse_->Click();
    else if (device == kPad && what == "light") sent = pad_->PressLightButton();
    else if (takes_argument) {
        uint32_t type = 1;
        if (args.size() == 3 && !ParseNumber(args[2], 3, &type))
            return Result(kUsage, "event: phone type must be 0 (none) to 3\n");
        sent = pad_->PlacePhone(static_cast<uint8_t>(type));
    } else {
        known = false;
    }
    // kActions is indexed by the device index; receivers list their device's actions, and the
    // headset has none.
    if (!known) {
        static const char* const kActions[] = {"profile, light, reset", "profile, dpi, click", "light, phone [0-3]",
                                               "none"};
        return Result(kUsage, "unknown event '" + what + "' for " + name + " (a usage, or actions: " +
                                  kActions[device] + ")\n");
    }
    // delivered is as reported by the model's action, so an action can succeed while its event
    // reaches no interface.
    std::string text = name + ": " + what + ", event " + Hex4(sent.usage);
    text += sent.delivered ? " sent\n" : " not delivered (no interface of the device is plugged and linked)\n";
    return Result(kOk, text);
}

// The offset may be 0 to 0xFFFF. Each HEX argument must have an even number of digits and is read
// two digits per byte: "0a0b" gives 0x0a then 0x0b, while "0x" fails because parsing stops at 'x'.
SimRig::CommandResult SimRig::SetCommand(const Entry& entry, const std::vector<std::string>& args) {
    const std::string& name = args[0];
    if (args.size() < 4) return Result(kUsage, "set: expected 'set DEVICE REGION OFFSET HEX...'\n");
    uint32_t offset = 0;
    if (!ParseNumber(args[2], 0xFFFF, &offset)) return Result(kUsage, "set: bad offset '" + args[2] + "'\n");
    std::vector<uint8_t> bytes;
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& hex = args[i];
        if (hex.empty() || hex.size() % 2 != 0) return Result(kUsage, "set: '" + hex + "' is not hex bytes\n");
        for (size_t at = 0; at < hex.size(); at += 2) {
            uint32_t byte = 0;
            const auto [end, ec] = std::from_chars(hex.data() + at, hex.data() + at + 2, byte, 16);
            if (ec != std::errc() || end != hex.data() + at + 2) return Result(kUsage, "set: '" + hex + "' is not hex bytes\n");
            bytes.push_back(static_cast<uint8_t>(byte));
        }
    }
    std::string error;
    // The write always goes to the device model's memory, even for a receiver. An error for a
    // known region name is kFailed; for any other region name it is kUsage.
    if (!DeviceModelOf(*entry.spec).WriteRegion(args[1], offset, bytes, &error)) {
        const bool known = args[1] == "info" || args[1] == "settings" || args[1] == "keys" || args[1] == "leds" ||
                           args[1] == "status";
        return Result(known ? kFailed : kUsage, "set: " + error + "\n");
    }
    char text[96];
    std::snprintf(text, sizeof text, ": %zu bytes at %s offset %u\n", bytes.size(), args[1].c_str(), offset);
    return Result(kOk, name + text);
}

SimRig::CommandResult SimRig::StatusCommand(const Entry& entry, const std::vector<std::string>& args) {
    const std::string& name = args[0];
    if (args.size() < 2) return Result(kUsage, "status: expected 'status DEVICE [level=N] [charge=0|1|2]'\n");
    // At least one option is needed. Each option may appear once: a second level= fails because
    // level is already set.
    std::optional<uint8_t> level, charge;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        const size_t eq = option.find('=');
        const std::string key = option.substr(0, eq);
        const std::string_view text = eq != std::string::npos ? std::string_view(option).substr(eq + 1) : "";
        uint32_t value = 0;
        if (eq != std::string::npos && key == "level" && !level && ParseNumber(text, 100, &value))
            level = static_cast<uint8_t>(value);
        else if (eq != std::string::npos && key == "charge" && !charge && ParseNumber(text, 2, &value))
            charge = static_cast<uint8_t>(value);
        else return Result(kUsage, "status: bad option '" + option + "' (level=0..100, charge=0|1|2)\n");
    }
    // A receiver's status is its device's: the battery sits in the device.
    const auto status = DeviceModelOf(*entry.spec).WithMemory([&](FirmwareMemory& m) {
        if (level) m.status[0] = *level;
        if (charge) m.status[1] = *charge;
        return m.status;
    });
    // Both bytes are read back after the writes, so "level=55" alone reports 55 with the charge
    // state left as it was.
    char text[96];
    std::snprintf(text, sizeof text, ": battery %u %%, charge state %u\n", status[0], status[1]);
    return Result(kOk, name + text);
}

SimRig::CommandResult SimRig::FaultCommand(const Entry& entry, const std::vector<std::string>& args) {
    const std::string& name = args[0];
    if (args.size() < 2) return Result(kUsage, "fault: missing KIND\n");
    const std::string& kind = args[1];
    // clear takes no options and drops every fault injected on this interface.
    if (kind == "clear") {
        if (args.size() > 2) return Result(kUsage, "fault: too many arguments\n");
        entry.device->ClearFaults();
        return Result(kOk, name + ": faults cleared\n");
    }
    static const std::pair<const char*, SimFault::Kind> kKinds[] = {
        {"status-ff", SimFault::Kind::StatusFF},     {"status-fe", SimFault::Kind::StatusFE},
        {"no-reply", SimFault::Kind::NoReply},       {"wrong-reply", SimFault::Kind::WrongReply},
        {"late-reply", SimFault::Kind::LateReply},   {"link-down", SimFault::Kind::LinkDown},
        {"unplug", SimFault::Kind::Unplug},
    };
    SimFault fault;
    bool found = false;
    // The table is scanned in full; kind names are distinct, so at most one entry matches.
    for (const auto& [text, value] : kKinds)
        if (kind == text) {
            fault.kind = value;
            found = true;
        }
    if (!found) return Result(kUsage, "fault: unknown kind '" + kind + "'\n");
    // Options may repeat, and the last value wins. at runs 1 to 1000000, count 1 to 100, delay 0
    // to kMaxDelayMs milliseconds.
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& option = args[i];
        const size_t eq = option.find('=');
        const std::string key = option.substr(0, eq);
        uint32_t value = 0;
        const bool has_value = eq != std::string::npos;
        const std::string_view text = has_value ? std::string_view(option).substr(eq + 1) : std::string_view();
        // "fault mouse no-reply at=3 count=2" gives kind NoReply with at_command 3 and count 2.
        if (has_value && key == "at" && ParseNumber(text, 1000000, &value) && value >= 1) fault.at_command = value;
        else if (has_value && key == "delay" && ParseNumber(text, kMaxDelayMs, &value)) fault.delay_ms = value;
        else if (has_value && key == "count" && ParseNumber(text, kMaxCount, &value) && value >= 1) fault.count = value;
        else return Result(kUsage, "fault: bad option '" + option + "' (at=N, delay=MS up to 60000, count=1..100)\n");
    }
    entry.device->InjectFault(fault);
    char text[96];
    // The reply shows at_command as it stands, whether set by at= or left as SimFault gives it.
    std::snprintf(text, sizeof text, ": %s on command %u from now\n", kind.c_str(), fault.at_command);
    return Result(kOk, name + text);
}

// OpenInput matches readers' paths against this same string.
std::string SimRig::InputPath(const Spec& spec) { return std::string("sim-input:") + spec.name; }

// Lists in spec order, and only devices that have an input node.
std::vector<EvdevNode> SimRig::InputNodes() const {
    std::lock_guard lock(mutex_);
    std::vector<EvdevNode> nodes;
    for (const auto& name : Names()) {
        const auto it = entries_.find(name);
        if (it != entries_.end() && it->second.input)
            nodes.push_back(EvdevNode{InputPath(*it->second.spec), it->second.spec->product_name});
    }
    return nodes;
}

// A linear search over the entries; ENOENT when no node has this path, otherwise any failure errno
// comes from Open.
int SimRig::OpenInput(const EvdevNode& node) {
    std::lock_guard lock(mutex_);
    for (auto& [name, entry] : entries_)
        if (entry.input && InputPath(*entry.spec) == node.path) return entry.input->Open();
    errno = ENOENT;
    return -1;
}

int SimRig::SendInput(const std::string& name, uint16_t code, int32_t value, std::string* error) {
    std::lock_guard lock(mutex_);
    const Entry* entry = FindLocked(name, error);
    return entry ? SendInputLocked(*entry, code, value, error) : -1;
}

// Returns the number of streams reached, or -1 with the reason in error. Keys and buttons both go
// out as EV_KEY.
int SimRig::SendInputLocked(const Entry& entry, uint16_t code, int32_t value, std::string* error) {
    const std::string name = entry.spec->name;
    auto fail = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return -1;
    };
    if (!entry.input) return fail(name + " has no keys or buttons");
    if (!entry.device->Plugged()) return fail(name + " is unplugged");
    // A receiver also needs its link up; a cable interface does not check the link.
    if (entry.spec->receiver) {
        const auto receiver = ReceiverOf(*entry.spec);
        if (!receiver || !receiver->LinkUp()) return fail(name + ": the link is down");
    }
    // Zero means no reader had a stream open, and the event is lost, as on a real node.
    return static_cast<int>(entry.input->Emit(EV_KEY, code, value));
}

// Needs exactly four arguments. Key codes run 1 to KEY_MAX, which is 0x2ff; buttons are named and
// accepted only on the mouse and its receiver.
SimRig::CommandResult SimRig::InputCommand(const Entry& entry, const std::vector<std::string>& args) {
    static constexpr std::pair<const char*, uint16_t> kButtons[] = {
        {"left", BTN_LEFT}, {"right", BTN_RIGHT}, {"middle", BTN_MIDDLE}, {"back", BTN_SIDE}, {"forward", BTN_EXTRA},
    };
    const std::string& name = args[0];
    if (args.size() != 4 || (args[1] != "key" && args[1] != "button"))
        return Result(kUsage, "input: expected 'input DEVICE key CODE press|release|repeat' or "
                              "'input DEVICE button left|right|middle|back|forward press|release'\n");
    const bool key = args[1] == "key";
    const std::string& what = args[2];
    const std::string& action = args[3];
    uint16_t code = 0;
    if (key) {
        uint32_t value = 0;
        if (!ParseNumber(what, KEY_MAX, &value) || value == 0)
            return Result(kUsage, "input: key code must be 1 to 0x2ff\n");
        code = static_cast<uint16_t>(value);
    } else {
        // Every button code is nonzero, so a code still zero after the scan means the name was not
        // found.
        for (const auto& [text, button] : kButtons)
            if (what == text) code = button;
        if (code == 0) return Result(kUsage, "input: unknown button '" + what + "' (left, right, middle, back, forward)\n");
        // Checked after the name, so an unknown button is a usage error even on a device with no
        // buttons.
        if (entry.spec->device != kMouse) return Result(kFailed, name + " has no mouse buttons\n");
    }
    // Values follow evdev: 1 press, 0 release, 2 autorepeat, the last allowed for keys only.
    int32_t value = 0;
    if (action == "press") value = 1;
    else if (action == "release") value = 0;
    else if (action == "repeat" && key) value = 2;
    else return Result(kUsage, std::string("input: expected ") + (key ? "press, release or repeat" : "press or release") + "\n");
    std::string error;
    // A keyboard code sent to the mousepad fails here, since the pad has no input node.
    const int readers = SendInputLocked(entry, code, value, &error);
    if (readers < 0) return Result(kFailed, error + "\n");
    std::string text = name + ": " + args[1] + " " + what + " " + action;
    text += readers == 0 ? ", not read (no recording runs)\n" : ", read by " + std::to_string(readers) + "\n";
    return Result(kOk, text);
}

}  // namespace lumora
