/*
 * Runs the bus server on one background thread. That thread polls a stop event, an eventfd used to
 * wake it, the listening Unix stream socket and every connected client. Each Client holds a
 * decoder for incoming bytes and an output queue. Under mutex_ the thread reads and decodes
 * frames, requires a Hello first and answers it with a Welcome, and collects Messages, Posts and
 * Requests into an Inbox. It then releases mutex_ and passes the Inbox to the handlers, so
 * handlers and other threads can call Reply, SendTo or Broadcast; these queue encoded bytes under
 * mutex_ and wake the thread to write them. A client is dropped on a protocol error, on an output
 * backlog over the limit, or when a Hello or a started frame does not arrive within the stall
 * timeout.
 */
#include "platform/bus_server.h"

#include "platform/bus_frame_decoder.h"
#include "platform/logger.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lumora {
namespace {

constexpr const char* kTag = "bus";
using Clock = std::chrono::steady_clock;

// Refuses an empty path and any path that, together with its terminating NUL, would not fit in
// sun_path. Copying size()+1 bytes includes that NUL.
bool FillAddress(const std::filesystem::path& path, sockaddr_un& address) {
    const std::string& text = path.native();
    if (text.empty() || text.size() >= sizeof address.sun_path) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

struct BusServer::Client {
    // Each client's decoder accepts payloads up to kMaxClientPayload, the limit for frames sent
    // from client to server.
    Client(int socket, std::uint64_t number) : fd(socket), id(number), decoder(BusFrame::kMaxClientPayload) {}
    int fd;
    std::uint64_t id;
    std::string name;
    bool greeted = false;
    BusFrameDecoder decoder;
    std::vector<std::uint8_t> out;
    // out from outAt onward is the unsent part. The sent prefix is erased lazily by Queue, or
    // cleared when WriteTo empties the queue.
    std::size_t outAt = 0;
    // Counts the Posts and Requests received but not yet answered through Reply; it is capped by
    // limits_.maxPendingRequests.
    std::size_t pendingRequests = 0;
    // Start of the current wait for a Hello or for the rest of a frame.
    Clock::time_point stallSince = Clock::now();
    // Starts true with stallSince set at construction, so a connection that never sends a Hello
    // runs out its stall timeout.
    bool stalling = true;
    std::string dropReason;  // set by other threads; the bus thread drops the client

    // Shows a client that has not yet been greeted as #id, and a named one as name #id, since
    // several clients may share a name.
    std::string Label() const { return name.empty() ? "#" + std::to_string(id) : name + " #" + std::to_string(id); }
};

struct BusServer::Inbox {
    struct Delivery {
        BusMessage message;
        std::optional<std::uint32_t> post;  // the request id of a Post
    };
    // The bus thread fills these while it holds mutex_ and hands them to Deliver after releasing
    // the lock.
    std::vector<Delivery> messages;
    std::vector<BusRequest> requests;
};

BusServer::BusServer() : BusServer(Limits{}) {}

// readBuffer_ is one decoder chunk long, which is the most a single recv reads.
BusServer::BusServer(Limits limits) : limits_(limits), readBuffer_(BusFrameDecoder::kMaxChunk) {}

BusServer::~BusServer() { Stop(); }

// handlerMutex_ lets a handler be replaced while the bus thread runs; Deliver works on copies.
void BusServer::SetMessageHandler(MessageHandler handler) {
    std::lock_guard lock(handlerMutex_);
    onMessage_ = std::move(handler);
}

void BusServer::SetRequestHandler(RequestHandler handler) {
    std::lock_guard lock(handlerMutex_);
    onRequest_ = std::move(handler);
}

bool BusServer::Start() { return Start(Paths::BusSocketFile()); }

// On every failure this sets error_, closes whatever it had opened and returns false.
bool BusServer::Start(const std::filesystem::path& socketPath) {
    error_.clear();
    // listenFd_ stays set from a successful Start until Stop or CloseAll, even if the thread has
    // ended.
    if (thread_.Running() || listenFd_ >= 0) {
        error_ = "the bus is already running";
        return false;
    }
    sockaddr_un address{};
    if (!FillAddress(socketPath, address)) {
        error_ = socketPath.empty() ? "no runtime folder for the bus socket"
                                    : "bus socket path is too long: " + socketPath.string();
        LOG_ERROR(kTag, "%s", error_.c_str());
        return false;
    }

    struct stat st {};
    // Uses lstat rather than stat so that a symlink at the path is reported as not a socket
    // instead of being followed.
    if (lstat(socketPath.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error_ = socketPath.string() + " exists and is not a socket";
            LOG_ERROR(kTag, "%s", error_.c_str());
            return false;
        }
        // A socket that still answers belongs to a live server: never take it over.
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (probe >= 0) {
            // EAGAIN or EINPROGRESS from a non-blocking connect also mean something is listening.
            // Any other failure, such as ECONNREFUSED, or a probe socket that cannot be created,
            // makes the file count as stale.
            int rc = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            int saved = errno;
            close(probe);
            if (rc == 0 || saved == EAGAIN || saved == EINPROGRESS) {
                error_ = "another server answers on " + socketPath.string();
                LOG_ERROR(kTag, "%s", error_.c_str());
                return false;
            }
        }
        LOG_INFO(kTag, "removing stale socket %s", socketPath.c_str());
        // ENOENT means the file is already gone, which is the result the unlink wanted.
        if (unlink(socketPath.c_str()) != 0 && errno != ENOENT) {
            error_ = "cannot remove stale socket " + socketPath.string() + ": " + std::strerror(errno);
            LOG_ERROR(kTag, "%s", error_.c_str());
            return false;
        }
    }

    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error_ = std::string("cannot create the bus socket: ") + std::strerror(errno);
        LOG_ERROR(kTag, "%s", error_.c_str());
        return false;
    }
    // The runtime folder is private, so the moment between bind and chmod exposes nothing.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(socketPath.c_str(), 0600) != 0 || listen(fd, 16) != 0 || stat(socketPath.c_str(), &st) != 0) {
        // errno belongs to whichever of bind, chmod, listen or stat failed first, because the ||
        // chain stops there.
        error_ = "cannot listen on " + socketPath.string() + ": " + std::strerror(errno);
        LOG_ERROR(kTag, "%s", error_.c_str());
        close(fd);
        return false;
    }
    // Other threads write to this eventfd to interrupt the bus thread's poll when they queue
    // output.
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        error_ = std::string("cannot create the bus wake-up event: ") + std::strerror(errno);
        LOG_ERROR(kTag, "%s", error_.c_str());
        close(fd);
        // The socket file was already bound, so it is removed here by hand; after this point
        // CloseAll removes it.
        unlink(socketPath.c_str());
        return false;
    }
    socketPath_ = socketPath;
    // Records the inode from the stat after listen. CloseAll compares against it before unlinking,
    // so a socket that another server later binds at the same path is left alone.
    socketInode_ = st.st_ino;
    listenFd_ = fd;
    {
        std::lock_guard lock(mutex_);
        // Wake reads wakeFd_ under mutex_ from other threads, so the new descriptor is published
        // under the same lock.
        wakeFd_ = wake;
    }
    // Cleared before the thread starts, so a flag left by an earlier Stop does not end the new
    // loop at once.
    stopping_ = false;
    if (!thread_.Start([this](const StopEvent& stop) { Run(stop); })) {
        error_ = "cannot start the bus thread";
        CloseAll();
        return false;
    }
    LOG_INFO(kTag, "serving on %s", socketPath.c_str());
    return true;
}

