// Remote calls through QvUsbComms to the simulated board, in-process.
#include <atomic>
#include <functional>
#include <thread>

#include "remote_call.h"
#include "sim_fixture.h"
#include "transport.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

const uint8_t kAbc[] = {0x61, 0x62, 0x63};
const uint32_t kWord = 0x12345678;

struct CallCase {
    const char *name;
    std::function<uint32_t()> invoke;
    Bytes request;       // identifier, then the packed arguments
    Bytes reply;         // what the board answers (fixed reply payload)
    uint32_t expected;   // the decoded result
    uint32_t linkDown;   // the result with the link down
};

uint32_t none(std::function<void()> f) {
    f();
    return 0;
}
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// Every export that makes a remote call.
std::vector<CallCase> callCases() {
    return {
        {"config_read_from_ee", [] { return none(config_read_from_ee); }, {0x20}, {}, 0, 0},
        {"config_set", [] { return u(config_set(3, kAbc)); }, {0x22, 0x00, 0x03, 0x61, 0x62, 0x63}, {0x02},
         0xFFFFFFFF, 1},
        {"config_use_defaults", [] { return none(config_use_defaults); }, {0x21}, {}, 0, 0},
        {"dd_kxr8853_chip_sel", [] { return none([] { dd_kxr8853_chip_sel(0x101); }); }, {0x12, 0x01}, {}, 0, 0},
        {"dd_erase_ee_all", [] { return none(dd_erase_ee_all); }, {0x1D}, {}, 0, 0},
        {"dd_erase_ee_page", [] { return none([] { dd_erase_ee_page(0x12345); }); }, {0x1C, 0x23, 0x45}, {}, 0, 0},
        {"dd_read_8853_reg", [] { return dd_read_8853_reg(0x1234); }, {0x10, 0x34}, {0xDE, 0xAD, 0xBE, 0xEF},
         0xDEADBEEF, 0x1234},
        {"dd_read_ee_byte", [] { return u(dd_read_ee_byte(0x0155)); }, {0x18, 0x01, 0x55}, {0x9A}, 0x9A, 0x55},
        {"dd_read_ee_word", [] { return dd_read_ee_word(0x0010); }, {0x1A, 0x00, 0x10}, {0x11, 0x22, 0x33, 0x44},
         0x11223344, 0xFFFFFFFF},
        {"dd_reset_target", [] { return none(dd_reset_target); }, {0x13}, {}, 0, 0},
        {"dd_write_8853_reg", [] { return none([] { dd_write_8853_reg(&kWord); }); },
         {0x11, 0x12, 0x34, 0x56, 0x78}, {}, 0, 0},
        {"dd_write_ee_byte", [] { return none([] { dd_write_ee_byte(0x0101, 0x1AB); }); }, {0x19, 0x01, 0x01, 0xAB},
         {}, 0, 0},
        {"dd_write_ee_word", [] { return none([] { dd_write_ee_word(0x0010, 0xAABBCCDD); }); },
         {0x1B, 0x00, 0x10, 0xAA, 0xBB, 0xCC, 0xDD}, {}, 0, 0},
        {"mac_close", [] { return none(mac_close); }, {0x05}, {}, 0, 0},
        {"mac_get_sw_version", [] { return mac_get_sw_version(); }, {0x01}, {0x01, 0x02, 0x03, 0x04}, 0x01020304,
         0xFFFFFFFF},
        {"mac_initialise", [] { return u(mac_initialise()); }, {0x04}, {0x02}, 0xFFFFFFFF, 1},
        {"mac_initialise false", [] { return u(mac_initialise()); }, {0x04}, {0x00}, 0, 1},
        {"mac_purge_packet", [] { return u(mac_purge_packet(0x1FF)); }, {0x06, 0xFF}, {0x00}, 0, 1},
        {"mac_tx_packet", [] { return u(mac_tx_packet(5, 1, 3, kAbc)); },
         {0x02, 0x05, 0x01, 0x03, 0x61, 0x62, 0x63}, {MAC_TX_ACCEPTED}, MAC_TX_ACCEPTED, MAC_TX_BUSY},
        {"phy_read_duty_cycle", [] { return u(phy_read_duty_cycle()); }, {0x30}, {0xFF, 0xFE}, 0xFFFE, 0xFFFF},
        {"sched_initialise_target", [] { return none(sched_initialise_target); }, {0x40}, {}, 0, 0},
        {"mac_poll_dl", [] { return u(mac_poll_dl()); }, {0x03}, {0x87}, 0x87, 3},
    };
}

