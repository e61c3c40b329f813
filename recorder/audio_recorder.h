#pragma once
// lumora-audio's work as Lumora starts it: it holds the helper's lock, joins Lumora's
// bus under the helper's name, takes Lumora's commands, and while it is told to
// (command 1) and something plays it records the default sink's monitor and sends a
// spectrum record for every 1024 samples. A parameter record describing the spectra
// goes first. Runs of silence are sent only until the keyboard's levels have faded.
//
// One thread: a pa_mainloop whose poll also waits on the bus and on a signalfd, so it
// sleeps while nothing plays. It ends when told to (command 5), on SIGTERM, SIGINT or
// SIGHUP (blocked by the caller before any thread starts), or when the bus goes away.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lighting/audio_records.h"
#include "platform/bus_client.h"
#include "recorder/pulse_monitor.h"
#include "recorder/frequency_analyzer.h"

namespace lumora {

class AudioRecorder {
public:
    // After this many silent spectra in a row the keyboard's levels are 0; more are not sent.
    static constexpr unsigned kSilentRecordsSent = 8;

    AudioRecorder();
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Joins the bus and runs until the end; the process exit code.
    int Run();

    // The parameter record: sample rate, frame size, values per spectrum, the value of
    // a full-scale sine, the floor in dBFS, and 0.
    static AudioRecords::Parameters DescribeSpectra(unsigned rate);

private:
    static int Poll(struct pollfd* fds, unsigned long count, int timeout, void* self);
    void HandleBus();
    void HandleCommand(std::uint64_t command, std::int64_t value);
    void OnSamples(std::span<const float> samples);
    void SendSpectrum(const AudioRecords::Spectrum& spectrum);
    void Quit(int code);

    BusClient bus_;
    pa_mainloop* loop_ = nullptr;
    std::unique_ptr<PulseMonitor> monitor_;
    FrequencyAnalyzer analyzer_;
    int signal_fd_ = -1;
    short bus_events_ = 0;
    short signal_events_ = 0;
    std::vector<struct pollfd> poll_fds_;
    bool quitting_ = false;
    int exit_code_ = 0;
    bool started_ = false;
    bool described_ = false;
    unsigned silent_ = 0;
    std::int64_t report_to_ = 0;
    AudioRecords::Colour colour_;
};

}  // namespace lumora