void BusServer::Stop() {
    // The bus thread cannot join itself. A handler that calls Stop therefore only makes the loop
    // end after the current pass, and the owner must still call Stop to close the sockets.
    if (busThread_.load() == std::this_thread::get_id()) {
        LOG_ERROR(kTag, "Stop called from a bus handler; the bus ends when its owner stops it");
        stopping_ = true;
        return;
    }
    // The server was never started or is already stopped.
    if (listenFd_ < 0) return;
    stopping_ = true;
    {
        std::lock_guard lock(mutex_);
        // Wakes a poll that may be waiting with no timeout, so the thread notices stopping_.
        Wake();
    }
    thread_.Stop();
    // Runs only after the thread has ended, so no poll is still using the descriptors being
    // closed.
    CloseAll();
    LOG_INFO(kTag, "stopped");
}

bool BusServer::Running() const { return thread_.Running(); }

void BusServer::CloseAll() {
    std::lock_guard lock(mutex_);
    for (auto& [id, client] : clients_) {
        // One last non-blocking try, so a reply queued just before the stop (to the
        // request that ended the program) is not lost.
        if (client->outAt < client->out.size()) WriteTo(*client);
        close(client->fd);
    }
    clients_.clear();
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
        // Remove the socket only if it is still the one we bound.
        struct stat st {};
        if (lstat(socketPath_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == socketInode_)
            unlink(socketPath_.c_str());
    }
}

