// The HTTP client against servers of this process on 127.0.0.1: the exact request on
// the wire, statuses, the not-sent marker, verified TLS, the proxy variables and aborts.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/stop_event.h"
#include "tests/platform/temp_folder.h"
#include "tests/update/local_http_server.h"
#include "update/http_client.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpServer;
using testing::RefusingPort;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::TestCertificate;

// Views the text's characters as bytes without copying, so the text must outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads up to the first zero byte, so it relies on the client's terminating zero and on buffers
// being zero-filled before each request.
std::string Text(const std::vector<std::uint8_t>& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.data()));
}

class HttpClientTest : public ::testing::Test {
protected:
    // The machine's own proxy settings must not steer these requests.
    ScopedEnv http_proxy_{"http_proxy", std::nullopt};
    ScopedEnv https_proxy_{"https_proxy", std::nullopt};
    ScopedEnv https_proxy_upper_{"HTTPS_PROXY", std::nullopt};
    ScopedEnv all_proxy_{"all_proxy", std::nullopt};
    ScopedEnv all_proxy_upper_{"ALL_PROXY", std::nullopt};
    ScopedEnv no_proxy_{"no_proxy", std::nullopt};
    ScopedEnv no_proxy_upper_{"NO_PROXY", std::nullopt};

    // Refills buffer_ with 1024 zero bytes so that Text can read the answer, and declares the
    // whole body as its length. The result is the count of body bytes copied, 0 when nothing
    // reached a server, or kNotStarted when the call was refused.
    std::int32_t Send(std::string_view method, const std::string& url, std::string_view body = {},
                      HttpClient::Outcome* outcome = nullptr) {
        buffer_.assign(1024, 0);
        return client_.HttpRequest(method, url, Bytes(body), static_cast<std::int32_t>(body.size()), buffer_,
                                   nullptr, outcome);
    }

    // Kept across the requests of one test, so its Settings carry over from call to call.
    HttpClient client_;
    std::vector<std::uint8_t> buffer_;
};

TEST_F(HttpClientTest, PostCarriesTheHeadersAndTheBodyExactly) {
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    server.Answer(200, R"({"name":"KB"})");
    // The update request counts its terminating zero byte.
    const std::string body("app_key=ZELKO_1_HT_KB_2&version=104\0", 36);
    HttpClient::Outcome outcome;
    // 13 is the length of the JSON answer.
    EXPECT_EQ(Send("Post", server.Url("/api/updates"), body, &outcome), 13);
    EXPECT_EQ(Text(buffer_), R"({"name":"KB"})");
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.status, 200);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& head = requests[0].head;
    EXPECT_EQ(requests[0].RequestLine(), "POST /api/updates HTTP/1.1");
    EXPECT_NE(head.find("\r\nContent-Length: 36\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << head;
    // The Accept header goes out with no space after the colon; the check below shows no second,
    // conventionally spaced Accept header is added.
    EXPECT_NE(head.find("\r\nAccept:application/prs.Zelko.v1+json\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: WinHTTP Client/1.0\r\n"), std::string::npos) << head;
    // No Expect header, so the body is sent right after the head without waiting for an interim
    // answer.
    EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
    EXPECT_EQ(head.find("Accept: "), std::string::npos) << "a second Accept header\n" << head;
    EXPECT_EQ(requests[0].body, body);
}

TEST_F(HttpClientTest, MethodsAndArgumentsThatStartNoRequest) {
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    server.Answer(404, "missing");

    // Any case of the two verbs is sent upper case; a GET still says its length is 0.
    EXPECT_EQ(Send("post", server.Url("/a")), 7);
    EXPECT_EQ(Send("get", server.Url("/b?x=1")), 7);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].RequestLine(), "POST /a HTTP/1.1");
    EXPECT_NE(requests[0].head.find("\r\nContent-Length: 0\r\n"), std::string::npos);
    EXPECT_EQ(requests[1].RequestLine(), "GET /b?x=1 HTTP/1.1");
    EXPECT_NE(requests[1].head.find("\r\nContent-Length: 0\r\n"), std::string::npos);
    EXPECT_NE(requests[1].head.find("\r\nAccept:application/prs.Zelko.v1+json\r\n"), std::string::npos);

    struct Case {
        const char* method;
        std::string url;
        std::int32_t length;  // of the 4-byte body
    };
    // Each case is refused before any connection is made: a verb other than GET or POST, an empty
    // URL, a negative length, or a length past the 4-byte body.
    const Case refused[] = {
        {"PUT", server.Url("/c"), 0},
        {"GETX", server.Url("/c"), 0},
        {"POST", "", 0},
        {"POST", server.Url("/c"), -1},
        {"POST", server.Url("/c"), 5},
    };
    for (const Case& c : refused) {
        std::vector<std::uint8_t> buffer(64, 0xAB);
        EXPECT_EQ(client_.HttpRequest(c.method, c.url, Bytes("body"), c.length, buffer), HttpClient::kNotStarted)
            << c.method << " " << c.url << " " << c.length;
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(64, 0xAB)) << "the buffer must stay untouched";
    }
    // Only the two accepted requests ever connected.
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(HttpClientTest, ErrorStatusBodiesAreDataAndLongBodiesAreCut) {
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    server.Answer(404, "<html>no such page</html>");
    HttpClient::Outcome outcome;
    // An error status still returns its body, here 25 bytes, as data.
    EXPECT_EQ(Send("GET", server.Url("/missing"), {}, &outcome), 25);
    EXPECT_EQ(Text(buffer_), "<html>no such page</html>");
    EXPECT_EQ(outcome.status, 404);
    EXPECT_TRUE(outcome.sent);

    // One byte always stays free for the terminating zero.
    server.Answer(200, std::string(100, 'x'));
    std::vector<std::uint8_t> small(16, 0);
    EXPECT_EQ(client_.HttpRequest("GET", server.Url("/big"), {}, 0, small, nullptr, &outcome), 15);
    EXPECT_TRUE(outcome.truncated);
    EXPECT_EQ(Text(small), std::string(15, 'x'));
}

