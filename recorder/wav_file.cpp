/*
 * Reads a RIFF/WAVE file from disk or from bytes in memory and turns it into one channel of floats
 * in -1..1 at the file's sample rate. Read checks the file's size, loads it whole and hands the
 * bytes to Parse. Parse walks the chunks to find the format and data chunks, checks the format,
 * and decodes every frame by calling Sample once per channel and averaging the results. Every
 * failure returns nullopt and, when `error` is given, the reason.
 */
#include "recorder/wav_file.h"

#include <cstring>
#include <fstream>

namespace lumora {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Little-endian 32-bit read; the caller keeps `at + 3` inside `b`.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Little-endian 16-bit read, as RIFF stores every field.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Compares four bytes with no bounds check; the chunk loop only calls it at offsets where at least
// eight bytes remain.
bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

// One sample at `p` as a float in -1..1.
float Sample(const std::uint8_t* p, bool isFloat, unsigned bits) {
    // Float samples are taken as they stand; their bits are rebuilt little-endian so the result
    // does not depend on the host's byte order.
    if (isFloat) {
        if (bits == 32) {
            float v;
            std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                              static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
            std::memcpy(&v, &u, sizeof v);
            return v;
        }
        std::uint64_t u = 0;
        // Collects the eight bytes from the last to the first, so p[0] ends up in the lowest byte.
        for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
        double v;
        std::memcpy(&v, &u, sizeof v);
        return static_cast<float>(v);
    }
    switch (bits) {
        // 8-bit PCM is unsigned with 128 as silence: 0 gives -1.0, 128 gives 0, 255 gives about
        // 0.99.
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16: return static_cast<std::int16_t>(p[0] | p[1] << 8) / 32768.0f;
        case 24: {
            // The three bytes go into the top of a 32-bit word and the arithmetic shift right by 8
            // spreads the sign bit: bytes 00 00 80 give 0x80000000 >> 8 = -8388608, which is -1.0.
            std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                       static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24) >> 8;
            return static_cast<float>(v) / 8388608.0f;
        }
        // Only 32-bit integer samples get here, because Parse rejects every other size first.
        default: {
            std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                                       static_cast<std::uint32_t>(p[1]) << 8 |
                                                       static_cast<std::uint32_t>(p[2]) << 16 |
                                                       static_cast<std::uint32_t>(p[3]) << 24);
            // Divides in double because 2^31 does not fit in a float's mantissa next to large
            // sample values.
            return static_cast<float>(static_cast<double>(v) / 2147483648.0);
        }
    }
}

}  // namespace

std::optional<WavFile> WavFile::Read(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](std::string reason) -> std::optional<WavFile> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    std::error_code ec;
    // The size is checked before any bytes are allocated, so a file above kMaxFileSize never gets
    // a buffer.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot read " + path.string() + ": " + ec.message());
    if (size > kMaxFileSize) return fail(path.string() + " is larger than " + std::to_string(kMaxFileSize) + " bytes");
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that shrinks between file_size and read fails here rather than leaving the buffer
    // half filled.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return fail("cannot read " + path.string());
    return Parse(bytes, error);
}

std::optional<WavFile> WavFile::Parse(std::span<const std::uint8_t> b, std::string* error) {
    auto fail = [&](std::string reason) -> std::optional<WavFile> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    // Twelve bytes hold "RIFF", the overall length (never used) and "WAVE"; chunks begin at offset
    // 12.
    if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return fail("not a RIFF/WAVE file");

    std::uint16_t format = 0;
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned blockAlign = 0;
    unsigned bits = 0;
    bool haveFormat = false;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    // Chunks follow each other, padded to even sizes; a data chunk that claims more
    // than the file holds is taken as far as the file goes (recorders that were cut off).
    for (std::size_t at = 12; at + 8 <= b.size();) {
        // Each chunk header is a four-byte tag followed by a four-byte body length; the loop
        // condition makes sure both are present.
        const std::uint32_t length = U32(b, at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = b.size() - body;
        if (Tag(b, at, "fmt ")) {
            // The 16 bytes read below are format, channels, rate, byte rate (skipped), block align
            // and bits per sample.
            if (length < 16 || length > available) return fail("damaged format chunk");
            format = U16(b, body);
            channels = U16(b, body + 2);
            rate = U32(b, body + 4);
            blockAlign = U16(b, body + 12);
            bits = U16(b, body + 14);
            if (format == kFormatExtensible) {
                if (length < 40) return fail("damaged extensible format chunk");
                // The extensible layout puts the sample-size extension at 16, the channel mask at
                // 20 and the sub-format at 24; a length of 40 or more makes sure those bytes
                // exist.
                format = U16(b, body + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (Tag(b, at, "data")) {
            data = b.subspan(body, std::min<std::size_t>(length, available));
            haveData = true;
            // Anything after the data chunk is ignored, so a format chunk that comes later is
            // never seen.
            break;
        }
        if (length > available) break;
        // Bodies are padded to even lengths: a 5-byte chunk at offset 12 puts the next header at
        // 12 + 8 + 5 + 1 = 26.
        at = body + length + (length & 1u);
    }
    if (!haveFormat) return fail("no format chunk");
    if (!haveData) return fail("no data chunk");
    const bool isFloat = format == kFormatFloat;
    if (format != kFormatPcm && !isFloat) return fail("unsupported sample format " + std::to_string(format));
    if (isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return fail("unsupported sample size of " + std::to_string(bits) + " bits");
    if (channels == 0 || channels > kMaxChannels) return fail("unsupported channel count " + std::to_string(channels));
    // A rate of zero would divide by zero later on, wherever the frame time is worked out from the
    // rate.
    if (rate == 0 || rate > 768000) return fail("unsupported sample rate " + std::to_string(rate));
    const unsigned bytesPerSample = bits / 8;
    // This check lets the decode loop step through the frames in blockAlign strides without
    // reading past a frame, and channels ≥ 1 with bits ≥ 8 keeps blockAlign above zero.
    if (blockAlign != channels * bytesPerSample) return fail("block size does not match the format");

    WavFile wav;
    wav.rate_ = rate;
    wav.channels_ = channels;
    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo (blockAlign 4) give 2 frames.
    const std::size_t frames = data.size() / blockAlign;
    wav.mono_.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* frame = data.data() + f * blockAlign;
        float sum = 0;
        for (unsigned c = 0; c < channels; ++c) sum += Sample(frame + c * bytesPerSample, isFloat, bits);
        // Averaging keeps the mix in -1..1 when every channel is; a full-scale left channel with a
        // silent right one gives 0.5.
        wav.mono_[f] = sum / static_cast<float>(channels);
    }
    return wav;
}

}  // namespace lumora
