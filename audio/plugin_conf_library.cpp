/*
 * Opens the plug-in with dlopen, resolves its five entry points into an EntryPoints table and
 * forwards each AudioConfigLibrary call to them. Load is the only way to make one, and once all
 * five are found the handle is never closed. The wrappers hand the plug-in locals or copies, so it
 * never writes through the caller's null pointers or into the caller's parameter bytes.
 */
#include "audio/plugin_conf_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/logger.h"

namespace lumora {
namespace {

// Appends each missing name to a comma-separated list and leaves fn untouched.
template <typename Fn>
bool Lookup(void* handle, const char* name, Fn* fn, std::string* missing) {
    void* symbol = ::dlsym(handle, name);
    if (!symbol) {
        if (!missing->empty()) *missing += ", ";
        *missing += name;
        return false;
    }
    *fn = reinterpret_cast<Fn>(symbol);
    return true;
}

}  // namespace

std::unique_ptr<PluginConfLibrary> PluginConfLibrary::Load(const std::filesystem::path& file, std::string* error) {
    auto fail = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    std::error_code ec;
    // The error_code form reports a missing or unreadable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return fail(file.string() + ": no such plug-in");
    // RTLD_NOW resolves all of the plug-in's symbols here, so a missing dependency fails the load
    // instead of a later call.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return fail(file.string() + ": " + (why ? why : "does not load"));
    }
    EntryPoints entries;
    std::string missing;
    bool ok = Lookup(handle, "ConfLibInit", &entries.init, &missing);
    // Each lookup runs even after one fails, so the error names every missing entry point, e.g.
    // "missing entry points GetDeviceCount, PropertyControl".
    ok = Lookup(handle, "CreateDeviceList", &entries.create_list, &missing) && ok;
    ok = Lookup(handle, "GetDeviceCount", &entries.count, &missing) && ok;
    ok = Lookup(handle, "GetDeviceById", &entries.by_id, &missing) && ok;
    ok = Lookup(handle, "PropertyControl", &entries.property, &missing) && ok;
    if (!ok) {
        ::dlclose(handle);  // nothing of it has run but its constructors
        return fail(file.string() + ": missing entry points " + missing);
    }
    LOG_INFO("audio", "audio plug-in %s loaded", file.c_str());
    return std::unique_ptr<PluginConfLibrary>(new PluginConfLibrary(entries));
}

int32_t PluginConfLibrary::ConfLibInit() { return entries_.init(); }

int32_t PluginConfLibrary::CreateDeviceList() { return entries_.create_list(); }

int32_t PluginConfLibrary::GetDeviceCount(int32_t flow, int32_t* count) {
    // The plug-in writes into a local, so a null count is never handed on.
    int32_t value = 0;
    const int32_t result = entries_.count(flow, &value);
    if (count) *count = value;
    return result;
}

int32_t PluginConfLibrary::GetDeviceById(int32_t flow, int32_t index, AudioEndpoint* endpoint) {
    AudioEndpoint record{};
    const int32_t result = entries_.by_id(flow, index, &record);
    if (endpoint) *endpoint = record;
    return result;
}

int32_t PluginConfLibrary::PropertyControl(const AudioEndpoint& endpoint, std::u16string_view name,
                                           std::span<std::byte> value, std::span<const std::byte> parameter,
                                           Direction direction) {
    // The feature answer needs kFeatureBytes. A name of kNameUnits units or more leaves no room
    // for the terminator, and an embedded NUL would cut the name the plug-in sees.
    const size_t needed = name == u"GetSupportFeature" ? kFeatureBytes : kValueBytes;
    if (value.size() < needed || (!parameter.empty() && parameter.size() < kParameterBytes) ||
        name.size() >= kNameUnits || name.find(u'\0') != std::u16string_view::npos)
        return kFailed;
    std::u16string terminated(name);
    void* value_address = value.data();
    // A copy: the contract hands the plug-in a writable parameter buffer.
    alignas(4) std::array<std::byte, kParameterBytes> parameter_copy{};
    std::copy_n(parameter.begin(), std::min(parameter.size(), parameter_copy.size()), parameter_copy.begin());
    void* parameter_address = parameter_copy.data();
    // The plug-in gets the address of each buffer pointer; an empty parameter is passed as null.
    return entries_.property(endpoint, terminated.c_str(), &value_address,
                             parameter.empty() ? nullptr : &parameter_address, static_cast<int32_t>(direction));
}

}  // namespace lumora
