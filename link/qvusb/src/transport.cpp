// The transport: the exported functions, the hand-over between senders and the
// polling thread, and the polling thread itself.
//
// Senders and the polling thread share one mutex and two condition variables:
// a sender is woken as soon as its reply is ready (or an error is posted, or the
// transport shuts down), and the polling thread as soon as a frame is handed to
// it, so a call costs what the board takes rather than whole polling steps.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "QvUsbComms.h"
#include "boardsim/sim_board.h"
#include "libusb_backend.h"
#include "messages.h"
#include "qvusb/backend.h"
#include "usb_device.h"
#include "user_lock.h"

namespace qvusb {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kMinimumRelease = 0x0060;
constexpr std::size_t kFrameBuffer = 256;    // the longest frame a one-byte length allows
constexpr std::size_t kEventBuffer = 64;
constexpr std::size_t kEventHeader = 6;      // length, unused, type, address, RSSI, data length
// Reports fetched and dropped at most when a session opens: a board that keeps
// on reporting does not keep the link from opening.
constexpr int kDrainLimit = 256;

struct LastResult {
    std::uint32_t code = 0, detail = 0;
};
// Per thread, so that a failure box shows the text of its own call.
thread_local LastResult tlsLast;

void setLast(std::uint32_t code, std::uint32_t detail) { tlsLast = {code, detail}; }

std::atomic<ManualClock *> manualClock{nullptr};

Clock::time_point now() {
    const ManualClock *c = manualClock.load();
    return c ? c->now() : Clock::now();
}

// cv.wait_until on the transport's clock. A manual clock is moved without a
// notice to anyone, so a wait on it looks at the clock again every millisecond.
template <class Pred>
bool waitUntil(std::condition_variable &cv, std::unique_lock<std::mutex> &lk, Clock::time_point until, Pred pred) {
    ManualClock *c = manualClock.load();
    if (!c) return cv.wait_until(lk, until, pred);
    c->waitBegins();
    while (!pred()) {
        if (c->now() >= until) return false;
        cv.wait_for(lk, std::chrono::milliseconds(1));
    }
    return true;
}

QV_USB_ERRCODE fail(QV_USB_ERRCODE code, std::uint32_t detail = 0) {
    setLast(code, detail);
    return code;
}

// One open transport: the device and the polling thread that alone uses it.
struct Session {
    std::unique_ptr<UsbDevice> device;
    Endpoint *status = nullptr, *out = nullptr, *in = nullptr;
    Timing timing;
    // Which device backend it was opened on: the object, not its address, which
    // a backend made after this one is gone may have again.
    std::weak_ptr<UsbBackend> backend;
    std::atomic<bool> running{true};
    bool finished = false;   // under Globals::m
    // Under Globals::m: shutdown gave up waiting for the polling thread, which
    // then closes the device itself when it ends.
    bool abandoned = false;
    std::thread thread;
};

struct Globals {
    // Hand-over between senders and the polling thread.
    std::mutex m;
    std::condition_variable senderCv, pollerCv, finishedCv;
    bool open = false;          // a session's polling thread serves senders
    bool busy = false;          // a send is in progress
    bool sendPending = false;   // the transmit frame waits for the polling thread
    bool waiting = false;       // the sender waits for a reply to that frame
    bool frameWritten = false;  // the waiting sender's frame reached the board
    Clock::time_point deadline{}; // when the waiting sender gives up
    // The board owes the reply to a request written to it, until it is fetched
    // or the request's wait is over. Survives a shutdown: a session that opens
    // while a cut-off request is still owed its reply writes nothing until that
    // reply came and was dropped, or the cut-off request's wait would have
    // ended (a reply later than that can still be taken by the next send).
    // A session on another device (another board object) owes nothing.
    bool owed = false;
    Clock::time_point owedUntil{};
    std::weak_ptr<UsbBackend> owedBy;
    bool replyReady = false;    // the reply frame holds the waiting sender's reply
    std::uint64_t handover = 0; // counts frames handed over
    std::uint64_t generation = 0; // counts shutdowns; wakes senders
    // Sessions whose polling thread outlived shutdown's wait and still has the
    // device open. The next session may open the device only when they let go:
    // a board's interface is held by one open at a time, and a device closed
    // under a new session would end that session's transfers.
    int closing = 0;
    std::array<std::uint8_t, 255> tx{};
    std::uint16_t txLength = 0;
    std::array<std::uint8_t, kFrameBuffer> reply{};
    std::uint16_t replyLength = 0;
    // Posted by the polling thread; stays for as long as the library is loaded.
    std::uint32_t posted = 0, postedDetail = 0;

