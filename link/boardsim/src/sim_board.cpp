/*
 * Plays the firmware end of the USB link: request bytes sent to the OUT endpoint are put together
 * into frames, run as remote calls, and answered with reports that wait in a queue. The host gets
 * a report in two steps, first a status transfer that takes it from the queue, then IN transfers
 * that fetch its bytes, so reading IN without a status first finds nothing. The board object used
 * by tests and each opened device share one state block, guarded by one mutex. Fault settings are
 * kept there too and take effect inside the transfers or when a reply is built.
 */
#include "boardsim/sim_board.h"
#include "kx/sim_chip.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

namespace boardsim {

using Clock = std::chrono::steady_clock;

namespace {

// Something the board has to say: the status packet, then what it puts on endpoint 8.
struct Report {
    std::vector<std::uint8_t> status;
    // Empty means the status packet is the whole report, and reading the status finishes it.
    std::vector<std::uint8_t> in;
    // The default is the clock's epoch, so an injected report is ready at once; only replies get a
    // later time.
    Clock::time_point readyAt{};
    bool held = false;
};

// Reads four bytes, highest first. Bytes past the end count as zero, so a request cut to 12 34
// yields 0x12340000 instead of reading outside the vector.
std::uint32_t be32(const std::vector<std::uint8_t> &a, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | (at + i < a.size() ? a[at + i] : 0u);
    return v;
}

std::uint16_t be16(const std::vector<std::uint8_t> &a, std::size_t at) {
    return static_cast<std::uint16_t>(((at < a.size() ? a[at] : 0u) << 8) |
                                      (at + 1 < a.size() ? a[at + 1] : 0u));
}

std::uint8_t byteAt(const std::vector<std::uint8_t> &a, std::size_t at) {
    return at < a.size() ? a[at] : 0;
}

// Appends the low bytes of v, highest first: 0x00060000 with 4 bytes becomes 00 06 00 00.
void putBe(std::vector<std::uint8_t> &out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::string hexBytes(const std::vector<std::uint8_t> &a) {
    std::string s;
    // Room for a space, two digits and the terminating zero.
    char b[4];
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", a[i]);
        s += b;
    }
    return s;
}

// Builds a USB string descriptor by widening each character to two bytes, low byte first, so only
// plain ASCII text comes out right. The length byte counts its two header bytes as well: "SIM0001"
// has 7 characters and gives 16.
void putString(std::vector<std::uint8_t> &d, const char *text) {
    std::size_t n = std::char_traits<char>::length(text);
    d.push_back(static_cast<std::uint8_t>(2 + 2 * n));
    d.push_back(qvusb::kDescString);
    for (std::size_t i = 0; i < n; ++i) {
        d.push_back(static_cast<std::uint8_t>(text[i]));
        d.push_back(0);
    }
}

} // namespace

namespace detail {

// The state shared by the board object and its open devices through a shared_ptr, so it lives
// until the last of them is gone. The methods here do not lock; the caller must already hold m.
struct BoardState {
    mutable std::mutex m;
    mutable std::condition_variable cv;

    // identity
    std::uint16_t vendor = 0x4E56, product = 0xB400, release = kDefaultRelease, mps = 64;
    std::set<std::uint8_t> removed;
    bool present = true;
    bool connected = true;

    // firmware state
    std::array<std::uint32_t, 16> regs{};
    bool chipSel = false;
    // Called while m is held. A function given by a test must therefore not call back into
    // SimBoard, whose members take the same non-recursive mutex.
    std::function<std::uint32_t(std::uint8_t)> readback;
    std::deque<std::uint32_t> readbackQueue;
    ChipModel chip;
    bool chipAnswers = false;
    // Which bits of a written word name its register: 0-3, or 0-1 on the
    // transmitters.
    std::uint32_t addressMask = 15u;
    std::array<std::uint8_t, kEepromSize> eeprom{};
    std::uint32_t version = 0x00060000;
    std::uint16_t duty = 0;
    std::uint8_t txResult = 2;
    std::map<std::uint8_t, std::vector<std::uint8_t>> overrides;
    bool macRunning = false;
    int resets = 0;
    std::vector<TxPacket> txPackets;
    std::vector<std::uint8_t> lastConfig;

