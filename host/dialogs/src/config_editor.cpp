#include "hostdlg/config_editor.h"

#include <cctype>
#include <functional>
#include <limits>
#include <utility>

#include "host/eeprom.h"
#include "host/hex_text.h"

namespace hostdlg {

namespace {

using host::LinkConfig;
using host::Message;

// How a number box reads its text: the type of its member decides what
// counts as a number and which message refuses it.
enum class Kind { Byte, Short, Int, Word, Dword };

struct NumberBox {
    int id;
    Kind kind;
    std::int64_t min;  // the box's range; the type's when it has none
    std::int64_t max;
    bool max_is_max_address;  // 0 to the max_address_value just taken
    std::function<void(ConfigMembers&, std::int64_t)> store;
};

std::int64_t TypeMin(Kind k)
{
    switch (k) {
    case Kind::Short: return std::numeric_limits<std::int16_t>::min();
    case Kind::Int: return std::numeric_limits<std::int32_t>::min();
    default: return 0;
    }
}

std::int64_t TypeMax(Kind k)
{
    switch (k) {
    case Kind::Byte: return 0xFF;
    case Kind::Short: return std::numeric_limits<std::int16_t>::max();
    case Kind::Int: return std::numeric_limits<std::int32_t>::max();
    case Kind::Word: return 0xFFFF;
    case Kind::Dword: return 0xFFFFFFFF;
    }
    return 0;
}

// The whole text must be one integer, blanks around it allowed; unsigned
// kinds take no minus sign.
std::optional<std::int64_t> ParseInteger(std::string_view text, bool allow_minus)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        if (negative && !allow_minus) return std::nullopt;
        ++i;
    }
    const std::size_t digits_start = i;
    std::int64_t value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        if (value > (std::int64_t{1} << 40)) return std::nullopt;  // far beyond every type
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (i == digits_start) return std::nullopt;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i != text.size()) return std::nullopt;
    return negative ? -value : value;
}

Message BoxMessage(std::string text)
{
    // The platform's data exchange boxes: the program's title and the exclamation icon.
    return Message{std::move(text), "", host::MessageIcon::Exclamation, host::MessageButtons::Ok};
}

std::string NotANumberText(Kind k)
{
    switch (k) {
    case Kind::Byte: return "Please enter an integer between 0 and 255.";
    case Kind::Short:
    case Kind::Int: return "Please enter an integer.";
    case Kind::Word: return "Please enter an integer between 0 and 65535.";
    case Kind::Dword: return "Please enter a positive integer.";
    }
    return {};
}

std::string RangeText(std::int64_t min, std::int64_t max)
{
    return "Please enter an integer between " + std::to_string(min) + " and " +
           std::to_string(max) + ".";
}

template <typename T>
std::function<void(ConfigMembers&, std::int64_t)> Field(T LinkConfig::*field)
{
    return [field](ConfigMembers& m, std::int64_t v) { m.record.*field = static_cast<T>(v); };
}

// Every number box the user can change, in the order the dialog takes them.
// Read-only boxes (crystal, divider, baud rate, derived values) only show
// the record, so they are not taken back.
const std::vector<NumberBox>& NumberBoxesBefore()
{
    static const std::vector<NumberBox> boxes = {
        {cfg::kRssi, Kind::Int, -120, 0, false,
         [](ConfigMembers& m, std::int64_t v) {
             m.rssi = static_cast<std::int32_t>(v);
             host::TakeRssiThreshold(m.record, m.rssi);
         }},
    };
    return boxes;
}

const std::vector<NumberBox>& NumberBoxesMiddle()
{
    static const std::vector<NumberBox> boxes = {
        {cfg::kPerLength, Kind::Int, TypeMin(Kind::Int), TypeMax(Kind::Int), false,
         [](ConfigMembers& m, std::int64_t v) {
             m.per = static_cast<std::int32_t>(v);
             host::TakePerTestLength(m.record, m.per);
         }},
    };
    return boxes;
}

