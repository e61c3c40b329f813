/*
 * Runs one blocking HTTP exchange through a libcurl multi handle, so that a stop event can
 * interrupt it between waits. HttpRequest checks its arguments and sets up an easy handle held by
 * CurlHandles. It points the body writer at a Sink over the caller's buffer, then loops perform
 * and poll until the transfer ends, is stopped or libcurl fails. SigpipeBlock keeps SIGPIPE
 * blocked for the transfer. Afterwards the completion message and the transfer info decide whether
 * the request reached a server, which selects between the byte count and the not-sent marker.
 */
#include "update/http_client.h"

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/logger.h"
#include "platform/stop_event.h"
#include "ui/ui_text.h"

namespace lumora {

namespace {
constexpr const char* kTag = "http";
// How long one wait lasts when the stop event has no descriptor to wake the wait.
constexpr int kStopPollMs = 50;
constexpr int kIdlePollMs = 1000;

void InitCurlOnce() {
    static std::once_flag once;
    // call_once makes concurrent first requests initialise libcurl once; a failed initialisation
    // is only logged and is not retried.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) LOG_ERROR(kTag, "libcurl could not be initialised");
    });
}

// Writing to a socket the server closed raises SIGPIPE, which would end the program:
// blocked for the request, and one that was raised meanwhile is taken off this thread.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        // Records whether a SIGPIPE was already pending before blocking, so the destructor
        // discards only one that arrived during the request.
        pending_before_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeBlock() {
        sigset_t pending;
        sigemptyset(&pending);
        if (!pending_before_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            // A zero timeout lets sigtimedwait take the pending signal without waiting, before the
            // old mask is restored and the signal could be delivered.
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
    bool pending_before_ = false;
};

// Holds the state for WriteBody: out is the caller's buffer, count is the number of bytes stored
// so far, and truncated records that data was refused.
struct Sink {
    std::span<std::uint8_t> out;
    std::size_t capacity = 0;  // bytes the body may take; one zero byte stays after them
    std::size_t count = 0;
    bool truncated = false;
};

size_t WriteBody(char* data, size_t size, size_t items, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t length = size * items;
    // capacity never falls below count, so the subtraction cannot wrap. With a 1024-byte buffer,
    // capacity is 1023, and a 1500-byte body stores 1023 bytes over however many calls.
    const size_t take = std::min(length, sink->capacity - sink->count);
    if (take > 0) std::memcpy(sink->out.data() + sink->count, data, take);
    sink->count += take;
    if (take < length) sink->truncated = true;  // answering less than given ends the transfer
    // The resulting write error is not among the NeverReachedServer codes, so a truncated answer
    // still counts as sent and its stored bytes are returned.
    return take;
}

// Failures that happen before any request reaches a server, whatever was written on the way.
bool NeverReachedServer(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_PROXY:
            return true;
        default:
            return false;
    }
}

// Owns the libcurl objects of one request. The destructor detaches the easy handle from the multi
// handle before cleaning up either, and frees the header list only after both handles are gone.
struct CurlHandles {
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    bool added = false;
    ~CurlHandles() {
        if (added) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }
    bool Append(const std::string& header) {
        curl_slist* next = curl_slist_append(headers, header.c_str());
        // On failure the old list stays in headers, so the destructor still frees it.
        if (!next) return false;
        headers = next;
        return true;
    }
};
}  // namespace

HttpClient::HttpClient() { ResetHttpClient(); }

void HttpClient::ResetHttpClient() {
    settings_ = HttpClientSettings{};
    settings_.userAgent = kUserAgent;
    settings_.resolveTimeoutMs = 0;
    settings_.connectTimeoutMs = kConnectTimeoutMs;
    settings_.sendTimeoutMs = kSendTimeoutMs;
    settings_.receiveTimeoutMs = kReceiveTimeoutMs;
}