// Every caller in this file holds mutex_, which keeps wakeFd_ open during the write. The eventfd
// only needs a non-zero counter, so a failed write leaves it readable all the same.
void BusServer::Wake() {
    if (wakeFd_ < 0) return;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void BusServer::Run(const StopEvent& stop) {
    // Recorded so that Stop can recognise a call made from a handler on this thread.
    busThread_ = std::this_thread::get_id();
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    while (!stopping_ && !stop.IsSet()) {
        fds.clear();
        ids.clear();
        // Slots 0, 1 and 2 hold the stop event, the wake eventfd and the listener. Client i sits
        // at slot i + 3, and ids[i] names it.
        fds.push_back({stop.PollFd(), POLLIN, 0});
        fds.push_back({wakeFd_, POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        // -1 makes poll wait without limit. It becomes the shortest stall deadline among the
        // clients, or 0 when some client is marked for dropping.
        int timeout = -1;
        {
            std::lock_guard lock(mutex_);
            auto now = Clock::now();
            for (auto& [id, client] : clients_) {
                short events = POLLIN;
                if (client->outAt < client->out.size()) events |= POLLOUT;
                fds.push_back({client->fd, events, 0});
                ids.push_back(id);
                if (client->stalling || !client->dropReason.empty()) {
                    // ceil rounds up so poll does not return a fraction of a millisecond before
                    // the deadline. Example: with a 5 s stall timeout and 3.2 s already passed, ms
                    // is 1800; an overdue client gives 0.
                    auto left = std::chrono::ceil<std::chrono::milliseconds>(client->stallSince +
                                                                             limits_.stallTimeout - now);
                    int ms = client->dropReason.empty() ? static_cast<int>(std::max<long long>(0, left.count())) : 0;
                    timeout = timeout < 0 ? ms : std::min(timeout, ms);
                }
            }
        }
        // poll runs without mutex_, so other threads can queue output and call Wake in the
        // meantime.
        int ready = poll(fds.data(), fds.size(), timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            LOG_ERROR(kTag, "poll failed: %s; the bus stops", std::strerror(errno));
            break;
        }
        // Checked again so that a stop arriving during poll is not followed by more reads.
        if (stopping_ || stop.IsSet()) break;
        if (fds[1].revents & POLLIN) {
            std::uint64_t value = 0;
            // Reading resets the eventfd counter to zero, so the next poll blocks again.
            [[maybe_unused]] ssize_t n = read(wakeFd_, &value, sizeof value);
        }
        if (fds[2].revents & POLLIN) AcceptClients();

        Inbox inbox;
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < ids.size(); ++i) {
                short revents = fds[i + 3].revents;
                if (revents == 0) continue;
                // Clients are looked up by id, and an id no longer in clients_ is skipped.
                auto it = clients_.find(ids[i]);
                if (it == clients_.end()) continue;
                Client& client = *it->second;
                if (revents & (POLLIN | POLLHUP | POLLERR)) {
                    if (!ReadFrom(client, inbox)) continue;  // already dropped
                }
                // Runs after the read. A send error other than EAGAIN ends the client.
                if ((revents & POLLOUT) && !WriteTo(client)) Drop(client.id, "write failed", true);
            }
            auto now = Clock::now();
            // The clients to drop are collected first and dropped afterwards, because Drop erases
            // from clients_ and would break the loop over it.
            std::vector<std::pair<std::uint64_t, std::string>> doomed;
            for (auto& [id, client] : clients_) {
                // A marked client is dropped with its stored reason. A stalled one is dropped once
                // its timeout passes, with the reason "no hello" if it never greeted, or a frame
                // whose rest did not arrive if it did.
                if (!client->dropReason.empty())
                    doomed.emplace_back(id, client->dropReason);
                else if (client->stalling && now - client->stallSince >= limits_.stallTimeout)
                    doomed.emplace_back(id, client->greeted ? "frame left incomplete" : "no hello");
            }
            for (auto& [id, reason] : doomed) Drop(id, reason, true);
        }
        // Handlers run outside mutex_, so they may call Reply, SendTo or Broadcast, each of which
        // takes that lock.
        Deliver(inbox);
    }
    busThread_ = std::thread::id{};
}

void BusServer::AcceptClients() {
    // Accepts until the backlog is empty; the listener is non-blocking, so EAGAIN ends the loop
    // through the return.
    for (;;) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            if (errno == EMFILE || errno == ENFILE) {
                LOG_ERROR(kTag, "cannot accept a client: %s", std::strerror(errno));
                // The listener stays readable; do not spin on it.
                usleep(10000);
            }
            return;
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        // SO_PEERCRED gives the connecting process's credentials. Only the same effective user or
        // root may join; if getsockopt fails, the log shows the zeroed uid.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || (peer.uid != geteuid() && peer.uid != 0)) {
            LOG_WARNING(kTag, "refused a client of another user (uid %u)", static_cast<unsigned>(peer.uid));
            close(fd);
            continue;
        }
        std::lock_guard lock(mutex_);
        // The limit counts greeted and ungreeted clients alike.
        if (clients_.size() >= limits_.maxClients) {
            LOG_WARNING(kTag, "refused a client: already %zu clients", clients_.size());
            close(fd);
            continue;
        }
        // Ids come from a counter that only goes up, so an id a handler still holds does not name
        // a later client.
        std::uint64_t id = nextId_++;
        clients_.emplace(id, std::make_unique<Client>(fd, id));
        LOG_DEBUG(kTag, "client #%llu connected (pid %d)", static_cast<unsigned long long>(id), peer.pid);
    }
}

