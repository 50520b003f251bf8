// The settings file: its layout as the writer gives it, and the reader's
// checks, without windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "kx/conv.h"
#include "kx/linkconfig/file_fixture.h"
#include "kx/profile.h"
#include "kxr8857/settings_file.h"

namespace {

using SettingsFile = kx::linkconfig::samples::LinkConfigFile;

// Checks the settings file in both directions: settingsWrites turns a SettingsExport into a list
// of section, key and value entries, writeProfileFile puts them on disk, and readSettingsFile
// turns the file into a SettingsImport. Both sides work on the whole file: one unusable value
// gives a message naming its key, and then nothing is written or the import is not ok. The reader
// looks at the version and chip before the values. The key table sets the order of a new file,
// which this first test guards.
TEST(SettingsKeys, EveryStepIsWrittenOnceAndEveryKeyHasItsPlace)
{
    std::set<int> steps;
    std::set<std::string> keys;
    for (const kxr8857::SettingsKey& k : kxr8857::kSettingsKeys) {
        EXPECT_TRUE(steps.insert(k.step).second) << k.key;
        // A second step of 0 means that the key is written once only, so it must not enter the
        // set.
        if (k.secondStep) {
            EXPECT_TRUE(steps.insert(k.secondStep).second) << k.key;
        }
        EXPECT_TRUE(keys.insert(std::string(k.section) + "/" + std::string(k.key)).second) << k.key;
    }
    EXPECT_EQ(*steps.begin(), 1);
    // The steps are already known to differ, so a lowest of 1 and a highest equal to their count
    // prove that the numbering has no gaps. With steps 1, 2 and 4 the highest would be 4 but the
    // count 3.
    EXPECT_EQ(*steps.rbegin(), static_cast<int>(steps.size()));
}

// A raised-cosine 3FSK setting with every dialog present.
kxr8857::SettingsExport rc3fsk(const std::string& path)
{
    // The values here differ from the defaults where they can, and the exact file text, the second
    // save and the read-back test all rest on them. Change one and the expected texts in those
    // tests must follow.
    kxr8857::SettingsExport v;
    v.path = path;
    v.modulationText = "RC3FSK";
    v.modulationIndex = 6;
    // The box holds kbps and the file holds bits per second, so this is written as BaudRate=9600.
    v.dataRateBox = "9.6";
    v.rx = true;
    v.deviationLabel = "10.811";
    v.paBias = 2;
    // An index into the alpha list, not the alpha itself: index 1 is written as Alpha=0.7.
    v.alphaIndex = 1;
    v.vcoIndex = 1;
    v.vcoBand = 3;
    v.divideBy2 = true;
    v.vcoBias = 7;
    v.frequencyBox = "433.920000";
    v.rawN = 44;
    v.rawFrac = 16244;
    v.paLevel = 40;
    v.ifbwIndex = 2;
    v.mixerLinearityIndex = 1;
    v.demodIndex = 2;
    v.crystalBox = "19.68125";
    v.icpIndex = 3;
    v.rawR = 2;
    // The pattern is bare hex digits as in the box. The writer adds the 0x prefix, and the reader
    // takes it off again.
    v.sync = kxr8857::SyncSettings{2, "2AA", 1, "1"};
    v.afc = kxr8857::AfcSettings{false, 5, 3, "2.5"};
    v.ifFilter = kxr8857::IfFilterSettings{"10", "20", "30"};
    v.agc = kxr8857::AgcSettings{1, "30", "70", 2, 1};
    return v;
}

TEST_F(SettingsFile, ANewFileHasTheLayoutOfTheKeyTable)
{
    const auto w = kxr8857::settingsWrites(rc3fsk(path_));
    ASSERT_TRUE(w.messages.empty());
    ASSERT_TRUE(kxeval::writeProfileFile(path_, w.writes).empty());
    // The whole file is compared, so section order, key order, key spelling and CR LF line ends
    // are all fixed. Lext takes the list index, VCODivider=2 stands for divideBy2, and LNA_MODE
    // appears as 0 although the sample never sets it.
    EXPECT_EQ(Get(), "[File]\r\nVersion=1\r\npath=" + path_ +
                         "\r\n[Phy]\r\nChip=KXR8857\r\nModulation=RC3FSK\r\nBaudRate=9600\r\nMode=Rx\r\n"
                         "Deviation_kHz=10.811\r\nPABias=2\r\nAlpha=0.7\r\n"
                         "[VCO]\r\nLext=1\r\nVCOBand=3\r\nVCODivider=2\r\nVCOBias=7\r\n"
                         "[Tx]\r\nFrequency=433.920000\r\nINT=44\r\nFRAC=16244\r\nPALevel=40\r\n"
                         "[Rx]\r\nIF_BW=2\r\nMIXER_LINEARITY=1\r\nLNA_MODE=0\r\nDemod=2\r\n"
                         "[PLL]\r\nCrystalFreq=19.68125\r\nIcpIndex=3\r\nRefDivider=2\r\n"
                         "[Sync]\r\nSyncDetect=2\r\nSyncWord=0x2AA\r\nWordlength=1\r\nNumErrors=1\r\n"
                         "[AFC]\r\nStatus=False\r\nKI=5\r\nKP=3\r\nRange=2.5\r\n"
                         "[IF_Filter]\r\nDwell=10\r\nUpper=20\r\nLower=30\r\n"
                         "[AGC]\r\nMode=1\r\nLow=30\r\nHigh=70\r\nLNAGain=2\r\nFilterGain=1\r\n");
}

TEST_F(SettingsFile, SavingAgainKeepsOneCopyOfEachKeyAndKeysThisSaveDoesNotWrite)
{
    kxr8857::SettingsExport v = rc3fsk(path_);
    ASSERT_TRUE(kxeval::writeProfileFile(path_, kxr8857::settingsWrites(v).writes).empty());
    const std::string first = Get();
    // Writing the same list again must replace values in place; if keys were appended, the text
    // would grow with each save.
    ASSERT_TRUE(kxeval::writeProfileFile(path_, kxr8857::settingsWrites(v).writes).empty());
    EXPECT_EQ(Get(), first);

    // A 2FSK save over it: Alpha stays, the values follow; Lext takes the
    // index (-1 for no selection) in its old place.
    v.modulationText = "2FSK";
    v.modulationIndex = 0;
    v.vcoIndex = -1;
    v.dataRateBox = "4";
    ASSERT_TRUE(kxeval::writeProfileFile(path_, kxr8857::settingsWrites(v).writes).empty());
    // The search text runs across the section border, so it also proves that Alpha is still the
    // last key of its section and that Lext was not moved.
    EXPECT_NE(Get().find("Alpha=0.7\r\n[VCO]\r\nLext=-1\r\n"), std::string::npos) << Get();
    EXPECT_NE(Get().find("Modulation=2FSK\r\nBaudRate=4000\r\n"), std::string::npos);
}

TEST_F(SettingsFile, ADataRateThatIsNotANumberWritesNothing)
{
    kxr8857::SettingsExport v = rc3fsk(path_);
    v.dataRateBox = "abc";
    const auto w = kxr8857::settingsWrites(v);
    // The list is empty as a whole, not just without BaudRate, so a caller that writes it anyway
    // cannot leave a half-updated file.
    EXPECT_TRUE(w.writes.empty());
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_NE(w.messages[0].text.find("Phy/BaudRate"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path_));

    // A file that cannot be written is named and nothing is left behind.
    const std::string missing = (dir_ / "no folder" / "s.txt").string();
    const kxeval::Messages failed = kxeval::writeProfileFile(missing, kxr8857::settingsWrites(rc3fsk(missing)).writes);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].text.find(missing), std::string::npos);

    // No Alpha outside the raised-cosine schemes, no section of a missing dialog.
    v = rc3fsk(path_);
    v.modulationText = "GFSK";
    v.modulationIndex = 1;
    // An empty optional stands for a dialog that is not there. Its section is then left out
    // entirely instead of being written with zeros.
    v.sync.reset();
    v.agc.reset();
    for (const kx::ProfileEntry& e : kxr8857::settingsWrites(v).writes) {
        EXPECT_NE(e.key, "Alpha");
        EXPECT_NE(e.section, "Sync");
        EXPECT_NE(e.section, "AGC");
    }
}

