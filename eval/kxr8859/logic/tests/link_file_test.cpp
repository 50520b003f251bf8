// The KXR8859 link configuration writer, its files read back by the host's
// own loader.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/link_config.h"
#include "kx/conv.h"
#include "kx/linkconfig/file_fixture.h"
#include "kx/linkconfig/sample_records.h"
#include "kx/profile.h"
#include "kxr8859/link_file.h"
#include "kxr8859/link_source.h"
#include "kxr8859/modem.h"
#include "kxr8859/synth.h"

namespace {

using kx::linkconfig::samples::LinkConfigFile;
namespace fs = std::filesystem;

// The program at start-up: transmit, R0 0x7295E470 (0x7A95E470 as a receive
// word), 11.0592 MHz, 915 MHz, 172.8 kbit/s.
class StartUpProgram : public kxr8859::LinkFileSource {
public:
    // The chosen direction decides which R0 word the caption holds. The writer has to ask otherR0
    // for the opposite one, because the file carries both.
    bool receive() const override { return rx; }
    std::string caption(int reg) const override { return captions.at(static_cast<std::size_t>(reg)); }
    // Stands in for recalculating R0 in the opposite direction. The count goes up before the
    // failure check, so a refused calculation is counted too and a test can tell "asked and
    // failed" from "never asked".
    std::optional<std::string> otherR0() override
    {
        ++calculations;
        if (!calculates)
            return std::nullopt;
        return rx ? "0x7295E470" : "0x7A95E470";
    }
    std::string lockedR4() const override { return "0x1001314"; }
    // Keeping the lock changes the R4 caption from 0x01314 to 0x1001314, which sets bit 24. Tests
    // read the counter to see whether the writer got as far as this step.
    void keepLock() override
    {
        ++locks;
        captions[4] = lockedR4();
    }
    int paLevel() const override { return 48; }
    int rawR() const override { return 1; }
    std::string crystalBox() const override { return crystal; }
    std::string dataRateBox() const override { return rate; }
    std::string rfBox() const override { return rf; }
    kxr8859::Messages dataRateRefusal() const override { return rateRefusal; }

    bool rx = false;
    bool calculates = true;
    // Indexed by register number. Entries 7, 8, 14 and 15 are empty strings, and the modify test
    // expects the host to read those registers back as the bare numbers 7, 8, 14 and 15.
    std::array<std::string, 16> captions{"0x7295E470", "0x7C9011", "0x80946012", "0x6F0253", "0x01314",
                                         "0x2AA05",    "0xDD800E6", "",          "",         "0xB278F9",
                                         "0x0AA2A",    "0x02F7B",  "0x0000C",   "0x0032D"};
    std::string crystal = "11.05920";
    std::string rate = "172.8";
    std::string rf = "915.00000";
    kxr8859::Messages rateRefusal;
    int calculations = 0;
    int locks = 0;
};

// Reads the file through the host's loader. A failed load is recorded with EXPECT, so the caller
// goes on with whatever record came back. The message list is checked for being empty before its
// first entry is printed.
host::LinkConfig load(const std::string& path)
{
    const host::ConfigFileResult r = host::LoadConfigFile(path);
    EXPECT_TRUE(r.done) << (r.messages.empty() ? "" : r.messages[0].text);
    return r.record;
}

class LinkFile : public LinkConfigFile {
protected:
    void SetUp() override
    {
        LinkConfigFile::SetUp();
        // The boxes hold texts such as "172.8", so the separator is fixed here to keep the
        // conversions independent of the machine's locale or of an earlier test.
        kx::SetDecimalSeparator('.');
    }
};

// Checks the raw text of a few keys first, then the record the host builds from the file. Both
// views are needed because the host narrows some values: baud_rate is 172800 in the file but 41728
// in the record, which is 172800 - 131072.
TEST_F(LinkFile, CreateAtStartUpLoadsInTheHostWithTheValuesWritten)
{
    StartUpProgram p;
    ASSERT_TRUE(kxr8859::writeHostIni(path_, true, p).empty());
    EXPECT_EQ(p.locks, 1);
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "baud_rate", ""), "172800");
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "use_hw_tx_clk", ""), "0");
    EXPECT_EQ(kx::GetProfileString(path_, "RxRegs", "r04", ""), "0x1001314");

    const host::LinkConfig r = load(path_);
    EXPECT_EQ(r.rx_regs[0], 0x7A95E470u);
    EXPECT_EQ(r.tx_r0, 0x7295E470u);
    // The two R0 words may differ in the direction bit alone: 0x7A95E470 xor 0x7295E470 is
    // 0x08000000, bit 27.
    EXPECT_EQ(r.rx_regs[0] ^ r.tx_r0, 1u << 27);
    EXPECT_EQ(r.rx_regs[1], 0x7C9011u);
    EXPECT_EQ(r.rx_regs[4], 0x1001314u);
    // Create mode writes its own R5 word here, not the 0x2AA05 of the caption. Modify mode leaves
    // r05 alone.
    EXPECT_EQ(r.rx_regs[5], 0x891A2B35u);
    EXPECT_EQ(r.rx_regs[7], 7u);
    EXPECT_EQ(r.rx_regs[11], 0x2F7Bu);
    EXPECT_EQ(r.rx_regs[15], 15u);
    // The crystal is stored in units of 100 Hz, so 11.0592 MHz becomes 110592. rfcn0_freq uses the
    // same unit, and 915 MHz becomes 9150000.
    EXPECT_EQ(r.xtal, 110592u);
    EXPECT_EQ(r.rdiv, 1);
    EXPECT_EQ(r.baud_rate, 41728);  // the host keeps 172800's low 16 bits
    EXPECT_EQ(r.beacon_length_correction, 1);
    EXPECT_EQ(r.rfcn0_freq, 9150000u);
    EXPECT_EQ(r.chip_type, 5u);
    EXPECT_EQ(r.pa_level, 48);
    EXPECT_EQ(r.DemoSelect, 0x001FFFFFu);
    EXPECT_EQ(r.unit_short_address, 6);
    EXPECT_EQ(r.rssi_threshold, -70);
    EXPECT_EQ(host::LoadConfigFile(path_).name, "Generated from NVR Config software");
}