    std::atomic<QvUsbMacCallback> callback{nullptr};
    std::atomic<QvUsbIntHandler> intHandler{nullptr};

    // Configuration.
    std::mutex configMutex;
    Timing timing;
    std::shared_ptr<UsbBackend> backend;
    std::shared_ptr<UsbBackend> simDefault;
    std::shared_ptr<UsbBackend> libusbDefault;
    kx_message_hook hook = nullptr;
    void *hookUser = nullptr;

    // Open and close.
    std::mutex openMutex;
    std::shared_ptr<Session> session;
    UserLock lock;
};

// Never destroyed: a polling thread that outlives QvUsbShutdown's wait may still
// touch it while the process exits.
Globals &g() {
    static Globals *globals = new Globals;
    return *globals;
}

Timing currentTiming() {
    std::lock_guard lk(g().configMutex);
    return g().timing;
}

std::shared_ptr<UsbBackend> currentBackend() {
    auto &G = g();
    std::lock_guard lk(G.configMutex);
    if (G.backend) return G.backend;
    const char *device = std::getenv("QVUSB_DEVICE");
    if (device && std::strcmp(device, "sim") == 0) {
        if (!G.simDefault) G.simDefault = std::make_shared<boardsim::SimBoard>();
        return G.simDefault;
    }
    if (!G.libusbDefault) G.libusbDefault = std::make_shared<LibusbBackend>();
    return G.libusbDefault;
}

void post(const Session &s, std::uint32_t code, std::uint32_t detail) {
    auto &G = g();
    std::lock_guard lk(G.m);
    // A transfer cut off by the session's own shutdown is no fault of the board,
    // and a posted error would outlive every later session.
    if (!s.running.load()) return;
    G.postedDetail = detail;
    G.posted = code;
    G.senderCv.notify_all();
}

void noEvent(MAC_CALLBACK_T *) {}
void noInterrupt() {}

class Poller {
public:
    explicit Poller(std::shared_ptr<Session> s) : s_(std::move(s)) {
        status_.resize(std::max<std::uint32_t>(s_->status->maxPacket(), 1));
    }

    // Fetches and drops whatever the board still holds from before this
    // session (a reply to a call that an earlier session gave up on, events,
    // an error report), so that none of it is taken as an answer to this
    // session's first request. Runs before the polling thread starts; ends at
    // the first status that brings nothing.
    void drain() {
        for (int i = 0; i < kDrainLimit; ++i) {
            const auto r = xfer(*s_->status, status_.data(), status_.size());
            if (!r.ok || r.transferred == 0) return;
            std::size_t length = 0;
            switch (status_[0]) {
            case 1: case 2: case 3:
                if (!readFrame(frame_, length)) return;
                if (status_[0] == 1) {
                    std::lock_guard lk(g().m);
                    g().owed = false;
                }
                break;
            case 16:
                if (const auto e = xfer(*s_->in, frame_.data(), std::min(r.transferred, frame_.size()));
                    !e.ok || e.transferred == 0)
                    return;
                break;
            case 0: return;
            default: break; // told by its status alone
            }
        }
    }

    void run() {
        auto &G = g();
        while (s_->running.load()) {
            turn();
        }
        std::unique_lock lk(G.m);
        s_->finished = true;
        G.finishedCv.notify_all();
        if (!s_->abandoned) return;  // shutdown still waits, and closes the device
        lk.unlock();
        s_->device.reset();
        lk.lock();
        --G.closing;
        G.finishedCv.notify_all();
    }

private:
    TransferResult xfer(Endpoint &ep, std::uint8_t *buf, std::size_t len) {
        return s_->device->io().transfer(ep.address, buf, len, ep.timeout);
    }