TEST_F(SettingsFile, WhatIsSavedReadsBack)
{
    // The numbers in the file use a point, so the separator is fixed before they are read back as
    // numbers and formatted as box texts.
    kx::SetDecimalSeparator('.');
    ASSERT_TRUE(kxeval::writeProfileFile(path_, kxr8857::settingsWrites(rc3fsk(path_)).writes).empty());
    const kxr8857::SettingsImport in = kxr8857::readSettingsFile(path_, 0);
    ASSERT_TRUE(in.ok) << (in.messages.empty() ? "" : in.messages[0].text);
    EXPECT_EQ(in.vcoIndex, 1);
    EXPECT_TRUE(in.divideBy2);
    EXPECT_EQ(in.frequency, "433.920000");
    EXPECT_EQ(in.crystal, "19.68125") << "read whole";
    // The comparison frequency is not in the file; it is derived as crystal / RefDivider, 19.68125
    // / 2 = 9.840625.
    EXPECT_EQ(in.pfd, "9.840625");
    EXPECT_EQ(in.icpIndex, 3);
    EXPECT_EQ(in.vcoBand, 3);
    EXPECT_EQ(in.vcoBias, 7);
    EXPECT_EQ(in.rx, true);
    ASSERT_TRUE(in.modulation.has_value());
    EXPECT_EQ(in.modulation->index, 6);
    EXPECT_EQ(in.modulation->deviation, "10.811");
    EXPECT_EQ(in.modulation->paLevel, 40);
    // BaudRate=9600 goes back to the unit of the box, 9600 / 1000 = 9.6.
    EXPECT_EQ(in.dataRate, "9.6");
    EXPECT_EQ(in.alphaIndex, 1);
    EXPECT_EQ(in.paBias, 2);
    EXPECT_EQ(in.ifbwIndex, 2);
    EXPECT_EQ(in.mixerLinearity, 1);
    EXPECT_EQ(in.demodIndex, 2);
    // The four dialogs are optional, so they are asserted before being dereferenced below.
    ASSERT_TRUE(in.sync && in.afc && in.ifFilter && in.agc);
    EXPECT_EQ(in.sync->detect, 2);
    EXPECT_EQ(in.sync->pattern, "2AA");
    EXPECT_EQ(in.sync->length, 1);
    EXPECT_EQ(in.sync->errors, "1");
    EXPECT_FALSE(in.afc->on);
    EXPECT_EQ(in.afc->ki, 5);
    EXPECT_EQ(in.afc->kp, 3);
    // The range is also given as a count of 0.5 steps, the form the AFC range field uses: 2.5 x 2
    // = 5.
    EXPECT_EQ(in.afc->rangeCount, 5);
    EXPECT_EQ(in.ifFilter->upper, "20");
    EXPECT_EQ(in.agc->mode, 1);
    EXPECT_EQ(in.agc->high, "70");
    EXPECT_EQ(in.agc->filterGain, 1);
}