    // reports and the one being fetched
    std::deque<Report> reports;
    // Set by a status transfer and kept until its IN bytes are all fetched or the frame is lost.
    // While it is set, further status transfers repeat its status and no other report is taken.
    std::optional<Report> current;
    std::size_t currentPos = 0;
    int currentPiece = 0;

    // request frame being assembled from OUT pieces
    std::vector<std::uint8_t> rx;
    // Whole frame size, the length byte included. It is set when the first byte of a frame arrives
    // and means nothing while rx is empty.
    std::size_t rxExpected = 0;
    int rxPiece = 0;

    // faults
    bool statusSilent = false;
    int outFailCount = 0;
    int inFailPiece = -1;
    int outFailPiece = -1;
    bool zeroLengthNext = false;
    std::optional<std::size_t> shortNext;
    bool hold = false;
    std::chrono::milliseconds delay{0};

    // records
    std::vector<CallRecord> calls;
    std::vector<std::size_t> outPieces, inPieces;
    std::map<std::uint8_t, std::set<std::chrono::milliseconds>> timeouts;
    int openDevices = 0;
    // A count instead of a flag: a waiting transfer compares it with the value it saw at the
    // start, so nobody has to clear it afterwards.
    std::uint64_t abortGeneration = 0;
    std::uint64_t transferWaits = 0;   // transfers that began to wait for the board to have something
    std::string logPath;

    BoardState() { eeprom.fill(0xFF); }

    // The wake-up is for waitForCalls. Unanswered transfers share the condition variable, but
    // their test ignores new reports, so they go back to waiting.
    void enqueue(Report r) {
        reports.push_back(std::move(r));
        cv.notify_all();
    }

    // Picks the answer by precedence: queued words first, then a function set by a test, then the
    // chip model, and last the stored register. With nothing configured, request 0x13 returns
    // register 3.
    std::uint32_t readbackWord(std::uint8_t address) {
        if (!readbackQueue.empty()) {
            std::uint32_t w = readbackQueue.front();
            readbackQueue.pop_front();
            return w;
        }
        if (readback) return readback(address);
        if (chipAnswers) return chip.readback(address, regs);
        return regs[address & 15u];
    }

    // Programming can only clear bits: writing 0x3C over 0xF0 leaves 0x30. Setting bits again
    // takes one of the erase calls. Addresses wrap at 256.
    void eeAnd(unsigned address, std::uint8_t value) { eeprom[address & 0xFFu] &= value; }

