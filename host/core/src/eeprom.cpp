/*
 * Turns a LinkConfig record into an ordered list of EEPROM writes, then sends, checks or reads
 * back that layout over an EepromBus. DownloadLinkConfig and VerifyLinkConfig both walk the list
 * from LinkConfigWrites, so the two cannot disagree about addresses or sizes. ReadBackLinkConfig
 * repeats the address map by hand, so a field added or moved in one must be changed in the other
 * as well. Values wider than a byte are stored most significant byte first. The download does not
 * erase anything; only WriteDemoSelect erases before it writes.
 */
#include "host/eeprom.h"

namespace host {

namespace {

std::uint8_t Hi(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t Lo(std::uint16_t v) { return static_cast<std::uint8_t>(v); }
std::uint8_t Low8(std::uint32_t v) { return static_cast<std::uint8_t>(v); }
std::uint8_t Byte(std::int8_t v) { return static_cast<std::uint8_t>(v); }
std::uint16_t Bits16(std::int16_t v) { return static_cast<std::uint16_t>(v); }

// The first argument ends up at the lowest address, because words are stored high byte first:
// 0x12, 0x34, 0x56, 0x78 give 0x12345678.
std::uint32_t Pack(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return std::uint32_t{a} << 24 | std::uint32_t{b} << 16 | std::uint32_t{c} << 8 | d;
}

// Counterpart of Write16: bytes 0x01 and 0xF4 give 1 * 256 + 244 = 500. The two reads are separate
// statements so that the high byte is fetched first; inside one expression their order would be
// unspecified.
std::uint16_t Read16(EepromBus& bus, std::uint16_t address) {
    const unsigned hi = bus.ReadByte(address);
    const unsigned lo = bus.ReadByte(static_cast<std::uint16_t>(address + 1));
    return static_cast<std::uint16_t>(hi * 256 + lo);
}

// Collects the download's writes in order.
struct Writes {
    // Refers to the caller's vector, which must outlive this object.
    std::vector<EepromWrite>& out;
    void WriteWord(std::uint16_t address, std::uint32_t word) { out.push_back({address, 4, word}); }
    void WriteByte(std::uint16_t address, std::uint8_t value) { out.push_back({address, 1, value}); }
};

// Recorded as two single-byte entries, so the neighbouring bytes of the same word stay untouched
// and a mismatch is found per byte.
void Write16(Writes& bus, std::uint16_t address, std::uint16_t value) {
    bus.WriteByte(address, Hi(value));
    bus.WriteByte(static_cast<std::uint16_t>(address + 1), Lo(value));
}

}  // namespace

// Builds the list without touching a bus. The order here is the order on the bus, and also the
// order in which VerifyLinkConfig looks for a difference.
std::vector<EepromWrite> LinkConfigWrites(const LinkConfig& r) {
    std::vector<EepromWrite> out;
    // Matches the list exactly: 17 register words and 43 entries for the other fields, a 16-bit
    // field counting as two. A longer list would still work, at the price of a reallocation.
    out.reserve(60);
    Writes bus{out};
    for (std::uint16_t n = 0; n < 16; ++n) {
        bus.WriteWord(static_cast<std::uint16_t>(kEeRxRegs + 4 * n), r.rx_regs[n]);
    }
    bus.WriteWord(kEeTxR0, r.tx_r0);

    bus.WriteByte(0x71, Low8(static_cast<std::uint32_t>(r.use_hw_tx_clk)));
    bus.WriteByte(0x7B, Low8(static_cast<std::uint32_t>(r.use_pa_ramp)));
    // Signed values travel as their two's complement bits: -2 becomes 0xFFFE, stored as 0xFF then
    // 0xFE, and the cast in ReadBackLinkConfig restores the sign.
    Write16(bus, 0x9A, Bits16(r.max_cpu_sleep));

    const auto& s = r.pa_ramp;
    // The level shares its word with the start of the ramp: pa_level is at 0x60 and the seven ramp
    // steps follow at 0x61 to 0x67.
    bus.WriteWord(0x60, Pack(r.pa_level, s[0], s[1], s[2]));
    bus.WriteWord(0x64, Pack(s[3], s[4], s[5], s[6]));

    bus.WriteWord(0x68, r.xtal);
    bus.WriteByte(0x70, r.rdiv);
    // Takes a whole word, of which ReadBackLinkConfig keeps the low 16 bits, held at 0x6E and
    // 0x6F.
    bus.WriteWord(0x6C, r.baud_rate);

    bus.WriteByte(0x72, r.preamble_byte);
    bus.WriteByte(0x73, r.preamble_length);
    bus.WriteWord(0x74, r.sync_word);
    bus.WriteByte(0x78, r.sync_word_length);

    bus.WriteByte(0x79, r.trx_turnaround);
    bus.WriteByte(0x80, r.cca_num_meas);
    bus.WriteByte(0x81, r.cca_meas_spacing);
    bus.WriteByte(0x7A, Byte(r.rssi_threshold));

    bus.WriteByte(0x07, Low8(r.chip_type));
    bus.WriteByte(0x06, Low8(static_cast<std::uint32_t>(r.is_basestation)));
    bus.WriteByte(0x7C, Low8(static_cast<std::uint32_t>(r.use_cca)));
    bus.WriteByte(0x94, Low8(r.hopping_mode));

    bus.WriteByte(0x04, r.unit_short_address);
    bus.WriteByte(0x05, r.associated_bs_short_address);
    bus.WriteByte(0x88, r.max_address_value);
    bus.WriteByte(0x89, r.max_payload);
    bus.WriteByte(0x8A, r.num_bs_tx_buffers);
    bus.WriteByte(0x7F, r.max_retries);
    bus.WriteByte(0x7E, r.max_cca_attempts);

    Write16(bus, 0x84, Bits16(r.backoff_period_min));
    bus.WriteByte(0x82, r.backoff_period_range);

    bus.WriteWord(0x8C, r.rfcn0_freq);
    Write16(bus, 0x90, r.rfcn_spacing);

    bus.WriteByte(0x95, r.hopping_code);
    bus.WriteByte(0x96, r.beacon_spacing);
    Write16(bus, 0x92, r.ep_resync_period);

    Write16(bus, 0x98, Bits16(r.beacon_length_correction));

    bus.WriteWord(kEeDemoSelect, r.DemoSelect);

    Write16(bus, 0x9C, r.PerTestLength);
    return out;
}

// Replays the list in order and checks nothing; VerifyLinkConfig is the separate step that does.
// On a chip whose writes can only clear bits, the target bytes must be erased beforehand.
void DownloadLinkConfig(EepromBus& bus, const LinkConfig& record) {
    for (const EepromWrite& w : LinkConfigWrites(record)) {
        if (w.size == 4) bus.WriteWord(w.address, w.value);
        else bus.WriteByte(w.address, static_cast<std::uint8_t>(w.value));
    }
}

// Reads each entry back at the width it was written and stops at the first difference, in list
// order, so the reported address need not be the lowest bad one. Wanting 0x12345678 at 0x74 and
// reading 0x12FF5678 reports address 0x75, want 0x34, got 0xFF.
std::optional<EepromMismatch> VerifyLinkConfig(EepromBus& bus, const LinkConfig& record) {
    for (const EepromWrite& w : LinkConfigWrites(record)) {
        const std::uint32_t read = w.size == 4 ? bus.ReadWord(w.address) : bus.ReadByte(w.address);
        if (read == w.value) continue;
        // The word's most significant byte sits at its own address.
        for (unsigned i = 0; i < w.size; ++i) {
            // For a word the shifts run 24, 16, 8, 0; for a single byte the only shift is 0.
            const unsigned shift = 8u * (w.size - 1u - i);
            const auto want = static_cast<std::uint8_t>(w.value >> shift);
            const auto got = static_cast<std::uint8_t>(read >> shift);
            if (want != got) return EepromMismatch{static_cast<std::uint16_t>(w.address + i), want, got};
        }
    }
    return std::nullopt;
}

// Undoes LinkConfigWrites field by field. It does not judge the contents, so an erased chip yields
// fields full of 1 bits.
LinkConfig ReadBackLinkConfig(EepromBus& bus) {
    LinkConfig r{};
    for (std::uint16_t n = 0; n < 16; ++n) {
        r.rx_regs[n] = bus.ReadWord(static_cast<std::uint16_t>(kEeRxRegs + 4 * n));
    }
    r.tx_r0 = bus.ReadWord(kEeTxR0);

    r.use_hw_tx_clk = bus.ReadByte(0x71);
    r.use_pa_ramp = bus.ReadByte(0x7B);
    r.max_cpu_sleep = static_cast<std::int16_t>(Read16(bus, 0x9A));

    r.xtal = bus.ReadWord(0x68);

    std::uint32_t v = bus.ReadWord(0x60);
    r.pa_level = static_cast<std::uint8_t>(v >> 24);
    r.pa_ramp[0] = static_cast<std::uint8_t>(v >> 16);
    r.pa_ramp[1] = static_cast<std::uint8_t>(v >> 8);
    r.pa_ramp[2] = static_cast<std::uint8_t>(v);
    v = bus.ReadWord(0x64);
    r.pa_ramp[3] = static_cast<std::uint8_t>(v >> 24);
    r.pa_ramp[4] = static_cast<std::uint8_t>(v >> 16);
    r.pa_ramp[5] = static_cast<std::uint8_t>(v >> 8);
    r.pa_ramp[6] = static_cast<std::uint8_t>(v);

    r.rdiv = bus.ReadByte(0x70);
    r.baud_rate = static_cast<std::uint16_t>(bus.ReadWord(0x6C));

    r.preamble_byte = bus.ReadByte(0x72);
    r.preamble_length = bus.ReadByte(0x73);
    r.sync_word = bus.ReadWord(0x74);
    r.sync_word_length = bus.ReadByte(0x78);

    r.trx_turnaround = bus.ReadByte(0x79);
    r.cca_num_meas = bus.ReadByte(0x80);
    r.cca_meas_spacing = bus.ReadByte(0x81);
    // The cast brings the sign back: a stored 0xA6 becomes -90.
    r.rssi_threshold = static_cast<std::int8_t>(bus.ReadByte(0x7A));

    r.chip_type = bus.ReadByte(0x07);
    r.is_basestation = bus.ReadByte(0x06);
    r.use_cca = bus.ReadByte(0x7C);
    r.hopping_mode = bus.ReadByte(0x94);

    r.unit_short_address = bus.ReadByte(0x04);
    r.associated_bs_short_address = bus.ReadByte(0x05);
    r.max_address_value = bus.ReadByte(0x88);
    r.max_payload = bus.ReadByte(0x89);
    r.num_bs_tx_buffers = bus.ReadByte(0x8A);
    r.max_retries = bus.ReadByte(0x7F);
    r.max_cca_attempts = bus.ReadByte(0x7E);

    r.backoff_period_min = static_cast<std::int16_t>(Read16(bus, 0x84));
    r.backoff_period_range = bus.ReadByte(0x82);

    r.rfcn0_freq = bus.ReadWord(0x8C);
    r.rfcn_spacing = Read16(bus, 0x90);

    r.hopping_code = bus.ReadByte(0x95);
    r.beacon_spacing = bus.ReadByte(0x96);
    r.ep_resync_period = Read16(bus, 0x92);

    r.beacon_length_correction = static_cast<std::int16_t>(Read16(bus, 0x98));

    r.DemoSelect = bus.ReadWord(kEeDemoSelect);

    r.PerTestLength = Read16(bus, 0x9C);
    return r;
}

// The erase has to come first: in MemoryEeprom, for one, a write can only turn 1 bits into 0, so
// zeros of the old word would survive in the new one.
void WriteDemoSelect(EepromBus& bus, std::uint32_t word) {
    bus.ErasePage(kEeDemoSelect);
    bus.WriteWord(kEeDemoSelect, word);
}

}  // namespace host
