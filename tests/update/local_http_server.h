/*
 * Serves scripted HTTP replies to tests from a background thread and keeps a copy of every
 * request. TestCertificate::Make yields PEM text; Start turns it into the SSL_CTX, binds the
 * listening socket, and only then launches the thread that runs Serve. Serve accepts a connection
 * and hands it to Handle, which parses one request, records it under the mutex, wakes
 * WaitForRequests, runs a copy of the handler outside the lock and writes the reply. The wake_
 * eventfd is shared by every blocking wait on that thread, so the single write in Stop ends accept
 * waits, reads and hangs alike, and Stop only then joins and closes.
 */
#pragma once
// Test helpers: an HTTP server on 127.0.0.1 and an ephemeral port, in this process,
// optionally over TLS with a throw-away certificate made here for 127.0.0.1. It serves
// one connection at a time on its own thread, records every request as it came on the
// wire and answers with what the test's handler says: a reply, or no reply at all (a
// hung server) until the server stops. Nothing here ever talks to another address.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumora::testing {

// A self-signed certificate for 127.0.0.1 (subject alternative name IP:127.0.0.1
// unless another one is given), valid from `from_days` to `to_days` around now.
struct TestCertificate {
    // PEM text of the certificate; both strings stay empty when key or certificate creation fails,
    // and MakeTlsContext then cannot parse them, so Start returns false.
    std::string certPem;
    std::string keyPem;

    // Validity offsets are whole days from now; with the defaults notBefore is 1 × 86400 s in the
    // past and notAfter 30 × 86400 s ahead, and a negative to_days yields an already expired
    // certificate.
    static TestCertificate Make(const char* alt_name = "IP:127.0.0.1", long from_days = -1, long to_days = 30) {
        TestCertificate out;
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        if (!key || !cert) return out;
        // The value 2 is X.509 version 3 (the field is zero-based), which the extensions added
        // below require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), from_days * 24 * 3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), to_days * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer set to the subject name makes the certificate self-issued; the same key signs it
        // below.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // Both issuer and subject are this certificate, so extension values are resolved against
        // itself.
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // An extension whose text OpenSSL rejects is skipped rather than failing, so a malformed
        // alt_name yields a certificate without a subject alternative name.
        for (const auto& [nid, value] : {std::pair<int, const char*>{NID_subject_alt_name, alt_name},
                                         {NID_basic_constraints, "critical,CA:TRUE"}}) {
            if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
                X509_add_ext(cert, ext, -1);
                X509_EXTENSION_free(ext);
            }
        }
        // Signing comes after every field and extension is set, since any later change would not
        // be covered by the signature.
        X509_sign(cert, key, EVP_sha256());
        // Writes into a memory BIO and copies the bytes out before freeing it, because
        // BIO_get_mem_data only points into the BIO's own buffer.
        auto pem = [](auto write) {
            BIO* bio = BIO_new(BIO_s_mem());
            write(bio);
            char* data = nullptr;
            const long size = BIO_get_mem_data(bio, &data);
            std::string text(data, static_cast<size_t>(size));
            BIO_free(bio);
            return text;
        };
        out.certPem = pem([&](BIO* bio) { PEM_write_bio_X509(bio, cert); });
        // The private key is written unencrypted (no cipher, no passphrase), so MakeTlsContext can
        // read it back with null callbacks.
        out.keyPem = pem([&](BIO* bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
        X509_free(cert);
        EVP_PKEY_free(key);
        return out;
    }
};

class LocalHttpServer {
public:
    // One parsed request; head ends with the last header's CRLF but not the blank line that
    // follows it.
    struct Request {
        std::string head;  // request line and headers, as received
        std::string body;
        // The first line up to CRLF; since head always ends in CRLF, the search never fails for a
        // request recorded by Handle.
        std::string RequestLine() const { return head.substr(0, head.find("\r\n")); }
    };
    struct Reply {
        int status = 200;
        std::string body = "{}";
        bool hang = false;  // read the request, then answer nothing until the server stops
    };
    using Handler = std::function<Reply(const Request&)>;

