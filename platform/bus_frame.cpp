/*
 * Builds bus frames through the Make factories and turns one into the little-endian wire layout
 * described in the header. EncodeTo checks the fields that belong to the frame's kind and writes
 * the payload into a scratch vector. It then checks the payload size against the receiving side's
 * limit. Only after that does it append the 8-byte header and the payload to the caller's buffer,
 * so a refused frame leaves that buffer as it was. The decoder reuses the same name checks on the
 * receiving side.
 */
#include "platform/bus_frame.h"

#include <cstring>

namespace lumora {
namespace {

// Only bytes 0x20 through 0x7E pass. Bytes 0x80 and up fail whether char is signed (they compare
// below 0x20) or unsigned (above 0x7E). An empty view passes here, so callers check for emptiness
// themselves.
bool PrintableAscii(std::string_view text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Writes the low byte first: 0x1234 is appended as 0x34 then 0x12.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Writes one byte per 8-bit shift, lowest first, four bytes in all; PutU64 does the same with
// eight.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutBytes(std::vector<std::uint8_t>& out, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    out.insert(out.end(), p, p + size);
}

// Stores the reason only when the caller supplied somewhere to put it. It returns false so that
// each check can end EncodeTo in a single statement.
bool Refuse(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

BusFrame BusFrame::MakeHello(std::string_view clientName) {
    BusFrame frame;
    frame.kind = BusFrameKind::Hello;
    frame.name = clientName;
    return frame;
}

// A default BusFrame already has kind Welcome and every other field empty, which is all a Welcome
// carries.
BusFrame BusFrame::MakeWelcome() { return BusFrame{}; }

BusFrame BusFrame::MakeMessage(std::string_view messageName, std::uint64_t wParam, std::int64_t lParam,
                               std::vector<std::uint8_t> data) {
    BusFrame frame;
    frame.kind = BusFrameKind::Message;
    frame.name = messageName;
    frame.wParam = wParam;
    frame.lParam = lParam;
    frame.data = std::move(data);
    return frame;
}

BusFrame BusFrame::MakePost(std::uint32_t requestId, std::string_view messageName, std::uint64_t wParam,
                            std::int64_t lParam, std::vector<std::uint8_t> data) {
    // A Post is a Message with a request id in front, so this reuses the Message fields and
    // changes only the kind and the id.
    BusFrame frame = MakeMessage(messageName, wParam, lParam, std::move(data));
    frame.kind = BusFrameKind::Post;
    frame.requestId = requestId;
    return frame;
}

BusFrame BusFrame::MakeRequest(std::uint32_t requestId, std::vector<std::string> args) {
    BusFrame frame;
    frame.kind = BusFrameKind::Request;
    frame.requestId = requestId;
    frame.args = std::move(args);
    return frame;
}

BusFrame BusFrame::MakeReply(std::uint32_t requestId, std::int32_t status, std::string text) {
    BusFrame frame;
    frame.kind = BusFrameKind::Reply;
    frame.requestId = requestId;
    frame.status = status;
    frame.text = std::move(text);
    return frame;
}

bool BusFrame::ValidClientName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxClientName && PrintableAscii(name);
}

bool BusFrame::ValidMessageName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxMessageName && PrintableAscii(name);
}

bool BusFrame::EncodeTo(std::vector<std::uint8_t>& out, std::string* error) const {
    std::vector<std::uint8_t> payload;
    // Every kind except Reply travels from client to server, so the client payload limit applies
    // unless the Reply case raises it.
    std::size_t limit = kMaxClientPayload;
    switch (kind) {
        case BusFrameKind::Hello:
            if (!ValidClientName(name)) return Refuse(error, "client name must be 1-64 printable ASCII characters");
            PutU16(payload, static_cast<std::uint16_t>(name.size()));
            PutBytes(payload, name.data(), name.size());
            break;
        case BusFrameKind::Welcome:
            break;
        case BusFrameKind::Message:
        case BusFrameKind::Post:
            if (!ValidMessageName(name)) return Refuse(error, "message name must be 1-255 printable ASCII characters");
            // The Post's request id comes before the shared Message fields, where the decoder
            // reads it.
            if (kind == BusFrameKind::Post) PutU32(payload, requestId);
            if (data.size() > kMaxDataBlock) return Refuse(error, "data block is larger than 64 KiB");
            // The u16 cast cannot truncate because the name was just capped at 255 bytes. Example:
            // a 5-byte name with 10 data bytes gives a payload of 2+5+8+8+4+10 = 37 bytes. The
            // largest Post is 4+2+255+8+8+4+65536 = 65817 bytes, under the 73728-byte client
            // limit.
            PutU16(payload, static_cast<std::uint16_t>(name.size()));
            PutBytes(payload, name.data(), name.size());
            PutU64(payload, wParam);
            // lParam is sent as its two's-complement bit pattern; the decoder casts it back to
            // signed.
            PutU64(payload, static_cast<std::uint64_t>(lParam));
            PutU32(payload, static_cast<std::uint32_t>(data.size()));
            PutBytes(payload, data.data(), data.size());
            break;
        case BusFrameKind::Request:
            if (args.size() > kMaxArguments) return Refuse(error, "too many arguments");
            PutU32(payload, requestId);
            // The count fits in a u16 because it was capped at kMaxArguments above.
            PutU16(payload, static_cast<std::uint16_t>(args.size()));
            for (const std::string& arg : args) {
                if (arg.find('\0') != std::string::npos) return Refuse(error, "argument contains a NUL byte");
                // A single argument longer than the whole client limit is refused before its bytes
                // are copied. Arguments that each pass but together are too large are caught by
                // the total check after the switch.
                if (arg.size() > kMaxClientPayload) return Refuse(error, "request is too large");
                PutU32(payload, static_cast<std::uint32_t>(arg.size()));
                PutBytes(payload, arg.data(), arg.size());
            }
            break;
        case BusFrameKind::Reply:
            if (text.size() > kMaxReplyText) return Refuse(error, "reply text is too long");
            // Replies go to a client, whose decoder accepts up to kMaxServerPayload. The 12 fixed
            // bytes plus at most kMaxReplyText bytes of text always fit within it.
            limit = kMaxServerPayload;
            PutU32(payload, requestId);
            // The status is sent as a bit pattern, and a negative status comes back unchanged
            // through the decoder's cast to int32.
            PutU32(payload, static_cast<std::uint32_t>(status));
            PutU32(payload, static_cast<std::uint32_t>(text.size()));
            PutBytes(payload, text.data(), text.size());
            break;
        default:
            return Refuse(error, "unknown frame kind");
    }
    // This size check applies to every kind. Example: 64 Request arguments of 2000 bytes each pass
    // one by one, but the payload of 6+64×(4+2000) = 128262 bytes is refused here.
    if (payload.size() > limit) return Refuse(error, "frame is too large");
    // No check follows this point, so out is touched only once the frame has passed all of them.
    out.reserve(out.size() + kHeaderSize + payload.size());
    out.push_back(kMagic0);
    out.push_back(kMagic1);
    out.push_back(kVersion);
    out.push_back(static_cast<std::uint8_t>(kind));
    // Header bytes 4 to 7 hold the payload length, little-endian, which is where the decoder reads
    // it.
    PutU32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return true;
}

}  // namespace lumora
