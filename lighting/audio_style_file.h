#pragma once
// "AudioFile.json", the audio colour styles: a shipped default in "DefaultData"
// beside the program and the user's copy in the product data folder. Only the
// "Device" entry's "AudioLightInfo" is ours; other members stay as they were read.
//
// Load takes the user copy's "Device" entry. When there is none (no file, a file
// that does not parse or has no "Device" object) the default copy is written as the
// user copy, a damaged user copy first being kept aside (CJsonFile::KeepAside); with
// no usable default nothing is written and the styles read as zeros. Writes are whole
// and atomic. UI thread only.

#include <filesystem>
#include <string_view>

#include <json/json.h>

#include "lighting/audio_style_set.h"

namespace lumora {

class AudioStyleFile {
public:
    static constexpr std::string_view kFileName = "AudioFile.json";

    AudioStyleFile(std::filesystem::path defaultFile, std::filesystem::path userFile);

    // True when the styles came from a file (the user copy or the default).
    bool Load();
    // Stores `styles` into the loaded entry and writes the user copy with that entry
    // as its "Device"; false (the file untouched) when it could not be written.
    bool Save(const AudioStyleSet& styles);
    // The default copy over the user copy, then Load. False when there is no usable
    // default (nothing written; the styles are read again from the user copy).
    bool Reset();

    const AudioStyleSet& Styles() const { return styles_; }
    const Json::Value& Entry() const { return entry_; }
    const std::filesystem::path& UserFile() const { return user_file_; }

private:
    static Json::Value DeviceEntry(const Json::Value& document);
    bool WriteUserCopy(const Json::Value& document);

    std::filesystem::path default_file_;
    std::filesystem::path user_file_;
    Json::Value entry_{Json::objectValue};
    AudioStyleSet styles_;
};

}  // namespace lumora