Bytes requestOf(const boardsim::CallRecord &c) {
    Bytes r{c.id};
    r.insert(r.end(), c.args.begin(), c.args.end());
    return r;
}

TEST_F(OnSimBoard, EveryCallPacksItsRequestAndDecodesItsReply) {
    connect();
    for (const CallCase &c : callCases()) {
        SCOPED_TRACE(c.name);
        board->clearCalls();
        if (!c.reply.empty())
            board->setReply(c.request[0], c.reply);
        EXPECT_EQ(c.invoke(), c.expected);
        EXPECT_EQ(rpc_last_call_reached_board(), 1);
        const auto calls = board->calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(requestOf(calls[0]), c.request);
        board->clearReply(c.request[0]);
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(OnSimBoard, LinkDownGivesDefaultsSilentlyAndSendsNothing) {
    for (const CallCase &c : callCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.invoke(), c.linkDown);
        EXPECT_EQ(rpc_last_call_reached_board(), 0);
    }
    // Also after a link that was up has been shut down.
    connect();
    ASSERT_EQ(rpc_shutdown(), 1);
    for (const CallCase &c : callCases())
        EXPECT_EQ(c.invoke(), c.linkDown) << c.name;
    EXPECT_TRUE(board->calls().empty());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(OnSimBoard, ShortOrEmptyReplyDecodesFromZeroes) {
    connect();
    struct Case {
        size_t bytes;
        uint32_t version;
    };
    for (const Case c : {Case{2, 0x01020000}, Case{0, 0}}) {
        board->setVersion(0x01020304);
        board->shortenNextReply(c.bytes);
        EXPECT_EQ(mac_get_sw_version(), c.version) << c.bytes;
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(OnSimBoard, WritesReachTheBoardsRegistersAndEeprom) {
    connect();
    const uint32_t r5 = 0x00ABCDE5;
    dd_write_8853_reg(&r5);
    EXPECT_EQ(board->chipRegister(5), r5);
    board->setReadback([](uint8_t) { return 0xCAFE0007u; });
    EXPECT_EQ(dd_read_8853_reg(7), 0xCAFE0007u);
    dd_write_ee_word(0x0010, 0xAABBCCDD);
    EXPECT_EQ(board->eepromWord(0x10), 0xAABBCCDDu);
    EXPECT_EQ(dd_read_ee_word(0x0010), 0xAABBCCDDu);
    dd_kxr8853_chip_sel(1);
    EXPECT_TRUE(board->chipSelected());
}

TEST_F(OnSimBoard, FailureBoxNamesTheCallAndCarriesTheTransportText) {
    // Replies held until both calls gave up: their waits run out by the order
    // of events, and briefly.
    qvusb::setTiming(kxtest::shortSendLinkTiming());
    connect();
    board->holdReplies(true);
    EXPECT_EQ(dd_read_ee_word(0x20), 0xFFFFFFFFu);
    EXPECT_EQ(rpc_last_call_reached_board(), 0);
    EXPECT_EQ(mac_poll_dl(), 3);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].caption, "RPC error");
    EXPECT_EQ(b[0].style, unsigned{KX_MB_OK | KX_MB_ICONEXCLAMATION});
    EXPECT_EQ(b[0].text.rfind("dd_read_ee_word() failed:\nTimeout while waiting for function return value.\n\n", 0),
              0u)
        << b[0].text;
    EXPECT_EQ(b[0].text.substr(b[0].text.size() - 25), "reconnect then try again.");
    EXPECT_EQ(b[1].text.rfind("mac_poll_dl() failed:\nTimeout", 0), 0u) << b[1].text;
    // The link stays up: the next call after the board answers again works.
    board->holdReplies(false);
    board->setVersion(0x00010203);
    EXPECT_EQ(mac_get_sw_version(), 0x00010203u);
    EXPECT_EQ(rpc_last_call_reached_board(), 1);
}

TEST_F(OnSimBoard, DataBlocksNeverOverrunTheRequest) {
    connect();
    const std::vector<uint8_t> block(300, 0x5A);
    enum Call { ConfigSet, TxPacket };
    struct Case {
        Call call;
        int32_t length;
        const uint8_t *data;
        size_t sentArgs;     // request bytes after the identifier; 0 = nothing sent
        const char *boxTail;  // the transport's part of the box, or "" for no box
    };
    // A request holds at most 254 bytes: 251 data bytes after config_set's
    // two length bytes, 250 after mac_tx_packet's three argument bytes.
    const Case cases[] = {
        {ConfigSet, 251, block.data(), 253, ""},
        {ConfigSet, 252, block.data(), 0, "Tried to send 255 bytes but maximum allowed is 254"},
        {ConfigSet, 300, block.data(), 0, "Tried to send 303 bytes but maximum allowed is 254"},
        {ConfigSet, 0x10000 + 2, block.data(), 4, ""},  // the length is 16-bit
        {ConfigSet, 5, nullptr, 0, ""},                 // no data: refused, nothing sent
        {ConfigSet, 0, nullptr, 2, ""},
        {TxPacket, 250, block.data(), 253, ""},
        {TxPacket, 251, block.data(), 0, "Tried to send 255 bytes but maximum allowed is 254"},
    };
    for (const Case &c : cases) {
        const char *name = c.call == ConfigSet ? "config_set" : "mac_tx_packet";
        SCOPED_TRACE(testing::Message() << name << " " << c.length);
        board->clearCalls();
        const size_t boxesBefore = boxes().size();
        board->setReply(0x22, {0x01});
        board->setReply(0x02, {MAC_TX_ACCEPTED});
        const int32_t result = c.call == ConfigSet ? config_set(c.length, c.data)
                                                   : mac_tx_packet(1, 0, c.length, c.data);
        const auto calls = board->calls();
        if (c.sentArgs) {
            EXPECT_EQ(result, c.call == ConfigSet ? -1 : MAC_TX_ACCEPTED);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].args.size(), c.sentArgs);
        } else {
            EXPECT_EQ(result, c.call == ConfigSet ? 1 : MAC_TX_BUSY);
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(rpc_last_call_reached_board(), 0);
        }
        const auto b = boxes();
        if (*c.boxTail) {
            ASSERT_EQ(b.size(), boxesBefore + 1);
            EXPECT_EQ(b.back().text, std::string(name) + "() failed:\n" + c.boxTail);
        } else {
            EXPECT_EQ(b.size(), boxesBefore);
        }
    }
}

