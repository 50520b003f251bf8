/*
 * Turns the configuration dialog's box texts into a LinkConfig record and the record back into
 * texts. Entry handlers scan a text first and change the record only when the scan succeeds,
 * returning messages instead of showing them. Handlers for frequency, PA level, AFC and sync word
 * also rewrite bit fields inside the register words, and UpdateDerivedFields reads such fields
 * back out for the read-only boxes. Two chip groups with different register layouts decide which
 * bits are used, so the chip type must be set before these run. TakeBoxes and ShowLinkConfig move
 * the whole dialog at once; no state is kept here between calls.
 */
#include "host/config_dialog.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

#include "kx/linkconfig/scan.h"

namespace host {

namespace {

// The unnamed type shares the KXR8857 register layout. A chip type in neither this group nor the
// next, such as 0, leaves the layout-dependent registers alone.
bool KxR8857Rules(std::uint32_t chip) { return chip == kChipKxr8857 || chip == kChipUnnamed; }
bool KxR8853Rules(std::uint32_t chip) {
    return chip == kChipKxr8853 || chip == kChipKxr8853_1 || chip == kChipKxr8859;
}

// count must stay below 32, because shifting 1u by the full width is undefined.
std::uint32_t Bits(std::uint32_t word, int low, int count) {
    return (word >> low) & ((1u << count) - 1);
}

// Value bits that do not fit the field are masked off, so they cannot spill into neighbouring
// fields; SetBits(0xFF, 4, 2, 5) keeps only the 1 of the 5 and gives 0xDF.
std::uint32_t SetBits(std::uint32_t word, int low, int count, std::uint32_t value) {
    const std::uint32_t mask = ((1u << count) - 1) << low;
    return (word & ~mask) | ((value << low) & mask);
}

// Rounds towards minus infinity where C++ division rounds towards zero: -7 / 2 gives -3 with a
// remainder, the signs differ, and the result becomes -4. ComputeSynthWord relies on this to keep
// its fraction non-negative when the receive offset takes a small frequency below zero. b must not
// be 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::string RegisterText(std::uint32_t word) { return kx::linkconfig::HexText(word, 8); }
std::string SyncWordText(std::uint32_t sync_word) { return kx::linkconfig::HexText(sync_word, 6); }
std::string PreambleText(std::uint8_t preamble_byte) { return kx::linkconfig::HexText(preamble_byte, 2); }

// The target is chosen before the text is scanned, and written only after a good scan. Ids 1100 to
// 1115 are all accepted, including the registers that have no box.
EntryResult TakeRegisterText(LinkConfig& record, int box, std::string_view text) {
    std::uint32_t* target = nullptr;
    if (box == kTxR0Box) target = &record.tx_r0;
    else if (box >= kRxRegBoxBase && box < kRxRegBoxBase + 16)
        target = &record.rx_regs[static_cast<std::size_t>(box - kRxRegBoxBase)];
    // An id that belongs to no register is refused silently, since the typed text is not at fault.
    if (!target) return {false, {}};
    const auto value = kx::linkconfig::ScanValue(text, kx::linkconfig::ScanForm::Hex);
    if (!value) return {false, {ErrorMessage("Registers must be 32bit hex values")}};
    *target = *value;
    return {};
}

// Drops the value's lowest bit and puts the last preamble bit in front of the rest, then adds the
// length code in bits 4-5. The caller adds the register address. For value 0x123456, length 3 and
// preamble 0x55: s is 0x091A2B, the preamble bit makes it 0x891A2B, and the result is 0x891A2B30.
// With length 2, 0xABCD gives 0xD5E610. Any length other than 2 takes the 24-bit form, so callers
// limit it first.
std::uint32_t SyncWordRegisterBits(std::uint32_t value, std::uint8_t length,
                                   std::uint8_t preamble_byte) {
    const std::uint32_t s = value >> 1;
    const std::uint32_t p = preamble_byte & 1u;
    if (length == 2) return (((s & 0x7FFF) + (p << 15)) << 8) + 0x10;
    return (((s & 0x7FFFFF) + (p << 23)) << 8) + 0x30;
}

EntryResult TakeSyncWordText(LinkConfig& record, std::string_view text) {
    const auto scanned = kx::linkconfig::ScanValue(text, kx::linkconfig::ScanForm::Hex6);
    if (!scanned) return {false, {ErrorMessage("Sync word must be a 16 or 24bit hex value")}};
    // The length is limited before the mask is chosen, because it decides how much of the value
    // survives: 0x123456 is stored as 0x3456 at length 2 and whole at length 3.
    if (record.sync_word_length < 2) record.sync_word_length = 2;
    if (record.sync_word_length > 3) record.sync_word_length = 3;
    const std::uint32_t value = *scanned & (record.sync_word_length == 2 ? 0xFFFFu : 0xFFFFFFu);
    record.sync_word = value;
    const std::uint32_t word =
        SyncWordRegisterBits(value, record.sync_word_length, record.preamble_byte);
    // The register is rebuilt completely, so nothing of its former content remains. For a chip
    // type in neither group only sync_word and the length change.
    if (KxR8857Rules(record.chip_type)) record.rx_regs[11] = word + 0x0B;
    else if (KxR8853Rules(record.chip_type)) record.rx_regs[5] = word + 0x05;
    return {};
}

EntryResult TakePreambleText(LinkConfig& record, std::string_view preamble_text,
                             std::string_view sync_text) {
    const auto value = kx::linkconfig::ScanValue(preamble_text, kx::linkconfig::ScanForm::Hex2);
    if (!value) return {false, {ErrorMessage("Preamble byte must be an 8bit hex value")}};
    // Stored before the sync word runs, because TakeSyncWordText reads the new byte from the
    // record.
    record.preamble_byte = static_cast<std::uint8_t>(*value);
    // The last preamble bit sent is part of the sync-word register.
    EntryResult sync = TakeSyncWordText(record, sync_text);
    // The preamble byte counts as taken even when the sync text is refused; the register then
    // keeps its old preamble bit, and the sync word's message is passed on.
    return {true, std::move(sync.messages)};
}

// Splits f × rdiv / xtal into a whole part and a fraction in 1/32768 steps, both rounded down.
// With f = 9150000 (915 MHz), xtal = 196608 and rdiv = 1, n is 46, the remainder is 106032, and
// frac is 17672. xtal must not be 0; ApplyRfFrequency checks that. Working in 64 bits keeps f ×
// rdiv and the scaled remainder from overflowing.
SynthWord ComputeSynthWord(std::int64_t f, std::uint32_t xtal, std::uint8_t rdiv) {
    const std::int64_t x = xtal;
    const std::int64_t fr = f * rdiv;
    SynthWord w;
    w.n = FloorDiv(fr, x);
    w.frac = FloorDiv((fr - w.n * x) * 32768, x);
    return w;
}

// Transmit and receive share the doubling bit read from receive R1, so that register must be
// current before this runs. A chip type in neither group still gets both synthesizer words,
// undoubled.
bool ApplyRfFrequency(LinkConfig& record) {
    if (record.xtal == 0 || record.rdiv == 0) return false;
    bool doubled = false;
    if (KxR8857Rules(record.chip_type)) doubled = Bits(record.rx_regs[1], 18, 1) != 0;
    else if (KxR8853Rules(record.chip_type)) doubled = Bits(record.rx_regs[1], 13, 1) != 0;

    // Joins both parts into one number before doubling, so that a carry out of the fraction
    // reaches n: 46 and 17672 make 1525000, doubled 3050000. Only bits 4-26 of the word are
    // replaced; the address bits below and the flags above stay.
    auto place = [&](std::uint32_t word, std::int64_t f) {
        const SynthWord s = ComputeSynthWord(f, record.xtal, record.rdiv);
        std::int64_t v = s.n * 32768 + s.frac;
        if (doubled) v *= 2;
        return SetBits(word, 4, 23, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0x7FFFFF));
    };
    const std::int64_t f = record.rfcn0_freq;
    record.tx_r0 = place(record.tx_r0, f);
    // The receive frequency lies below the transmit one by an offset in 100 Hz units: none for the
    // KXR8859, 100 kHz for the KXR8857, 200 kHz for the others. For 9150000 these are 9150000,
    // 9149000 and 9148000.
    const std::int64_t rx = record.chip_type == kChipKxr8859 ? f
                          : record.chip_type == kChipKxr8857 ? f - 1000
                                                             : f - 2000;
    record.rx_regs[0] = place(record.rx_regs[0], rx);
    return true;
}

// The level is masked first because both the ramp and the register field are built from it: 70
// becomes 6 everywhere. The field starts at bit 13 or bit 9, depending on the chip group.
void ApplyPaLevel(LinkConfig& record) {
    record.pa_level &= 0x3F;
    record.pa_ramp = ComputePaRamp(record.pa_level);
    if (KxR8857Rules(record.chip_type)) record.rx_regs[2] = SetBits(record.rx_regs[2], 13, 6, record.pa_level);
    else if (KxR8853Rules(record.chip_type)) record.rx_regs[2] = SetBits(record.rx_regs[2], 9, 6, record.pa_level);
}

// checked turns into 1 or 0 for a one-bit field, so the register's other bits survive.
void ApplyAfc(LinkConfig& record, bool checked) {
    if (KxR8857Rules(record.chip_type)) record.rx_regs[10] = SetBits(record.rx_regs[10], 4, 1, checked);
    else if (KxR8853Rules(record.chip_type)) record.rx_regs[11] = SetBits(record.rx_regs[11], 20, 1, checked);
}

// Button 1403 gives type 3; an id outside the five gives 0. Register words are not converted to
// the new layout, they are merely read differently from then on.
void ApplyChipTypeButton(LinkConfig& record, int id) {
    record.chip_type = id >= 1401 && id <= 1405 ? static_cast<std::uint32_t>(id - 1400) : 0;
    // The KXR8857 ramps its PA itself.
    if (record.chip_type == kChipKxr8857) record.use_pa_ramp = 0;
}

// The unnamed type is in range but has no button, so it selects none, like a type outside 1-5.
int ChipTypeButton(std::uint32_t chip_type) {
    return chip_type >= 1 && chip_type <= 5 && chip_type != kChipUnnamed
               ? 1400 + static_cast<int>(chip_type)
               : 0;
}

// Starts from the previous values, so whatever a branch does not assign stays as shown before.
DerivedFields UpdateDerivedFields(const LinkConfig& r, const DerivedFields& previous) {
    DerivedFields d = previous;
    const std::uint32_t r1 = r.rx_regs[1], r2 = r.rx_regs[2], r4 = r.rx_regs[4];
    // The crystal is held in 100 Hz units, so this is the reference frequency in Hz: 196608 with a
    // divider of 1 gives 19660800. A divider of 0 gives 0 instead of a division by zero. The
    // 64-bit type leaves room for the 9-bit deviation factors below.
    const std::uint64_t pfd = r.rdiv ? std::uint64_t{r.xtal} * 100 / r.rdiv : 0;
    if (KxR8857Rules(r.chip_type)) {
        static const char* const kMod[] = {"2-FSK", "GFSK", "TFSK", "4-FSK",
                                           "O/S 2-FSK", "RC 2-FSK", "RC TFSK", "RC 4-FSK"};
        static const char* const kDemod[] = {"Linear", "Correlator", "TFSK", "4-FSK",
                                             "Reserved", "Reserved", "Reserved", "Reserved"};
        static const int kIf[] = {12, 18, 25, 0};
        d.modulation = kMod[Bits(r2, 4, 3)];
        d.demodulator = kDemod[Bits(r4, 4, 3)];
        // A deviation field of 10 with a reference of 19660800 Hz gives 196608000 / 65536 = 3000
        // Hz.
        d.deviation_hz = r.rdiv ? static_cast<std::int64_t>(pfd * Bits(r2, 19, 9) / 65536) : 0;
        d.if_bandwidth_khz = kIf[Bits(r4, 30, 2)];
        d.afc = Bits(r.rx_regs[10], 4, 1) != 0;
    } else if (r.chip_type == kChipKxr8859) {
        static const char* const kDemod[] = {"Linear", "Correlator", "Invalid", "Invalid"};
        d.modulation = "FSK";
        d.demodulator = kDemod[Bits(r4, 4, 2)];
        d.deviation_hz = r.rdiv ? static_cast<std::int64_t>(pfd * Bits(r2, 15, 9) / 16384) : 0;
        const int bw = 600 + 300 * static_cast<int>(Bits(r1, 22, 2));
        // Codes 0 to 2 give 600, 900 and 1200 kHz; code 3 would give 1500 and shows as 0.
        d.if_bandwidth_khz = bw > 1200 ? 0 : bw;
        d.afc = false;
    } else if (r.chip_type == kChipKxr8853 || r.chip_type == kChipKxr8853_1) {
        static const char* const kMod[] = {"FSK", "GFSK", "ASK", "OOK", "None", "None", "None", "GOOK"};
        static const char* const kDemod[] = {"Linear", "Correlator", "ASK/OOK", "Invalid"};
        const std::uint32_t mod = Bits(r2, 6, 3);
        d.modulation = kMod[mod];
        d.demodulator = kDemod[Bits(r4, 4, 2)];
        // FSK scales the reference by a 9-bit factor, while GFSK shifts it by a 3-bit exponent:
        // 19660800 Hz with exponent 1 gives 39321600 / 4096 = 9600 Hz. The other modulations fall
        // through both tests and keep the previous deviation.
        if (r.rdiv == 0) d.deviation_hz = 0;
        else if (mod == 0) d.deviation_hz = static_cast<std::int64_t>(pfd * Bits(r2, 15, 9) / 16384);
        else if (mod == 1)
            d.deviation_hz = static_cast<std::int64_t>(
                std::trunc(std::ldexp(static_cast<double>(pfd), static_cast<int>(Bits(r2, 24, 3))) / 4096.0));
        // Codes 0 to 2 give 100, 150 and 200 kHz; code 3 shows as 0.
        const int bw = 100 + 50 * static_cast<int>(Bits(r1, 22, 2));
        d.if_bandwidth_khz = bw > 200 ? 0 : bw;
        d.afc = Bits(r.rx_regs[11], 20, 1) != 0;
    }
    return d;
}

void UpdateBeaconCorrection(LinkConfig& r) {
    // Without a data rate there is no air time to add: keep the stored value
    // rather than divide by zero.
    if (r.baud_rate == 0) return;
    // Adds two times in seconds, scales to ticks, and adds 0.5 so that the truncating cast rounds.
    // A turnaround of 96 is 0.5 tick; 8 preamble bytes, 3 sync bytes and the fixed 8 are 152 bits,
    // 2.03 ticks at 9600 baud. The sum of 3.03 is stored as 3.
    const double ticks =
        (r.trx_turnaround / 24576.0 +
         (r.preamble_length + r.sync_word_length + 8) * 8.0 / r.baud_rate) * 128 + 0.5;
    // Keeps the low 16 bits. The cast goes through 64 bits first, because converting a double
    // straight to a type too small for it is undefined.
    r.beacon_length_correction =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int64_t>(ticks)));
}

