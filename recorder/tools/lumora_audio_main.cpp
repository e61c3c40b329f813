// lumora-audio [--input FILE.wav [--print]] [--help]
// The audio-capture helper. Lumora starts it from its own folder; it records what
// the desktop plays and sends the spectra to Lumora over the bus. With --input it
// analyses a WAV file instead and sends its spectra at the file's pace (demos), or
// with --print writes them to standard output (tests, scripts).
// Exit status: 0 done, 1 failure, 2 bad command line.

#include "lighting/audio_records.h"
#include "platform/bus_client.h"
#include "platform/bus_message.h"
#include "platform/logger.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "recorder/audio_recorder.h"
#include "recorder/frequency_analyzer.h"
#include "recorder/wav_file.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace lumora;
// The exit statuses from the header comment; main and the run modes return them as the process
// status.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

void PrintUsage(FILE* out) {
    std::fputs(
        "usage: lumora-audio [--input FILE.wav [--print]]\n"
        "Lumora's audio-capture helper. Lumora starts it by itself for audio-reactive lighting:\n"
        "it records what the desktop plays (the default output's monitor, through PulseAudio or\n"
        "PipeWire) and sends its spectrum to Lumora.\n"
        "  --input FILE.wav  analyse a WAV file instead and send its spectra to the running Lumora\n"
        "                    as if the desktop played it (integer or float samples, any rate)\n"
        "  --print           with --input: write one spectrum per line to standard output instead\n"
        "                    (500 values, bin i at i x rate / 1024 Hz, 0 = -90 dBFS or less,\n"
        "                    2000 = a full-scale sine)\n"
        "  --help            this text\n",
        out);
}

// Takes the recorder lock in the runtime folder and then runs the capture loop until
// AudioRecorder::Run returns, handing back its status.
int RunHelper() {
    // Lumora's probe holds the lock for a moment; only a lock held for longer is another helper.
    const auto lockFile = Paths::RuntimeFolder() / (std::string(AudioRecords::kRecorderLockName) + ".lock");
    SingleInstance lock(lockFile);
    SingleInstance::Result claim = SingleInstance::Result::Failed;
    // At most five tries, each followed by a 50 ms pause while the lock is held elsewhere, so a
    // busy lock is given up after about 250 ms.
    for (int attempt = 0; attempt < 5; ++attempt) {
        claim = lock.TryAcquire();
        if (claim != SingleInstance::Result::AlreadyRunning) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Another helper still holding the lock counts as success: the work is already being done, so
    // the status is kDone.
    if (claim == SingleInstance::Result::AlreadyRunning) {
        LOG_INFO("recorder", "another helper runs; leaving it the work");
        return kDone;
    }
    // Any failure to take the lock other than contention is logged and the helper carries on, so a
    // missing runtime folder does not stop the recording.
    if (claim == SingleInstance::Result::Failed) LOG_WARNING("recorder", "running without the helper lock: %s", lock.Error().c_str());
    AudioRecorder recorder;
    return recorder.Run();
}

int PrintFile(const WavFile& wav) {
    // The header line starts with '#', so a reader of the output can skip it and take each
    // following line as one spectrum.
    std::printf("# %u Hz, %zu-sample frames, %zu values per line\n", wav.SampleRate(), FrequencyAnalyzer::kFrameSize,
                AudioRecords::kSpectrumValues);
    FrequencyAnalyzer analyzer;
    std::string line;
    analyzer.Push(wav.Mono(), [&](const AudioRecords::Spectrum& spectrum) {
        line.clear();
        for (std::size_t i = 0; i < spectrum.size(); ++i) {
            if (i) line += ' ';
            line += std::to_string(spectrum[i]);
        }
        line += '\n';
        std::fputs(line.c_str(), stdout);
    });
    // Flushing reports write errors such as a closed pipe, which turn the result into kFailed.
    return std::fflush(stdout) == 0 ? kDone : kFailed;
}

// Sends the file's spectra to the running Lumora over the bus, paced in real time.
int SendFile(const WavFile& wav) {
    BusClient bus;
    if (!bus.Connect("lumora-audio", std::chrono::milliseconds(1000))) {
        std::fprintf(stderr, "lumora-audio: cannot reach Lumora: %s\n", bus.Error().c_str());
        return kFailed;
    }
    // The process ID goes with every message as the sender's identifier.
    const auto self = static_cast<std::int64_t>(getpid());
    // The parameters message is sent first so that the receiver knows the rate and layout before
    // the first spectrum arrives.
    if (!bus.Send(BusMessage::kCopyDataName, AudioRecords::kParametersId, self,
                  AudioRecords::EncodeParameters(AudioRecorder::DescribeSpectra(wav.SampleRate())))) {
        std::fprintf(stderr, "lumora-audio: %s\n", bus.Error().c_str());
        return kFailed;
    }
    // Each spectrum goes when its frame would have finished playing.
    const auto frame = std::chrono::duration<double>(static_cast<double>(FrequencyAnalyzer::kFrameSize) / wav.SampleRate());
    const auto start = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    bool ok = true;
    FrequencyAnalyzer analyzer;
    analyzer.Push(wav.Mono(), [&](const AudioRecords::Spectrum& spectrum) {
        if (!ok) return;
        // The due time is worked out from the start rather than from the last send, so delays
        // never add up: a 1024-sample frame at 48000 Hz lasts about 21.3 ms, and spectrum k is due
        // at start + (k + 1) × 21.3 ms.
        const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame * (sent + 1));
        for (;;) {
            // Rounding up to whole milliseconds keeps poll from getting a timeout of zero and
            // spinning while part of a millisecond is still left.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{bus.PollFd(), POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) > 0) {
                // Incoming messages are read and dropped while waiting, which lets the client
                // notice a closed connection.
                while (bus.Receive(std::chrono::milliseconds(0))) {
                }
                if (!bus.Connected()) break;
            }
        }
        // After a failed send `ok` stays false, and the guard at the top makes every later
        // spectrum a no-op.
        ok = bus.Send(BusMessage::kCopyDataName, AudioRecords::kSpectrumId, self, AudioRecords::EncodeSpectrum(spectrum));
        ++sent;
    });
    if (!ok) {
        std::fprintf(stderr, "lumora-audio: Lumora went away: %s\n", bus.Error().c_str());
        return kFailed;
    }
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    const char* input = nullptr;
    bool print = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return kDone;
        }
        // Only a single --input is taken; a second one, or --input as the last word with no file,
        // falls through to the usage error.
        if (arg == "--input" && i + 1 < argc && !input) {
            input = argv[++i];
        } else if (arg == "--print") {
            print = true;
        } else {
            std::fprintf(stderr, "lumora-audio: unexpected argument %s\n", argv[i]);
            PrintUsage(stderr);
            return kUsage;
        }
    }
    if (print && !input) {
        std::fputs("lumora-audio: --print needs --input\n", stderr);
        PrintUsage(stderr);
        return kUsage;
    }
    // Without --input the process is the capture helper; the file modes keep the default signal
    // handling, so Ctrl-C ends them at once.
    if (!input) {
        // Before any thread starts: the signals are taken from a signalfd.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        return RunHelper();
    }
    std::string error;
    const auto wav = WavFile::Read(input, &error);
    if (!wav) {
        std::fprintf(stderr, "lumora-audio: %s\n", error.c_str());
        return kFailed;
    }
    // --print writes the spectra and needs no bus; without it the file goes to the running Lumora.
    return print ? PrintFile(*wav) : SendFile(*wav);
}