// Returns false when the client was dropped or marked for dropping. After a drop the reference is
// invalid, because Drop destroys the Client.
bool BusServer::ReadFrom(Client& client, Inbox& inbox) {
    // A few chunks per wake-up, so one busy client cannot starve the others.
    for (int round = 0; round < 4; ++round) {
        // One read can bring several frames or only part of one; all of it goes to this client's
        // own decoder.
        ssize_t n = recv(client.fd, readBuffer_.data(), readBuffer_.size(), MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            if (errno != ECONNRESET) {
                Drop(client.id, std::string("read failed: ") + std::strerror(errno), true);
                return false;
            }
            // A peer that closes with our bytes unread resets the connection: an end all the same.
        }
        // n == 0 is an orderly close; ECONNRESET also arrives here, with n < 0.
        if (n <= 0) {
            // Bytes of an unfinished frame at close are logged as a fault, while a close between
            // frames is logged as normal.
            if (client.decoder.Buffered() > 0)
                Drop(client.id, "connection closed in the middle of a frame (truncated frame)", true);
            else
                Drop(client.id, "closed", false);
            return false;
        }
        client.decoder.Feed(std::span<const std::uint8_t>(readBuffer_.data(), static_cast<std::size_t>(n)));
        bool progressed = false;
        // Takes every complete frame now buffered. HandleFrame returns false when the client was
        // dropped or marked for dropping.
        for (;;) {
            BusFrame frame;
            auto status = client.decoder.Next(frame);
            if (status == BusFrameDecoder::Status::NeedMore) break;
            if (status == BusFrameDecoder::Status::Error) {
                Drop(client.id, "protocol error: " + client.decoder.Error(), true);
                return false;
            }
            progressed = true;
            if (!HandleFrame(client, frame, inbox)) return false;
        }
        // Stall clock. With nothing buffered, only an ungreeted client keeps stalling, and its
        // clock from connect keeps running. With part of a frame buffered, the clock restarts when
        // a frame was just completed or when no stall was running, but not on more bytes of the
        // same frame. So a client that drips one frame slowly is dropped once stallTimeout has
        // passed since that frame began.
        if (client.decoder.Buffered() == 0) {
            client.stalling = !client.greeted;
        } else if (progressed || !client.stalling) {
            client.stalling = true;
            client.stallSince = Clock::now();
        }
        // A short read means the socket has no more data for now, so another recv would find
        // nothing.
        if (static_cast<std::size_t>(n) < readBuffer_.size()) return true;
    }
    return true;
}

