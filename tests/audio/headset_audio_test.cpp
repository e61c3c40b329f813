// The headset's audio logic over the emulated chip: what it reads, what it shows and
// what reaches the chip, checked in the chip's own write log and the call record.
#include "audio/headset_audio.h"

#include <gtest/gtest.h>

#include <bit>

#include "audio/emulated_audio_device.h"
#include "audio/emulated_conf_library.h"
#include "recording_library.h"

namespace lumora {
namespace {

// Endpoint ids the emulated chip gives its default microphone and playback endpoints, compared
// below with the ids EndpointsCalled collects.
constexpr int32_t kMic = EmulatedAudioDevice::kMicEndpointId;
constexpr int32_t kPlay = EmulatedAudioDevice::kPlaybackEndpointId;
using Availability = HeadsetAudio::Availability;
using Control = HeadsetAudio::Control;
using Result = HeadsetAudio::Result;
using Strings = std::vector<std::string>;

// The six controls, so availability checks cover each one and not a sample.
constexpr Control kAllControls[] = {Control::kMicVolume,     Control::kMicMute,      Control::kMonitorVolume,
                                    Control::kMonitorMute,   Control::kVoiceChanger, Control::kEqualiser};

// Each test drives a HeadsetAudio whose library is a RecordingLibrary wrapped around an
// EmulatedConfLibrary on chip_, so every library call lands in log_ as text and every write lands
// in the chip's own write log.
class HeadsetAudioTest : public ::testing::Test {
protected:
    // Builds a new HeadsetAudio on each call over the same chip and log, so a test can change the
    // chip and start up again. The log is not cleared here, which is why tests clear log_->calls
    // themselves first. Returns the messages Start reports, empty when start-up went well.
    Strings Start() {
        audio_ = std::make_unique<HeadsetAudio>(
            std::make_unique<RecordingLibrary>(std::make_unique<EmulatedConfLibrary>(chip_), log_));
        return audio_->Start();
    }
    // The chip's write log since the last call.
    Strings NewWrites() {
        Strings out;
        // Each record is rendered by Text() in the form "mic MuteControl = 1 ok" that the expected
        // lists spell out.
        for (const auto& record : chip_->Writes()) out.push_back(record.Text());
        // Clearing makes the next call return only the writes made after this one.
        chip_->ClearWrites();
        return out;
    }
    // The property calls, endpoint ids only.
    std::set<int32_t> EndpointsCalled() const {
        std::set<int32_t> ids;
        // Property calls are logged as "R <id> <name>" or "W <id> <name>": substr(2) skips the
        // letter and the space, and stoi stops at the next space, leaving the id. Calls such as
        // "init", "list" and "count 1" are skipped.
        for (const std::string& call : log_->calls)
            if (call[0] == 'R' || call[0] == 'W') ids.insert(std::stoi(call.substr(2)));
        return ids;
    }
    // Usable only after Start, since audio_ is null until then and each Start replaces it.
    const HeadsetAudio::View& View() const { return audio_->Current(); }