    // Runs one remote call and queues its reply.
    void execute(const std::vector<std::uint8_t> &request) {
        // A frame whose length byte is 0 ends up here with no identifier; it is dropped without a
        // record or a reply.
        if (request.empty()) return;
        const std::uint8_t id = request[0];
        const std::vector<std::uint8_t> args(request.begin() + 1, request.end());
        std::vector<std::uint8_t> reply;
        switch (id) {
        case kGetSwVersion: putBe(reply, version, 4); break;
        case kTxPacket: {
            TxPacket p;
            p.destination = byteAt(args, 0);
            p.ackFlag = byteAt(args, 1);
            // A request cut short carries no data, not an iterator past its end.
            if (args.size() > 3) {
                // The count sent by the host is capped by the bytes that really follow the three
                // header bytes: a count of 10 with 4 bytes present stores 4.
                const std::size_t n = std::min<std::size_t>(byteAt(args, 2), args.size() - 3);
                p.data.assign(args.begin() + 3, args.begin() + 3 + static_cast<std::ptrdiff_t>(n));
            }
            txPackets.push_back(std::move(p));
            reply.push_back(txResult);
            break;
        }
        case kPollDl: reply.push_back(0); break;
        case kMacInitialise: macRunning = true; reply.push_back(1); break;
        case kMacClose: macRunning = false; break;
        case kPurgePacket: reply.push_back(0); break;
        case kReadReg: putBe(reply, readbackWord(byteAt(args, 0)), 4); break;
        case kWriteReg: {
            std::uint32_t w = be32(args, 0);
            // The word carries its own register number in its low bits. 0x12345675 goes to
            // register 5 with mask 15 but to register 1 with mask 3. It is stored before the chip
            // model is told, because the model expects the registers to hold it already.
            regs[w & addressMask] = w;
            chip.received(w, regs);
            break;
        }
        case kChipSel: chipSel = byteAt(args, 0) != 0; break;
        // Registers, EEPROM and queued reports survive this call; dropping the reports is left to
        // forgetReports.
        case kResetTarget: ++resets; macRunning = false; chipSel = false; break;
        case kReadEeByte: reply.push_back(eeprom[be16(args, 0) & 0xFFu]); break;
        case kWriteEeByte: eeAnd(be16(args, 0), byteAt(args, 2)); break;
        case kReadEeWord:
            // Each byte address is wrapped on its own, so a word read at 0xFE takes bytes FE, FF,
            // 00 and 01.
            for (unsigned i = 0; i < 4; ++i) reply.push_back(eeprom[(be16(args, 0) + i) & 0xFFu]);
            break;
        case kWriteEeWord:
            for (unsigned i = 0; i < 4; ++i) eeAnd(be16(args, 0) + i, byteAt(args, 2 + i));
            break;
        case kEraseEePage: {
            // A page is four bytes, and clearing the two low address bits finds its start: address
            // 0x17 erases 0x14 to 0x17.
            unsigned base = be16(args, 0) & 0xFCu;
            for (unsigned i = 0; i < 4; ++i) eeprom[base + i] = 0xFF;
            break;
        }
        case kEraseEeAll: eeprom.fill(0xFF); break;
        case kConfigReadFromEe: case kConfigUseDefaults: case kInitialiseTarget: break;
        case kConfigSet: {
            lastConfig.clear();
            if (args.size() > 2) {
                // The first two bytes give the data length, capped here by what arrived. A request
                // without data leaves lastConfig empty, not holding the previous one.
                const std::size_t n = std::min<std::size_t>(be16(args, 0), args.size() - 2);
                lastConfig.assign(args.begin() + 2, args.begin() + 2 + static_cast<std::ptrdiff_t>(n));
            }
            reply.push_back(1);
            break;
        }
        case kReadDutyCycle: putBe(reply, duty, 2); break;
        default: break; // unknown identifier: an empty reply, so the PC does not hang
        }
        // A fixed reply replaces only the answer; the call's effects above have already happened.
        // Shortening comes afterwards, so it cuts fixed replies too, and it is used up by this
        // call even if the reply was short enough.
        if (auto o = overrides.find(id); o != overrides.end()) reply = o->second;
        if (shortNext) {
            if (reply.size() > *shortNext) reply.resize(*shortNext);
            shortNext.reset();
        }
        // Recorded after the override and the cut, so tests see the payload that is really sent.
        // It also has to precede enqueue, whose wake-up makes waitForCalls count the calls.
        calls.push_back({id, args, reply});
        log(calls.back());

        Report r;
        r.status = {kStatusReply};
        // The length byte counts the identifier and the payload but not itself: a version reply is
        // 05 01 00 06 00 00. A call with no payload still gets a frame, 01 followed by its
        // identifier.
        r.in.push_back(static_cast<std::uint8_t>(reply.size() + 1));
        r.in.push_back(id);
        r.in.insert(r.in.end(), reply.begin(), reply.end());
        r.readyAt = Clock::now() + delay;
        r.held = hold;
        enqueue(std::move(r));
    }

    // The file is opened and closed for each call, so a line is in it as soon as the call is done.
    // If it can't be opened, the line is skipped and the call goes on.
    void log(const CallRecord &c) const {
        if (logPath.empty()) return;
        if (FILE *f = std::fopen(logPath.c_str(), "a")) {
            std::fprintf(f, "0x%02X args=[%s] reply=[%s]\n", c.id, hexBytes(c.args).c_str(),
                         hexBytes(c.reply).c_str());
            std::fclose(f);
        }
    }

    // Takes the next report that is ready, if the PC has none in hand.
    void pickReport() {
        // A report in hand must be fetched completely before another replaces it, or its remaining
        // bytes would be lost.
        if (current) return;
        auto now = Clock::now();
        for (auto it = reports.begin(); it != reports.end(); ++it) {
            // Searches past reports that are held or not yet due, so order is kept only among
            // ready ones: an event injected after a reply delayed by 50 ms can reach the host
            // first.
            if (!it->held && it->readyAt <= now) {
                current = std::move(*it);
                reports.erase(it);
                currentPos = 0;
                currentPiece = 0;
                return;
            }
        }
    }