const std::vector<NumberBox>& NumberBoxesAfter()
{
    using L = LinkConfig;
    static const std::vector<NumberBox> boxes = {
        {cfg::kPaLevel, Kind::Byte, 0, 63, false, Field(&L::pa_level)},
        {cfg::kPreambleLength, Kind::Byte, 0, 255, false, Field(&L::preamble_length)},
        {cfg::kSyncWordLength, Kind::Byte, 0, 255, false, Field(&L::sync_word_length)},
        {cfg::kTurnaround, Kind::Byte, 0, 255, false, Field(&L::trx_turnaround)},
        {cfg::kCcaNumMeas, Kind::Byte, 0, 255, false, Field(&L::cca_num_meas)},
        {cfg::kCcaMeasSpacing, Kind::Byte, 0, 255, false, Field(&L::cca_meas_spacing)},
        {cfg::kMaxCpuSleep, Kind::Short, 0, 30720, false, Field(&L::max_cpu_sleep)},
        {cfg::kMaxAddress, Kind::Byte, 0, 255, false, Field(&L::max_address_value)},
        {cfg::kUnitAddress, Kind::Byte, 0, 0, true, Field(&L::unit_short_address)},
        {cfg::kBsAddress, Kind::Byte, 0, 0, true, Field(&L::associated_bs_short_address)},
        {cfg::kMaxPayload, Kind::Byte, 0, 240, false, Field(&L::max_payload)},
        {cfg::kNumBsTxBuffers, Kind::Byte, 0, 128, false, Field(&L::num_bs_tx_buffers)},
        {cfg::kMaxRetries, Kind::Byte, 0, 32, false, Field(&L::max_retries)},
        {cfg::kMaxCcaAttempts, Kind::Byte, 0, 32, false, Field(&L::max_cca_attempts)},
        {cfg::kBackoffMin, Kind::Short, TypeMin(Kind::Short), TypeMax(Kind::Short), false,
         Field(&L::backoff_period_min)},
        {cfg::kBackoffRange, Kind::Byte, 0, 255, false, Field(&L::backoff_period_range)},
        {cfg::kRfFreq, Kind::Dword, 0, TypeMax(Kind::Dword), false, Field(&L::rfcn0_freq)},
        {cfg::kHopSpacing, Kind::Word, 0, 5000, false, Field(&L::rfcn_spacing)},
        {cfg::kHoppingCode, Kind::Byte, 0, 127, false, Field(&L::hopping_code)},
        {cfg::kBeaconSpacing, Kind::Byte, 0, 255, false, Field(&L::beacon_spacing)},
        {cfg::kEpResync, Kind::Word, 0, 32767, false, Field(&L::ep_resync_period)},
        {cfg::kBeaconCorrection, Kind::Short, 0, 48, false, Field(&L::beacon_length_correction)},
    };
    return boxes;
}

// One number box taken; the failure's outcome when refused.
std::optional<Outcome> TakeNumber(const NumberBox& box, const ConfigBoxes& boxes, ConfigMembers& m)
{
    const bool allow_minus = box.kind == Kind::Short || box.kind == Kind::Int;
    const auto value = ParseInteger(boxes.textOf(box.id), allow_minus);
    Outcome fail;
    fail.ok = false;
    fail.focus = box.id;
    if (!value || *value < TypeMin(box.kind) || *value > TypeMax(box.kind)) {
        fail.messages.push_back(BoxMessage(NotANumberText(box.kind)));
        return fail;
    }
    const std::int64_t max = box.max_is_max_address ? m.record.max_address_value : box.max;
    if (*value < box.min || *value > max) {
        fail.messages.push_back(BoxMessage(RangeText(box.min, max)));
        return fail;
    }
    box.store(m, *value);
    return std::nullopt;
}

std::string Decimal(std::int64_t v) { return std::to_string(v); }

bool KxR8857Rules(std::uint32_t chip) { return chip == host::kChipKxr8857 || chip == host::kChipUnnamed; }
bool KxR8853Rules(std::uint32_t chip)
{
    return chip == host::kChipKxr8853 || chip == host::kChipKxr8853_1 || chip == host::kChipKxr8859;
}

}  // namespace

std::string ConfigBoxes::textOf(int id) const
{
    const auto it = text.find(id);
    return it == text.end() ? std::string{} : it->second;
}

bool ConfigBoxes::checkOf(int id) const
{
    const auto it = check.find(id);
    return it != check.end() && it->second;
}

ConfigEditor::ConfigEditor(const host::LinkConfig& record, std::string name, std::string path)
{
    for (std::string_view item : host::kDemoSelectItems) demoItems_.emplace_back(item);
    m_.record = record;
    m_.name = std::move(name);
    m_.path = std::move(path);
    initialLists_ = showLinkConfig();
    updateDerived();
}