std::int32_t HttpClient::HttpRequest(std::string_view method, std::string_view url,
                                     std::span<const std::uint8_t> body, std::int32_t body_length,
                                     std::span<std::uint8_t> response, const StopEvent* stop, Outcome* outcome) {
    // Callers that pass no outcome get a local one, so the code below can always write through
    // done.
    Outcome local;
    Outcome& done = outcome ? *outcome : local;
    done = Outcome{};
    if (url.empty()) return kNotStarted;
    // The method is matched without regard to case and replaced by its upper-case form. Any other
    // method, like an empty URL, returns before libcurl is touched.
    const char* verb = UiText::EqualsNoCase(method, "GET")    ? "GET"
                       : UiText::EqualsNoCase(method, "POST") ? "POST"
                                                              : nullptr;
    if (!verb) return kNotStarted;
    // body_length may be shorter than the span (10 of a 64-byte span sends 10 bytes), but never
    // longer than it and never negative.
    if (body_length < 0 || static_cast<std::size_t>(body_length) > body.size()) {
        LOG_WARNING(kTag, "request refused: body length %d for a body of %zu bytes", body_length, body.size());
        return kNotStarted;
    }
    InitCurlOnce();
    CurlHandles curl;
    if (!curl.easy || !curl.multi) return kNotStarted;

    Sink sink;
    sink.out = response;
    // One byte is held back for the terminating zero. An empty buffer gets capacity 0, so any body
    // at all marks the answer truncated. The int32 cap keeps count within what the result can
    // return.
    sink.capacity = response.empty() ? 0 : std::min<std::size_t>(response.size() - 1, std::numeric_limits<std::int32_t>::max());

    const std::string target(url);
    CURL* easy = curl.easy;
    curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // NOSIGNAL keeps libcurl from using signals itself, such as alarms for name-resolver
    // time-outs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, settings_.userAgent.c_str());
    // libcurl has one limit for resolving and connecting together.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeoutMs));
    // No single send or receive may stall longer than its time-out: less than a byte a
    // second for that long ends the transfer.
    const std::uint32_t stall_ms = std::max(settings_.sendTimeoutMs, settings_.receiveTimeoutMs);
    if (stall_ms > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Seconds are rounded up, so 30000 ms gives 30 s and 30500 ms gives 31 s; the limit is
        // never shorter than the larger setting.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>((stall_ms + 999) / 1000));
    }
    // Both checks are forced on: the peer's certificate chain must verify and its host name must
    // match.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings_.caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);

    const bool with_body = body_length > 0;
    if (std::strcmp(verb, "POST") == 0) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_length));
        // A POST with no body still sets POSTFIELDS, to an empty string of size 0, so libcurl
        // sends an empty body instead of reading one through its default read callback.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, with_body ? static_cast<const void*>(body.data()) : "");
    } else if (with_body) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_length));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, static_cast<const void*>(body.data()));
        // A GET that carries a body is sent as a field upload whose request method is rewritten to
        // GET.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // "Expect:" with no value keeps libcurl from adding its own.
    if (!curl.Append("Content-Length: " + std::to_string(body_length)) || !curl.Append(std::string(kContentType)) ||
        !curl.Append(std::string(kAccept)) || !curl.Append("Expect:"))
        return kNotStarted;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, curl.headers);

    // SIGPIPE is blocked only from here, just before the transfer starts, until the function
    // returns.
    SigpipeBlock no_sigpipe;
    if (curl_multi_add_handle(curl.multi, easy) != CURLM_OK) return kNotStarted;
    curl.added = true;

    // The descriptor is -1 when there is no stop event or it has none. The stop test runs before
    // each perform, so a stop set during a wait takes effect on the next pass.
    const int stop_fd = stop ? stop->PollFd() : -1;
    bool multi_failed = false;
    for (;;) {
        if (stop && stop->IsSet()) {
            done.aborted = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(curl.multi, &running) != CURLM_OK) {
            multi_failed = true;
            break;
        }
        if (running == 0) break;
        curl_waitfd wake{};
        wake.fd = stop_fd;
        wake.events = CURL_WAIT_POLLIN;
        const unsigned extra = stop_fd >= 0 ? 1u : 0u;
        // With a descriptor, the poll wakes on the stop event itself. A stop event without a
        // descriptor is checked every 50 ms. With no stop event, the timeout only bounds an idle
        // wait, since transfer activity ends the poll anyway.
        const int wait_ms = stop && stop_fd < 0 ? kStopPollMs : kIdlePollMs;
        if (curl_multi_poll(curl.multi, extra ? &wake : nullptr, extra, wait_ms, nullptr) != CURLM_OK) {
            multi_failed = true;
            break;
        }
    }

    CURLcode result = CURLE_OK;
    bool finished = false;
    int queued = 0;
    // Drains every queued message. Only a completion for this easy handle sets result, so an
    // aborted or failed loop leaves finished false.
    while (CURLMsg* message = curl_multi_info_read(curl.multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            result = message->data.result;
            finished = true;
        }
    }
    long request_size = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &request_size);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &done.status);
    done.truncated = sink.truncated;
    // Sent bytes count as reaching a server, unless the transfer finished with a code meaning it
    // never got there, such as a failed certificate check.
    done.sent = request_size > 0 && !(finished && NeverReachedServer(result));

    if (done.aborted)
        LOG_INFO(kTag, "request to %s stopped", target.c_str());
    else if (multi_failed)
        LOG_WARNING(kTag, "request to %s failed inside libcurl", target.c_str());
    else if (sink.truncated)
        LOG_WARNING(kTag, "the answer of %s is larger than %zu bytes; the rest was not read", target.c_str(),
                    sink.capacity);
    else if (finished && result != CURLE_OK)
        LOG_INFO(kTag, "request to %s: %s", target.c_str(), curl_easy_strerror(result));

    if (!done.sent) {
        // The marker is cut to the buffer size, so a buffer shorter than the marker holds only its
        // start.
        const std::size_t n = std::min(kNotSentMarker.size(), response.size());
        if (n > 0) std::memcpy(response.data(), kNotSentMarker.data(), n);
        return 0;
    }
    // An aborted or failed transfer that had already sent bytes still returns the number of body
    // bytes stored so far.
    return static_cast<std::int32_t>(sink.count);
}

}  // namespace lumora