    // Reads one frame from the IN endpoint in pieces of its packet size. The
    // buffer holds the longest frame, so no length byte can overrun it; a piece
    // that brings nothing fails the read rather than looping.
    bool readFrame(std::array<std::uint8_t, kFrameBuffer> &buf, std::size_t &frameLength) {
        const std::size_t mps = s_->in->maxPacket();
        std::size_t remaining = 512, offset = 0;
        bool first = true;
        while (remaining > 0) {
            const std::size_t ask = std::min({mps, remaining, buf.size() - offset});
            if (ask == 0) return false;
            const auto r = xfer(*s_->in, buf.data() + offset, ask);
            if (!r.ok || r.transferred == 0) return false;
            const std::size_t got = std::min(r.transferred, ask);
            if (first) {
                remaining = std::size_t{buf[0]} + 1;
                first = false;
            }
            offset += got;
            remaining -= std::min(remaining, got);
        }
        frameLength = std::size_t{buf[0]} + 1;
        return true;
    }

    // Writes a frame in pieces of the packet size; returns the bytes that
    // reached the board, and in ok whether every piece's transfer succeeded.
    // A transfer cut off (by shutdown's cancel) as it completed fails with its
    // bytes moved all the same.
    std::size_t writeFrame(std::uint8_t *frame, std::size_t length, bool &ok) {
        const std::size_t mps = s_->out->maxPacket();
        std::size_t offset = 0;
        ok = false;
        while (offset < length) {
            const std::size_t piece = std::min(mps, length - offset);
            if (piece == 0) return offset;
            const auto r = xfer(*s_->out, frame + offset, piece);
            offset += std::min(r.transferred, piece);
            if (!r.ok || r.transferred == 0) return offset;
        }
        ok = true;
        return offset;
    }

    // Each returns whether a frame came from endpoint 8.
    bool onReply() {
        auto &G = g();
        {
            std::lock_guard lk(G.m);
            if (G.replyReady) return false; // the board keeps it until the sender took the last one
        }
        std::size_t length = 0;
        if (!readFrame(frame_, length)) {
            post(*s_, QV_USB_TRANSFER_TIMEOUT, QV_USB_DETAIL_RETURN_VALUE);
            return false;
        }
        std::lock_guard lk(G.m);
        // Requests go out only while no reply is owed, so this reply answers
        // the last request written: the waiting sender's if its frame went out.
        G.owed = false;
        // A reply nobody waits for (its send gave up, or none was made) is
        // dropped here, so that it can never be taken as the next call's reply;
        // so is one fetched by a session that is closing.
        if (!s_->running.load() || !G.waiting || !G.frameWritten || G.replyReady) return true;
        std::memcpy(G.reply.data(), frame_.data(), length);
        G.replyLength = static_cast<std::uint16_t>(length);
        G.replyReady = true;
        G.senderCv.notify_all();
        return true;
    }

    bool onEvent() {
        std::size_t length = 0;
        if (!readFrame(frame_, length)) {
            post(*s_, QV_USB_TRANSFER_TIMEOUT, QV_USB_DETAIL_EVENT);
            return false;
        }
        // Only what arrived and fits the event buffer is delivered; a frame too
        // short to hold the header is no event.
        const std::size_t kept = std::min(length, kEventBuffer);
        if (kept < kEventHeader) return true;
        std::memcpy(event_.data(), frame_.data(), kept);
        MAC_CALLBACK_T e{};
        e.type = event_[2];
        e.address = event_[3];
        e.rssi = static_cast<std::int8_t>(event_[4]);
        e.length = static_cast<std::uint8_t>(std::min<std::size_t>(event_[5], kept - kEventHeader));
        e.data = event_.data() + kEventHeader;
        QvUsbMacCallback cb = g().callback.load();
        (cb ? cb : noEvent)(&e);
        return true;
    }

    bool onInterrupt() {
        std::size_t length = 0;
        if (!readFrame(frame_, length)) {
            post(*s_, QV_USB_TRANSFER_TIMEOUT, QV_USB_DETAIL_COMMS_ERROR);
            return false;
        }
        QvUsbIntHandler h = g().intHandler.load();
        (h ? h : noInterrupt)();
        return true;
    }

    bool onCommError(std::size_t statusLength) {
        std::array<std::uint8_t, kFrameBuffer> b{};
        const std::size_t ask = std::min(statusLength, b.size());
        const auto r = xfer(*s_->in, b.data(), ask);
        if (!r.ok || r.transferred == 0) {
            post(*s_, QV_USB_TRANSFER_TIMEOUT, QV_USB_DETAIL_COMMS_ERROR);
            return false;
        }
        post(*s_, QV_USB_COMMS_ERROR, b[0]);
        return true;
    }