TEST_F(OnSimBoard, NullRegisterWordSendsNothing) {
    connect();
    dd_write_8853_reg(nullptr);
    EXPECT_EQ(rpc_last_call_reached_board(), 0);
    EXPECT_TRUE(board->calls().empty());
}

TEST_F(OnSimBoard, InitialiseWithNoBoardShowsTheBoxAndLeavesTheLinkDown) {
    for (bool wasUp : {false, true}) {
        SCOPED_TRACE(wasUp);
        board->setPresent(true);
        if (wasUp)
            connect();
        board->setPresent(false);
        const size_t before = boxes().size();
        EXPECT_EQ(rpc_initialise_vb(), 0);
        const auto b = boxes();
        ASSERT_EQ(b.size(), before + 1);
        EXPECT_EQ(b.back().text, "rpc_initialise() failed:\nUSB device not found");
        EXPECT_EQ(b.back().caption, "RPC error");
        // Down: the default at once, no second box, no wait for a reply.
        EXPECT_EQ(mac_get_sw_version(), 0xFFFFFFFFu);
        EXPECT_EQ(boxes().size(), before + 1);
        EXPECT_EQ(rpc_shutdown(), 1);
    }
}

// Another thread that tries to open the link while it is up meets the
// transport's lock and fails; the link it could not take stays up for the
// thread that holds it.
TEST_F(OnSimBoard, InitialiseRefusedToAnotherThreadLeavesTheOpenLinkUp) {
    qvusb::Timing t = qvusb::timing();
    t.lockWait = 20ms;
    qvusb::setTiming(t);
    board->setVersion(0x00010203);
    connect();
    std::thread other([] { EXPECT_EQ(rpc_initialise_vb(), 0); });
    other.join();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "rpc_initialise() failed:\nAnother application is already using the QvUsbComms DLL");
    EXPECT_EQ(mac_get_sw_version(), 0x00010203u);
    EXPECT_EQ(rpc_last_call_reached_board(), 1);
}

struct SeenEvent {
    uint32_t type;
    uint8_t address;
    int8_t rssi;
    Bytes data;
};
kxtest::Notice eventsSeen;
std::vector<SeenEvent> events;  // under eventsSeen
void onEvent(MAC_CALLBACK_T *e) {
    SeenEvent seen{e->type, e->address, e->rssi, Bytes(e->data, e->data + e->length)};
    eventsSeen.with([&] { events.push_back(std::move(seen)); });
}