TEST_F(SettingsFile, AFileForAnotherVersionOrChipChangesNothing)
{
    const std::string versionText =
        "Error: Import file incompatible with this version of software. You should check the "
        "www.kxradio.example website for updates";
    const struct {
        const char* file;
        std::string message;
    } cases[] = {
        {"[File]\r\nVersion=2\r\n[Phy]\r\nChip=KXR8857\r\n", versionText},
        {"[Phy]\r\nChip=KXR8857\r\n", versionText},
        {"[File]\r\nVersion=1\r\n[Phy]\r\nChip=KXR8853\r\n", "Error: Import file is not for KXR8857 chip"},
        {"[File]\r\nVersion=1\r\n[Phy]\r\nChip=kxr8857\r\n", "Error: Import file is not for KXR8857 chip"},
    };
    for (const auto& c : cases) {
        Put(c.file);
        const auto in = kxr8857::readSettingsFile(path_, 0);
        EXPECT_FALSE(in.ok) << c.file;
        ASSERT_EQ(in.messages.size(), 1u);
        EXPECT_EQ(in.messages[0].text, c.message);
        EXPECT_EQ(in.messages[0].icon, kxeval::MessageIcon::None);
    }
    // A file that does not exist reads like one without a Version key. It lacks the chip name too,
    // and getting the version message shows that the version is checked first.
    const auto missing = kxr8857::readSettingsFile((dir_ / "missing.txt").string(), 0);
    ASSERT_EQ(missing.messages.size(), 1u);
    EXPECT_EQ(missing.messages[0].text, versionText);
}

