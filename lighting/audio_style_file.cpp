/*
 * Keeps the audio styles in step with the user copy of the style file, falling back to the shipped
 * default. Load picks the "Device" entry, copying the default in when the user copy has none, and
 * parses the styles from its "AudioLightInfo". Save and Reset write the user copy and then update
 * the entry and styles held in memory. entry_ holds the whole "Device" object, so Save rewrites
 * only the styles inside it.
 */
#include "lighting/audio_style_file.h"

#include "platform/logger.h"
#include "platform/paths.h"
#include "profiles/json_fields.h"
#include "profiles/json_file.h"

namespace lumora {

namespace {
constexpr const char* kTag = "audio-styles";
constexpr const char* kDevice = "Device";
constexpr const char* kInfo = "AudioLightInfo";
}  // namespace

AudioStyleFile::AudioStyleFile(std::filesystem::path defaultFile, std::filesystem::path userFile)
    : default_file_(std::move(defaultFile)), user_file_(std::move(userFile)) {}

Json::Value AudioStyleFile::DeviceEntry(const Json::Value& document) {
    const Json::Value& entry = JsonFields::Member(document, kDevice);
    // A "Device" that is an array, string or number counts as missing, just like an absent one,
    // because callers test only isNull.
    return entry.isObject() ? entry : Json::Value();
}

bool AudioStyleFile::WriteUserCopy(const Json::Value& document) {
    if (user_file_.empty() || !Paths::EnsureFolder(user_file_.parent_path())) {
        LOG_WARNING(kTag, "no folder for %s", user_file_.c_str());
        return false;
    }
    return CJsonFile::WriteJson(user_file_, document);
}

bool AudioStyleFile::Load() {
    Json::Value entry = DeviceEntry(CJsonFile::ReadJson(user_file_));
    bool fromFile = !entry.isNull();
    if (!fromFile) {
        const Json::Value defaults = CJsonFile::ReadJson(default_file_);
        entry = DeviceEntry(defaults);
        if (!entry.isNull()) {
            std::error_code ec;
            // Reaching here means the user copy gave no usable "Device" object. If that file
            // exists it is moved aside so the default does not overwrite it.
            if (std::filesystem::exists(user_file_, ec)) {
                LOG_WARNING(kTag, "%s has no usable \"Device\" entry; kept aside and replaced by the default",
                            user_file_.c_str());
                if (CJsonFile::KeepAside(user_file_).empty()) {
                    // Never overwrite what could not be saved; the default serves this run.
                    LOG_ERROR(kTag, "%s could not be kept aside; it stays as it is", user_file_.c_str());
                }
            }
            // When keeping aside failed, the file still exists, so this write is skipped and the
            // damaged copy survives. The default's styles are still used for this run.
            if (!std::filesystem::exists(user_file_, ec) && !WriteUserCopy(defaults))
                LOG_WARNING(kTag, "the default styles could not be copied to %s", user_file_.c_str());
            fromFile = true;
        } else {
            LOG_WARNING(kTag, "neither %s nor %s holds audio styles", user_file_.c_str(), default_file_.c_str());
            entry = Json::Value(Json::objectValue);
        }
    }
    entry_ = std::move(entry);
    styles_ = AudioStyleSet::FromJson(JsonFields::Member(entry_, kInfo));
    return fromFile;
}

bool AudioStyleFile::Save(const AudioStyleSet& styles) {
    Json::Value entry = entry_;
    styles.WriteTo(JsonFields::Field(entry, kInfo));
    Json::Value document = CJsonFile::ReadJson(user_file_);
    if (!document.isObject()) {
        std::error_code ec;
        if (std::filesystem::exists(user_file_, ec) && CJsonFile::KeepAside(user_file_).empty()) {
            LOG_ERROR(kTag, "%s is damaged and could not be kept aside; the styles are not stored", user_file_.c_str());
            return false;
        }
        document = Json::Value(Json::objectValue);
    }
    document[kDevice] = entry;
    // entry_ and styles_ change only after a successful write, so a failed Save leaves memory
    // matching the file.
    if (!WriteUserCopy(document)) return false;
    entry_ = std::move(entry);
    styles_ = styles;
    return true;
}

bool AudioStyleFile::Reset() {
    const Json::Value defaults = CJsonFile::ReadJson(default_file_);
    if (DeviceEntry(defaults).isNull()) {
        LOG_WARNING(kTag, "no default styles in %s; %s stays", default_file_.c_str(), user_file_.c_str());
        Load();
        return false;
    }
    // The whole default document replaces the user copy without keeping the old one aside. A
    // failed write returns before Load, so the styles held in memory stay as they were.
    if (!WriteUserCopy(defaults)) return false;
    Load();
    return true;
}

}  // namespace lumora
