#pragma once
// The plug-in backend: a shared library with the five entry points of conf_lib_abi.h,
// loaded with dlopen from the program's "SDK" folder. The library stays loaded for the
// rest of the process (a chip maker's library may keep threads of its own running);
// loading it again at the next connect finds the same image, so a replaced file is
// taken at the program's next start.

#include <filesystem>
#include <memory>
#include <string>

#include "audio/audio_config_library.h"

namespace lumora {

class PluginConfLibrary : public AudioConfigLibrary {
public:
    static constexpr const char* kFileName = "osConfLib.so";

    // Null, with the reason in `error`, when the file is missing, does not load or
    // lacks one of the five entry points.
    static std::unique_ptr<PluginConfLibrary> Load(const std::filesystem::path& file, std::string* error = nullptr);

    int32_t ConfLibInit() override;
    int32_t CreateDeviceList() override;
    int32_t GetDeviceCount(int32_t flow, int32_t* count) override;
    int32_t GetDeviceById(int32_t flow, int32_t index, AudioEndpoint* endpoint) override;
    // Refuses (without calling the plug-in) buffers smaller than the contract promises
    // and names that do not fit.
    int32_t PropertyControl(const AudioEndpoint& endpoint, std::u16string_view name, std::span<std::byte> value,
                            std::span<const std::byte> parameter, Direction direction) override;

private:
    struct EntryPoints {
        LumoraConfLibInitFn init = nullptr;
        LumoraCreateDeviceListFn create_list = nullptr;
        LumoraGetDeviceCountFn count = nullptr;
        LumoraGetDeviceByIdFn by_id = nullptr;
        LumoraPropertyControlFn property = nullptr;
    };
    explicit PluginConfLibrary(const EntryPoints& entries) : entries_(entries) {}

    EntryPoints entries_;
};

}  // namespace lumora