    void turn() {
        auto &G = g();
        const auto r = xfer(*s_->status, status_.data(), status_.size());
        // An empty status packet says nothing; it counts as a failed read.
        bool fetched = false;
        if (r.ok && r.transferred > 0) {
            switch (const std::uint8_t st = status_[0]) {
            case 0: break;
            case 1: fetched = onReply(); break;
            case 2: fetched = onEvent(); break;
            case 3: fetched = onInterrupt(); break;
            case 16: fetched = onCommError(std::min(r.transferred, status_.size())); break;
            default: post(*s_, QV_USB_UNKNOWN_MESSAGE, st); break;
            }
        }

        bool wrote = false;
        std::array<std::uint8_t, 255> tx{};
        std::size_t txLength = 0;
        std::uint64_t id = 0;
        {
            std::lock_guard lk(G.m);
            // Nothing more goes to the board once an error is posted, and a
            // closing session's thread leaves the next session's frame alone.
            if (G.owed && now() >= G.owedUntil) G.owed = false;
            if (G.sendPending && !G.posted && !G.owed && s_->running.load()) {
                txLength = G.txLength;
                std::memcpy(tx.data(), G.tx.data(), txLength);
                id = G.handover;
            }
            seen_ = G.handover;
        }
        if (txLength > 0) {
            bool ok = false;
            // A whole frame on the board owes its reply, also when its
            // transfer came back failed: else the next request would go out
            // at once and take that reply for its own.
            if (writeFrame(tx.data(), txLength, ok) == txLength) {
                std::lock_guard lk(G.m);
                if (G.handover == id) {
                    G.sendPending = false;
                    G.frameWritten = true;
                    G.owed = true;
                    G.owedUntil = G.deadline;
                    G.owedBy = s_->backend;
                }
            }
            if (ok)
                wrote = true;
            else
                post(*s_, QV_USB_TRANSFER_TIMEOUT, QV_USB_DETAIL_SENDING);
        }

        // Straight on after a write (the reply may be ready at once) and after
        // a frame came in (the board may hold more: a burst of events drains
        // at the speed of the link, not one per idle step). While a sender
        // waits, poll briskly; otherwise at the idle cadence, cut short by the
        // next hand-over or by shutdown.
        // A frame held back only by a reply still owed goes out when that
        // reply's wait is over: nobody signals the end of it, so the step ends
        // there too, however long the step.
        if (wrote || fetched) return;
        std::unique_lock lk(G.m);
        const auto interval = G.waiting ? s_->timing.busyPollInterval : s_->timing.pollInterval;
        auto until = now() + interval;
        if (G.sendPending && G.owed) until = std::min(until, G.owedUntil);
        waitUntil(G.pollerCv, lk, until, [&] { return !s_->running.load() || G.handover != seen_; });
    }

    std::shared_ptr<Session> s_;
    std::vector<std::uint8_t> status_;
    std::array<std::uint8_t, kFrameBuffer> frame_{};
    std::array<std::uint8_t, kEventBuffer> event_{};
    std::uint64_t seen_ = 0;
};

// Stops the polling thread and closes the device. The device is owned jointly by
// the session and the thread: if the thread does not end within the wait (a
// callback that blocks, a machine too busy to run it), it is left to close the
// device itself when it ends, and the next open waits for that.
void shutdownLocked() {
    auto &G = g();
    std::shared_ptr<Session> s = std::move(G.session);
    if (s) {
        {
            // Under the hand-over's mutex, so that a sender either sees the
            // transport closed before it hands its frame over, or is woken.
            std::unique_lock lk(G.m);
            s->running = false;
            G.open = false;
            ++G.generation;
            G.senderCv.notify_all();
            G.pollerCv.notify_all();
        }
        s->device->io().abort(0xFF);
        bool ended = true;
        if (s->thread.joinable()) {
            std::unique_lock lk(G.m);
            ended = waitUntil(G.finishedCv, lk, now() + s->timing.shutdownWait, [&] { return s->finished; });
            if (!ended) {
                s->abandoned = true;
                ++G.closing;
            }
            lk.unlock();
            if (ended)
                s->thread.join();
            else
                s->thread.detach();
        }
        // Closed before the lock goes, so that whoever takes the lock next
        // finds the device free.
        if (ended) s->device.reset();
    }
    G.lock.release();
}

bool askRetry() {
    kx_message_hook hook;
    void *user;
    {
        std::lock_guard lk(g().configMutex);
        hook = g().hook;
        user = g().hookUser;
    }
    if (!hook) return false;
    return hook(user, "Another application is using the USB comms DLL, try again?", "USB comms DLL in use",
                KX_MB_RETRYCANCEL | KX_MB_ICONQUESTION | KX_MB_DEFBUTTON2) == KX_IDRETRY;
}

std::uint16_t parseHex16(const char *text, bool &ok) {
    char *end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 16);
    ok = end != text && *end == '\0' && errno == 0 && v <= 0xFFFF;
    return static_cast<std::uint16_t>(v);
}

} // namespace