// In receive the caption already is the receive word, so the roles swap: the caption goes to
// RxRegs and the calculated word to TxRegs. One calculation is enough, since a single word is
// missing in either direction.
TEST_F(LinkFile, CreateInReceiveTakesTheTransmitWordFromTheOtherCalculation)
{
    StartUpProgram p;
    p.rx = true;
    p.captions[0] = "0x7A95E470";
    ASSERT_TRUE(kxr8859::writeHostIni(path_, true, p).empty());
    const host::LinkConfig r = load(path_);
    EXPECT_EQ(r.rx_regs[0], 0x7A95E470u);
    EXPECT_EQ(r.tx_r0, 0x7295E470u);
    EXPECT_EQ(p.calculations, 1);
}

// Two copies of the same old file are updated, one by writeHostIni and one key by key with
// WriteProfileString, and must end up byte for byte equal. The foreign key and section in the old
// text show that create mode updates an existing file and does not replace it.
TEST_F(LinkFile, CreateIsTheSameAsOneWritePerKeyAndKeepsOtherKeys)
{
    const std::string old = "[Phy]\r\nchip_type=3\r\nown=1\r\n[Extra]\r\nkey=value\r\n";
    Put(old);
    const std::string single = (dir_ / "single.ini").string();
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // profile calls open the file. Binary mode keeps the CRLF line ends as given.
    std::ofstream(single, std::ios::binary) << old;
    StartUpProgram p;
    kxr8859::LinkFileInputs in;
    in.rxR0 = "0x7A95E470";
    in.txR0 = "0x7295E470";
    in.captions = p.captions;
    // The writer puts the locked R4 word in the file, so the hand-made inputs need it as well. The
    // captions were copied before writeHostIni runs and still hold the unlocked 0x01314.
    in.captions[4] = p.lockedR4();
    in.paLevel = 48;
    in.rawR = 1;
    in.numbers = *kxr8859::linkFileNumbers(p.crystal, p.rate, p.rf, true).numbers;
    // The entries are applied in the order linkFileWrites returns them. New keys land in the file
    // in that order, so another order could break the byte comparison.
    for (const kx::ProfileEntry& e : kxr8859::linkFileWrites(in, true, true))
        ASSERT_TRUE(kx::WriteProfileString(single, e.section, e.key, e.value));

    ASSERT_TRUE(kxr8859::writeHostIni(path_, true, p).empty());
    std::ifstream s(single, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Get(), expected);
    EXPECT_EQ(kx::GetProfileString(path_, "Extra", "key", ""), "value");
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "own", ""), "1");
    EXPECT_EQ(load(path_).chip_type, 5u);  // create mode writes this chip's type
}

