/*
 * Ties together the style file, the spectrum reducer, two sinks and an owned AudioRecorderWatch.
 * Style changes push the selected colour to the helper, and incoming copy-data records are decoded
 * by their dwData and handed to the sinks. Every helper call is skipped while recorder_ is null,
 * that is, before StartRecorder has run.
 */
#include "lighting/audio_lighting.h"

#include "platform/logger.h"

namespace lumora {

namespace {
constexpr const char* kTag = "audio";
}

AudioLighting::AudioLighting(std::filesystem::path defaultStyles, std::filesystem::path userStyles)
    : styles_(std::move(defaultStyles), std::move(userStyles)) {}

// The thread is stopped and the end commands are sent before recorder_ itself is destroyed.
AudioLighting::~AudioLighting() { StopRecorder(); }

void AudioLighting::SetSinks(Sink spectrum, Sink parameters) {
    spectrum_sink_ = std::move(spectrum);
    parameter_sink_ = std::move(parameters);
}

void AudioLighting::LoadStyles() {
    styles_.Load();
    SendSelectedColour();
}

bool AudioLighting::SaveStyles(const AudioStyleSet& styles) {
    // The helper gets the colour even when the file cannot be written.
    if (recorder_) recorder_->SendColour(styles.SelectedColour());
    return styles_.Save(styles);
}

void AudioLighting::ResetStyles() {
    styles_.Reset();
    SendSelectedColour();
}

void AudioLighting::SendSelectedColour() {
    if (recorder_) recorder_->SendColour(styles_.Styles().SelectedColour());
}

bool AudioLighting::StartRecorder(BusServer& bus, AudioRecorderWatch::Options options,
                                  AudioRecorderWatch::StartFailed onFailed) {
    // A second call returns false and keeps the first watch.
    if (recorder_) return false;
    recorder_ = std::make_unique<AudioRecorderWatch>(bus, std::move(options), std::move(onFailed));
    return recorder_->Start();
}

void AudioLighting::StopRecorder() {
    if (!recorder_) return;
    // Joining the thread first means no new helper is launched after the quit goes out.
    recorder_->Stop();
    // recorder_ is kept, so Recorder() still returns the stopped watch.
    recorder_->SendEndCommands();
}

void AudioLighting::SetWanted(bool wanted) {
    if (recorder_) recorder_->SetWanted(wanted);
}

void AudioLighting::SendColourChannel(std::uint64_t command, std::int64_t value) {
    if (recorder_) recorder_->SendCommand(command, value);
}

bool AudioLighting::OnCopyData(std::uint64_t dwData, std::span<const std::uint8_t> data) {
    // Empty data is refused whatever its dwData.
    if (data.empty()) return false;
    if (dwData == AudioRecords::kSpectrumId) {
        const auto spectrum = AudioRecords::DecodeSpectrum(data);
        if (!spectrum) {
            LOG_WARNING(kTag, "spectrum record of %zu bytes dropped (it has %zu)", data.size(), AudioRecords::kSpectrumSize);
            return false;
        }
        // The sink runs only when the reducer returns levels, and it gets kReducedFrom as the
        // count, not the size of the levels.
        if (const auto levels = reducer_.Add(*spectrum); levels && spectrum_sink_)
            spectrum_sink_(*levels, AudioSpectrumReducer::kReducedFrom);
        return true;
    }
    if (dwData == AudioRecords::kParametersId) {
        const auto parameters = AudioRecords::DecodeParameters(data);
        if (!parameters) {
            LOG_WARNING(kTag, "parameter record of %zu bytes dropped (it has %zu)", data.size(),
                        AudioRecords::kParametersSize);
            return false;
        }
        // The count passed is the number of parameter values.
        if (parameter_sink_) parameter_sink_(*parameters, parameters->size());
        return true;
    }
    // Any other dwData is not taken.
    return false;
}

}  // namespace lumora
