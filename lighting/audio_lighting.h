#pragma once
// Audio-reactive lighting as the main window runs it: the colour styles of
// "AudioFile.json", the helper that captures the sound (AudioRecorderWatch), and the
// records the helper sends. A spectrum record is reduced to the 25 band levels, which
// go to the keyboard after every third packet; a parameter record goes on at once.
// Records that are not exactly their record's size are dropped, as are other dwData.
//
// Built and used on the UI thread; the watch thread reports a failed start through
// the callback given to StartRecorder (on the watch thread).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "lighting/audio_recorder_watch.h"
#include "lighting/audio_records.h"
#include "lighting/audio_spectrum_reducer.h"
#include "lighting/audio_style_file.h"

namespace lumora {

class AudioLighting {
public:
    // The keyboard's audio operations: the values and the count that goes with them.
    using Sink = std::function<void(std::span<const std::int32_t> values, std::size_t count)>;

    AudioLighting(std::filesystem::path defaultStyles, std::filesystem::path userStyles);
    ~AudioLighting();
    AudioLighting(const AudioLighting&) = delete;
    AudioLighting& operator=(const AudioLighting&) = delete;

    void SetSinks(Sink spectrum, Sink parameters);

    // Reads the styles and sends the selected colour when the helper is known.
    void LoadStyles();
    AudioStyleFile& StyleFile() { return styles_; }
    // Stores the edited styles and sends the selected colour to the helper.
    bool SaveStyles(const AudioStyleSet& styles);
    void SendSelectedColour();
    // The profile reset: the default styles over the user's, then as LoadStyles.
    void ResetStyles();

    // Starts the helper and its watch thread.
    bool StartRecorder(BusServer& bus, AudioRecorderWatch::Options options, AudioRecorderWatch::StartFailed onFailed);
    // Joins the watch thread and sends the end commands when the helper is on the bus.
    void StopRecorder();
    AudioRecorderWatch* Recorder() { return recorder_.get(); }
    // Whether an effect listens; the helper records only while one does.
    void SetWanted(bool wanted);
    // A colour channel (command 6, 7 or 8) when the helper is on the bus.
    void SendColourChannel(std::uint64_t command, std::int64_t value);

    // A WM_COPYDATA record; true when it was taken.
    bool OnCopyData(std::uint64_t dwData, std::span<const std::uint8_t> data);
    const AudioSpectrumReducer& Reducer() const { return reducer_; }

private:
    AudioStyleFile styles_;
    AudioSpectrumReducer reducer_;
    Sink spectrum_sink_;
    Sink parameter_sink_;
    std::unique_ptr<AudioRecorderWatch> recorder_;
};

}  // namespace lumora