bool BusServer::HandleFrame(Client& client, BusFrame& frame, Inbox& inbox) {
    if (!client.greeted) {
        // A connection's first frame must be a Hello. Any later Hello falls to the default case
        // below and counts as a protocol error.
        if (frame.kind != BusFrameKind::Hello) {
            Drop(client.id, "protocol error: the first frame must be a hello", true);
            return false;
        }
        client.name = frame.name;
        client.greeted = true;
        LOG_INFO(kTag, "client %s connected", client.Label().c_str());
        std::vector<std::uint8_t> bytes;
        // A Welcome has no fields that can fail the encoding, so the result of EncodeTo is not
        // checked.
        BusFrame::MakeWelcome().EncodeTo(bytes);
        // Queue returns false when the output backlog is over its limit; the client is then
        // already marked for dropping.
        return Queue(client, bytes);
    }
    switch (frame.kind) {
        case BusFrameKind::Message:
            // Plain Messages get no reply, so they are not counted as pending.
            inbox.messages.push_back({BusMessage{client.id, client.name, std::move(frame.name), frame.wParam,
                                                 frame.lParam, std::move(frame.data)},
                                      std::nullopt});
            return true;
        case BusFrameKind::Post:
            // Posts and Requests share one pending count. A client already at maxPendingRequests
            // is dropped instead of having its frame ignored.
            if (client.pendingRequests >= limits_.maxPendingRequests) {
                Drop(client.id, "too many requests waiting for a reply", true);
                return false;
            }
            ++client.pendingRequests;
            inbox.messages.push_back({BusMessage{client.id, client.name, std::move(frame.name), frame.wParam,
                                                 frame.lParam, std::move(frame.data)},
                                      frame.requestId});
            return true;
        case BusFrameKind::Request:
            if (client.pendingRequests >= limits_.maxPendingRequests) {
                Drop(client.id, "too many requests waiting for a reply", true);
                return false;
            }
            ++client.pendingRequests;
            // Deliver hands the request to the handler without answering it, and the count goes
            // down only when Reply is called for it.
            inbox.requests.push_back(BusRequest{client.id, client.name, frame.requestId, std::move(frame.args)});
            return true;
        default:
            // Welcome and Reply only travel from server to client, so receiving either from a
            // client is an error, as is a second Hello.
            Drop(client.id, "protocol error: unexpected frame kind " + std::to_string(static_cast<int>(frame.kind)),
                 true);
            return false;
    }
}

bool BusServer::WriteTo(Client& client) {
    // Sends until the socket would block. MSG_NOSIGNAL turns a closed peer into an EPIPE error
    // instead of a SIGPIPE signal.
    while (client.outAt < client.out.size()) {
        ssize_t n = send(client.fd, client.out.data() + client.outAt, client.out.size() - client.outAt,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The rest stays queued; Run asks for POLLOUT on the next pass because outAt is behind
            // out.size().
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            return false;
        }
        client.outAt += static_cast<std::size_t>(n);
    }
    // Everything was sent, so the queue starts empty again.
    client.out.clear();
    client.outAt = 0;
    return true;
}

bool BusServer::Queue(Client& client, const std::vector<std::uint8_t>& bytes) {
    if (!client.dropReason.empty()) return false;
    // Counts the unsent bytes plus the new ones. Over maxQueuedBytes the client is only marked
    // here, because callers may be looping over clients_. Wake then makes the bus thread poll with
    // a zero timeout and drop it.
    if (client.out.size() - client.outAt + bytes.size() > limits_.maxQueuedBytes) {
        client.dropReason = "does not read what it is sent";
        Wake();
        return false;
    }
    // Uses the same compaction rule as the decoder, so the cost of erasing stays in proportion to
    // the bytes already sent.
    if (client.outAt > 0 && client.outAt >= client.out.size() / 2) {
        client.out.erase(client.out.begin(), client.out.begin() + static_cast<std::ptrdiff_t>(client.outAt));
        client.outAt = 0;
    }
    client.out.insert(client.out.end(), bytes.begin(), bytes.end());
    // Wakes poll so that the next pass includes POLLOUT for this client.
    Wake();
    return true;
}

// Callers hold mutex_. Erasing destroys the Client, so no reference to it may be used afterwards.
// fault chooses a warning over an info log entry.
void BusServer::Drop(std::uint64_t id, const std::string& reason, bool fault) {
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    if (fault)
        LOG_WARNING(kTag, "client %s disconnected: %s", it->second->Label().c_str(), reason.c_str());
    else
        LOG_INFO(kTag, "client %s %s", it->second->Label().c_str(), reason.c_str());
    close(it->second->fd);
    clients_.erase(it);
}