    // Waits out a transfer that the board does not answer; false if aborted.
    void waitUnanswered(std::unique_lock<std::mutex> &lk, std::chrono::milliseconds timeout) {
        // Taken while the lock is still held, so an abort arriving once the wait has released it
        // is noticed.
        const std::uint64_t gen = abortGeneration;
        ++transferWaits;
        // The wait releases the mutex, which lets other transfers, aborts and test calls go on
        // meanwhile.
        cv.wait_for(lk, timeout, [&] { return abortGeneration != gen || !connected; });
    }
};

} // namespace detail

namespace {

// One opened board as the host's USB layer sees it. Descriptors, endpoints and packet size are
// copied when it is built, so changing them on the board affects only devices opened later; faults
// and firmware state are read live from the shared block.
class SimDevice final : public qvusb::UsbBackendDevice {
public:
    explicit SimDevice(std::shared_ptr<detail::BoardState> s) : s_(std::move(s)) {
        std::lock_guard lk(s_->m);
        mps_ = s_->mps;
        // The standard 18-byte device descriptor; two-byte fields go low byte first. The 1, 2, 3
        // near the end are the string indexes that getDescriptor answers.
        device_ = {18, qvusb::kDescDevice, 0x00, 0x02, 0xFF, 0x00, 0x00, 64,
                   static_cast<std::uint8_t>(s_->vendor), static_cast<std::uint8_t>(s_->vendor >> 8),
                   static_cast<std::uint8_t>(s_->product), static_cast<std::uint8_t>(s_->product >> 8),
                   static_cast<std::uint8_t>(s_->release), static_cast<std::uint8_t>(s_->release >> 8),
                   1, 2, 3, 1};
        std::vector<std::uint8_t> eps;
        for (std::uint8_t a : {std::uint8_t{0x81}, std::uint8_t{0x04}, std::uint8_t{0x88}}) {
            if (s_->removed.count(a & 0x7F)) continue;
            // A seven-byte endpoint descriptor. Type 3 is interrupt, used for the status endpoint,
            // which also has a polling interval of 1; type 2 is bulk.
            eps.insert(eps.end(), {7, 5, a, static_cast<std::uint8_t>(a == 0x81 ? 3 : 2),
                                   static_cast<std::uint8_t>(mps_), static_cast<std::uint8_t>(mps_ >> 8),
                                   static_cast<std::uint8_t>(a == 0x81 ? 1 : 0)});
            endpoints_.insert(a);
        }
        // The total covers the configuration and interface headers, 9 bytes each, and the
        // endpoints: 39 with all three present, 32 with one removed.
        const auto total = static_cast<std::uint16_t>(9 + 9 + eps.size());
        config_ = {9, qvusb::kDescConfiguration, static_cast<std::uint8_t>(total),
                   static_cast<std::uint8_t>(total >> 8), 1, 1, 0, 0x80, 50,
                   9, 4, 0, 0, static_cast<std::uint8_t>(eps.size() / 7), 0xFF, 0, 0, 0};
        config_.insert(config_.end(), eps.begin(), eps.end());
        ++s_->openDevices;
    }

    ~SimDevice() override {
        std::lock_guard lk(s_->m);
        --s_->openDevices;
        ++s_->abortGeneration;
        s_->cv.notify_all();
    }

    // Returns the number of bytes copied, or -1 for an unknown descriptor or a disconnected board.
    // A short buffer gets the beginning, so a host can ask for 9 bytes of the configuration, read
    // the total there and ask again.
    int getDescriptor(std::uint8_t type, std::uint8_t index, std::uint16_t langId, std::uint8_t *buf,
                      std::uint16_t length) override {
        std::vector<std::uint8_t> d;
        {
            std::lock_guard lk(s_->m);
            // Only the connected flag needs the lock; the descriptors do not change after
            // construction.
            if (!s_->connected) return -1;
        }
        if (type == qvusb::kDescDevice && index == 0) d = device_;
        else if (type == qvusb::kDescConfiguration && index == 0) d = config_;
        else if (type == qvusb::kDescString && index == 0) d = {4, qvusb::kDescString, 0x09, 0x04};
        else if (type == qvusb::kDescString && langId == 0x0409 && index >= 1 && index <= 3) {
            static const char *const texts[] = {"Norvane", "KXR88xx evaluation mother board (simulated)",
                                                "SIM0001"};
            putString(d, texts[index - 1]);
        } else
            return -1;
        std::size_t n = std::min<std::size_t>(length, d.size());
        std::copy_n(d.begin(), n, buf);
        return static_cast<int>(n);
    }