EntryResult TakeDemoSelectText(LinkConfig& record, std::string_view text) {
    const auto value = kx::linkconfig::ScanValue(text, kx::linkconfig::ScanForm::Hex);
    if (!value) return {false, {ErrorMessage("Failed to find a 32bit Demo Select value")}};
    record.DemoSelect = *value;
    return {};
}

DemoSelectShow ShowDemoSelect(std::uint32_t demo_select, const std::vector<std::string>& items) {
    // Every word shows, 0 included: the list always names what a download
    // or "Write Demo Select" would write.
    DemoSelectShow show;
    // Only these ten characters are compared, so an item's description plays no part. With the
    // predefined items 0x001F0500 selects index 3.
    const std::string prefix = kx::linkconfig::HexText(demo_select, 8);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        if (item.size() < prefix.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < prefix.size() && same; ++k) {
            // The casts matter: tolower is undefined for a negative char, which bytes above 0x7F
            // can be.
            same = std::tolower(static_cast<unsigned char>(item[k])) ==
                   std::tolower(static_cast<unsigned char>(prefix[k]));
        }
        if (same) {
            show.index = static_cast<int>(i);
            return show;
        }
    }
    // One past the last item is where the text lands once appended, so the caller must append
    // before selecting.
    show.index = static_cast<int>(items.size());
    show.append = true;
    show.text = prefix;
    return show;
}