void BusServer::Deliver(Inbox& inbox) {
    if (inbox.messages.empty() && inbox.requests.empty()) return;
    MessageHandler onMessage;
    RequestHandler onRequest;
    {
        // Copies the handlers so they run without handlerMutex_ held and can be replaced in the
        // meantime.
        std::lock_guard lock(handlerMutex_);
        onMessage = onMessage_;
        onRequest = onRequest_;
    }
    for (const Inbox::Delivery& delivery : inbox.messages) {
        const BusMessage& message = delivery.message;
        LOG_DEBUG(kTag, "message %s (%llu, %lld, %zu bytes) from %s", message.name.c_str(),
                  static_cast<unsigned long long>(message.wParam), static_cast<long long>(message.lParam),
                  message.data.size(), message.sender.c_str());
        // With no message handler, every message counts as not taken, so each Post is answered
        // with kNotTaken.
        const bool taken = onMessage && onMessage(message);
        // Only Posts carry a request id, so only they get an answer.
        if (!delivery.post) continue;
        if (taken)
            Reply(message.client, *delivery.post, 0, {});
        else
            Reply(message.client, *delivery.post, BusFrame::kNotTaken, "message " + message.name + " was not taken\n");
    }
    for (const BusRequest& request : inbox.requests) {
        // A handler has to answer through Reply itself. Without a handler, each request is
        // answered at once with kNoHandlerStatus.
        if (onRequest)
            onRequest(request);
        else
            Reply(request.client, request.id, kNoHandlerStatus, "this instance takes no automation commands\n");
    }
}

std::size_t BusServer::SendTo(std::string_view clientName, std::string_view message, std::uint64_t wParam,
                              std::int64_t lParam, std::span<const std::uint8_t> data) {
    // Encodes once and queues the same bytes to every greeted client with exactly that name. Names
    // need not be unique, so the count can be above one. Returns 0 when the frame breaks the
    // encoding rules.
    std::vector<std::uint8_t> bytes;
    std::string error;
    BusFrame frame = BusFrame::MakeMessage(message, wParam, lParam, std::vector<std::uint8_t>(data.begin(), data.end()));
    if (!frame.EncodeTo(bytes, &error)) {
        // The name in the log is cut to 255 characters, because a refused name can be any length.
        LOG_WARNING(kTag, "not sending %.*s: %s", static_cast<int>(std::min<std::size_t>(message.size(), 255)),
                    message.data(), error.c_str());
        return 0;
    }
    std::size_t count = 0;
    std::lock_guard lock(mutex_);
    // Clients that have not sent their Hello are skipped, as are those whose queue is over the
    // limit; count is the number that actually queued the message.
    for (auto& [id, client] : clients_)
        if (client->greeted && client->name == clientName && Queue(*client, bytes)) ++count;
    return count;
}

std::size_t BusServer::Broadcast(std::string_view message, std::uint64_t wParam, std::int64_t lParam,
                                 std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    BusFrame frame = BusFrame::MakeMessage(message, wParam, lParam, std::vector<std::uint8_t>(data.begin(), data.end()));
    if (!frame.EncodeTo(bytes, &error)) {
        LOG_WARNING(kTag, "not broadcasting %.*s: %s", static_cast<int>(std::min<std::size_t>(message.size(), 255)),
                    message.data(), error.c_str());
        return 0;
    }
    std::size_t count = 0;
    std::lock_guard lock(mutex_);
    // Same as SendTo, but for every greeted client.
    for (auto& [id, client] : clients_)
        if (client->greeted && Queue(*client, bytes)) ++count;
    return count;
}

// Cutting the text to kMaxReplyText keeps EncodeTo from refusing the reply, so its result is not
// checked. Returns false when the client is gone or its output queue is full.
bool BusServer::Reply(std::uint64_t clientId, std::uint32_t requestId, std::int32_t status, std::string_view text) {
    if (text.size() > BusFrame::kMaxReplyText) {
        LOG_WARNING(kTag, "reply to request %u cut from %zu to %zu bytes", requestId, text.size(),
                    BusFrame::kMaxReplyText);
        text = text.substr(0, BusFrame::kMaxReplyText);
    }
    std::vector<std::uint8_t> bytes;
    BusFrame::MakeReply(requestId, status, std::string(text)).EncodeTo(bytes);
    std::lock_guard lock(mutex_);
    auto it = clients_.find(clientId);
    if (it == clients_.end()) return false;
    Client& client = *it->second;
    // Guarded at zero so that a Reply with no matching Post or Request cannot wrap the count.
    if (client.pendingRequests > 0) --client.pendingRequests;
    return Queue(client, bytes);
}

// Lists only greeted clients; a name shared by several clients appears once for each of them.
std::vector<std::string> BusServer::ClientNames() const {
    std::vector<std::string> names;
    std::lock_guard lock(mutex_);
    for (const auto& [id, client] : clients_)
        if (client->greeted) names.push_back(client->name);
    return names;
}

bool BusServer::HasClient(std::string_view clientName) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, client] : clients_)
        if (client->greeted && client->name == clientName) return true;
    return false;
}

}  // namespace lumora