ListShow ConfigEditor::showLinkConfig()
{
    const LinkConfig& r = m_.record;
    for (int n : host::kRegistersWithBox) showRegister(n);
    m_.tx_r0_text = host::RegisterText(r.tx_r0);
    ListShow lists;
    lists.demo = host::ShowDemoSelect(r.DemoSelect, demoItems_);
    if (lists.demo.append) demoItems_.push_back(lists.demo.text);
    lists.chip_button = host::ChipTypeButton(r.chip_type);
    m_.sync_text = host::SyncWordText(r.sync_word);
    m_.rssi = r.rssi_threshold;
    m_.preamble_text = host::PreambleText(r.preamble_byte);
    lists.hopping_index = host::HoppingModeIndex(r.hopping_mode);
    m_.per = r.PerTestLength;
    return lists;
}

void ConfigEditor::showRegister(int n)
{
    m_.reg_text[static_cast<std::size_t>(n)] = host::RegisterText(m_.record.rx_regs[static_cast<std::size_t>(n)]);
}

void ConfigEditor::updateDerived() { m_.derived = host::UpdateDerivedFields(m_.record, m_.derived); }

ConfigBoxes ConfigEditor::boxes() const
{
    const LinkConfig& r = m_.record;
    ConfigBoxes b;
    b.text[cfg::kName] = m_.name;
    for (int n : host::kRegistersWithBox)
        b.text[cfg::kRxRegBase + n] = m_.reg_text[static_cast<std::size_t>(n)];
    b.text[cfg::kTxR0] = m_.tx_r0_text;
    b.text[cfg::kSyncWord] = m_.sync_text;
    b.text[cfg::kPreambleByte] = m_.preamble_text;
    b.text[cfg::kRssi] = Decimal(m_.rssi);
    b.text[cfg::kPerLength] = Decimal(m_.per);
    b.text[cfg::kDeviation] = Decimal(m_.derived.deviation_hz);
    b.text[cfg::kIfBandwidth] = Decimal(m_.derived.if_bandwidth_khz);
    b.text[cfg::kModulation] = m_.derived.modulation;
    b.text[cfg::kDemodulator] = m_.derived.demodulator;
    b.text[cfg::kBaudRate] = Decimal(r.baud_rate);
    b.text[cfg::kXtal] = Decimal(r.xtal);
    b.text[cfg::kRdiv] = Decimal(r.rdiv);
    b.text[cfg::kPaLevel] = Decimal(r.pa_level);
    b.text[cfg::kPreambleLength] = Decimal(r.preamble_length);
    b.text[cfg::kSyncWordLength] = Decimal(r.sync_word_length);
    b.text[cfg::kTurnaround] = Decimal(r.trx_turnaround);
    b.text[cfg::kCcaNumMeas] = Decimal(r.cca_num_meas);
    b.text[cfg::kCcaMeasSpacing] = Decimal(r.cca_meas_spacing);
    b.text[cfg::kMaxCpuSleep] = Decimal(r.max_cpu_sleep);
    b.text[cfg::kMaxAddress] = Decimal(r.max_address_value);
    b.text[cfg::kUnitAddress] = Decimal(r.unit_short_address);
    b.text[cfg::kBsAddress] = Decimal(r.associated_bs_short_address);
    b.text[cfg::kMaxPayload] = Decimal(r.max_payload);
    b.text[cfg::kNumBsTxBuffers] = Decimal(r.num_bs_tx_buffers);
    b.text[cfg::kMaxRetries] = Decimal(r.max_retries);
    b.text[cfg::kMaxCcaAttempts] = Decimal(r.max_cca_attempts);
    b.text[cfg::kBackoffMin] = Decimal(r.backoff_period_min);
    b.text[cfg::kBackoffRange] = Decimal(r.backoff_period_range);
    b.text[cfg::kRfFreq] = Decimal(r.rfcn0_freq);
    b.text[cfg::kHopSpacing] = Decimal(r.rfcn_spacing);
    b.text[cfg::kHoppingCode] = Decimal(r.hopping_code);
    b.text[cfg::kBeaconSpacing] = Decimal(r.beacon_spacing);
    b.text[cfg::kEpResync] = Decimal(r.ep_resync_period);
    b.text[cfg::kBeaconCorrection] = Decimal(r.beacon_length_correction);
    b.check[cfg::kAfc] = m_.derived.afc;
    b.check[cfg::kSwPaRamp] = r.use_pa_ramp != 0;
    b.check[cfg::kHwTxClk] = r.use_hw_tx_clk != 0;
    b.check[cfg::kUnitIsBs] = r.is_basestation != 0;
    b.check[cfg::kUseCca] = r.use_cca != 0;
    return b;
}