int HoppingModeIndex(std::uint32_t hopping_mode) {
    return hopping_mode < kHoppingModes.size() ? static_cast<int>(hopping_mode) : -1;
}

// The low byte is read as signed: -90 stays -90, while 200 would become -56. The range check is
// left to TakeBoxes.
void TakeRssiThreshold(LinkConfig& record, std::int32_t value) {
    record.rssi_threshold = static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
}

// Keeps 16 bits, so 70000 would be stored as 4464.
void TakePerTestLength(LinkConfig& record, std::int64_t value) {
    record.PerTestLength = static_cast<std::uint16_t>(static_cast<std::uint64_t>(value));
}

namespace {

// Shared by the download and the read-back, so both ask it in the same words.
const Message kStopTasksQuestion{"Do you want to stop all tasks running on the target?", "",
                                 MessageIcon::None, MessageButtons::YesNo};

}  // namespace

// Cancelling the first box returns with every flag false and asks nothing more. Answering No to
// either later question only clears its own flag; the download still proceeds.
DownloadChoice AskDownload(const AskFunction& ask) {
    DownloadChoice choice;
    if (!ask({"This will destroy all existing EEprom values.\n        Do you wish to proceed ?", "",
              MessageIcon::None, MessageButtons::OkCancel}))
        return choice;
    choice.proceed = true;
    choice.stop_tasks = ask(kStopTasksQuestion);
    choice.erase_first =
        ask({"Erase whole EEprom before downloading?", "", MessageIcon::None, MessageButtons::YesNo});
    return choice;
}