// Starts from a record the host itself saved, in which the fields have distinct values, so a key
// that modify mode touches by mistake shows up in the comparison of whole records. The added Mac
// key checks that an entry from another writer survives too.
TEST_F(LinkFile, ModifyOverAHostFileKeepsItsChipTypeR05AndMacKeys)
{
    host::LinkConfig before = kx::linkconfig::samples::DistinctRecord();
    ASSERT_TRUE(host::SaveConfigFile(path_, before, "bench").done);
    ASSERT_TRUE(kx::WriteProfileString(path_, "Mac", "own", "kept"));
    StartUpProgram p;
    ASSERT_TRUE(kxr8859::writeHostIni(path_, false, p).empty());
    EXPECT_EQ(p.locks, 1);

    host::LinkConfig after = load(path_);
    EXPECT_EQ(after.chip_type, before.chip_type);
    EXPECT_EQ(after.rx_regs[5], before.rx_regs[5]);
    EXPECT_EQ(kx::GetProfileString(path_, "Mac", "own", ""), "kept");
    EXPECT_EQ(host::LoadConfigFile(path_).name, "Generated from NVR Config software");
    // What the writer writes, as written; everything else as it was.
    host::LinkConfig expected = before;
    // Register 5 is taken from the old record because modify mode does not write r05. The other
    // entries are the caption words, with R4 in its locked form and the bare register number where
    // the caption is empty.
    expected.rx_regs = {0x7A95E470, 0x7C9011, 0x80946012, 0x6F0253, 0x1001314, before.rx_regs[5], 0xDD800E6, 7, 8,
                        0xB278F9,   0xAA2A,   0x2F7B,     0xC,      0x32D,     14,                15};
    expected.tx_r0 = 0x7295E470;
    expected.pa_level = 48;
    expected.pa_ramp = kx::linkconfig::ComputePaRamp(48);
    expected.xtal = 110592;
    expected.rdiv = 1;
    expected.baud_rate = 41728;
    expected.use_pa_ramp = 0;
    expected.use_hw_tx_clk = 0;
    // Both records get pa_ramp from ComputePaRamp, so the comparison of that field follows the
    // power level, 48 on both sides.
    after.pa_ramp = kx::linkconfig::ComputePaRamp(after.pa_level);
    EXPECT_EQ(after, expected);
}

// The file has just the version key that modify mode asks for. A missing chip_type is filled in
// with 5, while r05 and the Mac frequency stay absent because they belong to create mode. The
// previous test shows the other half: a chip_type that is present is kept.
TEST_F(LinkFile, ModifyAddsTheChipTypeOnlyToAFileWithout)
{
    Put("[Config]\r\nConfigVersion=2\r\n");
    StartUpProgram p;
    ASSERT_TRUE(kxr8859::writeHostIni(path_, false, p).empty());
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "chip_type", ""), "5");
    EXPECT_FALSE(kx::HasProfileKey(path_, "RxRegs", "r05"));
    EXPECT_FALSE(kx::HasProfileKey(path_, "Mac", "rfcn0_freq"));
}

// Modify mode has two separate refusals: one for a missing file, which points the user to the
// create command, and one for a file whose ConfigVersion is not 2. An old version, an absent key
// and a value that is no number all lead to the second.
TEST_F(LinkFile, ModifyNeedsAHostFile)
{
    StartUpProgram p;
    // No file: nothing is created.
    kxr8859::Messages m = kxr8859::writeHostIni(path_, false, p);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].text.find("Create new Velmora .ini file with MAC defaults"), std::string::npos) << m[0].text;
    EXPECT_FALSE(fs::exists(path_));
    // Not the host's version: the file stays as it was.
    for (const char* text : {"[Config]\r\nConfigVersion=1\r\n", "[Config]\r\nConfigName=x\r\n",
                             "[Config]\r\nConfigVersion=two\r\n"}) {
        SCOPED_TRACE(text);
        Put(text);
        m = kxr8859::writeHostIni(path_, false, p);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_NE(m[0].text.find("ConfigVersion 2"), std::string::npos) << m[0].text;
        EXPECT_EQ(Get(), text);
    }
    // The file check comes before the R0 calculation and the lock, so after four refused calls
    // neither has been asked for once.
    EXPECT_EQ(p.calculations, 0);
    EXPECT_EQ(p.locks, 0);
}

