#include "remote_call.h"

#include <cstdio>
#include <cstring>
#include <thread>

namespace nvrmac {

namespace {

constexpr std::array<uint8_t, 3> kNoArgs{0, 0, 0};

// id, packed argument widths, block, reply, link-down result.
constexpr std::array<CallSpec, static_cast<size_t>(Call::Count)> kCalls{{
    {"config_read_from_ee", 0x20, kNoArgs, false, Reply::None, Fallback::Fixed, 0},
    {"config_set", 0x22, {2, 0, 0}, true, Reply::Boolean, Fallback::Fixed, 1},
    {"config_use_defaults", 0x21, kNoArgs, false, Reply::None, Fallback::Fixed, 0},
    {"dd_kxr8853_chip_sel", 0x12, {1, 0, 0}, false, Reply::None, Fallback::Fixed, 0},
    {"dd_erase_ee_all", 0x1D, kNoArgs, false, Reply::None, Fallback::Fixed, 0},
    {"dd_erase_ee_page", 0x1C, {2, 0, 0}, false, Reply::None, Fallback::Fixed, 0},
    {"dd_read_8853_reg", 0x10, {1, 0, 0}, false, Reply::Word32, Fallback::Argument, 0},
    {"dd_read_ee_byte", 0x18, {2, 0, 0}, false, Reply::Byte, Fallback::ArgumentLowByte, 0},
    // Erased EEPROM reads as all ones; a failed read must not look like data.
    {"dd_read_ee_word", 0x1A, {2, 0, 0}, false, Reply::Word32, Fallback::Fixed, 0xFFFFFFFFu},
    {"dd_reset_target", 0x13, kNoArgs, false, Reply::None, Fallback::Fixed, 0},
    {"dd_write_8853_reg", 0x11, {4, 0, 0}, false, Reply::None, Fallback::Fixed, 0},
    {"dd_write_ee_byte", 0x19, {2, 1, 0}, false, Reply::None, Fallback::Fixed, 0},
    {"dd_write_ee_word", 0x1B, {2, 4, 0}, false, Reply::None, Fallback::Fixed, 0},
    {"mac_close", 0x05, kNoArgs, false, Reply::None, Fallback::Fixed, 0},
    {"mac_get_sw_version", 0x01, kNoArgs, false, Reply::Word32, Fallback::Fixed, 0xFFFFFFFFu},
    {"mac_initialise", 0x04, kNoArgs, false, Reply::Boolean, Fallback::Fixed, 1},
    {"mac_purge_packet", 0x06, {1, 0, 0}, false, Reply::Boolean, Fallback::Fixed, 1},
    {"mac_tx_packet", 0x02, {1, 1, 1}, true, Reply::Byte, Fallback::Fixed, MAC_TX_BUSY},
    {"phy_read_duty_cycle", 0x30, kNoArgs, false, Reply::Word16, Fallback::Fixed, 0xFFFF},
    {"sched_initialise_target", 0x40, kNoArgs, false, Reply::None, Fallback::Fixed, 0},
    {"mac_poll_dl", 0x03, kNoArgs, false, Reply::Byte, Fallback::Fixed, 3},
}};

// Set by every call() on its own thread.
thread_local bool tlsReachedBoard = false;

size_t packBigEndian(uint8_t *buffer, size_t pos, uint32_t value, size_t width) {
    for (size_t i = width; i > 0; --i)
        buffer[pos++] = static_cast<uint8_t>(value >> (8 * (i - 1)));
    return pos;
}

uint32_t decode(Reply reply, const uint8_t *b) {
    switch (reply) {
    case Reply::None:
        return 0;
    case Reply::Byte:
        return b[0];
    case Reply::Boolean:
        return b[0] != 0 ? 0xFFFFFFFFu : 0u;
    case Reply::Word16:
        return static_cast<uint32_t>(b[0]) << 8 | b[1];
    case Reply::Word32:
        return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
               static_cast<uint32_t>(b[2]) << 8 | b[3];
    }
    return 0;
}

uint32_t fallbackOf(const CallSpec &spec, std::initializer_list<uint32_t> args) {
    const uint32_t first = args.size() > 0 ? *args.begin() : 0;
    switch (spec.fallback) {
    case Fallback::Argument:
        return first;
    case Fallback::ArgumentLowByte:
        return first & 0xFF;
    case Fallback::Fixed:
        break;
    }
    return spec.fixed;
}

}  // namespace

std::span<const CallSpec> callTable() { return kCalls; }

const CallSpec &callSpec(Call call) { return kCalls[static_cast<size_t>(call)]; }

size_t replyLength(Reply reply) {
    switch (reply) {
    case Reply::None:
        return 0;
    case Reply::Byte:
    case Reply::Boolean:
        return 1;
    case Reply::Word16:
        return 2;
    case Reply::Word32:
        return 4;
    }
    return 0;
}

Link::Link(const Transport &transport, Scheduler &scheduler)
    : transport_(transport), scheduler_(scheduler) {}

bool Link::lastCallReachedBoard() { return tlsReachedBoard; }

void Link::noteRefused() { tlsReachedBoard = false; }

void Link::setMessageHook(kx_message_hook hook, void *user) {
    std::lock_guard lock(hookM_);
    hook_ = hook;
    hookUser_ = user;
}

void Link::showBox(const char *text, const char *caption, unsigned style) {
    kx_message_hook hook;
    void *user;
    {
        std::lock_guard lock(hookM_);
        hook = hook_;
        user = hookUser_;
    }
    if (hook) {
        hook(user, text, caption, style);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

void Link::failureBox(const char *name, const char *detail) {
    // A buffer per box, so that boxes on two threads never mix their texts.
    char text[kBoxBuffer];
    const int n = std::snprintf(text, sizeof text, "%s() failed:\n", name);
    const size_t used = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof text - 1);
    if (detail)
        std::snprintf(text + used, sizeof text - used, "%s", detail);
    else
        transport_.errorMessage(static_cast<int32_t>(sizeof text - used), text + used);
    text[sizeof text - 1] = '\0';
    showBox(text, "RPC error", KX_MB_OK | KX_MB_ICONEXCLAMATION);
}

uint32_t Link::call(const CallSpec &spec, std::initializer_list<uint32_t> args,
                    const uint8_t *block, size_t blockLength) {
    tlsReachedBoard = false;
    const uint32_t fallback = fallbackOf(spec, args);
    const uint64_t generation = generation_.load();
    if (!up_.load())
        return fallback;

    uint8_t request[kRequestBuffer] = {};
    size_t length = 0;
    request[length++] = spec.id;
    auto arg = args.begin();
    for (uint8_t width : spec.argBytes) {
        if (width == 0)
            break;
        length = packBigEndian(request, length, arg != args.end() ? *arg++ : 0, width);
    }
    if (spec.hasBlock && blockLength > 0) {
        // A block that would not even fit the request buffer is refused here,
        // with the text the transport gives for an oversized request.
        if (length + blockLength > kRequestBuffer) {
            char detail[96];
            std::snprintf(detail, sizeof detail, "Tried to send %zu bytes but maximum allowed is %zu",
                          length + blockLength, kMaxRequest);
            failureBox(spec.name, detail);
            return fallback;
        }
        if (!block)
            return fallback;
        std::memcpy(request + length, block, blockLength);
        length += blockLength;
    }

    // A short or empty reply leaves the rest of this buffer zero.
    uint8_t reply[4] = {};
    uint16_t capacity = static_cast<uint16_t>(replyLength(spec.reply));
    const int32_t rc = transport_.send(request, static_cast<uint16_t>(length),
                                       capacity ? reply : nullptr, &capacity);
    if (rc != 0) {
        // A call cut off by rpc_shutdown (the link went down while it
        // waited) is not a board failure worth a box.
        if (up_.load() && generation_.load() == generation)
            failureBox(spec.name);
        return fallback;
    }
    tlsReachedBoard = true;
    return decode(spec.reply, reply);
}

int32_t Link::initialise(void *owner, rpc_mac_callback_t callback) {
    owner_.store(owner);
    const int32_t rc = transport_.initialise(callback);
    if (rc != 0) {
        // The transport closes an open link before it opens again, but only
        // for the thread that opened it; another thread is refused before
        // anything is touched (no lock object, or the lock is taken). A flag
        // left up over a closed transport would send every later call into
        // the full reply time-out; one dropped over an open link would hide it.
        const bool closed = opener_.load() == std::this_thread::get_id() ||
                            (rc != kTransportNoLockObject && rc != kTransportInUse);
        if (closed && up_.exchange(false))
            generation_.fetch_add(1);
        failureBox("rpc_initialise");
        return 0;
    }
    opener_.store(std::this_thread::get_id());
    up_.store(true);
    return 1;
}

int32_t Link::shutdown() {
    if (!up_.load()) {
        // A loop that runs without a link (a client that started it although
        // the link never came up) would otherwise never end: shutdown is the
        // only way to stop it. With no loop running the scheduler is left as
        // it was, so that a client may close a link that is not up before it
        // opens one and runs the loop.
        if (scheduler_.looping()) {
            scheduler_.clearRunning();
            scheduler_.wakeUp();
        }
        return 1;
    }
    owner_.store(nullptr);
    scheduler_.clearRunning();
    up_.store(false);
    generation_.fetch_add(1);
    scheduler_.wakeUp();
    if (transport_.shutdown() != 0) {
        failureBox("rpc_shutdown");
        return 0;
    }
    return 1;
}

}  // namespace nvrmac