TEST_F(OnSimBoard, LinkEventsReachTheCallbackGivenToInitialise) {
    eventsSeen.with([] { events.clear(); });
    int owner = 0;
    ASSERT_EQ(rpc_initialise(&owner, &onEvent), 1);
    board->injectEvent(3, 0x05, -60, {0x01, 0x02});
    ASSERT_TRUE(eventsSeen.waitFor([] { return !events.empty(); })) << "no event reached the callback";
    const std::vector<SeenEvent> seen = eventsSeen.with([] { return events; });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, 3u);
    EXPECT_EQ(seen[0].address, 0x05);
    EXPECT_EQ(seen[0].rssi, -60);
    EXPECT_EQ(seen[0].data, (Bytes{0x01, 0x02}));
}

// Threaded cases: a second caller while one waits, and a shutdown that cuts
// a waiting call off.
TEST_F(OnSimBoard, SecondCallerWhileOneWaitsGetsTheBusyBox) {
    connect();
    board->holdReplies(true);
    board->setVersion(0x11);
    std::atomic<uint32_t> first{0};
    std::atomic<int32_t> firstReached{-1};
    std::thread waiter([&] {
        first = mac_get_sw_version();
        firstReached = rpc_last_call_reached_board();
    });
    ASSERT_TRUE(board->waitForCalls(1, kxtest::kHangGuard));
    EXPECT_EQ(mac_tx_packet(5, 1, 3, kAbc), MAC_TX_BUSY);
    EXPECT_EQ(rpc_last_call_reached_board(), 0);
    board->releaseReplies();
    waiter.join();
    EXPECT_EQ(first, 0x11u);
    EXPECT_EQ(firstReached, 1);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "mac_tx_packet() failed:\nAttempted to send while already sending");
}

TEST_F(OnSimBoard, CallCutOffByShutdownShowsNoBox) {
    connect();
    board->holdReplies(true);
    std::atomic<uint32_t> word{0};
    std::atomic<int32_t> reached{-1};
    std::thread waiter([&] {
        word = dd_read_ee_word(0x0040);
        reached = rpc_last_call_reached_board();
    });
    ASSERT_TRUE(board->waitForCalls(1, kxtest::kHangGuard));
    EXPECT_EQ(rpc_shutdown(), 1);
    waiter.join();
    EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_EQ(reached, 0);
    EXPECT_TRUE(boxes().empty());
}

// The board still holds the reply to a call that rpc_shutdown cut off; the
// next session's first call must get its own answer, not that one.
TEST_F(OnSimBoard, AReplyLeftOverFromAClosedSessionIsNeverTheNextSessionsAnswer) {
    board->setVersion(0x00060000);
    board->setChipRegister(3, 0x00ABCDE3);
    connect();
    board->holdReplies(true);
    std::thread cutOff([] { mac_get_sw_version(); });
    ASSERT_TRUE(board->waitForCalls(1, kxtest::kHangGuard));
    EXPECT_EQ(rpc_shutdown(), 1);
    cutOff.join();
    board->releaseReplies();  // now ready on the board, fetched by nobody
    board->injectEvent(3, 0x05, -60, {0x01});
    ASSERT_EQ(board->pendingReports(), 2u);

    connect();
    EXPECT_EQ(board->pendingReports(), 0u) << "opening the link leaves the board holding reports";
    EXPECT_EQ(dd_read_8853_reg(3), 0x00ABCDE3u);
    EXPECT_EQ(rpc_last_call_reached_board(), 1);
    EXPECT_TRUE(boxes().empty());
}

// The link over QvUsbComms with a catch behind the send: the next send to
// return is held there until the test lets it go. The test then decides what
// happens between the transport giving a call up and the call looking at the
// link again.
struct SendCatch {
    kxtest::Notice notice;
    // Under the notice.
    bool armed = false;    // the next send to return is held
    bool holding = false;  // a send has returned and is held
    bool letGo = false;
    int32_t result = 0;    // what the held send returned

    void arm() {
        notice.with([this] {
            armed = true;
            holding = letGo = false;
        });
    }
    bool waitHolding() {
        return notice.waitFor([this] { return holding; });
    }
    void release() {
        notice.with([this] { letGo = true; });
    }
};
SendCatch sendCatch;

int32_t caughtSend(const uint8_t *request, uint16_t length, uint8_t *reply, uint16_t *replyLength) {
    const int32_t rc = nvrmac::qvUsbTransport().send(request, length, reply, replyLength);
    const bool held = sendCatch.notice.with([rc] {
        const bool caught = sendCatch.armed;
        sendCatch.armed = false;
        sendCatch.holding = caught;
        if (caught)
            sendCatch.result = rc;
        return caught;
    });
    if (held)
        sendCatch.notice.waitFor([] { return sendCatch.letGo; });
    return rc;
}