bool AskReadBackStopTasks(const AskFunction& ask) { return ask(kStopTasksQuestion); }

bool AskDemoSelectWrite(const AskFunction& ask) {
    return ask({"This will update just the demo select word in EEPROM.\n        Do you wish to proceed ?",
                "", MessageIcon::None, MessageButtons::OkCancel});
}


// The RSSI and PER texts come from the dialog's own numbers, not from the record, so the two can
// differ until the focus handlers copy them. to_string promotes 8-bit fields to int, so they print
// as numbers rather than characters.
ConfigBoxes ShowBoxes(const LinkConfig& r, const ConfigDialogNumbers& n) {
    using std::to_string;
    ConfigBoxes b;
    b.rssi_threshold = to_string(n.rssi_threshold);
    b.per_test_length = to_string(n.per_test_length);
    b.use_pa_ramp = r.use_pa_ramp != 0;
    b.use_hw_tx_clk = r.use_hw_tx_clk != 0;
    b.is_basestation = r.is_basestation != 0;
    b.use_cca = r.use_cca != 0;
    b.pa_level = to_string(r.pa_level);
    b.preamble_length = to_string(r.preamble_length);
    b.sync_word_length = to_string(r.sync_word_length);
    b.trx_turnaround = to_string(r.trx_turnaround);
    b.cca_num_meas = to_string(r.cca_num_meas);
    b.cca_meas_spacing = to_string(r.cca_meas_spacing);
    b.max_cpu_sleep = to_string(r.max_cpu_sleep);
    b.max_address_value = to_string(r.max_address_value);
    b.unit_short_address = to_string(r.unit_short_address);
    b.associated_bs_short_address = to_string(r.associated_bs_short_address);
    b.max_payload = to_string(r.max_payload);
    b.num_bs_tx_buffers = to_string(r.num_bs_tx_buffers);
    b.max_retries = to_string(r.max_retries);
    b.max_cca_attempts = to_string(r.max_cca_attempts);
    b.backoff_period_min = to_string(r.backoff_period_min);
    b.backoff_period_range = to_string(r.backoff_period_range);
    b.rfcn0_freq = to_string(r.rfcn0_freq);
    b.rfcn_spacing = to_string(r.rfcn_spacing);
    b.hopping_code = to_string(r.hopping_code);
    b.beacon_spacing = to_string(r.beacon_spacing);
    b.ep_resync_period = to_string(r.ep_resync_period);
    b.beacon_length_correction = to_string(r.beacon_length_correction);
    return b;
}