    LocalHttpServer() = default;
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Listens on 127.0.0.1:0; over TLS when a certificate is given.
    bool Start(const TestCertificate* tls = nullptr) {
        // The TLS context is built first so a bad certificate fails before any socket exists; fds
        // opened before a later failure are closed by Stop, which the destructor also runs.
        if (tls && !MakeTlsContext(*tls)) return false;
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Stop writes to this counter and nothing ever reads it back, so once stopping it stays
        // readable for every later poll.
        wake_ = eventfd(0, EFD_CLOEXEC);
        if (listen_ < 0 || wake_ < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listen_, 8) != 0 ||
            getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        // Binding port 0 lets the kernel pick the port; getsockname reports it, so Port and Url
        // are valid as soon as Start returns.
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "test:http");
            // TLS writes to a client that has gone raise SIGPIPE on this thread: kept pending, never delivered.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            Serve();
        });
        return true;
    }

    // Order matters: wake the thread, join it, and only then close the fds and free ctx_, which
    // the thread may still be using. A second call finds wake_ at -1 and nothing joinable, so
    // repeating it is harmless.
    void Stop() {
        if (wake_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = write(wake_, &one, sizeof one);
        }
        if (thread_.joinable()) thread_.join();
        for (int* fd : {&listen_, &wake_})
            if (*fd >= 0) close(*fd), *fd = -1;
        if (ctx_) SSL_CTX_free(ctx_), ctx_ = nullptr;
    }

    int Port() const { return port_; }
    // The scheme follows ctx_, so after Stop the URL reads http even for a server that ran over
    // TLS.
    std::string Url(const std::string& path = "/") const {
        return std::string(ctx_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Replacing the handler takes effect for the next recorded request; a request already past
    // recording keeps the copy it took.
    void SetHandler(Handler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    void Answer(int status, std::string body) {
        SetHandler([status, body](const Request&) { return Reply{status, body, false}; });
    }
    void Hang() {
        // Status and body are ignored once hang is set.
        SetHandler([](const Request&) { return Reply{0, {}, true}; });
    }

    // Returns a copy taken under the lock, so the caller can inspect it while the server thread
    // keeps appending.
    std::vector<Request> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Connections accepted, whether a request came or not (TLS handshakes that failed too).
    int Connections() const { return connections_.load(); }
    // True once `count` requests have arrived.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const {
        // Pairs with the notify in Handle; on timeout wait_for returns the predicate's value, so a
        // late but complete arrival still counts as true.
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
    }

private:
    // ctx_ stays assigned even when loading fails and is freed by Stop. SSL_CTX_use_certificate
    // and SSL_CTX_use_PrivateKey take their own references, so the local objects are freed here
    // either way.
    bool MakeTlsContext(const TestCertificate& tls) {
        ctx_ = SSL_CTX_new(TLS_server_method());
        if (!ctx_) return false;
        BIO* cert_bio = BIO_new_mem_buf(tls.certPem.data(), static_cast<int>(tls.certPem.size()));
        BIO* key_bio = BIO_new_mem_buf(tls.keyPem.data(), static_cast<int>(tls.keyPem.size()));
        X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
        EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
        const bool ok = cert && key && SSL_CTX_use_certificate(ctx_, cert) == 1 && SSL_CTX_use_PrivateKey(ctx_, key) == 1;
        X509_free(cert);
        EVP_PKEY_free(key);
        BIO_free(cert_bio);
        BIO_free(key_bio);
        return ok;
    }

    // Waits until `fd` is readable; false when the server is stopping.
    bool WaitReadable(int fd) const {
        // The wake fd is checked before the data fd, so a stop wins even when both are ready at
        // once.
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
        for (;;) {
            const int n = poll(fds, 2, -1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || (fds[1].revents & POLLIN)) return false;
            // Any event on fd, including an error or hang-up, counts as readable so that the read
            // that follows reports the condition.
            if (fds[0].revents) return true;
        }
    }

    // Strictly one connection at a time: the next accept waits until Handle returns, so a hanging
    // reply blocks all later clients.
    void Serve() {
        for (;;) {
            if (!WaitReadable(listen_)) return;
            const int conn = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0) continue;
            // Counted before the TLS handshake, so connections that never produce a request also
            // show in Connections.
            ++connections_;
            timeval limit{5, 0};  // a client that stalls a handshake cannot hold the server forever
            // With these timeouts a silent peer makes recv, SSL_read or SSL_accept fail after 5 s
            // instead of blocking, and Handle treats that failure like a closed connection.
            setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            setsockopt(conn, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            SSL* ssl = nullptr;
            if (ctx_) {
                ssl = SSL_new(ctx_);
                SSL_set_fd(ssl, conn);
                if (SSL_accept(ssl) != 1) {
                    // Clearing the thread's OpenSSL error queue keeps a failed handshake from
                    // leaving errors for later calls on this thread.
                    ERR_clear_error();
                    SSL_free(ssl);
                    close(conn);
                    continue;
                }
            }
            const bool go_on = Handle(conn, ssl);
            if (ssl) {
                // A one-way close_notify: the server does not wait for the client's reply before
                // closing.
                SSL_shutdown(ssl);
                SSL_free(ssl);
            }
            close(conn);
            if (!go_on) return;
        }
    }

    // One request and its answer; false when the server is stopping.
    bool Handle(int conn, SSL* ssl) {
        std::string data;
        // SSL_pending is consulted first because bytes already decrypted inside OpenSSL will not
        // make the socket readable again, and waiting on poll would stall.
        auto read_more = [&]() -> bool {
            if (!(ssl && SSL_pending(ssl) > 0) && !WaitReadable(conn)) return false;
            char buffer[4096];
            const int n = ssl ? SSL_read(ssl, buffer, sizeof buffer)
                              : static_cast<int>(recv(conn, buffer, sizeof buffer, 0));
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
            return true;
        };
        size_t end = std::string::npos;
        while ((end = data.find("\r\n\r\n")) == std::string::npos)
            if (!read_more()) return !Stopping();
        Request request;
        request.head = data.substr(0, end + 2);
        size_t body_length = 0;
        // Only these two exact spellings are recognised; any other casing leaves the body length
        // at 0. std::stoul skips the leading space and stops at the CR, e.g. "Content-Length:
        // 17\r\n" gives 17.
        for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
            const size_t at = request.head.find(name);
            if (at != std::string::npos) body_length = std::stoul(request.head.substr(at + std::strlen(name)));
        }
        // The headers occupy end + 4 bytes including the blank line; e.g. end 40 with a 17-byte
        // body needs 61 bytes in data. Bytes beyond that are dropped, so one connection carries
        // one request.
        while (data.size() < end + 4 + body_length)
            if (!read_more()) return !Stopping();
        request.body = data.substr(end + 4, body_length);
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            // The request is recorded before the handler runs, so WaitForRequests returns even
            // when the handler then hangs.
            requests_.push_back(request);
            // The handler is copied under the lock and called outside it, so a slow handler never
            // blocks Requests, SetHandler or WaitForRequests.
            handler = handler_;
        }
        arrived_.notify_all();
        // With no handler set, the default Reply answers 200 with "{}".
        const Reply reply = handler ? handler(request) : Reply{};
        if (reply.hang) {
            // The connection stays open and unanswered until Stop writes to wake_; returning false
            // then ends Serve.
            pollfd stop{wake_, POLLIN, 0};
            while (poll(&stop, 1, -1) < 0 && errno == EINTR) {
            }
            return false;
        }
        // Always sent as JSON with Connection: close, whatever the body holds; e.g. status 404
        // with a 28-byte body produces "HTTP/1.1 404 Not Found ... Content-Length: 28".
        const std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) +
                                 "\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        size_t sent = 0;
        while (sent < text.size()) {
            const int n = ssl ? SSL_write(ssl, text.data() + sent, static_cast<int>(text.size() - sent))
                              : static_cast<int>(send(conn, text.data() + sent, text.size() - sent, MSG_NOSIGNAL));
            // A failed or timed-out write ends sending quietly; the server still carries on with
            // the next connection.
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // A zero-timeout poll of the wake fd, which stays readable once Stop has written to it.
    bool Stopping() const {
        pollfd stop{wake_, POLLIN, 0};
        return poll(&stop, 1, 0) > 0;
    }

    // Codes without an entry get the generic phrase "Status".
    static const char* Reason(int status) {
        switch (status) {
            case 200: return "OK";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            default: return "Status";
        }
    }

    // Descriptors use -1 as "not open"; Stop relies on this to close only what Start opened.
    int listen_ = -1;
    int wake_ = -1;
    int port_ = 0;
    // Null means plain HTTP; Serve and Url both branch on it.
    SSL_CTX* ctx_ = nullptr;
    std::thread thread_;
    // Atomic because the server thread increments it while the test thread reads it.
    std::atomic<int> connections_{0};
    // Guards handler_ and requests_; mutable so the const readers can lock it.
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    Handler handler_;
    std::vector<Request> requests_;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening, for as long as it lives.
class RefusingPort {
public:
    // Bound but never listening, so connects to the port are refused while this object keeps any
    // other socket from taking it; if socket or bind fails, port_ stays 0.
    RefusingPort() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        if (fd_ >= 0) close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    // Always plain http; there is never a server to answer TLS here.
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace lumora::testing
