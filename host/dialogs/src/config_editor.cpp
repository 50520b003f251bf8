/*
 * Holds the state behind a link configuration form: the record, the texts shown for it and the
 * derived values, with no widget code of its own. Handlers for edited boxes and clicks first pass
 * the form's texts through takeBoxes, which changes the members only if the whole set is accepted,
 * and then let host functions alter the record. The affected register texts are rebuilt
 * afterwards, and the returned Outcome tells the caller whether to refill the boxes, which lists
 * to set and which messages to show. Loading, saving and read-back results work on the stored
 * members without taking the boxes.
 */
#include "hostdlg/config_editor.h"

#include <utility>

#include "host/eeprom.h"
#include "kx/linkconfig/scan.h"
#include "kx/linkconfig/cp1252.h"

namespace hostdlg {

namespace {

// An unnamed chip type follows the same rules as the KXR8857, so it gets that chip's register
// numbers in showSyncWord and clickAfc.
bool KxR8857Rules(std::uint32_t chip) { return chip == host::kChipKxr8857 || chip == host::kChipUnnamed; }
// Chip types outside both groups match neither test, and the callers then leave the register texts
// as they are.
bool KxR8853Rules(std::uint32_t chip)
{
    return chip == host::kChipKxr8853 || chip == host::kChipKxr8853_1 || chip == host::kChipKxr8859;
}

// The number and check boxes the host core exchanges, by control id.
struct TextField {
    int id;
    std::string host::ConfigBoxes::*field;
};
// boxes and takeBoxes both walk this table, so a row added here is shown and read back without
// further code. The id and the member must belong together, since nothing else ties them.
constexpr TextField kTextFields[] = {
    {cfg::kRssi, &host::ConfigBoxes::rssi_threshold},
    {cfg::kPerLength, &host::ConfigBoxes::per_test_length},
    {cfg::kPaLevel, &host::ConfigBoxes::pa_level},
    {cfg::kPreambleLength, &host::ConfigBoxes::preamble_length},
    {cfg::kSyncWordLength, &host::ConfigBoxes::sync_word_length},
    {cfg::kTurnaround, &host::ConfigBoxes::trx_turnaround},
    {cfg::kCcaNumMeas, &host::ConfigBoxes::cca_num_meas},
    {cfg::kCcaMeasSpacing, &host::ConfigBoxes::cca_meas_spacing},
    {cfg::kMaxCpuSleep, &host::ConfigBoxes::max_cpu_sleep},
    {cfg::kMaxAddress, &host::ConfigBoxes::max_address_value},
    {cfg::kUnitAddress, &host::ConfigBoxes::unit_short_address},
    {cfg::kBsAddress, &host::ConfigBoxes::associated_bs_short_address},
    {cfg::kMaxPayload, &host::ConfigBoxes::max_payload},
    {cfg::kNumBsTxBuffers, &host::ConfigBoxes::num_bs_tx_buffers},
    {cfg::kMaxRetries, &host::ConfigBoxes::max_retries},
    {cfg::kMaxCcaAttempts, &host::ConfigBoxes::max_cca_attempts},
    {cfg::kBackoffMin, &host::ConfigBoxes::backoff_period_min},
    {cfg::kBackoffRange, &host::ConfigBoxes::backoff_period_range},
    {cfg::kRfFreq, &host::ConfigBoxes::rfcn0_freq},
    {cfg::kHopSpacing, &host::ConfigBoxes::rfcn_spacing},
    {cfg::kHoppingCode, &host::ConfigBoxes::hopping_code},
    {cfg::kBeaconSpacing, &host::ConfigBoxes::beacon_spacing},
    {cfg::kEpResync, &host::ConfigBoxes::ep_resync_period},
    {cfg::kBeaconCorrection, &host::ConfigBoxes::beacon_length_correction},
};
struct CheckField {
    int id;
    bool host::ConfigBoxes::*field;
};
constexpr CheckField kCheckFields[] = {
    {cfg::kSwPaRamp, &host::ConfigBoxes::use_pa_ramp},
    {cfg::kHwTxClk, &host::ConfigBoxes::use_hw_tx_clk},
    {cfg::kUnitIsBs, &host::ConfigBoxes::is_basestation},
    {cfg::kUseCca, &host::ConfigBoxes::use_cca},
};

std::string Decimal(std::int64_t v) { return std::to_string(v); }

}  // namespace

// An id that was never filled in reads as an empty string, so it can't be told apart from a box
// the user emptied.
std::string BoxTexts::textOf(int id) const
{
    const auto it = text.find(id);
    return it == text.end() ? std::string{} : it->second;
}

// A missing id counts as unchecked.
bool BoxTexts::checkOf(int id) const
{
    const auto it = check.find(id);
    return it != check.end() && it->second;
}

// The demo items have to be filled before showLinkConfig runs, because currentLists looks the
// record's word up among them and may add one. The derived fields come last, as they are worked
// out from the finished record.
ConfigEditor::ConfigEditor(const host::LinkConfig& record, std::string name, std::string path)
{
    for (std::string_view item : host::kDemoSelectItems) demoItems_.emplace_back(item);
    m_.record = record;
    m_.name = std::move(name);
    m_.path = std::move(path);
    initialLists_ = showLinkConfig();
    updateDerived();
}

// Rebuilds the shown texts from the record, dropping anything typed and not yet stored in it. The
// derived fields are not part of this, so load, readBackResult and the constructor call
// updateDerived as well.
ListShow ConfigEditor::showLinkConfig()
{
    const host::LinkConfigView view = host::ShowLinkConfig(m_.record);
    m_.reg_text = view.rx_texts;
    m_.tx_r0_text = view.tx_r0_text;
    m_.sync_text = view.sync_word_text;
    m_.preamble_text = view.preamble_text;
    m_.numbers = view.numbers;
    return currentLists();
}

ListShow ConfigEditor::currentLists()
{
    ListShow lists;
    lists.demo = host::ShowDemoSelect(m_.record.DemoSelect, demoItems_);
    // A word with no entry in the list is added to the kept items, so a later call can find it
    // there. The list can therefore grow, but it is never cut back here.
    if (lists.demo.append) demoItems_.push_back(lists.demo.text);
    lists.chip_button = host::ChipTypeButton(m_.record.chip_type);
    lists.hopping_index = host::HoppingModeIndex(m_.record.hopping_mode);
    return lists;
}

// Refreshes the text of one receive register after the record changed underneath it. The caller
// must pass a valid index, since it is not checked.
void ConfigEditor::showRegister(int n)
{
    m_.reg_text[static_cast<std::size_t>(n)] = host::RegisterText(m_.record.rx_regs[static_cast<std::size_t>(n)]);
}

// The previous derived values go in along with the record, so the result may build on them and not
// on the record alone.
void ConfigEditor::updateDerived() { m_.derived = host::UpdateDerivedFields(m_.record, m_.derived); }

// Builds the full set of box contents from the members. Deviation, IF bandwidth, modulation,
// demodulator, baud rate, crystal and rdiv go one way only: takeBoxes does not read them back, so
// text typed there would have no effect.
BoxTexts ConfigEditor::boxes() const
{
    const host::LinkConfig& r = m_.record;
    BoxTexts b;
    b.text[cfg::kName] = kx::linkconfig::Utf8FromCp1252(m_.name);
    // Only registers that have a box get an entry. Their control ids are consecutive, so register
    // 11 is found at kRxRegBase + 11, and takeBoxes relies on the same sum.
    for (int n : host::kRegistersWithBox)
        b.text[cfg::kRxRegBase + n] = m_.reg_text[static_cast<std::size_t>(n)];
    b.text[cfg::kTxR0] = m_.tx_r0_text;
    b.text[cfg::kSyncWord] = m_.sync_text;
    b.text[cfg::kPreambleByte] = m_.preamble_text;
    b.text[cfg::kDeviation] = Decimal(m_.derived.deviation_hz);
    b.text[cfg::kIfBandwidth] = Decimal(m_.derived.if_bandwidth_khz);
    b.text[cfg::kModulation] = m_.derived.modulation;
    b.text[cfg::kDemodulator] = m_.derived.demodulator;
    b.text[cfg::kBaudRate] = Decimal(r.baud_rate);
    b.text[cfg::kXtal] = Decimal(r.xtal);
    b.text[cfg::kRdiv] = Decimal(r.rdiv);
    b.check[cfg::kAfc] = m_.derived.afc;
    const host::ConfigBoxes shown = host::ShowBoxes(r, m_.numbers);
    for (const TextField& f : kTextFields) b.text[f.id] = shown.*f.field;
    for (const CheckField& f : kCheckFields) b.check[f.id] = shown.*f.field;
    return b;
}

// Reads the boxes into a copy of the members and swaps it in at the end, so a refusal leaves the
// members exactly as they were. Register, sync word and preamble texts are stored here as typed;
// turning them into record values is left to the leave handlers.
Outcome ConfigEditor::takeBoxes(const BoxTexts& b)
{
    host::ConfigBoxes numbers;
    for (const TextField& f : kTextFields) numbers.*f.field = b.textOf(f.id);
    for (const CheckField& f : kCheckFields) numbers.*f.field = b.checkOf(f.id);
    ConfigMembers m = m_;
    const host::TakeBoxesResult taken = host::TakeBoxes(numbers, m.record, m.numbers);
    // The failed box is handed back as the focus target so the caller can put the user back where
    // the problem is. The partly filled copy is dropped.
    if (!taken.complete) {
        Outcome fail;
        fail.ok = false;
        fail.focus = taken.failed_box;
        fail.messages = taken.messages;
        return fail;
    }
    // The name is the file's bytes: shown as Windows-1252, the code page the
    // files are written in, and taken back byte for byte.
    const std::string name = b.textOf(cfg::kName);
    // An unchanged name skips the conversion, so the stored bytes stay untouched. Only an edited
    // name can be refused for a character outside the code page.
    if (name != kx::linkconfig::Utf8FromCp1252(m_.name)) {
        std::optional<std::string> bytes = kx::linkconfig::Cp1252FromUtf8(name);
        if (!bytes) {
            Outcome fail;
            fail.ok = false;
            fail.focus = cfg::kName;
            fail.messages.push_back(host::ErrorMessage(kNameCodePageMessage));
            return fail;
        }
        m.name = std::move(*bytes);
    }
    m.sync_text = b.textOf(cfg::kSyncWord);
    for (int n : host::kRegistersWithBox)
        m.reg_text[static_cast<std::size_t>(n)] = b.textOf(cfg::kRxRegBase + n);
    m.tx_r0_text = b.textOf(cfg::kTxR0);
    m.preamble_text = b.textOf(cfg::kPreambleByte);
    // clickAfc depends on this, as it applies the flag from the derived fields and not from the
    // boxes.
    m.derived.afc = b.checkOf(cfg::kAfc);
    m_ = std::move(m);
    return {};
}

// Takes one register's text into the record, then recomputes the fields derived from it. If the
// text is refused, the members already hold it as typed, because takeBoxes has run, but
// updateDerived is skipped.
Outcome ConfigEditor::leaveRegister(int id, const BoxTexts& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    // The transmit register has its own member; the others are indexed by their distance from
    // kRxRegBase. The mask keeps the index between 0 and 15, so kRxRegBase + 5 gives 5.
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

// Shared last step of the sync word and sync word length handlers. It continues the caller's
// outcome: messages are appended rather than replaced, and a show flag set earlier survives even
// when the sync word is refused.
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

// Replaces the typed sync word with the text of the stored one and refreshes the register that
// goes with it: 11 under the KXR8857 rules, 5 under the KXR8853 rules.
void ConfigEditor::showSyncWord()
{
    m_.sync_text = host::SyncWordText(m_.record.sync_word);
    if (KxR8857Rules(m_.record.chip_type)) showRegister(11);
    else if (KxR8853Rules(m_.record.chip_type)) showRegister(5);
}

Outcome ConfigEditor::leaveSyncWord(const BoxTexts& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    return syncWordAlgorithm(std::move(out));
}

Outcome ConfigEditor::leavePreambleByte(const BoxTexts& boxes)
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
    // The preamble is shown from the record from here on, even if the sync word turns out to be
    // refused just below.
    m_.preamble_text = host::PreambleText(m_.record.preamble_byte);
    out.show = true;
    // With the preamble taken, a message can only concern the sync word. Its typed text is left in
    // place for the user to correct, so showSyncWord must not run on this path.
    if (!out.messages.empty()) {  // the sync word text was refused
        out.ok = false;
        return out;
    }
    showSyncWord();
    return out;
}

Outcome ConfigEditor::leaveSyncWordLength(const BoxTexts& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    // The correction is updated before the sync word is tried, and show is set at once, so the new
    // value reaches the form even if the sync word text is refused.
    host::UpdateBeaconCorrection(m_.record);
    out.show = true;
    return syncWordAlgorithm(std::move(out));
}

// Recomputes the beacon length correction from the timing values takeBoxes has just put in the
// record. No register text is touched.
Outcome ConfigEditor::leaveBeaconTiming(const BoxTexts& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    host::UpdateBeaconCorrection(m_.record);
    out.show = true;
    return out;
}

Outcome ConfigEditor::leaveRfFrequency(const BoxTexts& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    // When the frequency is not applied, the outcome stays successful but show is not set, so the
    // boxes are not refilled. Otherwise the transmit register and receive register 0 both need new
    // texts.
    if (!host::ApplyRfFrequency(m_.record)) return out;
    m_.tx_r0_text = host::RegisterText(m_.record.tx_r0);
    showRegister(0);
    out.show = true;
    return out;
}

Outcome ConfigEditor::leavePaLevel(const BoxTexts& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    host::ApplyPaLevel(m_.record);
    showRegister(2);  // also for a chip type whose R2 stays as it was
    out.show = true;
    return out;
}

// Uses the number text that takeBoxes stored, so it runs only after a successful take. The form is
// not asked to refresh.
Outcome ConfigEditor::leaveRssi(const BoxTexts& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (out.ok) host::TakeRssiThreshold(m_.record, m_.numbers.rssi_threshold);
    return out;
}

Outcome ConfigEditor::leavePerLength(const BoxTexts& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (out.ok) host::TakePerTestLength(m_.record, m_.numbers.per_test_length);
    return out;
}

// Chip types in neither rule group still get show set, but no register text is rebuilt for them.
Outcome ConfigEditor::clickAfc(const BoxTexts& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    host::ApplyAfc(m_.record, m_.derived.afc);
    if (KxR8857Rules(m_.record.chip_type)) showRegister(10);
    else if (KxR8853Rules(m_.record.chip_type)) showRegister(11);
    out.show = true;
    return out;
}

// Applies the clicked button's chip type and recomputes the derived fields, which depend on it.
// The register texts are not rebuilt here.
Outcome ConfigEditor::clickChipType(int id, const BoxTexts& boxes)
{
    // The boxes are taken first so that refilling them below cannot throw away
    // what the user typed in a box without a handler of its own.
    Outcome out = takeBoxes(boxes);
    if (!out.ok) {
        // Only the chip buttons go back to the record's type; the lists stay.
        ListShow lists;
        lists.chip_button = host::ChipTypeButton(m_.record.chip_type);
        lists.hopping_index = host::HoppingModeIndex(m_.record.hopping_mode);
        out.lists = lists;
        return out;
    }
    host::ApplyChipTypeButton(m_.record, id);
    updateDerived();
    out.show = true;
    return out;
}

// The selected word comes straight from the box texts, since takeBoxes does not handle that
// control.
Outcome ConfigEditor::demoSelect(const BoxTexts& boxes)
{
    Outcome out = takeBoxes(boxes);
    if (!out.ok) return out;
    host::EntryResult r = host::TakeDemoSelectText(m_.record, boxes.textOf(cfg::kDemoSelect));
    out.messages = std::move(r.messages);
    out.ok = r.taken;
    // Taken or refused, the list then shows the word the record holds: a
    // refused word left in the list would not be the one written.
    out.lists = currentLists();
    return out;
}

// A negative index, meaning no entry is selected, leaves the mode alone. Any other index is stored
// as the mode itself, so entry 2 stores 2.
void ConfigEditor::hoppingMode(int index)
{
    if (index >= 0) m_.record.hopping_mode = static_cast<std::uint32_t>(index);
}

Outcome ConfigEditor::ok(const BoxTexts& boxes) { return takeBoxes(boxes); }

// An absent path means the file dialog was cancelled, which changes only the status. The path is
// remembered before reading, so it stays changed after a failed load, while record and name are
// replaced only on success.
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

// Writes the record and name as last taken. No box texts come in here, so edits that no handler
// has taken yet are not in the file.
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

ConfigEditor::Download ConfigEditor::download(const BoxTexts& boxes, const host::AskFunction& ask,
                                              const std::function<void()>& stopTasks)
{
    Download d;
    d.outcome = takeBoxes(boxes);
    // A record the take could not complete is never sent.
    if (!d.outcome.ok) return d;
    // The questions come in the order of the choice: go on, stop the tasks, erase.
    int question = 0;
    d.choice = host::AskDownload([&](const host::Message& m) {
        const bool yes = ask(m);
        // The counter identifies the second question. A yes there stops the tasks before the
        // answer is returned, and so before the erase question is put. An empty stopTasks is
        // allowed.
        if (++question == 2 && yes && stopTasks) stopTasks();
        return yes;
    });
    return d;
}

// The question is put only after the boxes were accepted; on a refusal proceed keeps its initial
// value.
ConfigEditor::DemoWrite ConfigEditor::demoWrite(const BoxTexts& boxes, const host::AskFunction& ask)
{
    DemoWrite d;
    d.outcome = takeBoxes(boxes);
    if (!d.outcome.ok) return d;
    d.proceed = host::AskDemoSelectWrite(ask);
    return d;
}

// Replaces the record with the one read back and rebuilds everything shown. The name is
// overwritten with a fixed text, which also serves as the status, while the path keeps its old
// value.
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