namespace {

// A whole number with blanks around it and an optional sign; nothing else.
// Far beyond every box's range the value stops growing instead of overflowing.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    std::size_t i = 0, end = text.size();
    while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Blank text and a lone sign end up here and are refused rather than read as 0.
    if (i == end) return std::nullopt;
    std::int64_t v = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // Growth stops once v reaches 10^12, so it stays below 10^13, beyond every range used
        // here. Later characters are still checked for being digits.
        if (v < 1'000'000'000'000) v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

// Remembers the first failure in the result it refers to, after which each Take returns at once.
// TakeBoxes can so list its boxes without testing after each one. The result must outlive this
// object.
class Exchange {
public:
    explicit Exchange(TakeBoxesResult& result) : result_(result) {}

    // Stores the box's value through set when it is a whole number from min
    // to max; otherwise stops the exchange with the box's message.
    template <class Set>
    void Take(int id, std::string_view text, std::int64_t min, std::int64_t max, Set set) {
        if (!result_.complete) return;
        const auto v = WholeNumber(text);
        if (!v) return Fail(id, "Please enter an integer.");
        if (*v < min || *v > max) {
            return Fail(id, "Please enter an integer between " + std::to_string(min) + " and " +
                                std::to_string(max) + ".");
        }
        set(*v);
    }
    bool ok() const { return result_.complete; }

private:
    void Fail(int id, std::string text) {
        result_.complete = false;
        result_.failed_box = id;
        result_.messages.push_back({std::move(text), "", MessageIcon::Exclamation, MessageButtons::Ok});
    }
    TakeBoxesResult& result_;
};

// The setter refers to the field itself, so it must not outlive it. The cast would wrap silently,
// so the range given to Take has to fit the field's type.
template <class T>
auto Into(T& field) {
    return [&field](std::int64_t v) { field = static_cast<T>(v); };
}

constexpr std::int64_t kU8 = 255, kS16Min = -32768, kS16Max = 32767;
constexpr std::int64_t kU32 = 0xFFFFFFFFLL;

}  // namespace