TEST_F(HttpClientTest, NoServerGivesTheNotSentMarker) {
    RefusingPort refusing;
    struct Case {
        std::string url;
    };
    // A refused port, an unsupported scheme, an unclosed IPv6 bracket and text that is no URL all
    // give the not-sent result.
    const Case cases[] = {{refusing.Url("/api/updates")}, {"ftp://127.0.0.1/"}, {"http://[::1"}, {"no url at all"}};
    for (const Case& c : cases) {
        buffer_.assign(32, 0);
        HttpClient::Outcome outcome;
        EXPECT_EQ(client_.HttpRequest("POST", c.url, Bytes("x"), 1, buffer_, nullptr, &outcome), 0) << c.url;
        EXPECT_FALSE(outcome.sent) << c.url;
        EXPECT_EQ(std::string(buffer_.begin(), buffer_.begin() + 14), "NO_LINK_SERVER") << c.url;
        // The 14-byte marker is written with no zero of its own, and the other 18 of the 32 bytes
        // stay zero.
        EXPECT_EQ(std::vector<std::uint8_t>(buffer_.begin() + 14, buffer_.end()), std::vector<std::uint8_t>(18, 0));
    }
}

TEST_F(HttpClientTest, TlsCertificatesAndNamesAreVerified) {
    TempFolder folder;
    // Saves a PEM into the temporary folder and returns the path for caFile.
    auto write = [&](const std::string& name, const std::string& pem) {
        std::ofstream(folder / name) << pem;
        return (folder / name).string();
    };
    const TestCertificate good = TestCertificate::Make();
    const TestCertificate other_name = TestCertificate::Make("IP:127.0.0.2");
    const TestCertificate expired = TestCertificate::Make("IP:127.0.0.1", -30, -1);
    ASSERT_FALSE(good.certPem.empty());

    struct Case {
        const char* what;
        const TestCertificate* served;
        const TestCertificate* trusted;  // null: the system's authorities
        bool read;
    };
    const Case cases[] = {
        {"self-signed, not trusted", &good, nullptr, false},
        {"trusted by the test", &good, &good, true},
        {"issued for another address", &other_name, &other_name, false},
        {"expired", &expired, &expired, false},
    };
    for (const Case& c : cases) {
        LocalHttpServer server;
        ASSERT_TRUE(server.Start(c.served)) << c.what;
        server.Answer(200, R"({"name":"AP"})");
        // Each case starts from a reset client before its own trust file, if any, is set.
        client_.ResetHttpClient();
        if (c.trusted) client_.Settings().caFile = write(std::string(c.what) + ".pem", c.trusted->certPem);
        HttpClient::Outcome outcome;
        const std::int32_t result = Send("POST", server.Url("/api/updates"), "k=v", &outcome);
        // Every case opens exactly one connection; a failed verification ends it before any
        // request is read, which yields the not-sent marker.
        EXPECT_EQ(server.Connections(), 1) << c.what;
        if (c.read) {
            EXPECT_EQ(result, 13) << c.what;
            EXPECT_EQ(Text(buffer_), R"({"name":"AP"})") << c.what;
            EXPECT_EQ(server.Requests().size(), 1u) << c.what;
        } else {
            EXPECT_EQ(result, 0) << c.what;
            EXPECT_EQ(Text(buffer_), "NO_LINK_SERVER") << c.what;
            EXPECT_FALSE(outcome.sent) << c.what;
            EXPECT_TRUE(server.Requests().empty()) << c.what;
        }
    }
}