    int alternateSetting(std::uint8_t) override { return 0; }

    qvusb::TransferResult transfer(std::uint8_t endpoint, std::uint8_t *buf, std::size_t length,
                                   std::chrono::milliseconds timeout) override {
        std::unique_lock lk(s_->m);
        // Noted before the checks below, so the time-outs of refused transfers are listed as well.
        s_->timeouts[endpoint].insert(timeout);
        if (closing_ || !s_->connected || !endpoints_.count(endpoint)) return {};
        if (endpoint == 0x81) return status(lk, buf, length, timeout);
        if (endpoint == 0x04) return out(buf, length);
        return in(lk, buf, length, timeout);
    }

    // Address 0xFF closes the device for good. Other addresses only end the waits now in progress,
    // on whichever endpoint they are, since the count is shared; later transfers work as before.
    void abort(std::uint8_t endpoint) override {
        std::lock_guard lk(s_->m);
        if (endpoint == 0xFF) closing_ = true;
        ++s_->abortGeneration;
        s_->cv.notify_all();
    }

private:
    // Answers at once, with the idle byte when no report is ready, so the host has to poll. Only
    // the silent fault makes it wait.
    qvusb::TransferResult status(std::unique_lock<std::mutex> &lk, std::uint8_t *buf, std::size_t length,
                                 std::chrono::milliseconds timeout) {
        auto &s = *s_;
        if (s.statusSilent) {
            s.waitUnanswered(lk, timeout);
            return {};
        }
        s.pickReport();
        std::vector<std::uint8_t> packet{kStatusIdle};
        if (s.current) {
            packet = s.current->status;
            // A report with nothing on endpoint 8 is told by its status alone.
            if (s.current->in.empty()) s.current.reset();
        }
        // The packet must fit both the host's buffer and one USB packet; otherwise the transfer
        // fails with no bytes. An empty injected status passes and succeeds with length 0.
        if (packet.size() > length || packet.size() > mps_) return {};
        std::copy(packet.begin(), packet.end(), buf);
        return {true, packet.size()};
    }

    // Collects frames byte by byte, independent of transfer boundaries: a frame may span several
    // transfers, and one transfer may hold several frames. For example, 05 11 12 34 56 73 sets the
    // expected size to 6 and, at the sixth byte, writes 0x12345673 to register 3.
    qvusb::TransferResult out(const std::uint8_t *buf, std::size_t length) {
        auto &s = *s_;
        s.outPieces.push_back(length);
        if (s.outFailCount != 0) {
            // A negative count is not reduced, so -1 keeps failing until it is set again.
            if (s.outFailCount > 0) --s.outFailCount;
            return {};
        }
        std::size_t done = 0;
        while (done < length) {
            const std::size_t n = std::min<std::size_t>(mps_, length - done);
            // Pieces are numbered within the frame, not the transfer. A hit disarms the fault and
            // drops the half-built frame, so the next byte is again taken as a length.
            if (s.outFailPiece == s.rxPiece) {
                s.outFailPiece = -1;
                s.rx.clear();
                s.rxPiece = 0;
                return {false, done};
            }
            // Counted before the bytes are read, because completing a frame inside this piece sets
            // the counter back to 0 for the next one.
            ++s.rxPiece;
            for (std::size_t i = 0; i < n; ++i) {
                if (s.rx.empty()) s.rxExpected = std::size_t{buf[done + i]} + 1;
                s.rx.push_back(buf[done + i]);
                if (s.rx.size() == s.rxExpected) {
                    std::vector<std::uint8_t> request(s.rx.begin() + 1, s.rx.end());
                    s.rx.clear();
                    s.rxPiece = 0;
                    // Runs with the mutex held, so the reply is queued before this OUT transfer
                    // returns.
                    s.execute(request);
                }
            }
            done += n;
        }
        return {true, length};
    }