// Stores plain values only. Registers and values tied to a box, such as the ramp behind the PA
// level, change only through their own functions like ApplyPaLevel. Boxes taken before a failure
// keep their new values; nothing is rolled back.
TakeBoxesResult TakeBoxes(const ConfigBoxes& b, LinkConfig& r, ConfigDialogNumbers& n) {
    TakeBoxesResult result;
    Exchange x(result);
    x.Take(1044, b.rssi_threshold, -120, 0, Into(n.rssi_threshold));
    // The record keeps 16 bits: a larger count would be stored wrapped.
    x.Take(1465, b.per_test_length, 0, 65535, Into(n.per_test_length));
    // The check boxes below are assigned directly, outside Exchange, so without this return they
    // would change even after an earlier box had failed.
    if (!x.ok()) return result;
    r.use_pa_ramp = b.use_pa_ramp;
    r.use_hw_tx_clk = b.use_hw_tx_clk;
    r.is_basestation = b.is_basestation;
    r.use_cca = b.use_cca;
    x.Take(1066, b.pa_level, 0, 63, Into(r.pa_level));
    x.Take(1038, b.preamble_length, 0, kU8, Into(r.preamble_length));
    x.Take(1053, b.sync_word_length, 0, kU8, Into(r.sync_word_length));
    x.Take(1040, b.trx_turnaround, 0, kU8, Into(r.trx_turnaround));
    x.Take(1041, b.cca_num_meas, 0, kU8, Into(r.cca_num_meas));
    x.Take(1043, b.cca_meas_spacing, 0, kU8, Into(r.cca_meas_spacing));
    x.Take(1467, b.max_cpu_sleep, 0, 30720, Into(r.max_cpu_sleep));
    // Must come before both address boxes, whose upper limit is read from the record as each call
    // is made: with 100 taken here, an address of 101 is refused.
    x.Take(1036, b.max_address_value, 0, kU8, Into(r.max_address_value));
    // The addresses are checked against the highest address just taken.
    x.Take(1034, b.unit_short_address, 0, r.max_address_value, Into(r.unit_short_address));
    x.Take(1035, b.associated_bs_short_address, 0, r.max_address_value,
           Into(r.associated_bs_short_address));
    x.Take(1046, b.max_payload, 0, 240, Into(r.max_payload));
    x.Take(1047, b.num_bs_tx_buffers, 0, 128, Into(r.num_bs_tx_buffers));
    x.Take(1054, b.max_retries, 0, 32, Into(r.max_retries));
    x.Take(1049, b.max_cca_attempts, 0, 32, Into(r.max_cca_attempts));
    x.Take(1050, b.backoff_period_min, kS16Min, kS16Max, Into(r.backoff_period_min));
    x.Take(1051, b.backoff_period_range, 0, 255, Into(r.backoff_period_range));
    x.Take(1037, b.rfcn0_freq, 0, kU32, Into(r.rfcn0_freq));
    x.Take(1045, b.rfcn_spacing, 0, 5000, Into(r.rfcn_spacing));
    x.Take(1058, b.hopping_code, 0, 127, Into(r.hopping_code));
    x.Take(1060, b.beacon_spacing, 0, 255, Into(r.beacon_spacing));
    x.Take(1059, b.ep_resync_period, 0, 32767, Into(r.ep_resync_period));
    x.Take(1061, b.beacon_length_correction, 0, 48, Into(r.beacon_length_correction));
    return result;
}


LinkConfigView ShowLinkConfig(const LinkConfig& r) {
    LinkConfigView v;
    for (std::size_t n = 0; n < r.rx_regs.size(); ++n) v.rx_texts[n] = RegisterText(r.rx_regs[n]);
    v.tx_r0_text = RegisterText(r.tx_r0);
    v.sync_word_text = SyncWordText(r.sync_word);
    v.preamble_text = PreambleText(r.preamble_byte);
    v.chip_button = ChipTypeButton(r.chip_type);
    v.hopping_index = HoppingModeIndex(r.hopping_mode);
    // Filled before the boxes, because ShowBoxes prints the RSSI and PER texts from these numbers.
    v.numbers = {r.rssi_threshold, r.PerTestLength};
    v.boxes = ShowBoxes(r, v.numbers);
    return v;
}

}  // namespace host
