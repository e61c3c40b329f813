#pragma once
// A small blocking HTTP client on libcurl: one call sends a GET or POST with an
// optional body and collects the whole response body into the caller's buffer. Its
// user is the update check, one request at a time on the check thread.
//
// Every request carries the same three headers (content length, form content type,
// the service's Accept type). The user's proxy comes from the usual environment
// variables (http_proxy, https_proxy, no_proxy, all_proxy), as libcurl reads them.
// TLS certificates and host names are always verified; a TLS failure counts as "no
// request reached a server". The body of any status (200, 404, 500, ...) is data.
//
// A request that never reached a server returns 0 and starts the buffer with the
// not-sent marker "NO_LINK_SERVER". A set stop event aborts the transfer at once: a
// stop never waits for a time-out.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumora {

class StopEvent;

// Applies to the requests of one client, until the next ResetHttpClient.
struct HttpClientSettings {
    std::string userAgent;
    std::uint32_t resolveTimeoutMs = 0;  // 0: no limit of its own (the connect time-out covers it)
    std::uint32_t connectTimeoutMs = 0;
    std::uint32_t sendTimeoutMs = 0;
    std::uint32_t receiveTimeoutMs = 0;
    // PEM file of the certificate authorities to trust instead of the system's; empty: the system's.
    std::string caFile;
};

class HttpClient {
public:
    static constexpr std::string_view kNotSentMarker = "NO_LINK_SERVER";
    static constexpr std::string_view kUserAgent = "WinHTTP Client/1.0";
    static constexpr std::uint32_t kConnectTimeoutMs = 60000;
    static constexpr std::uint32_t kSendTimeoutMs = 30000;
    static constexpr std::uint32_t kReceiveTimeoutMs = 30000;
    static constexpr std::string_view kContentType = "Content-Type: application/x-www-form-urlencoded";
    static constexpr std::string_view kAccept = "Accept:application/prs.Zelko.v1+json";
    // Not started: bad method, empty URL, bad body length, or no session could be made.
    static constexpr std::int32_t kNotStarted = -1;

    // What one request did, for callers that look closer than the result.
    struct Outcome {
        bool sent = false;       // the request reached a server
        bool aborted = false;    // the stop event ended it
        bool truncated = false;  // the body did not fit the buffer; the rest was not read
        long status = 0;         // HTTP status, 0 when none was received
    };

    HttpClient();

    // Restores the settings: the user agent and time-outs above, the system's certificate authorities.
    void ResetHttpClient();
    HttpClientSettings& Settings() { return settings_; }
    const HttpClientSettings& Settings() const { return settings_; }

    // method "GET" or "POST" in any case; the first body_length bytes of body are sent
    // (body_length above body's size, or below 0, is refused). The response body is
    // copied to the start of `response`, always leaving one zero byte after it, so a
    // zero-filled buffer reads as text. Returns kNotStarted (buffer untouched), or the
    // number of body bytes copied (0 with the marker when nothing reached a server).
    std::int32_t HttpRequest(std::string_view method, std::string_view url, std::span<const std::uint8_t> body,
                             std::int32_t body_length, std::span<std::uint8_t> response, const StopEvent* stop = nullptr,
                             Outcome* outcome = nullptr);

private:
    HttpClientSettings settings_;
};

}  // namespace lumora