    // Sends the report in hand in packets of at most mps_ bytes. It does not look in the queue
    // itself: without an earlier status transfer it waits for the time-out, an abort or a
    // disconnect, and then fails.
    qvusb::TransferResult in(std::unique_lock<std::mutex> &lk, std::uint8_t *buf, std::size_t length,
                             std::chrono::milliseconds timeout) {
        auto &s = *s_;
        if (s.zeroLengthNext) {
            s.zeroLengthNext = false;
            return {true, 0};
        }
        if (!s.current || s.currentPos >= s.current->in.size()) {
            s.waitUnanswered(lk, timeout);
            return {};
        }
        std::size_t got = 0;
        while (got < length && s.current && s.currentPos < s.current->in.size()) {
            const std::size_t n = std::min<std::size_t>(mps_, s.current->in.size() - s.currentPos);
            // Fails on the chosen piece, or when a whole packet no longer fits in the host's
            // buffer. Bytes already copied are reported with the failure.
            if (s.inFailPiece == s.currentPiece || n > length - got) {
                // The frame is lost, as it would be on the wire.
                s.inFailPiece = -1;
                s.current.reset();
                return {false, got};
            }
            std::copy_n(s.current->in.begin() + static_cast<std::ptrdiff_t>(s.currentPos), n, buf + got);
            s.inPieces.push_back(n);
            s.currentPos += n;
            ++s.currentPiece;
            got += n;
            // Dropping the finished report lets the next status transfer take another one; it also
            // ends this loop.
            if (s.currentPos >= s.current->in.size()) s.current.reset();
            if (n < mps_) break; // a short packet ends the transfer
        }
        return {true, got};
    }