// One row of box texts and what becomes of them. A null xtal marks a refusal: then namedKey is
// compared and the other expected values are not looked at. In the accepted rows namedKey is null
// and unused.
struct NumbersCase {
    const char* crystal;
    const char* rate;
    const char* rf;
    bool create;
    const char* xtal;  // nullptr: refused
    const char* baud;
    const char* rfcn0;
    const char* beacon;
    const char* namedKey;  // in the refusal
};

TEST(LinkFileNumbers, ConvertsTheBoxesOrNamesTheKeyThatCannotBeWritten)
{
    // This is a plain test without the LinkFile fixture, so it has to set the separator itself
    // before converting any text.
    kx::SetDecimalSeparator('.');
    const NumbersCase cases[] = {
        {"11.0592", "172.8", "915", true, "110592", "172800", "9150000", "1", nullptr},
        {"11.0592", "9.6", "433.92", true, "110592", "9600", "4339200", "3", nullptr},
        {"11.0592", "1.2", "915", true, "110592", "1200", "9150000", "17", nullptr},
        {"11.05925", "38.4", "915.00001", true, "110592.5", "38400", "9150000.1", "1", nullptr},
        // Modify mode reads no RF box and writes no beacon correction.
        {"11.0592", "9.6", "not a number", false, "110592", "9600", "", "", nullptr},
        {"abc", "9.6", "915", true, nullptr, nullptr, nullptr, nullptr, "Phy/xtal"},
        {"", "9.6", "915", false, nullptr, nullptr, nullptr, nullptr, "Phy/xtal"},
        {"11.0592", "abc", "915", true, nullptr, nullptr, nullptr, nullptr, "Phy/baud_rate"},
        // beacon_length_correction divides by the rate.
        {"11.0592", "0", "915", true, nullptr, nullptr, nullptr, nullptr, "Phy/baud_rate"},
        {"11.0592", "-9.6", "915", false, nullptr, nullptr, nullptr, nullptr, "Phy/baud_rate"},
        {"11.0592", "0.0000000001", "915", true, nullptr, nullptr, nullptr, nullptr, "Mac/beacon_length_correction"},
        {"11.0592", "9.6", "", true, nullptr, nullptr, nullptr, nullptr, "Mac/rfcn0_freq"},
    };
    for (const NumbersCase& c : cases) {
        SCOPED_TRACE(std::string(c.crystal) + " | " + c.rate + " | " + c.rf);
        const kxr8859::LinkFileNumbersResult r = kxr8859::linkFileNumbers(c.crystal, c.rate, c.rf, c.create);
        // The rows show that fractions of a unit are kept as text: 11.05925 MHz is 110592.5 units.
        // They also show the beacon correction growing as the rate falls: 1 at 38.4, 3 at 9.6 and
        // 17 at 1.2 kbit/s.
        if (c.xtal) {
            // The message is looked up only when the assertion fails, so an accepted row with an
            // empty message list does not reach at(0).
            ASSERT_TRUE(r.numbers.has_value()) << r.messages.at(0).text;
            EXPECT_EQ(r.numbers->xtal, c.xtal);
            EXPECT_EQ(r.numbers->baudRate, c.baud);
            EXPECT_EQ(r.numbers->rfcn0, c.rfcn0);
            EXPECT_EQ(r.numbers->beaconLengthCorrection, c.beacon);
        } else {
            EXPECT_FALSE(r.numbers.has_value());
            ASSERT_EQ(r.messages.size(), 1u);
            EXPECT_NE(r.messages[0].text.find(c.namedKey), std::string::npos) << r.messages[0].text;
        }
    }
}