TEST_F(SettingsFile, AMinimalFileSetsTheAbsentIntegersToZeroAndKeepsTheModulation)
{
    // Besides version and chip, these two keys are the ones an import cannot do without; the next
    // test leaves out each of them in turn.
    Put("[File]\r\nVersion=1\r\n[Phy]\r\nChip=KXR8857\r\nBaudRate=9600\r\n[VCO]\r\nVCODivider=1\r\n");
    const auto in = kxr8857::readSettingsFile(path_, 3);
    ASSERT_TRUE(in.ok);
    // Absent list positions come back as 0, a real selection, and not as -1. The absent bias stays
    // empty instead, so a caller can tell it from a stored 0.
    EXPECT_EQ(in.vcoIndex, 0);
    EXPECT_FALSE(in.divideBy2);
    EXPECT_EQ(in.icpIndex, 0);
    EXPECT_EQ(in.ifbwIndex, 0);
    EXPECT_EQ(in.demodIndex, 0);
    EXPECT_EQ(in.vcoBand, 0);
    EXPECT_EQ(in.paBias, 0);
    EXPECT_FALSE(in.vcoBias.has_value());
    // Without a RefDivider the crystal frequency is not divided, so both texts are equal.
    EXPECT_EQ(in.pfd, in.crystal);
    EXPECT_FALSE(in.modulation.has_value());
    EXPECT_FALSE(in.rx.has_value());
    EXPECT_EQ(in.dataRate, "9.6");
    EXPECT_FALSE(in.sync || in.afc || in.ifFilter || in.agc);
}