TEST_F(HttpClientTest, ProxyVariablesAreHonouredAndNoProxyIsRespected) {
    LocalHttpServer origin, proxy;
    ASSERT_TRUE(origin.Start());
    ASSERT_TRUE(proxy.Start());
    origin.Answer(200, "direct");
    proxy.Answer(200, "proxied");
    const std::string url = origin.Url("/api/updates");

    {
        // Through the proxy, the request line carries the absolute origin URL rather than just the
        // path.
        ScopedEnv through("http_proxy", proxy.Url());
        EXPECT_EQ(Send("POST", url, "a=1"), 7);
        EXPECT_EQ(Text(buffer_), "proxied");
        ASSERT_EQ(proxy.Requests().size(), 1u);
        EXPECT_EQ(proxy.Requests()[0].RequestLine(), "POST " + url + " HTTP/1.1");
        EXPECT_EQ(proxy.Requests()[0].body, "a=1");

        // no_proxy naming the origin host sends the request directly although http_proxy is still
        // set; 6 is the length of "direct".
        ScopedEnv bypass("no_proxy", "127.0.0.1");
        EXPECT_EQ(Send("POST", url, "a=2"), 6);
        EXPECT_EQ(Text(buffer_), "direct");
    }
    // Once the block ends, each server has seen exactly one request.
    EXPECT_EQ(proxy.Requests().size(), 1u);
    ASSERT_EQ(origin.Requests().size(), 1u);
    EXPECT_EQ(origin.Requests()[0].RequestLine(), "POST /api/updates HTTP/1.1");

    // A proxy that cannot be reached: nothing reached a server.
    RefusingPort dead;
    ScopedEnv broken("http_proxy", dead.Url());
    // An unreachable proxy gives 0 and the marker, with no fallback to a direct connection, since
    // the origin's count stays at one.
    EXPECT_EQ(Send("POST", url, "a=3"), 0);
    EXPECT_EQ(Text(buffer_), "NO_LINK_SERVER");
    EXPECT_EQ(origin.Requests().size(), 1u);
}

TEST_F(HttpClientTest, AStopEndsAHungRequestWithoutWaitingForItsTimeOut) {
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    server.Hang();
    StopEvent stop;
    // Only the stop can end this request: the time-outs are an hour.
    client_.Settings().receiveTimeoutMs = 3600 * 1000;
    client_.Settings().sendTimeoutMs = 3600 * 1000;
    buffer_.assign(64, 0);
    HttpClient::Outcome outcome;
    auto request = std::async(std::launch::async, [&] {
        return client_.HttpRequest("POST", server.Url("/api/updates"), Bytes("x=1"), 3, buffer_, &stop, &outcome);
    });
    // Waits until the server holds the request, so the stop lands on a request already sent, which
    // is why sent is true.
    ASSERT_TRUE(server.WaitForRequests(1));
    const auto stopped_at = std::chrono::steady_clock::now();
    stop.Set();
    ASSERT_EQ(request.wait_for(5s), std::future_status::ready) << "the stop did not end the request";
    const auto took = std::chrono::steady_clock::now() - stopped_at;
    // An aborted request returns 0 and sets aborted.
    EXPECT_EQ(request.get(), 0);
    EXPECT_TRUE(outcome.aborted);
    EXPECT_TRUE(outcome.sent);
    // The abort delay is recorded for the report, not asserted.
    RecordProperty("abort_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));

    // Already stopped: nothing is sent at all.
    EXPECT_EQ(client_.HttpRequest("POST", server.Url("/again"), {}, 0, buffer_, &stop, &outcome), 0);
    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(Text(buffer_), "NO_LINK_SERVER");
}

}  // namespace
}  // namespace lumora