// The file is valid for both modes, so an unchanged text at the end shows that the refusals came
// before the first write and not halfway through.
TEST_F(LinkFile, NothingIsWrittenUntilEverythingIsChecked)
{
    Put("[Config]\r\nConfigVersion=2\r\n");
    const std::string before = Get();
    {
        // A rate the data-rate calculation refuses: its message first.
        StartUpProgram p;
        // As a number 1.2 converts without trouble to 1200, so the refusal has to come from
        // dataRateRefusal. The writer passes that message on and adds its own, which names the key
        // that could not be written.
        p.rate = "1.2";
        p.rateRefusal = {kxeval::refusal("rate refused")};
        const kxr8859::Messages m = kxr8859::writeHostIni(path_, true, p);
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[0].text, "rate refused");
        EXPECT_NE(m[1].text.find("Phy/baud_rate"), std::string::npos);
        // The rate is checked before the other R0 word is calculated, so a refused rate leaves the
        // program's synthesizer untouched.
        EXPECT_EQ(p.calculations, 0);
    }
    for (bool rx : {false, true}) {
        // The other R0 word cannot be calculated.
        StartUpProgram p;
        p.rx = rx;
        p.calculates = false;
        const kxr8859::Messages m = kxr8859::writeHostIni(path_, true, p);
        ASSERT_EQ(m.size(), 1u);
        // The key named belongs to the direction that had to be calculated: in transmit the
        // receive word is missing, in receive the transmit word.
        EXPECT_NE(m[0].text.find(rx ? "TxRegs/r00" : "RxRegs/r00"), std::string::npos) << m[0].text;
        EXPECT_EQ(p.locks, 0);
    }
    EXPECT_EQ(Get(), before);
}

// All inputs are good and the write itself fails because the directory does not exist. The first
// key the writer tries is Config/ConfigName, so that one is named together with the path.
TEST_F(LinkFile, AFailedWriteNamesTheKeyAndKeepsTheLockAsItWas)
{
    StartUpProgram p;
    const std::string nowhere = (dir_ / "missing" / "link.ini").string();
    const kxr8859::Messages m = kxr8859::writeHostIni(nowhere, true, p);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].text.find("Config/ConfigName"), std::string::npos) << m[0].text;
    EXPECT_NE(m[0].text.find(nowhere), std::string::npos) << m[0].text;
    // keepLock comes after the writes. Were it called earlier, the program would show a locked R4
    // for a file that was never written.
    EXPECT_EQ(p.locks, 0);
    EXPECT_FALSE(fs::exists(nowhere));
}

// The program's model at start-up behind the writer.
class ModelLink : public LinkFile {
protected:
    void SetUp() override
    {
        LinkFile::SetUp();
        kxr8859::initialiseBoard(model);
    }
    kxr8859::Messages write(bool create, const kxeval::SynthEntries& boxes)
    {
        // The source works on the live model and its lock, not on copies, so the tests can check
        // what a write leaves behind in the fields, captions and lock.
        kxr8859::ModelLinkSource source(model, model.lock, boxes, 48);
        kxr8859::Messages m = kxr8859::writeHostIni(path_, create, source);
        // Messages from the synthesizer calculation go in front, so the cause is read before the
        // writer's own message about the key.
        m.insert(m.begin(), source.synthMessages().begin(), source.synthMessages().end());
        return m;
    }
    // Uses the box texts the synthesizer window would load from the model, so the calculated R0
    // word belongs to the model's present state.
    kxr8859::Messages write(bool create) { return write(create, kxr8859::synthOnLoad(model).boxes); }

    kxr8859::Model model;
};

TEST_F(ModelLink, CreateAtStartUpWritesTheProgramsWords)
{
    ASSERT_EQ(model.display.captions[0].text, "0x7295E470");
    // The caption has to start as not pending. Otherwise a pending mark left over from calculating
    // the other direction could not be told from one that was there before.
    model.display.captions[0].pending = false;  // as if written
    const kxeval::RegisterDisplay before = model.display;
    ASSERT_TRUE(write(true).empty());
    EXPECT_EQ(kx::GetProfileString(path_, "RxRegs", "r00", ""), "0x7A95E470");
    EXPECT_EQ(kx::GetProfileString(path_, "TxRegs", "r00", ""), "0x7295E470");
    EXPECT_EQ(kx::GetProfileString(path_, "RxRegs", "r04", ""), "0x1001314");
    EXPECT_EQ(kx::GetProfileString(path_, "RxRegs", "r05", ""), "0x891A2B35");
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "xtal", ""), "110592");
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "rdiv", ""), "1");
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "baud_rate", ""), "172800");
    EXPECT_EQ(kx::GetProfileString(path_, "Mac", "beacon_length_correction", ""), "1");
    EXPECT_EQ(kx::GetProfileString(path_, "Mac", "rfcn0_freq", ""), "9150000");
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "chip_type", ""), "5");
    const host::LinkConfig r = load(path_);
    EXPECT_EQ(r.rx_regs[0] ^ r.tx_r0, 1u << 27);  // written in transmit

    // R0 is back to its word and colour; R4 keeps the lock, shown as changed.
    EXPECT_EQ(model.fields.value(kxr8859::F::R0Rx), 0u);
    EXPECT_EQ(model.display.captions[0].text, before.captions[0].text);
    EXPECT_FALSE(model.display.captions[0].pending);
    // Bit 24 is 0x1000000, and added to 0x01314 it gives the 0x1001314 seen in both the caption
    // and the file.
    EXPECT_EQ(model.lock.part, 1u << 24);
    EXPECT_EQ(model.display.captions[4].text, "0x1001314");
    EXPECT_TRUE(model.display.captions[4].pending);
    // R0 and R4 are checked above. The remaining captions must keep both text and colour, since
    // the write should show no other register as changed.
    for (std::size_t reg : {1, 2, 3, 5, 6, 9, 10, 11, 12, 13}) {
        EXPECT_EQ(model.display.captions[reg].text, before.captions[reg].text) << reg;
        EXPECT_EQ(model.display.captions[reg].pending, before.captions[reg].pending) << reg;
    }
}