Outcome ConfigEditor::takeBoxes(const ConfigBoxes& b)
{
    ConfigMembers m = m_;
    auto numbers = [&](const std::vector<NumberBox>& list) -> std::optional<Outcome> {
        for (const NumberBox& box : list)
            if (auto fail = TakeNumber(box, b, m)) return fail;
        return std::nullopt;
    };
    m.name = b.textOf(cfg::kName);
    m.sync_text = b.textOf(cfg::kSyncWord);
    for (int n : {0, 1, 2, 3, 4, 5, 6, 9, 11})
        m.reg_text[static_cast<std::size_t>(n)] = b.textOf(cfg::kRxRegBase + n);
    if (auto fail = numbers(NumberBoxesBefore())) return *fail;
    m.tx_r0_text = b.textOf(cfg::kTxR0);
    m.derived.afc = b.checkOf(cfg::kAfc);
    for (int n : {10, 12, 13})
        m.reg_text[static_cast<std::size_t>(n)] = b.textOf(cfg::kRxRegBase + n);
    m.preamble_text = b.textOf(cfg::kPreambleByte);
    if (auto fail = numbers(NumberBoxesMiddle())) return *fail;
    m.record.use_pa_ramp = b.checkOf(cfg::kSwPaRamp) ? 1 : 0;
    m.record.use_hw_tx_clk = b.checkOf(cfg::kHwTxClk) ? 1 : 0;
    m.record.is_basestation = b.checkOf(cfg::kUnitIsBs) ? 1 : 0;
    m.record.use_cca = b.checkOf(cfg::kUseCca) ? 1 : 0;
    if (auto fail = numbers(NumberBoxesAfter())) return *fail;
    m_ = std::move(m);
    return {};
}

Outcome ConfigEditor::leaveRegister(int id, const ConfigBoxes& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    const std::string text = id == cfg::kTxR0 ? m_.tx_r0_text
                                              : m_.reg_text[static_cast<std::size_t>(id - cfg::kRxRegBase) & 15];
    host::EntryResult r = host::TakeRegisterText(m_.record, id, text);
    out.messages = std::move(r.messages);
    if (!r.taken) {
        out.ok = false;
        return out;
    }
    updateDerived();
    out.show = true;  // the box keeps the text as typed
    return out;
}

Outcome ConfigEditor::syncWordAlgorithm(Outcome out)
{
    host::EntryResult r = host::TakeSyncWordText(m_.record, m_.sync_text);
    for (auto& msg : r.messages) out.messages.push_back(std::move(msg));
    if (!r.taken) {
        out.ok = false;
        return out;
    }
    showSyncWord();
    out.show = true;
    return out;
}

void ConfigEditor::showSyncWord()
{
    m_.sync_text = host::SyncWordText(m_.record.sync_word);
    if (KxR8857Rules(m_.record.chip_type)) showRegister(11);
    else if (KxR8853Rules(m_.record.chip_type)) showRegister(5);
}

Outcome ConfigEditor::leaveSyncWord(const ConfigBoxes& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    return syncWordAlgorithm(std::move(out));
}

Outcome ConfigEditor::leavePreambleByte(const ConfigBoxes& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    // The last preamble bit sent sits on top of the sync-word register, so
    // the sync word algorithm follows.
    host::EntryResult r = host::TakePreambleText(m_.record, m_.preamble_text, m_.sync_text);
    out.messages = std::move(r.messages);
    if (!r.taken) {
        out.ok = false;
        return out;
    }
    m_.preamble_text = host::PreambleText(m_.record.preamble_byte);
    out.show = true;
    if (!out.messages.empty()) {  // the sync word text was refused
        out.ok = false;
        return out;
    }
    showSyncWord();
    return out;
}

Outcome ConfigEditor::leaveSyncWordLength(const ConfigBoxes& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    host::UpdateBeaconCorrection(m_.record);
    out.show = true;
    return syncWordAlgorithm(std::move(out));
}