void setBackend(std::shared_ptr<UsbBackend> backend) {
    std::lock_guard lk(g().configMutex);
    g().backend = std::move(backend);
}

void setTiming(const Timing &t) {
    std::lock_guard lk(g().configMutex);
    g().timing = t;
}

Timing timing() { return currentTiming(); }

void setClock(ManualClock *clock) { manualClock = clock; }

BoardIds boardIds() {
    BoardIds ids;
    bool ok = false;
    if (const char *v = std::getenv("QVUSB_VID"); v && *v) {
        const std::uint16_t vid = parseHex16(v, ok);
        if (ok) ids.vendor = vid;
        else std::fprintf(stderr, "QvUsbComms: QVUSB_VID=%s is not a hexadecimal 16-bit id; ignored\n", v);
    }
    if (const char *p = std::getenv("QVUSB_PID"); p && *p) {
        BoardIds parsed = ids;
        parsed.productCount = 0;
        std::string list(p);
        std::size_t start = 0;
        bool good = true;
        while (good && start <= list.size()) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            const std::string item = list.substr(start, comma - start);
            const std::uint16_t pid = parseHex16(item.c_str(), ok);
            good = ok && parsed.productCount < 4;
            if (good) parsed.products[parsed.productCount++] = pid;
            start = comma + 1;
        }
        if (good) ids = parsed;
        else std::fprintf(stderr, "QvUsbComms: QVUSB_PID=%s is not a list of up to 4 hexadecimal ids; ignored\n", p);
    }
    return ids;
}

} // namespace qvusb

using namespace qvusb;