TEST_F(ModelLink, TheDataRateDecidesTheBeaconCorrectionOrRefusesTheFile)
{
    model.panel.dataRate = "9.6";
    kxr8859::dataRateChange(model);
    ASSERT_TRUE(write(true).empty());
    EXPECT_EQ(kx::GetProfileString(path_, "Mac", "beacon_length_correction", ""), "3");
    EXPECT_EQ(kx::GetProfileString(path_, "Phy", "baud_rate", ""), "9600");

    // A rate the program refuses at this crystal: its message, no file.
    fs::remove(path_);
    // The text is put in the box without running dataRateChange, so the refusal has to be worked
    // out from the box at the time of writing.
    model.panel.dataRate = "1.2";
    // The first write left the lock at bit 24. It is cleared here so that the zero checked at the
    // end shows that the refused write did not set it again.
    kxr8859::setThresholdLock(model, model.lock, {});
    const kxr8859::Messages m = write(true);
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0].text, kxr8859::dataRateRefusal(model)->text);
    EXPECT_NE(m.back().text.find("Phy/baud_rate"), std::string::npos);
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(model.lock.part, 0u);
}

// The model starts in transmit, so the word that has to be calculated, and the key named in the
// last message, is RxRegs/r00. The synthesizer's refusal must leave no trace: captions, pending
// marks, R0 and the lock are all compared.
TEST_F(ModelLink, AWordTheSynthesizerRefusesWritesNothingAndChangesNothing)
{
    kxeval::SynthEntries boxes = kxr8859::synthOnLoad(model).boxes;
    boxes.rf = "960";  // outside both bands
    const kxr8853::Model before = model;
    const kxr8859::Messages m = write(true, boxes);
    ASSERT_FALSE(m.empty());
    EXPECT_NE(m.back().text.find("RxRegs/r00"), std::string::npos) << m.back().text;
    EXPECT_FALSE(fs::exists(path_));
    for (std::size_t reg = 0; reg < 14; ++reg) {
        EXPECT_EQ(model.display.captions[reg].text, before.display.captions[reg].text) << reg;
        EXPECT_EQ(model.display.captions[reg].pending, before.display.captions[reg].pending) << reg;
    }
    EXPECT_EQ(model.fields.word(0), before.fields.word(0));
    EXPECT_EQ(model.lock.part, 0u);
}

// The pair of R0 words must not depend on the direction the program is in. Here the caption
// supplies the receive word and the calculation the transmit word, and the model must still be in
// receive afterwards.
TEST_F(ModelLink, WrittenInReceiveTheWordsAreTheSame)
{
    model.fields.set(kxr8859::F::R0Rx, 1);
    kxr8859::calculateAndReturn(model);
    ASSERT_TRUE(write(true).empty());
    const host::LinkConfig r = load(path_);
    EXPECT_EQ(r.rx_regs[0], 0x7A95E470u);
    EXPECT_EQ(r.tx_r0, 0x7295E470u);
    EXPECT_EQ(model.fields.value(kxr8859::F::R0Rx), 1u);
    EXPECT_EQ(model.display.captions[0].text, "0x7A95E470");
}

}  // namespace