    // Shared so that the library under test and the test itself reach the same chip state.
    std::shared_ptr<EmulatedAudioDevice> chip_ = std::make_shared<EmulatedAudioDevice>();
    // Shared with the RecordingLibrary, which appends each call to it and consults its
    // swallowed_writes.
    std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
    std::unique_ptr<HeadsetAudio> audio_;
};

// All four sides are found and every property reads, so no default is written. The ranges are the
// chip's own: -12 to 30 dB in 0.5 dB steps for the microphone.
TEST_F(HeadsetAudioTest, FreshHeadsetShowsItsValuesAndTakesNoWrite) {
    EXPECT_TRUE(Start().empty());
    const auto& v = View();
    EXPECT_TRUE(v.library && v.microphone && v.playback && v.monitor);
    EXPECT_EQ(v.mic.max, 30.0);
    EXPECT_EQ(v.mic.min, -12.0);
    EXPECT_EQ(v.mic.step, 0.5);
    // The gain follows the slider: -12 + 0.29 * 42 = 0.18 dB, which the 0.5 dB steps turn into
    // 0.00.
    EXPECT_EQ(HeadsetAudio::FormatLevel(*v.mic.gain), "0.00");
    EXPECT_EQ(v.mic.slider, 29);  // "0.290000" is 29, not 28
    EXPECT_EQ(v.mic.on, true);
    EXPECT_EQ(v.monitor_level.max, 0.0);
    EXPECT_EQ(v.monitor_level.gain, -15.0);
    EXPECT_EQ(v.monitor_level.slider, 50);
    EXPECT_EQ(v.monitor_level.on, false);  // "AAMuteControl" 1: muted
    EXPECT_EQ(v.magic_enable, false);
    EXPECT_EQ(v.magic_type, 1);
    // Features keep an answer's first, fifth and seventh fields, as the parsing test below shows
    // with "1,0,0,0,2,0,3".
    EXPECT_EQ(v.mic_features, (HeadsetAudio::Features{1, 2, 3}));
    EXPECT_EQ(v.playback_features, (HeadsetAudio::Features{1, 10, 12}));
    for (Control c : kAllControls) EXPECT_EQ(audio_->Available(c), Availability::kAvailable);
    // Nothing was written because every property read; the defaults test shows the opposite case.
    EXPECT_EQ(chip_->WriteCount(), 0u);
    // Start-up order: init, list, both flows, then the properties.
    ASSERT_GE(log_->calls.size(), 6u);
    EXPECT_EQ(Strings(log_->calls.begin(), log_->calls.begin() + 4), (Strings{"init", "list", "count 1", "by-id 1 0"}));
}

// The cases run in order on one start-up, so each refused answer is judged against the slider the
// case before it left. "0.5abc", "" and "nan" keep the 0 from "-0.200000", and the unterminated
// answer keeps 12. Accepted answers are rounded and clamped: 0.994 gives 99, 1.5 gives 100 and
// -0.2 gives 0.
TEST_F(HeadsetAudioTest, SlidersRoundAndABadAnswerLeavesTheSliderAlone) {
    Start();
    struct Case {
        const char* answer;
        int slider;  // expected after reading; the previous value when the answer is refused
    };
    const std::string unterminated(600, '1');  // 1200 bytes: no end inside the 1024-byte buffer
    const Case cases[] = {
        {"0.570000", 57}, {"0.994000", 99}, {"1.500000", 100}, {"0.290000", 29}, {"-0.200000", 0},
        {"0.5abc", 0},    {"", 0},          {"nan", 0},        {"0.120000", 12}, {unterminated.c_str(), 12},
    };
    for (const Case& c : cases) {
        // The chip now answers this text for the microphone's scalar, and ReadAll reads it back
        // into the view.
        chip_->SetAnswer("VolumeScalarControl", std::string(c.answer));
        audio_->ReadAll();
        // Only the first 20 characters are printed, so the 600-character case does not flood the
        // failure message.
        EXPECT_EQ(View().mic.slider, c.slider) << '"' << std::string(c.answer).substr(0, 20) << '"';
    }
}

TEST_F(HeadsetAudioTest, WithoutTheLibraryNothingIsCalledAndEverythingIsAbsent) {
    // With a null library, Start reports nothing, unlike a library whose init fails, and every
    // setter returns kUnavailable.
    HeadsetAudio audio(nullptr);
    EXPECT_TRUE(audio.Start().empty());
    EXPECT_FALSE(audio.Current().library);
    for (Control c : kAllControls) EXPECT_EQ(audio.Available(c), Availability::kAbsent);
    EXPECT_EQ(audio.SetMicVolume(50), Result::kUnavailable);
    EXPECT_EQ(audio.SetMicMute(true), Result::kUnavailable);
    EXPECT_EQ(audio.SetVoiceChanger(true), Result::kUnavailable);
    EXPECT_EQ(audio.ApplyEqualiser(2, -1, {}), Result::kUnavailable);
    audio.ReadAll();
    // ReadAll has nothing to read, so the slider stays unset and takes no value.
    EXPECT_FALSE(audio.Current().mic.slider.has_value());
}

TEST_F(HeadsetAudioTest, InitFailureShowsItsMessageAndStartUpGoesOn) {
    // The chip refuses init, and Start returns exactly the one init-failed message.
    chip_->SetInitFails(true);
    EXPECT_EQ(Start(), (Strings{std::string(HeadsetAudio::kInitFailedMessage)}));
    // The list and both flows are still asked; the chip that failed init has no endpoints.
    EXPECT_EQ(log_->calls, (Strings{"init", "list", "count 1", "count 0"}));
    // The library itself is present and only the endpoints are missing, so every control is absent
    // and not unsupported.
    EXPECT_TRUE(View().library);
    EXPECT_FALSE(View().microphone || View().playback);
    for (Control c : kAllControls) EXPECT_EQ(audio_->Available(c), Availability::kAbsent);
}

// Endpoints are written {id, type, _, state}. Across these cases only state 1 counts, so state 0
// and state 2 drop out. Type 4 loses to 12, 7 and 1, and the active type 3 in the last case gives
// no playback side at all.
TEST_F(HeadsetAudioTest, PlaybackEndpointByStateThenTypePreference) {
    struct Case {
        std::vector<AudioEndpoint> playback;
        int32_t chosen;  // 0: none
    };
    const Case cases[] = {
        {{{0x10, 4, 0, 1}, {0x11, 12, 0, 1}}, 0x11},  // types 12 and 4 only: 12
        {{{0x10, 1, 0, 0}, {0x11, 12, 0, 1}}, 0x11},  // an inactive type 1 does not count
        {{{0x10, 4, 0, 1}, {0x11, 7, 0, 1}}, 0x11},
        {{{0x10, 4, 0, 1}, {0x11, 1, 0, 1}}, 0x11},
        {{{0x10, 4, 0, 1}}, 0x10},
        {{{0x10, 3, 0, 1}, {0x11, 1, 0, 2}}, 0},
    };
    for (const Case& c : cases) {
        // The chip keeps this endpoint list across the restart below; only the log is reset for
        // each case.
        chip_->SetEndpoints(AudioConfigLibrary::kPlayback, c.playback);
        log_->calls.clear();
        Start();
        EXPECT_EQ(View().playback, c.chosen != 0);
        const auto ids = EndpointsCalled();
        // Exactly the chosen endpoint sees property calls and the other sees none; with no choice,
        // neither sees any.
        for (int32_t id : {0x10, 0x11}) EXPECT_EQ(ids.count(id), id == c.chosen ? 1u : 0u) << std::hex << id;
    }
}

// 0x21 is chosen although its state is 0 and 0x22 of the same type is active: the first type 2 in
// list order wins, and 0x20 of type 3 is passed over.
TEST_F(HeadsetAudioTest, MicrophoneIsTheFirstCaptureEndpointOfType2WhateverItsState) {
    chip_->SetEndpoints(AudioConfigLibrary::kCapture, {{0x20, 3, 0, 1}, {0x21, 2, 0, 0}, {0x22, 2, 0, 1}});
    Start();
    EXPECT_TRUE(View().microphone);
    EXPECT_EQ(log_->On(0x20).size(), 0u);
    EXPECT_EQ(log_->On(0x22).size(), 0u);
    EXPECT_GT(log_->On(0x21).size(), 0u);
}

// With the only capture endpoint of type 3 there is no microphone, and the monitor goes with it,
// since its AA properties are written on the microphone's endpoint.
TEST_F(HeadsetAudioTest, AMissingSideIsAbsentAndNothingIsCalledOnIt) {
    // No microphone: only the playback endpoint ever sees a call.
    chip_->SetEndpoints(AudioConfigLibrary::kCapture, {{0x20, 3, 0, 1}});
    Start();
    EXPECT_FALSE(View().microphone);
    EXPECT_FALSE(View().monitor);
    EXPECT_TRUE(View().playback);
    for (Control c : {Control::kMicVolume, Control::kMicMute, Control::kMonitorVolume, Control::kMonitorMute,
                      Control::kVoiceChanger})
        EXPECT_EQ(audio_->Available(c), Availability::kAbsent);
    EXPECT_EQ(audio_->SetMicVolume(40), Result::kUnavailable);
    EXPECT_EQ(audio_->SetMonitorMute(true), Result::kUnavailable);
    EXPECT_EQ(audio_->ChooseVoice(2), Result::kUnavailable);
    // The playback side still works on its own: ten bands are written to it.
    EXPECT_EQ(audio_->ApplyEqualiser(2, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), Result::kDone);
    // Shows that the microphone-side setters above stopped before any library call.
    EXPECT_EQ(EndpointsCalled(), (std::set<int32_t>{kPlay}));

    // No playback: the equaliser is absent, its state still follows the page.
    chip_->Reset();
    // After Reset the chip's default capture endpoint is back, so the microphone is found again
    // while playback is emptied.
    chip_->SetEndpoints(AudioConfigLibrary::kPlayback, {});
    log_->calls.clear();
    Start();
    EXPECT_FALSE(View().playback);
    EXPECT_EQ(audio_->Available(Control::kEqualiser), Availability::kAbsent);
    EXPECT_EQ(audio_->ApplyEqualiser(4, -1, {}), Result::kUnavailable);
    EXPECT_EQ(audio_->MoveBand(3, 6), Result::kUnavailable);
    EXPECT_EQ(audio_->CurrentEqualiser().type, HeadsetAudio::kCustomEqType);
    EXPECT_EQ(EndpointsCalled(), (std::set<int32_t>{kMic}));
}

// A feature answer needs at least seven comma-separated integers. Extra fields are allowed, and
// fields 0, 4 and 6 are kept, so "5,6,7,8,9,10,11,12" gives {5, 9, 11}. Too few fields, a
// non-number or an empty field gives no features and a message. An answer with no end inside the
// buffer gives no features and no message.
TEST_F(HeadsetAudioTest, FeatureAnswersNeedSevenIntegerFields) {
    struct Case {
        std::string answer;
        std::optional<HeadsetAudio::Features> features;
        bool message;
    };
    const Case cases[] = {
        {"1,0,0,0,2,0,3", HeadsetAudio::Features{1, 2, 3}, false},
        {"5,6,7,8,9,10,11,12", HeadsetAudio::Features{5, 9, 11}, false},
        {"1,2,3", std::nullopt, true},
        {"1,0,0,0,x,0,3", std::nullopt, true},
        {"1,0,0,0,,0,3", std::nullopt, true},
        {std::string(1100, '1'), std::nullopt, false},  // fills the 2048-byte buffer without an end: refused
    };
    for (const Case& c : cases) {
        chip_->SetAnswer("GetSupportFeature", c.answer);  // both endpoints answer the same
        // Each case starts afresh, so the messages compared are only those of this start-up.
        const Strings messages = Start();
        EXPECT_EQ(View().mic_features, c.features) << c.answer.substr(0, 20);
        EXPECT_EQ(View().playback_features, c.features) << c.answer.substr(0, 20);
        // Shown once, however many endpoints gave a bad answer.
        EXPECT_EQ(messages, c.message ? Strings{std::string(HeadsetAudio::kFeatureFailedMessage)} : Strings{})
            << c.answer.substr(0, 20);
    }
}

// Five properties are made unreadable. Each one gets its default written once at start-up, and the
// readable ones get nothing.
TEST_F(HeadsetAudioTest, DefaultsAreWrittenOnlyForWhatCannotBeRead) {
    // A property marked missing fails both reads and writes on the emulated chip.
    for (const char* name : {"AAVolumeScalarControl", "VolumeControl", "EQ_Slider3", "Enable_ENC_LFX",
                             "VirtualSurroundEffectControl"})
        chip_->SetPresent(name, false);
    Start();
    // In the start-up order, on the property's endpoint, with its parameter. The chip
    // refuses them too (the properties are missing), which its log records.
    EXPECT_EQ(NewWrites(), (Strings{
                               "playback VirtualSurroundEffectControl = 0 [4,-1,0] failed",
                               "mic Enable_ENC_LFX = 0 failed",
                               "mic VolumeControl = 0.000000 [-1,0,0] failed",
                               "playback EQ_Slider3 = 0 failed",
                               "mic AAVolumeScalarControl = 0.000000 [0,0,0] failed",
                           }));
}

// A slider position p is sent as the raw bits of the float p / 100 with the parameter {-1, 0, 0},
// and the view then shows what the chip holds.
TEST_F(HeadsetAudioTest, VolumeSlidersWriteAFloatOnTheirChannelAndShowTheGainRead) {
    Start();
    EXPECT_EQ(audio_->SetMicVolume(37), Result::kDone);
    const auto writes = chip_->Writes();
    ASSERT_EQ(writes.size(), 1u);
    // 37 arrives as the bit pattern of 0.37f, not as text.
    EXPECT_EQ(writes[0].raw, std::bit_cast<uint32_t>(0.37f));
    EXPECT_EQ(writes[0].parameter, (std::vector<int32_t>{-1, 0, 0}));
    EXPECT_EQ(View().mic.slider, 37);
    EXPECT_EQ(HeadsetAudio::FormatLevel(*View().mic.gain), "3.50");  // -12 + 0.37 * 42 dB, in 0.5 dB steps
    chip_->ClearWrites();

    // The monitor level goes to the microphone's AAVolumeScalarControl with the parameter {0, 0,
    // 0}, unlike the microphone's own scalar.
    EXPECT_EQ(audio_->SetMonitorVolume(80), Result::kDone);
    // 150 is clamped to the slider's end, so 1.000000 is written.
    EXPECT_EQ(audio_->SetMicVolume(150), Result::kDone);  // the slider's end
    EXPECT_EQ(NewWrites(), (Strings{"mic AAVolumeScalarControl = 0.800000 [0,0,0] ok",
                                    "mic VolumeScalarControl = 1.000000 [-1,0,0] ok"}));
    EXPECT_EQ(View().monitor_level.gain, -6.0);
    EXPECT_EQ(View().mic.slider, 100);

    // A refused write keeps the slider where the headset has it.
    chip_->SetPresent("VolumeScalarControl", false);
    // The write is refused, so the result is kFailed and the slider keeps the 100 the headset
    // still has.
    EXPECT_EQ(audio_->SetMicVolume(10), Result::kFailed);
    EXPECT_EQ(View().mic.slider, 100);
}

// The switch shown is the opposite of the mute value read back. Writing MuteControl 1 shows the
// microphone off, and writing AAMuteControl 0 shows the monitor on.
TEST_F(HeadsetAudioTest, TheMuteShownFollowsTheValueRead) {
    Start();
    EXPECT_EQ(audio_->SetMicMute(true), Result::kDone);
    EXPECT_EQ(View().mic.on, false);
    EXPECT_EQ(audio_->SetMonitorMute(false), Result::kDone);
    EXPECT_EQ(View().monitor_level.on, true);
    EXPECT_EQ(NewWrites(), (Strings{"mic MuteControl = 1 ok", "mic AAMuteControl = 0 ok"}));

    // A write the headset reports done but does not take: the switch shows the headset.
    log_->swallowed_writes.insert("MuteControl");
    // The recording library reports this write as done without passing it on, so the reread still
    // finds 1 and the switch stays off.
    EXPECT_EQ(audio_->SetMicMute(false), Result::kDone);
    EXPECT_EQ(View().mic.on, false);

    // Changed elsewhere: the next read shows it.
    chip_->SetValue("MuteControl", 0);
    // The value was set directly on the chip, around the headset logic, the way another program
    // would set it.
    audio_->ReadAll();
    EXPECT_EQ(View().mic.on, true);
}

// Without a monitor, the probe reads GetAAMaxVol once and never asks for GetAAMinVol. No monitor
// slider is set, and the monitor controls become absent while the microphone stays available.
TEST_F(HeadsetAudioTest, WithoutAMonitorItsControlsAreLeftAlone) {
    chip_->SetMonitor(false);
    Start();
    EXPECT_FALSE(View().monitor);
    EXPECT_TRUE(View().microphone);
    EXPECT_EQ(log_->Count("R 32 GetAAMaxVol"), 1u);
    EXPECT_EQ(log_->Count("R 32 GetAAMinVol"), 0u);
    EXPECT_FALSE(View().monitor_level.slider.has_value());
    EXPECT_EQ(audio_->Available(Control::kMonitorVolume), Availability::kAbsent);
    EXPECT_EQ(audio_->Available(Control::kMicVolume), Availability::kAvailable);
    // Start-up writes are dropped, so the count below covers only the two monitor setters.
    chip_->ClearWrites();
    EXPECT_EQ(audio_->SetMonitorVolume(30), Result::kUnavailable);
    EXPECT_EQ(audio_->SetMonitorMute(true), Result::kUnavailable);
    EXPECT_EQ(chip_->WriteCount(), 0u);
}

// Turning the changer on writes Enable_MAGICVOICE 1 and then Enable_MICECHO 0; turning it off
// writes only Enable_MAGICVOICE 0. The voice shown is the chip's selection plus one, so choosing 3
// writes 2 and a chip value of 4 shows 5.
TEST_F(HeadsetAudioTest, VoiceChanger) {
    Start();
    EXPECT_EQ(audio_->SetVoiceChanger(true), Result::kDone);
    EXPECT_EQ(audio_->SetVoiceChanger(false), Result::kDone);
    EXPECT_EQ(audio_->ChooseVoice(3), Result::kDone);
    // Choice 0 would be selection -1; it is refused and no write appears for it in the list below.
    EXPECT_EQ(audio_->ChooseVoice(0), Result::kUnavailable);
    EXPECT_EQ(NewWrites(), (Strings{"mic Enable_MAGICVOICE = 1 ok", "mic Enable_MICECHO = 0 ok",
                                    "mic Enable_MAGICVOICE = 0 ok", "mic MagicVoice_Selection = 2 ok"}));
    EXPECT_EQ(View().magic_enable, false);
    EXPECT_EQ(View().magic_type, 3);

    chip_->SetValue("MagicVoice_Selection", 4);
    chip_->SetValue("Enable_MAGICVOICE", 1);
    audio_->ReadAll();
    EXPECT_EQ(View().magic_type, 5);
    EXPECT_EQ(View().magic_enable, true);
    chip_->SetValue("MagicVoice_Selection", -3);  // no voice: the choice stays
    audio_->ReadAll();
    EXPECT_EQ(View().magic_type, 5);
}

// The profile's bands are replaced by the ones read from the headset. A band move turns the
// equaliser custom with custom index -1, unless a custom entry was loaded.
TEST_F(HeadsetAudioTest, PresetThenBandMovedGivesTheCustomEqualiserTheBandsRead) {
    // EQ_Slider1 to EQ_Slider10 hold 1 to 10, so each band's index is its slider number minus one.
    for (int b = 0; b < 10; ++b) chip_->SetValue("EQ_Slider" + std::to_string(b + 1), b + 1);
    HeadsetAudio::Bands profile_bands;
    profile_bands.fill(9);
    Start();
    audio_->LoadEqualiser(3, -1, profile_bands);
    audio_->ReadAll();  // the headset's bands replace the profile's
    EXPECT_EQ(audio_->CurrentEqualiser().bands, (HeadsetAudio::Bands{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // Band index 2 is EQ_Slider3. The move writes just that band, and the rest keep the values
    // read.
    EXPECT_EQ(audio_->MoveBand(2, -4), Result::kDone);
    const auto& eq = audio_->CurrentEqualiser();
    EXPECT_EQ(eq.type, HeadsetAudio::kCustomEqType);
    EXPECT_EQ(eq.custom_index, -1);
    EXPECT_EQ(eq.bands, (HeadsetAudio::Bands{1, 2, -4, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(NewWrites(), (Strings{"playback EQ_Slider3 = -4 ok"}));  // the equaliser is already on

    // A custom entry stays selected while its bands move.
    audio_->LoadEqualiser(HeadsetAudio::kCustomEqType, 2, eq.bands);
    EXPECT_EQ(audio_->MoveBand(0, 1), Result::kDone);
    EXPECT_EQ(audio_->CurrentEqualiser().custom_index, 2);
    // Band indices run from 0 to 9, so 10 is refused.
    EXPECT_EQ(audio_->MoveBand(10, 1), Result::kUnavailable);
}

// With the chip reading 0 for Enable_EQ_GFX, ApplyEqualiser writes the enable first and then
// EQ_Slider1 to EQ_Slider10 in order.
TEST_F(HeadsetAudioTest, ChoosingAnEqualiserTurnsItOnThenWritesTheBandsInOrder) {
    chip_->SetValue("Enable_EQ_GFX", 0);
    Start();
    EXPECT_EQ(audio_->ApplyEqualiser(5, -1, {0, -1, -2, -3, -4, 4, 3, 2, 1, 0}), Result::kDone);
    Strings expected = {"playback Enable_EQ_GFX = 1 ok"};
    const int bands[] = {0, -1, -2, -3, -4, 4, 3, 2, 1, 0};
    for (int b = 0; b < 10; ++b)
        expected.push_back("playback EQ_Slider" + std::to_string(b + 1) + " = " + std::to_string(bands[b]) + " ok");
    EXPECT_EQ(NewWrites(), expected);
    EXPECT_EQ(audio_->CurrentEqualiser().type, 5);

    // Equaliser off at start-up: the first band moved turns it on before the band.
    chip_->SetValue("Enable_EQ_GFX", 0);
    // After a restart with the equaliser off, only the first band move turns it on; the second
    // finds it already on.
    Start();
    // Drops anything written before the band moves, so the list below holds only their writes.
    chip_->ClearWrites();
    EXPECT_EQ(audio_->MoveBand(9, 7), Result::kDone);
    EXPECT_EQ(audio_->MoveBand(8, 6), Result::kDone);
    EXPECT_EQ(NewWrites(), (Strings{"playback Enable_EQ_GFX = 1 ok", "playback EQ_Slider10 = 7 ok",
                                    "playback EQ_Slider9 = 6 ok"}));
}

}  // namespace
}  // namespace lumora
