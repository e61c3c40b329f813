// The ALSA backend's mapping of the library's properties onto a card's mixer, over a
// fake mixer: which element is the microphone, volumes as alsamixer shows them, the
// inverted mute, the monitor from the microphone's playback side, host effects refused.
#include <gtest/gtest.h>

#include <bit>

#include "audio/alsa_conf_library.h"
#include "audio/headset_audio.h"
#include "audio/mixer_properties.h"
#include "audio/mixer_volume_mapping.h"
#include "fake_mixer.h"
#include "recording_library.h"

namespace lumora {
namespace {

using Availability = HeadsetAudio::Availability;
using Control = HeadsetAudio::Control;
using Result = HeadsetAudio::Result;
using Direction = AudioMixer::Direction;

// FakeControl fields in order: has a volume, min, max, value, has a dB scale, dB min and dB max in
// hundredths of a dB, has a switch, switch on. For example, -1200 to 3000 is shown as -12 to 30
// dB.
FakeControl Volume(long min, long max, long value, long db_min, long db_max, bool has_switch = true, bool on = true) {
    return {true, min, max, value, true, db_min, db_max, has_switch, on};
}
// A volume with no dB scale, so positions follow raw steps.
FakeControl RawVolume(long min, long max, long value, bool has_switch = true) {
    return {true, min, max, value, false, 0, 0, has_switch, true};
}
// A switch with no volume, like the card's automatic gain element, which therefore cannot be the
// microphone.
FakeControl SwitchOnly(bool on = true) { return {false, 0, 0, 0, false, 0, 0, true, on}; }

// A USB headset: a playback volume, an automatic gain switch, and the microphone with
// its sidetone (capture -12 to 30 dB in 0.5 dB steps; sidetone -31 to 0 dB, muted).
std::shared_ptr<FakeCard> HeadsetCard() {
    // Each element is {name, playback control, capture control}. "Mic" carries the capture volume,
    // and its playback side carries the sidetone.
    auto card = std::make_shared<FakeCard>();
    card->elements = {
        {"PCM", Volume(0, 100, 80, -5000, 0), {}},
        {"Auto Gain Control", {}, SwitchOnly()},
        {"Mic", Volume(0, 31, 15, -3100, 0, true, false), Volume(0, 84, 42, -1200, 3000)},
    };
    return card;
}

// The factory builds FakeMixers over the shared card, so the test reads and changes exactly what
// the backend sees.
std::unique_ptr<AudioConfigLibrary> Backend(std::shared_ptr<FakeCard> card) {
    return std::make_unique<AlsaConfLibrary>([card] { return std::make_unique<FakeMixer>(card); });
}

// Names do not decide. A capture volume is needed, one with a switch beats one without, and among
// equals the one with a playback side wins. The monitor is that playback side. The playback flag
// needs a playback volume on some other element, which the sidetone alone does not give, as "X"
// shows.
TEST(MixerProperties, TheMicrophoneIsPickedByWhatItsControlsDo) {
    struct Case {
        const char* what;
        std::vector<FakeElement> elements;
        const char* microphone;  // the element whose capture volume the slider moves; "" none
        bool monitor, playback;
    };
    const Case cases[] = {
        {"usual headset", HeadsetCard()->elements, "Mic", true, true},
        {"other names, no sidetone",
         {{"Speaker", Volume(0, 10, 5, -1000, 0), {}}, {"Headset Microphone", {}, RawVolume(0, 10, 5)}},
         "Headset Microphone", false, true},
        {"a capture volume without switch loses to one with it",
         {{"Capture", {}, RawVolume(0, 10, 5, false)}, {"Mikrofon", {}, RawVolume(0, 10, 5)}},
         "Mikrofon", false, false},
        {"the one with a sidetone wins among equals",
         {{"Line", {}, RawVolume(0, 10, 5)}, {"X", RawVolume(0, 10, 5), RawVolume(0, 10, 5)}}, "X", true, false},
        {"nothing captures", {{"PCM", Volume(0, 10, 5, -1000, 0), {}}}, "", false, true},
    };
    for (const Case& c : cases) {
        auto card = std::make_shared<FakeCard>();
        card->elements = c.elements;
        HeadsetAudio audio(Backend(card));
        audio.Start();
        // An empty name stands for no microphone.
        EXPECT_EQ(audio.Current().microphone, *c.microphone != 0) << c.what;
        EXPECT_EQ(audio.Current().monitor, c.monitor) << c.what;
        EXPECT_EQ(audio.Current().playback, c.playback) << c.what;
        // The slider's end drives only the chosen element's capture to its max; every other
        // capture volume keeps its value.
        audio.SetMicVolume(100);
        for (const FakeElement& e : card->elements) {
            if (!e.capture.volume) continue;
            EXPECT_EQ(e.capture.value == e.capture.max, e.name == c.microphone) << c.what << ": " << e.name;
        }
    }
}

// Up to 24 dB a position is linear in dB, so 6 dB of 24 gives 0.25. Over 24 dB it is (10^((v -
// max)/6000) - 10^((min - max)/6000)) / (1 - 10^((min - max)/6000)) with v in hundredths. For 46
// dB, step 40 is -6 dB and gives 0.751864; for the headset microphone, 9 dB on -12 to 30 gives
// 0.308763.
TEST(MixerVolumeMapping, PositionsAsAlsamixerShowsThem) {
    struct Case {
        const char* what;
        FakeControl control;
        std::optional<double> position;
    };
    const Case cases[] = {
        {"24 dB or less: linear in dB", Volume(0, 24, 6, 0, 2400), 0.25},
        {"exactly 24 dB", Volume(0, 48, 12, -1200, 1200), 0.25},
        {"46 dB: the curve", Volume(0, 46, 40, -4600, 0), 0.751864},
        {"the headset microphone", Volume(0, 84, 42, -1200, 3000), 0.308763},
        {"no dB scale: raw steps", RawVolume(0, 100, 30), 0.30},
        {"no range", RawVolume(5, 5, 5), std::nullopt},
    };
    for (const Case& c : cases) {
        auto card = std::make_shared<FakeCard>();
        card->elements = {{"Mic", {}, c.control}};
        FakeMixer mixer(card);
        // Index 0 is the only element, the "Mic" set up above.
        const auto position = MixerVolumeMapping::Normalized(mixer, 0, Direction::kCapture);
        ASSERT_EQ(position.has_value(), c.position.has_value()) << c.what;
        if (!position) continue;
        EXPECT_NEAR(*position, *c.position, 1e-5) << c.what;
        // Back to the same step from the position shown.
        const long before = card->elements[0].capture.value;
        card->elements[0].capture.value = card->elements[0].capture.min;
        EXPECT_TRUE(MixerVolumeMapping::SetNormalized(mixer, 0, Direction::kCapture, *position, 0)) << c.what;
        EXPECT_EQ(card->elements[0].capture.value, before) << c.what;
    }
}

TEST(MixerVolumeMapping, AMoveLandsOnTheSideItMovesTo) {
    // Uneven steps on the curve: up never lands below the asked position, down never above.
    auto card = HeadsetCard();
    FakeControl& mic = card->Find("Mic")->capture;
    MixerProperties properties(std::make_unique<FakeMixer>(card));
    // The scalar is written as a float's raw bits with no parameter.
    const AudioProperty& scalar = *AudioProperties::Find(u"VolumeScalarControl");
    for (int slider = 0; slider <= 100; ++slider) {
        const float asked = static_cast<float>(slider) / 100.0f;
        for (const long from : {mic.min, mic.max}) {
            mic.value = from;
            ASSERT_EQ(properties.Write(scalar, std::bit_cast<uint32_t>(asked), {}), AudioConfigLibrary::kOk);
            FakeMixer view(card);
            // Index 2 is "Mic" in HeadsetCard. A fresh FakeMixer reads the value the write left on
            // the card.
            const double now = *MixerVolumeMapping::Normalized(view, 2, Direction::kCapture);
            if (from == mic.min) EXPECT_GE(now, asked - 1e-6) << slider;
            else EXPECT_LE(now, asked + 1e-6) << slider;
        }
    }
    // A small move still reaches the next step.
    mic.value = 42;
    // Step 42 sits at 0.308763 and step 43 at about 0.3196. Asking 0.31 from 42 is a move up, so
    // it lands on 43 although 42 is nearer.
    properties.Write(scalar, std::bit_cast<uint32_t>(0.31f), {});
    EXPECT_EQ(mic.value, 43);
}

TEST(MixerProperties, HeadsetLogicOverTheCard) {
    auto card = HeadsetCard();
    auto log = std::make_shared<CallLog>();
    HeadsetAudio audio(std::make_unique<RecordingLibrary>(Backend(card), log));
    EXPECT_TRUE(audio.Start().empty());
    const auto& v = audio.Current();
    EXPECT_EQ(v.mic.max, 30.0);
    EXPECT_EQ(v.mic.min, -12.0);
    EXPECT_EQ(v.mic.step, 0.5);
    // Step 42 of 84, counting from -12 dB in 0.5 dB steps, gives 9 dB.
    EXPECT_EQ(v.mic.gain, 9.0);
    // Position 0.308763 rounds to 31.
    EXPECT_EQ(v.mic.slider, 31);
    EXPECT_EQ(v.mic.on, true);
    EXPECT_EQ(v.monitor_level.max, 0.0);
    EXPECT_EQ(v.monitor_level.min, -31.0);
    // 31 dB over 31 steps is 1 dB per step, so step 15 is -16 dB.
    EXPECT_EQ(v.monitor_level.step, 1.0);
    EXPECT_EQ(v.monitor_level.gain, -16.0);
    // The range is over 24 dB, so the curve applies: (10^(-1600/6000) - 10^(-3100/6000)) / (1 -
    // 10^(-3100/6000)) is about 0.3406, shown as 34.
    EXPECT_EQ(v.monitor_level.slider, 34);
    EXPECT_EQ(v.monitor_level.on, false);  // the sidetone's switch is off
    // The mixer answers no feature query.
    EXPECT_FALSE(v.mic_features || v.playback_features);
    for (Control c : {Control::kMicVolume, Control::kMicMute, Control::kMonitorVolume, Control::kMonitorMute})
        EXPECT_EQ(audio.Available(c), Availability::kAvailable);
    // Host effects: unsupported, so nothing was written for them at start-up, nor anything else.
    EXPECT_EQ(audio.Available(Control::kEqualiser), Availability::kUnsupported);
    EXPECT_EQ(audio.Available(Control::kVoiceChanger), Availability::kUnsupported);
    // The host effects are unsupported and every other property reads, so start-up writes nothing
    // at all.
    for (const std::string& call : log->calls) EXPECT_NE(call[0], 'W') << call;

    // Mute is inverted on the card: muting turns the capture switch off. v refers into the view,
    // so it already shows the reread.
    EXPECT_EQ(audio.SetMicMute(true), Result::kDone);
    EXPECT_FALSE(card->Find("Mic")->capture.on);  // muted: capture switch off
    EXPECT_EQ(v.mic.on, false);
    EXPECT_EQ(audio.SetMonitorMute(false), Result::kDone);
    EXPECT_TRUE(card->Find("Mic")->playback.on);
    EXPECT_EQ(audio.SetMicVolume(100), Result::kDone);
    // The slider's end is step 84, which is 30 dB.
    EXPECT_EQ(card->Find("Mic")->capture.value, 84);
    EXPECT_EQ(v.mic.gain, 30.0);
    EXPECT_EQ(audio.SetMonitorVolume(0), Result::kDone);
    EXPECT_EQ(card->Find("Mic")->playback.value, 0);
    // The monitor volume moves only the Mic element's playback side.
    EXPECT_EQ(card->Find("PCM")->playback.value, 80);  // the headphones are not the sidetone

    // Unsupported controls return kUnavailable before any call reaches the library, which the
    // empty log shows.
    log->calls.clear();
    EXPECT_EQ(audio.SetVoiceChanger(true), Result::kUnavailable);
    EXPECT_EQ(audio.ApplyEqualiser(2, -1, {}), Result::kUnavailable);
    EXPECT_EQ(audio.MoveBand(0, 3), Result::kUnavailable);
    EXPECT_TRUE(log->calls.empty());

    // Changed in another mixer: read again.
    card->Find("Mic")->capture.on = true;
    audio.ReadAll();
    EXPECT_EQ(v.mic.on, true);

    // The card went away: writes fail, the view keeps what it showed.
    card->gone = true;
    // With the card gone, writes fail and reads bring nothing new, so the slider keeps 100.
    EXPECT_EQ(audio.SetMicVolume(20), Result::kFailed);
    audio.ReadAll();
    EXPECT_EQ(v.mic.slider, 100);
}

// With no dB scale, the range is raw steps 0 to 15 with step 1, and the gain is the raw value 5,
// at position 5/15, shown as 33. No switch leaves the mute unset and unsupported, and no playback
// side leaves the monitor absent.
TEST(MixerProperties, ControlsWithoutDbScaleOrSwitch) {
    auto card = std::make_shared<FakeCard>();
    card->elements = {{"Mic", {}, RawVolume(0, 15, 5, false)}};
    HeadsetAudio audio(Backend(card));
    audio.Start();
    const auto& v = audio.Current();
    EXPECT_EQ(v.mic.max, 15.0);
    EXPECT_EQ(v.mic.min, 0.0);
    EXPECT_EQ(v.mic.step, 1.0);
    EXPECT_EQ(v.mic.gain, 5.0);
    EXPECT_EQ(v.mic.slider, 33);
    EXPECT_FALSE(v.mic.on.has_value());
    EXPECT_EQ(audio.Available(Control::kMicMute), Availability::kUnsupported);
    EXPECT_EQ(audio.SetMicMute(true), Result::kUnavailable);
    EXPECT_FALSE(v.monitor);
    EXPECT_EQ(audio.Available(Control::kMonitorVolume), Availability::kAbsent);
    // 60 maps to 0.6 * 15 = 9 raw steps.
    EXPECT_EQ(audio.SetMicVolume(60), Result::kDone);
    EXPECT_EQ(card->elements[0].capture.value, 9);
}

// A factory that gives no mixer makes init fail. The library is still present but has no
// endpoints.
TEST(MixerProperties, AMixerThatDoesNotOpenIsAFailedInit) {
    HeadsetAudio audio(std::make_unique<AlsaConfLibrary>([] { return std::unique_ptr<AudioMixer>(); }));
    EXPECT_EQ(audio.Start(), std::vector<std::string>{std::string(HeadsetAudio::kInitFailedMessage)});
    EXPECT_TRUE(audio.Current().library);
    EXPECT_FALSE(audio.Current().microphone || audio.Current().playback);
    EXPECT_EQ(audio.Available(Control::kMicVolume), Availability::kAbsent);
}

}  // namespace
}  // namespace lumora