Outcome ConfigEditor::leaveBeaconTiming(const ConfigBoxes& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    host::UpdateBeaconCorrection(m_.record);
    out.show = true;
    return out;
}

Outcome ConfigEditor::leaveRfFrequency(const ConfigBoxes& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    if (!host::ApplyRfFrequency(m_.record)) return out;
    m_.tx_r0_text = host::RegisterText(m_.record.tx_r0);
    showRegister(0);
    out.show = true;
    return out;
}

Outcome ConfigEditor::leavePaLevel(const ConfigBoxes& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    host::ApplyPaLevel(m_.record);
    if (KxR8857Rules(m_.record.chip_type) || KxR8853Rules(m_.record.chip_type)) showRegister(2);
    out.show = true;
    return out;
}

Outcome ConfigEditor::leaveNumber(const ConfigBoxes& boxes) { return takeBoxes(boxes); }

Outcome ConfigEditor::clickAfc(const ConfigBoxes& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    host::ApplyAfc(m_.record, m_.derived.afc);
    if (KxR8857Rules(m_.record.chip_type)) showRegister(10);
    else if (KxR8853Rules(m_.record.chip_type)) showRegister(11);
    out.show = true;
    return out;
}

Outcome ConfigEditor::clickChipType(int id, const ConfigBoxes& boxes)
{
    // The boxes are taken first so that refilling them below cannot throw away
    // what the user typed in a box without a handler of its own.
    Outcome out = takeBoxes(boxes);
    if (!out.ok) {
        ListShow lists;
        lists.chip_button = host::ChipTypeButton(m_.record.chip_type);
        out.lists = lists;
        return out;
    }
    host::ApplyChipTypeButton(m_.record, id);
    updateDerived();
    out.show = true;
    return out;
}

Outcome ConfigEditor::demoSelect(const ConfigBoxes& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    host::EntryResult r = host::TakeDemoSelectText(m_.record, boxes.textOf(cfg::kDemoSelect));
    out.messages = std::move(r.messages);
    out.ok = r.taken;
    return out;
}

void ConfigEditor::hoppingMode(int index)
{
    if (index >= 0) m_.record.hopping_mode = static_cast<std::uint32_t>(index);
}

Outcome ConfigEditor::ok(const ConfigBoxes& boxes) { return takeBoxes(boxes); }

Outcome ConfigEditor::load(const std::optional<std::string>& path)
{
    Outcome out;
    if (!path) {
        m_.status = host::kLoadCancelledStatus;
        return out;
    }
    m_.path = *path;
    host::ConfigFileResult r = host::LoadConfigFile(*path);
    out.messages = std::move(r.messages);
    m_.status = r.status;
    if (!r.done) {
        out.ok = false;
        return out;
    }
    m_.record = r.record;
    m_.name = r.name;
    out.lists = showLinkConfig();
    updateDerived();
    out.show = true;
    return out;
}

Outcome ConfigEditor::save(const std::optional<std::string>& path)
{
    Outcome out;
    if (!path) {
        m_.status = host::kSaveCancelledStatus;
        return out;
    }
    m_.path = *path;
    host::ConfigFileResult r = host::SaveConfigFile(*path, m_.record, m_.name);
    out.messages = std::move(r.messages);
    out.ok = r.done;
    m_.status = r.status;
    return out;
}

ConfigEditor::Download ConfigEditor::download(const ConfigBoxes& boxes, const host::AskFunction& ask)
{
    Download d;
    d.outcome = takeBoxes(boxes);
    // A record the take could not complete is never sent.
    if (!d.outcome.ok) return d;
    d.choice = host::AskDownload(ask);
    return d;
}

ConfigEditor::DemoWrite ConfigEditor::demoWrite(const ConfigBoxes& boxes, const host::AskFunction& ask)
{
    DemoWrite d;
    d.outcome = takeBoxes(boxes);
    if (!d.outcome.ok) return d;
    d.proceed = host::AskDemoSelectWrite(ask);
    return d;
}

Outcome ConfigEditor::readBackResult(const host::LinkConfig& record)
{
    Outcome out;
    m_.record = record;
    out.lists = showLinkConfig();
    updateDerived();
    m_.name = host::kReadBackName;
    m_.status = host::kReadBackName;
    out.show = true;
    return out;
}

}  // namespace hostdlg