extern "C" {

void QvUsbGetErrorMessage(int32_t size, char *buffer) {
    copyCut(errorText(tlsLast.code, tlsLast.detail), size, buffer);
}

QV_USB_ERRCODE QvUsbInitialise(QvUsbMacCallback callback) {
    auto &G = g();
    {
        // A second initialise on the thread that holds the transport starts afresh.
        std::lock_guard lk(G.openMutex);
        if (G.lock.heldBy(std::this_thread::get_id())) shutdownLocked();
    }
    const Timing t = currentTiming();
    const int fd = UserLock::make();
    if (fd < 0) return fail(QV_USB_NO_LOCK_OBJECT);
    while (!G.lock.acquire(fd, t.lockWait)) {
        if (!askRetry()) {
            ::close(fd);
            return fail(QV_USB_IN_USE);
        }
    }

    std::lock_guard lk(G.openMutex);
    {
        // A polling thread that outlived the last shutdown's wait still has the
        // device open; opened now, the device would be refused as busy (and
        // reported as no board at all), or closed under the new session when
        // that thread ends.
        std::unique_lock hk(G.m);
        if (G.closing > 0 && !waitUntil(G.finishedCv, hk, now() + t.closingWait, [&] { return G.closing == 0; })) {
            hk.unlock();
            G.lock.release();
            return fail(QV_USB_PREVIOUS_SESSION_CLOSING);
        }
    }
    auto backend = currentBackend();
    auto device = UsbDevice::open(*backend, 0);
    if (!device || !boardIds().matches(device->vendor, device->product)) {
        G.lock.release();
        return fail(QV_USB_DEVICE_NOT_FOUND);
    }
    if (device->release < kMinimumRelease) {
        const std::uint16_t release = device->release;
        G.lock.release();
        return fail(QV_USB_FIRMWARE_TOO_OLD, release);
    }
    auto s = std::make_shared<Session>();
    s->timing = t;
    for (Endpoint *ep : device->endpoints) {
        if (!ep) continue;
        switch (ep->address & 0x7F) {
        case 1: s->status = ep; break;
        case 4: s->out = ep; break;
        case 8: s->in = ep; break;
        default: continue;
        }
        ep->timeout = t.endpointTimeout;
    }
    if (!s->status || !s->out || !s->in) {
        G.lock.release();
        return fail(QV_USB_ENDPOINT_NOT_FOUND);
    }
    s->device = std::move(device);
    s->backend = backend;
    {
        std::lock_guard hk(G.m);
        if (G.owedBy.owner_before(s->backend) || s->backend.owner_before(G.owedBy)) G.owed = false;
    }
    G.callback = callback;
    Poller poller(s);
    poller.drain();
    try {
        s->thread = std::thread([p = std::move(poller)]() mutable { p.run(); });
    } catch (const std::system_error &) {
        G.lock.release();
        return fail(QV_USB_THREAD_NOT_CREATED);
    }
    {
        std::lock_guard hk(G.m);
        G.open = true;
    }
    G.session = std::move(s);
    return fail(QV_USB_NO_ERROR);
}

QV_USB_ERRCODE QvUsbRegisterCallback(QvUsbMacCallback callback) {
    g().callback = callback;
    return QV_USB_NO_ERROR;
}

QV_USB_ERRCODE QvUsbRegisterIntHandler(QvUsbIntHandler handler) {
    g().intHandler = handler;
    return QV_USB_NO_ERROR;
}

QV_USB_ERRCODE QvUsbSend(const unsigned char *request, uint16_t length, unsigned char *reply,
                         uint16_t *replyLength) {
    auto &G = g();
    const Timing t = currentTiming();
    std::unique_lock lk(G.m);
    if (G.busy) return fail(QV_USB_ALREADY_SENDING);
    if (length > QV_USB_MAX_REQUEST) {
        if (replyLength) *replyLength = QV_USB_MAX_REQUEST;
        return fail(QV_USB_TOO_LONG, length);
    }
    const std::uint16_t capacity = replyLength ? *replyLength : 0;
    if (!request || length == 0 || (capacity > 0 && !reply)) return fail(QV_USB_INVALID_ARGUMENT);
    // Once an error is posted nothing more is handed to the board.
    if (G.posted) return fail(static_cast<QV_USB_ERRCODE>(G.posted), G.postedDetail);
    // No polling thread would ever write the frame or fetch its reply: the
    // wait's result at once rather than after the whole wait.
    if (!G.open) return fail(QV_USB_REPLY_TIMEOUT);

    G.busy = true;
    G.tx[0] = static_cast<std::uint8_t>(length);
    std::memcpy(G.tx.data() + 1, request, length);
    G.txLength = static_cast<std::uint16_t>(length + 1);
    G.replyReady = false;
    G.frameWritten = false;
    G.waiting = true;
    G.sendPending = true;
    ++G.handover;
    G.pollerCv.notify_all();

    const auto deadline = now() + t.sendStep * t.sendSteps;
    G.deadline = deadline;
    const std::uint64_t generation = G.generation;
    waitUntil(G.senderCv, lk, deadline, [&] { return G.posted || G.replyReady || G.generation != generation; });

    QV_USB_ERRCODE result;
    if (G.posted) {
        result = fail(static_cast<QV_USB_ERRCODE>(G.posted), G.postedDetail);
    } else if (!G.replyReady) {
        result = fail(QV_USB_REPLY_TIMEOUT);
    } else {
        // A frame of length byte L carries L - 1 payload bytes after byte 1.
        const std::size_t m = G.replyLength >= 2 ? G.replyLength - 2u : 0u;
        const std::size_t n = std::min<std::size_t>(capacity, m);
        if (n) std::memcpy(reply, G.reply.data() + 2, n);
        if (replyLength && capacity >= m) *replyLength = static_cast<std::uint16_t>(m);
        result = QV_USB_NO_ERROR;
    }
    // Whatever happened, this request is nobody's any more: it is not written
    // later, and a reply to it that comes late is dropped.
    G.sendPending = false;
    G.waiting = false;
    G.replyReady = false;
    G.busy = false;
    return result;
}

QV_USB_ERRCODE QvUsbShutdown(void) {
    std::lock_guard lk(g().openMutex);
    shutdownLocked();
    return QV_USB_NO_ERROR;
}

void QvUsbSetMessageHook(kx_message_hook hook, void *user) {
    std::lock_guard lk(g().configMutex);
    g().hook = hook;
    g().hookUser = user;
}

} // extern "C"

namespace {
// Unloading the library (or leaving the program) without QvUsbShutdown still
// stops the polling thread before anything it uses goes away.
struct UnloadGuard {
    ~UnloadGuard() { QvUsbShutdown(); }
} unloadGuard;
} // namespace