    std::shared_ptr<detail::BoardState> s_;
    std::uint16_t mps_ = 64;
    std::vector<std::uint8_t> device_, config_;
    std::set<std::uint8_t> endpoints_;
    bool closing_ = false;   // under s_->m: aborted as a whole, it serves no transfer again
};

} // namespace

// The environment is read once, here, so changing a variable later affects only boards made
// afterwards. An unset or empty chip variable leaves readbacks answering from the stored
// registers.
SimBoard::SimBoard() : state_(std::make_shared<detail::BoardState>()) {
    if (const char *p = std::getenv("QVUSB_SIM_LOG")) state_->logPath = p;
    // QVUSB_SIM_CHIP=kxr8879: words filed by bits 0-1. kxr8859: the readback model of the chip on the simulated
    // parallel port, so a readback can be tried on both roads; kxr8857 (or 1):
    // the KXR8857 chip model answering from the words the board received.
    if (const char *chip = std::getenv("QVUSB_SIM_CHIP"); chip && *chip) {
        const std::string_view name(chip);
        if (name == "kxr8859") {
            // Shared ownership keeps the model alive as long as the function, and copies of the
            // function use the same model.
            auto model = std::make_shared<kx::parport::ReadbackModel>();
            state_->readback = [model](std::uint8_t request) -> std::uint32_t { return model->answer(request); };
        } else if (name == "kxr8879") {
            // The transmitter files a word by its bits 0-1 (R, N, Mod, Function).
            state_->addressMask = 3u;
        } else if (name == "kxr8857" || name == "1") {
            state_->chipAnswers = true;
        } else if (name != "0") {
            // An unknown name is only reported; the board still works, as if none had been given.
            std::fprintf(stderr, "QVUSB_SIM_CHIP: no simulated chip named %s\n", chip);
        }
    }
}

SimBoard::~SimBoard() = default;

// Holds the mutex until the end of the enclosing block. The mutex is not recursive, so a member
// using this must not call another one that does.
#define LOCKED std::lock_guard lk_(state_->m)

void SimBoard::setIds(std::uint16_t vendor, std::uint16_t product) { LOCKED; state_->vendor = vendor; state_->product = product; }
void SimBoard::setRelease(std::uint16_t bcdDevice) { LOCKED; state_->release = bcdDevice; }
// Zero becomes 1, because the loop in out() advances by this size and would not end with 0.
void SimBoard::setMaxPacketSize(std::uint16_t size) { LOCKED; state_->mps = size ? size : 1; }
void SimBoard::removeEndpoint(std::uint8_t address) { LOCKED; state_->removed.insert(address & 0x7F); }
void SimBoard::setPresent(bool present) { LOCKED; state_->present = present; }

std::uint32_t SimBoard::chipRegister(unsigned index) const { LOCKED; return state_->regs[index & 15u]; }
std::array<std::uint32_t, 16> SimBoard::chipRegisters() const { LOCKED; return state_->regs; }
// Only stores the word. Unlike a remote write, it does not reach the chip model, so it starts no
// calibration.
void SimBoard::setChipRegister(unsigned index, std::uint32_t word) { LOCKED; state_->regs[index & 15u] = word; }
// 2 bits give mask 3, and 4 or more give 15.
void SimBoard::setRegisterAddressBits(unsigned bits) { LOCKED; state_->addressMask = bits >= 4 ? 15u : (1u << bits) - 1u; }
bool SimBoard::chipSelected() const { LOCKED; return state_->chipSel; }
// An empty function removes the override, and the chip model or stored registers answer again.
void SimBoard::setReadback(std::function<std::uint32_t(std::uint8_t)> readback) { LOCKED; state_->readback = std::move(readback); }
void SimBoard::setChipAnswers(bool on) { LOCKED; state_->chipAnswers = on; }
// Also restarts the noise from its seed, so setting the same quantities again repeats the same
// readings.
void SimBoard::setChipQuantities(const ChipQuantities &q) { LOCKED; state_->chip.setQuantities(q); }
ChipQuantities SimBoard::chipQuantities() const { LOCKED; return state_->chip.quantities(); }
std::uint32_t SimBoard::filterCalResult() const { LOCKED; return state_->chip.filterCalResult(); }
void SimBoard::queueReadbackWords(std::vector<std::uint32_t> words) {
    LOCKED;
    state_->readbackQueue.insert(state_->readbackQueue.end(), words.begin(), words.end());
}

std::array<std::uint8_t, kEepromSize> SimBoard::eeprom() const { LOCKED; return state_->eeprom; }
std::uint8_t SimBoard::eepromByte(unsigned address) const { LOCKED; return state_->eeprom[address & 0xFFu]; }
std::uint32_t SimBoard::eepromWord(unsigned address) const {
    LOCKED;
    std::uint32_t v = 0;
    for (unsigned i = 0; i < 4; ++i) v = (v << 8) | state_->eeprom[(address + i) & 0xFFu];
    return v;
}
// Replaces the contents directly, so unlike a programmed write it can set bits.
void SimBoard::setEeprom(const std::array<std::uint8_t, kEepromSize> &contents) { LOCKED; state_->eeprom = contents; }

void SimBoard::setVersion(std::uint32_t version) { LOCKED; state_->version = version; }
void SimBoard::setDutyCycle(std::uint16_t duty) { LOCKED; state_->duty = duty; }
void SimBoard::setTxResult(std::uint8_t result) { LOCKED; state_->txResult = result; }
void SimBoard::setReply(std::uint8_t id, std::vector<std::uint8_t> payload) { LOCKED; state_->overrides[id] = std::move(payload); }
void SimBoard::clearReply(std::uint8_t id) { LOCKED; state_->overrides.erase(id); }
bool SimBoard::macRunning() const { LOCKED; return state_->macRunning; }
int SimBoard::resetCount() const { LOCKED; return state_->resets; }
std::vector<TxPacket> SimBoard::txPackets() const { LOCKED; return state_->txPackets; }
std::vector<std::uint8_t> SimBoard::lastConfig() const { LOCKED; return state_->lastConfig; }

void SimBoard::injectEvent(std::uint8_t type, std::uint8_t address, std::int8_t rssi,
                           std::vector<std::uint8_t> data) {
    // 250 is the most that fits: the length byte is 5 plus the data size, and 255 is its limit.
    if (data.size() > 250) data.resize(250);
    Report r;
    r.status = {kStatusEvent};
    // Zero stands where a reply has its call identifier. Type 3, address 5, level -60 and data 1,
    // 2 give 07 00 03 05 C4 02 01 02.
    r.in = {static_cast<std::uint8_t>(5 + data.size()), 0, type, address,
            static_cast<std::uint8_t>(rssi), static_cast<std::uint8_t>(data.size())};
    r.in.insert(r.in.end(), data.begin(), data.end());
    LOCKED;
    state_->enqueue(std::move(r));
}

void SimBoard::injectUserInterrupt() {
    LOCKED;
    state_->enqueue({{kStatusInterrupt}, {1, 0}});
}

void SimBoard::injectRaw(std::vector<std::uint8_t> statusPacket, std::vector<std::uint8_t> inData) {
    LOCKED;
    state_->enqueue({std::move(statusPacket), std::move(inData)});
}

void SimBoard::setStatusSilent(bool silent) { LOCKED; state_->statusSilent = silent; }
void SimBoard::failOutTransfers(int count) { LOCKED; state_->outFailCount = count; }
// Stays armed until a piece with this number comes up, so 1 passes over replies that fit in one
// packet.
void SimBoard::failInPiece(int piece) { LOCKED; state_->inFailPiece = piece; }
void SimBoard::failOutPiece(int piece) { LOCKED; state_->outFailPiece = piece; }
void SimBoard::zeroLengthPiece() { LOCKED; state_->zeroLengthNext = true; }
// The error byte is sent alone, without the length byte that other reports start with.
void SimBoard::injectCommError(std::uint8_t errorByte) { LOCKED; state_->enqueue({{kStatusCommError}, {errorByte}}); }
void SimBoard::injectUnknownStatus(std::uint8_t status) { LOCKED; state_->enqueue({{status}, {}}); }
void SimBoard::shortenNextReply(std::size_t payloadBytes) { LOCKED; state_->shortNext = payloadBytes; }
// Applies to replies queued from now on. Passing false does not free those already held, and
// injected reports are not held at all.
void SimBoard::holdReplies(bool hold) { LOCKED; state_->hold = hold; }
// Frees the waiting replies and also ends holding for later ones. A delayed reply still waits for
// its time.
void SimBoard::releaseReplies() {
    LOCKED;
    for (auto &r : state_->reports) r.held = false;
    state_->hold = false;
    state_->cv.notify_all();
}
void SimBoard::delayReplies(std::chrono::milliseconds delay) { LOCKED; state_->delay = delay; }
// Wakes waiting transfers so they fail now and not at their time-out. Queued reports are kept and
// can be read after reconnect, even through a device opened earlier if it was not closed.
void SimBoard::disconnect() {
    LOCKED;
    state_->connected = false;
    state_->cv.notify_all();
}
void SimBoard::reconnect() { LOCKED; state_->connected = true; }
void SimBoard::forgetReports() {
    LOCKED;
    state_->reports.clear();
    state_->current.reset();
}

std::vector<CallRecord> SimBoard::calls() const { LOCKED; return state_->calls; }
void SimBoard::clearCalls() { LOCKED; state_->calls.clear(); }
// Counts the calls since the last clearCalls and returns at once if there are enough. Waiting
// needs a lock it can release, hence no LOCKED here.
bool SimBoard::waitForCalls(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lk(state_->m);
    return state_->cv.wait_for(lk, timeout, [&] { return state_->calls.size() >= n; });
}
std::vector<std::size_t> SimBoard::outPieces() const { LOCKED; return state_->outPieces; }
std::vector<std::size_t> SimBoard::inPieces() const { LOCKED; return state_->inPieces; }
std::map<std::uint8_t, std::set<std::chrono::milliseconds>> SimBoard::transferTimeouts() const {
    LOCKED;
    return state_->timeouts;
}
void SimBoard::clearPieces() { LOCKED; state_->outPieces.clear(); state_->inPieces.clear(); }
int SimBoard::openDevices() const { LOCKED; return state_->openDevices; }
std::uint64_t SimBoard::transferWaits() const { LOCKED; return state_->transferWaits; }
std::size_t SimBoard::pendingReports() const {
    LOCKED;
    // A report in hand still counts until its last byte has been fetched.
    return state_->reports.size() + (state_->current ? 1 : 0);
}
void SimBoard::setLogFile(const std::string &path) { LOCKED; state_->logPath = path; }

int SimBoard::countDevices() {
    LOCKED;
    return state_->present && state_->connected ? 1 : 0;
}

std::unique_ptr<qvusb::UsbBackendDevice> SimBoard::open(int index) {
    {
        // The inner block releases the mutex before the device is made, because the SimDevice
        // constructor locks it again and would otherwise deadlock.
        LOCKED;
        if (index != 0 || !state_->present || !state_->connected) return nullptr;
    }
    return std::make_unique<SimDevice>(state_);
}

#undef LOCKED

} // namespace boardsim