TEST_F(SettingsFile, AValueThatCannotBeUsedStopsTheImportBeforeAnythingChanges)
{
    using Keys = std::vector<kx::ProfileEntry>;
    // head and good together make a file that imports, so each case below fails only because of
    // the key it adds. The cases that test VCODivider or BaudRate themselves leave good out, which
    // keeps the key from being there twice.
    const Keys head = {{"File", "Version", "1"}, {"Phy", "Chip", "KXR8857"}};
    const Keys good = {{"VCO", "VCODivider", "1"}, {"Phy", "BaudRate", "4000"}};
    auto with = [&](const Keys& more, bool withGood = true) {
        Keys k = head;
        if (withGood)
            k.insert(k.end(), good.begin(), good.end());
        k.insert(k.end(), more.begin(), more.end());
        return k;
    };
    // The bounds show in the values one step outside: 4 for VCOBand, 16 for VCOBias, 64 for
    // PALevel. 1E39 is a well-formed number but above the float range, about 3.4E38, and the sync
    // word A lacks the 0x prefix that the writer adds.
    const struct {
        Keys keys;
        const char* key;
    } cases[] = {
        {with({{"Phy", "BaudRate", "4000"}}, false), "VCO/VCODivider"},
        {with({{"VCO", "VCODivider", "two"}}, false), "VCO/VCODivider"},
        {with({{"PLL", "CrystalFreq", "abc"}, {"PLL", "RefDivider", "2"}}), "PLL/CrystalFreq"},
        {with({{"Phy", "Modulation", "2FSK"}}), "Phy/Deviation_kHz"},
        {with({{"Phy", "Modulation", "GFSK"}, {"Phy", "Deviation_kHz", "x"}}), "Phy/Deviation_kHz"},
        {with({{"Phy", "Modulation", "RC2FSK"}, {"Phy", "Deviation_kHz", "1E39"}}), "Phy/Deviation_kHz"},
        {with({{"VCO", "VCODivider", "1"}}, false), "Phy/BaudRate"},
        {with({{"Phy", "Modulation", "RC2FSK"}, {"Phy", "Deviation_kHz", "2"}, {"Phy", "Alpha", "half"}}), "Phy/Alpha"},
        {with({{"Sync", "SyncDetect", "1"}, {"Sync", "SyncWord", "A"}}), "Sync/SyncWord"},
        {with({{"AFC", "Status", "maybe"}}), "AFC/Status"},
        // Outside a list, a slider or 16 bits.
        {with({{"VCO", "Lext", "2"}}), "VCO/Lext"},
        {with({{"PLL", "IcpIndex", "4"}}), "PLL/IcpIndex"},
        {with({{"VCO", "VCOBand", "4"}}), "VCO/VCOBand"},
        {with({{"VCO", "VCOBias", "16"}}), "VCO/VCOBias"},
        {with({{"Phy", "Modulation", "2FSK"}, {"Phy", "Deviation_kHz", "2"}, {"Tx", "PALevel", "64"}}), "Tx/PALevel"},
        {with({{"Phy", "PABias", "-1"}}), "Phy/PABias"},
        {with({{"Rx", "IF_BW", "70000"}}), "Rx/IF_BW"},
        {with({{"Rx", "MIXER_LINEARITY", "2"}}), "Rx/MIXER_LINEARITY"},
        {with({{"Rx", "Demod", "-2"}}), "Rx/DEMOD"},
        {with({{"AFC", "Status", "True"}, {"AFC", "KP", "8"}}), "AFC/KP"},
        {with({{"AGC", "Mode", "3"}}), "AGC/Mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Profile writes merge into an existing file, so without this the bad key of one case
        // would still be there in the next.
        std::filesystem::remove(path_);
        ASSERT_TRUE(kx::WriteProfileStrings(path_, c.keys).ok);
        const auto in = kxr8857::readSettingsFile(path_, 0);
        EXPECT_FALSE(in.ok);
        ASSERT_EQ(in.messages.size(), 1u);
        // The search is case sensitive, and the message has its own spelling of a key: the file's
        // Demod is reported as Rx/DEMOD.
        EXPECT_NE(in.messages[0].text.find(c.key), std::string::npos) << in.messages[0].text;
    }
    // -1 is a list with no selection.
    std::filesystem::remove(path_);
    // The same key with 2 is refused above, so the accepted range for this list is -1 to 1.
    ASSERT_TRUE(kx::WriteProfileStrings(path_, with({{"VCO", "Lext", "-1"}})).ok);
    EXPECT_TRUE(kxr8857::readSettingsFile(path_, 0).ok);
    // A raised-cosine file saved with no alpha chosen has no Alpha key: the
    // list is left as it is.
    std::filesystem::remove(path_);
    ASSERT_TRUE(kx::WriteProfileStrings(
                    path_, with({{"Phy", "Modulation", "RC2FSK"}, {"Phy", "Deviation_kHz", "2"}}))
                    .ok);
    const auto noAlpha = kxr8857::readSettingsFile(path_, 0);
    EXPECT_TRUE(noAlpha.ok);
    // An empty optional lets the caller tell an absent alpha from index 0, which would select the
    // first entry.
    EXPECT_FALSE(noAlpha.alphaIndex.has_value());
}

TEST(SettingsFileVariant, ChipNameAndVcoKeysComeFromTheProgram)
{
    const std::string path = ::testing::TempDir() + "settings_variant.txt";
    // This test uses a fixed name in the temp folder instead of the fixture, and a file left by a
    // stopped run would pass its old keys on to this one.
    std::filesystem::remove(path);
    kxr8857::SettingsExport v;
    v.path = path;
    v.chip = "KXR8857-V";
    // Turns off both VCO keys for the writer. The band and bias set below are there to show that
    // they are dropped.
    v.vcoBandBias = false;
    // The data rate has to be a number even here, because otherwise the list would come back empty
    // and the loop below would check nothing.
    v.dataRateBox = "10";
    v.vcoBand = 2;
    v.vcoBias = 7;
    const kxr8857::SettingsWrites w = kxr8857::settingsWrites(v);
    ASSERT_TRUE(w.messages.empty());
    for (const kx::ProfileEntry& e : w.writes) {
        EXPECT_NE(e.key, "VCOBand");
        EXPECT_NE(e.key, "VCOBias");
        if (e.key == "Chip") {
            EXPECT_EQ(e.value, "KXR8857-V");
        }
    }
    ASSERT_TRUE(kxeval::writeProfileFile(path, w.writes).empty());
    // Its own reader ignores VCOBand and VCOBias, even out of range.
    ASSERT_TRUE(kx::WriteProfileStrings(path, {{"VCO", "VCOBand", "9"}, {"VCO", "VCOBias", "99"}}).ok);
    kxr8857::SettingsReadOptions own;
    own.chip = "KXR8857-V";
    own.vcoBandBias = false;
    const auto in = kxr8857::readSettingsFile(path, 0, own);
    EXPECT_TRUE(in.ok) << (in.messages.empty() ? "" : in.messages[0].text);
    EXPECT_FALSE(in.vcoBias.has_value());
    // Another program's reader requires its own name, with case.
    for (const char* chip : {"KXR8857", "kxr8857-v"}) {
        // Only the chip name is changed. The refusal text contains the name the reader expected,
        // not the one found in the file.
        kxr8857::SettingsReadOptions other;
        other.chip = chip;
        const auto refused = kxr8857::readSettingsFile(path, 0, other);
        EXPECT_FALSE(refused.ok);
        ASSERT_EQ(refused.messages.size(), 1u);
        EXPECT_EQ(refused.messages[0].text, std::string("Error: Import file is not for ") + chip + " chip");
    }
    std::filesystem::remove(path);
}

TEST(SettingsModulationNames, MatchExactly)
{
    // Several names may share an index, such as FSK and 2FSK for 0 or RCFSK and RC2FSK for 5.
    // Anything else gives -1, including a name that differs by case or by a trailing space, so
    // names are neither trimmed nor folded.
    const struct {
        const char* name;
        int index;
    } cases[] = {{"FSK", 0},  {"2FSK", 0},   {"GFSK", 1},  {"3FSK", 2},   {"4FSK", 3},
                 {"Oversampled 2FSK", 4}, {"RCFSK", 5}, {"RC2FSK", 5}, {"RC3FSK", 6}, {"RC4FSK", 7},
                 {"Raised Cosine 4FSK", 7}, {"rc2fsk", -1}, {"Gaussian 2FSK", -1}, {"", -1}, {"2FSK ", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(kxr8857::modulationIndexOf(c.name), c.index) << c.name;
}

TEST_F(SettingsFile, NumbersComeBackAsSaved)
{
    // Phy comes last on purpose: the loops append their lines to this text, and the modulation and
    // deviation must land in that section.
    const std::string head = "[VCO]\r\nVCODivider=1\r\n[File]\r\nVersion=1\r\n[Phy]\r\nChip=KXR8857\r\n"
                             "BaudRate=4000\r\n";
    const struct {
        const char* modulation;
        const char* deviation;
        const char* expected;
    } deviations[] = {
        {"2FSK", "10.811", "10.811"},  // longer than the box's own five characters
        {"2FSK", "2.0005", "2"},       // half to even
        {"2FSK", "2.0015", "2.002"},
        {"RC2FSK", "1.23456", "1.235"},
        {"RC3FSK", "25.1234", "25.123"},
    };
    for (const auto& d : deviations) {
        Put(head + "Modulation=" + d.modulation + "\r\nDeviation_kHz=" + d.deviation + "\r\nAlpha=0.5\r\n");
        const auto in = kxr8857::readSettingsFile(path_, 0);
        ASSERT_TRUE(in.ok && in.modulation) << d.deviation;
        EXPECT_EQ(in.modulation->deviation, d.expected) << d.deviation;
    }
    const struct {
        const char* range;
        int count;
    } ranges[] = {{"2.5", 5}, {"25.5", 51}, {"0", 0}, {"127.5", 255}, {"127.2", 254}, {"200", 255}, {"1E308", 255}, {"1.25", 2}};
    for (const auto& r : ranges) {
        Put(head + "[AFC]\r\nStatus=1\r\nRange=" + r.range + "\r\n");
        const auto in = kxr8857::readSettingsFile(path_, 0);
        ASSERT_TRUE(in.ok && in.afc) << r.range;
        EXPECT_EQ(in.afc->rangeCount, r.count) << r.range;
        // The text is returned as it stood in the file, even where the count was cut, so the two
        // can differ.
        EXPECT_EQ(in.afc->range, r.range);
        // The writer puts True or False here; the reader takes 1 for on as well.
        EXPECT_TRUE(in.afc->on);
    }
}

}  // namespace