nvrmac::Transport catchingTransport() {
    nvrmac::Transport t = nvrmac::qvUsbTransport();
    t.send = &caughtSend;
    return t;
}

// A link of its own over the process's transport and the simulated board.
struct CaughtLink : OnSimBoard {
    CaughtLink() : link(catchingTransport(), scheduler) {
        link.setMessageHook(&BoxRecorder::hook, &recorder);
    }
    ~CaughtLink() override {
        sendCatch.release();
        if (cutOff.joinable())
            cutOff.join();
        link.shutdown();
    }
    uint32_t call(nvrmac::Call c, std::initializer_list<uint32_t> args, const Bytes &block = {}) {
        return link.call(nvrmac::callSpec(c), args, block.empty() ? nullptr : block.data(), block.size());
    }
    std::string boxTexts() const {
        std::string all;
        for (const Box &b : boxes())
            all += "[" + b.text + "]";
        return all;
    }

    nvrmac::Scheduler scheduler;
    nvrmac::Link link;
    // A call made on a thread of its own, and what it returned.
    std::thread cutOff;
    std::atomic<uint32_t> word{0};
    std::atomic<bool> reached{true};
};

// A shutdown (rpc_shutdown) cuts a waiting call off, and the link is opened
// again (rpc_initialise) before that call has looked at it: its failure
// belongs to the closed session and shows no box in the new one, while the
// new session's calls, failures included, are its own.
TEST_F(CaughtLink, ACallCutOffByAShutdownShowsNoBoxInTheSessionOpenedBeforeItEnds) {
    board->setChipRegister(3, 0x00ABCDE3);
    ASSERT_EQ(link.initialise(nullptr, nullptr), 1);
    board->holdReplies(true);
    sendCatch.arm();
    cutOff = std::thread([this] {
        word = call(nvrmac::Call::ReadEeWord, {0x0040});
        reached = nvrmac::Link::lastCallReachedBoard();
    });
    ASSERT_TRUE(board->waitForCalls(1, kxtest::kHangGuard));
    EXPECT_EQ(link.shutdown(), 1);
    ASSERT_TRUE(sendCatch.waitHolding()) << "the shutdown did not end the waiting send";
    EXPECT_EQ(sendCatch.result, QV_USB_REPLY_TIMEOUT);

    int owner = 0;
    ASSERT_EQ(link.initialise(&owner, nullptr), 1);
    sendCatch.release();
    cutOff.join();
    EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_FALSE(reached);
    EXPECT_TRUE(boxes().empty()) << boxTexts();
    EXPECT_TRUE(link.up());

    // The board answers the cut-off request only now; the new session's call
    // still gets its own answer.
    board->releaseReplies();
    EXPECT_EQ(call(nvrmac::Call::ReadReg, {3}), 0x00ABCDE3u);
    EXPECT_TRUE(nvrmac::Link::lastCallReachedBoard());
    EXPECT_TRUE(boxes().empty()) << boxTexts();
    // A failure of the new session is reported as ever.
    EXPECT_EQ(call(nvrmac::Call::ConfigSet, {252}, Bytes(252, 0x5A)), 1u);
    ASSERT_EQ(boxes().size(), 1u) << boxTexts();
    EXPECT_EQ(boxes()[0].text, "config_set() failed:\nTried to send 255 bytes but maximum allowed is 254");
}

// A caller that calls back to back, as a scheduler task does, while another
// thread shuts the link down: no call may sit out the whole reply time-out.
TEST_F(OnSimBoard, ShutdownRacingACallNeverStallsTheCaller) {
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        connect();
        kxtest::Notice progress;
        std::atomic<bool> stop{false};
        std::atomic<bool> stopped{false};
        std::atomic<int> calls{0};
        std::thread caller([&] {
            while (!stop.load()) {
                dd_read_8853_reg(cycle & 15);
                ++calls;
                progress.notify();
            }
            stopped = true;
            progress.notify();
        });
        // The shutdown falls at a different point of the caller's run each cycle.
        EXPECT_TRUE(progress.waitFor([&] { return calls.load() >= 1 + cycle % 7; }));
        EXPECT_EQ(rpc_shutdown(), 1);
        stop = true;
        // A stalled call would sit out the fixture's whole send wait of 101 s,
        // far past the guard.
        const bool ended = progress.waitFor([&] { return stopped.load(); });
        caller.join();
        ASSERT_TRUE(ended) << "a call outlived the shutdown";
    }
    EXPECT_TRUE(boxes().empty());
}

}  // namespace
