#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "devscrub/devscrub.h"
#include "fixture.h"

namespace devscrub {
namespace {

using namespace std::chrono_literals;
using testing::BuildSampleTree;
using testing::ConsoleLine;
using testing::ReadBytes;
using testing::SampleHive;
using testing::Snapshot;
using testing::SubkeyNames;
using testing::TempDir;
using testing::WriteBytes;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

struct RunResult {
    int code = 0;
    std::string out, err;
    std::vector<std::chrono::milliseconds> pauses;
};

// Captures what a stdio stream receives.
class Captured {
public:
    Captured() : file_(::open_memstream(&data_, &size_)) {}
    ~Captured() {
        std::fclose(file_);
        std::free(data_);
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;
    std::FILE* file() { return file_; }
    std::string text() {
        std::fflush(file_);
        return {data_, size_};
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

RunResult Scrub(std::vector<std::string> args) {
    args.insert(args.begin(), "DevScrub");
    RunResult r;
    Captured out, err;
    r.code = DevScrubMain(args, out.file(), err.file(),
                          [&](std::chrono::milliseconds ms) { r.pauses.push_back(ms); });
    r.out = out.text();
    r.err = err.text();
    return r;
}

struct Line {
    int step, total;
    std::string text;
    int mode;
    bool operator==(const Line&) const = default;
};

class RecordingSink : public ProgressSink {
public:
    void Report(int step, int total, std::string_view text, int mode) override {
        lines.push_back({step, total, std::string(text), mode});
    }
    std::vector<Line> lines;
};

std::string UsageText() {
    Captured c;
    PrintUsage(c.file());
    return c.text();
}

// ---------------------------------------------------------------- console

TEST(ConsoleProgress, PrintsPercentTextPaddingAndLineEnd) {
    struct Case {
        int step, total;
        std::string text;
        int mode;
        std::string expected;
    };
    const std::string longText(90, 'x');
    const Case cases[] = {
        {0, 600, "Scanning file a.inf", kPassing, "00% Scanning file a.inf" + std::string(56, ' ') + "\r"},
        {6, 600, "Purging file b.inf", kFinding, ConsoleLine("00% Purging file b.inf", '\n')},
        {7, 600, "Purging file b.inf", kFinding, ConsoleLine("01% Purging file b.inf", '\n')},
        {599, 600, "Scanning file z.inf", kPassing, ConsoleLine("99% Scanning file z.inf", '\r')},
        {600, 600, "Finished purging.", kFinal, ConsoleLine("99% Finished purging.", '\n')},
        // The error text's own line feed counts towards the 79 characters.
        {600, 600, "Error encountered: No such file or directory\n", kError,
         "99% Error encountered: No such file or directory\n" + std::string(30, ' ') + "\n"},
        {3, 600, longText, kPassing, "00% " + longText + "\r"},
    };
    for (const Case& c : cases) {
        Captured out;
        ConsoleProgress(out.file()).Report(c.step, c.total, c.text, c.mode);
        EXPECT_EQ(out.text(), c.expected) << c.text;
    }
}

TEST(CommandLine, ReadsHexArgumentsLikeTheOriginal) {
    const struct {
        const char* text;
        std::optional<std::uint16_t> value;
    } cases[] = {
        {"4E56", 0x4E56}, {"b400", 0xB400}, {"  0x1f", 0x1F}, {"0XaB", 0xAB}, {"12g4", 0x12},
        {"xyz", 0}, {"", 0}, {"0x", 0}, {"-5", 0}, {"000000ffff", 0xFFFF},
        {"10000", std::nullopt}, {"0x123456789abcdef0123", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadHexArgument(c.text), c.value) << c.text;
    EXPECT_EQ(UsbHardwareId(0x4E56, 0xB400), "USB\\VID_4e56&PID_b400");
    EXPECT_EQ(UsbHardwareId(0x4E56, 5), "USB\\VID_4e56&PID_0005");
}

TEST(CommandLine, EscapesControlCharactersInNames) {
    EXPECT_EQ(EscapeName("oem5.inf"), "oem5.inf");
    EXPECT_EQ(EscapeName("a\x1b[2Jb\r\n.inf"), "a\\x1b[2Jb\\x0d\\x0a.inf");
    EXPECT_EQ(EscapeName("del\x7f.inf"), "del\\x7f.inf");
    EXPECT_EQ(EscapeName("caf\xc3\xa9.inf"), "caf\xc3\xa9.inf");
}

TEST(CommandLine, UsageForWrongArgumentsTouchesNothing) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    WriteBytes(tmp.path() / "plain.txt", "not a folder");
    const auto before = Snapshot(tmp.path());
    const std::string w = windows.string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"4e56", "b400"},
        {"--windir"},
        {"--windir", (tmp.path() / "missing").string()},
        {"--windir", (tmp.path() / "plain.txt").string()},
        {"--windir", w, "4e56"},
        {"--windir", w, "4e56", "b400", "1"},
        {"--windir", w, "14e56", "b400"},
        {"--windir", w, "4e56", "10000"},
        {"--windir", w, "--force"},
        {"--dry-run", "4e56", "b400"},
    };
    for (const auto& args : cases) {
        const RunResult r = Scrub(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(r.code, 255) << shown;
        EXPECT_EQ(r.out, UsageText()) << shown;
        EXPECT_EQ(r.err, "") << shown;
        EXPECT_TRUE(r.pauses.empty());
    }
    EXPECT_EQ(Snapshot(tmp.path()), before);
    const std::string usage = UsageText();
    EXPECT_TRUE(usage.starts_with("Dev Scrub\nRemoves references to device drivers from the registry and .inf files, \n"));
    EXPECT_NE(usage.find("\n  DevScrub 0a12 0001\n"), std::string::npos);
    EXPECT_NE(usage.find("--windir"), std::string::npos);
}

// ---------------------------------------------------------------- files

TEST(FileContainsText, MatchesIgnoringCaseAnywhereIncludingTheVeryEnd) {
    TempDir tmp;
    RecordingSink sink;
    Purger p(BuiltInTargets(), sink, {tmp.path(), false, nullptr, nullptr});
    const std::string id = "USB\\VID_4E56&PID_B400";
    const struct {
        std::string bytes;
        bool match;
    } cases[] = {
        {"USB\\VID_4E56&PID_B400", true},
        {"x = usb\\vid_4e56&pid_b400\r\n", true},
        {"Install\r\nUsb\\Vid_4e56&Pid_B400", true},
        {"USB\\VID_4E56&PID_B40", false},
        {"USB\\VID_4E56&PID_B401 USB\\VID_4E56&PID_B4000", true},
        {"USB\\VID_4E56 PID_B400", false},
        {"", false},
        {std::string("\0USB\\VID_4E56&PID_B400\0", 23), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path f = tmp.path() / ("f" + std::to_string(n++) + ".inf");
        WriteBytes(f, c.bytes);
        EXPECT_EQ(p.FileContainsText(f, id), c.match) << c.bytes;
    }
}

TEST(FileContainsText, FindsTextsThatCrossAReadPiece) {
    TempDir tmp;
    RecordingSink sink;
    Purger p(BuiltInTargets(), sink, {tmp.path(), false, nullptr, nullptr});
    const std::string id = "USB\\VID_4E56&PID_B401";
    const std::string desc = "NVR USB  ";
    const std::string texts[] = {id, desc, "absent"};
    const fs::path f = tmp.path() / "big.inf";
    for (std::size_t piece : {Purger::kReadChunk, 2 * Purger::kReadChunk}) {
        for (std::size_t at = piece - id.size() - 1; at <= piece + 1; ++at) {
            std::string bytes(piece + Purger::kReadChunk / 2, '.');
            bytes.replace(at, id.size(), "usb\\vid_4e56&PID_b401");
            bytes.replace(at > 100 ? at - 100 : at + 100, desc.size(), "nvr usb  ");
            WriteBytes(f, bytes);
            EXPECT_EQ(p.FileContainsText(f, texts), (std::vector<bool>{true, true, false})) << at;
        }
    }
}

TEST(FileContainsText, ReadsOnlyRegularFiles) {
    TempDir tmp;
    RecordingSink sink;
    Purger p(BuiltInTargets(), sink, {tmp.path(), false, nullptr, nullptr});
    const std::string id = "USB\\VID_4E56&PID_B400";
    WriteBytes(tmp.path() / "real.inf", id);
    ASSERT_EQ(::symlink("real.inf", (tmp.path() / "link.inf").c_str()), 0);
    ASSERT_EQ(::mkfifo((tmp.path() / "fifo.inf").c_str(), 0600), 0);
    fs::create_directory(tmp.path() / "dir.inf");
    EXPECT_TRUE(p.FileContainsText(tmp.path() / "real.inf", id));
    for (const char* name : {"link.inf", "fifo.inf", "dir.inf", "missing.inf"})
        EXPECT_FALSE(p.FileContainsText(tmp.path() / name, id)) << name;  // and returns: no hang

    // The whole scan gets past them too, counting each as scanned.
    EXPECT_TRUE(p.ScanInfFolder(tmp.path()));
    EXPECT_EQ(p.step(), 4);
    EXPECT_TRUE(fs::exists(tmp.path() / "real.inf.0001"));
    EXPECT_TRUE(fs::is_fifo(tmp.path() / "fifo.inf"));
}

TEST(RenameAside, TakesTheFirstFreeNumberAndNeverReplaces) {
    TempDir tmp;
    RecordingSink sink;
    Purger p(BuiltInTargets(), sink, {tmp.path(), false, nullptr, nullptr});
    const fs::path f = tmp.path() / "oem3.inf";
    WriteBytes(f, "new");
    WriteBytes(tmp.path() / "oem3.inf.0001", "first");
    WriteBytes(tmp.path() / "oem3.inf.0002", "second");
    EXPECT_EQ(p.RenameAside(f), tmp.path() / "oem3.inf.0003");
    EXPECT_EQ(ReadBytes(tmp.path() / "oem3.inf.0001"), "first");
    EXPECT_EQ(ReadBytes(tmp.path() / "oem3.inf.0002"), "second");
    EXPECT_EQ(ReadBytes(tmp.path() / "oem3.inf.0003"), "new");
    EXPECT_FALSE(fs::exists(f));

    // Numbers past 9 are hexadecimal.
    for (int n = 4; n <= 9; ++n) WriteBytes(tmp.path() / ("oem3.inf.000" + std::to_string(n)), "");
    WriteBytes(f, "again");
    EXPECT_EQ(p.RenameAside(f), tmp.path() / "oem3.inf.000a");

    // A file that is not there is no error.
    EXPECT_EQ(p.RenameAside(tmp.path() / "gone.pnf"), std::nullopt);
    EXPECT_TRUE(sink.lines.empty());
}

TEST(RenameAside, ReportsAFailureOtherThanATakenNameOnce) {
    TempDir tmp;
    RecordingSink sink;
    Purger p(BuiltInTargets(), sink, {tmp.path(), false, nullptr, nullptr});
    // Room for the name, not for the suffix: no number can help.
    const fs::path f = tmp.path() / (std::string(250, 'n') + ".inf");
    WriteBytes(f, "x");
    EXPECT_EQ(p.RenameAside(f), std::nullopt);
    EXPECT_EQ(ReadBytes(f), "x");
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0], (Line{600, 600, "Error encountered: File name too long\n", kError}));
}

// ---------------------------------------------------------------- runs

std::vector<std::string> Args(const fs::path& windows, std::vector<std::string> more = {}) {
    std::vector<std::string> a = {"--windir", windows.string()};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

TEST(Purge, PurgesFilesAndCurrentControlSet) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    const fs::path hive = SampleHive(windows);
    const std::string oldHive = ReadBytes(hive);
    const auto files = Snapshot(windows / "INF");

    const RunResult r = Scrub(Args(windows));
    EXPECT_EQ(r.out, testing::SampleRunOutput());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.pauses, std::vector<std::chrono::milliseconds>(4, 1000ms));

    // Renamed, bytes kept; the rest untouched.
    std::map<std::string, std::string> expected = files;
    for (const char* name : {"oem5.inf", "OEM5.PNF", "other/tail.inf"}) {
        expected[std::string(name) + ".0001"] = files.at(name);
        expected.erase(name);
    }
    EXPECT_EQ(Snapshot(windows / "INF"), expected);

    // The current set keeps only the other device's instance; the device
    // keys stay, emptied; the other set is whole.
    const std::string usb1 = "ControlSet001\\Enum\\USB\\";
    EXPECT_EQ(SubkeyNames(hive, usb1 + "VID_4E56&PID_B400"), Names{});
    EXPECT_EQ(SubkeyNames(hive, usb1 + "VID_4E56&PID_B401"), Names{});
    EXPECT_EQ(SubkeyNames(hive, usb1 + "VID_1234&PID_0001"), Names{"6&0&0&3"});
    EXPECT_EQ(SubkeyNames(hive, usb1 + "VID_1234&PID_0001\\6&0&0&3"), Names{"Device Parameters"});
    const std::string usb2 = "ControlSet002\\Enum\\USB\\";
    EXPECT_EQ(SubkeyNames(hive, usb2 + "VID_4E56&PID_B400"), Names{"5&1a2b3c&0&1"});
    EXPECT_EQ(SubkeyNames(hive, usb2 + "VID_4E56&PID_B401"), Names{"5&1a2b3c&0&2"});
    EXPECT_EQ(SubkeyNames(hive, usb2 + "VID_1234&PID_0001"), Names{"6&0&0&3"});

    // The old hive kept aside, the new one complete and marked clean; the
    // logs alone, no temporary file left.
    const fs::path config = hive.parent_path();
    EXPECT_EQ(ReadBytes(config / "SYSTEM.0001"), oldHive);
    const std::string newHive = ReadBytes(hive);
    EXPECT_EQ(testing::HeaderWord(newHive, 4), testing::HeaderWord(newHive, 8));
    EXPECT_EQ(ReadBytes(config / "SYSTEM.LOG1"), std::string(512, 'L'));
    Names listing;
    for (const auto& e : fs::directory_iterator(config)) listing.push_back(e.path().filename().string());
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ(listing, (Names{"SYSTEM", "SYSTEM.0001", "SYSTEM.LOG1", "SYSTEM.LOG2"}));
}

TEST(Purge, LaterRunsChangeNothingUntilANewFileAppears) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    ASSERT_EQ(Scrub(Args(windows)).code, 1);
    const auto after = Snapshot(tmp.path());

    // inf\other now holds no .inf file: the scan fails there and the
    // registry is skipped, as the original did.
    RunResult r = Scrub(Args(windows));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(Snapshot(tmp.path()), after);

    // With a file there the registry pass runs, finds nothing and writes nothing.
    WriteBytes(windows / "INF" / "other" / "keep.inf", "[Version]\r\n");
    auto expected = Snapshot(tmp.path());
    r = Scrub(Args(windows));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.find("Found instance"), std::string::npos);
    EXPECT_EQ(r.out.find("Purging file"), std::string::npos);
    EXPECT_TRUE(r.pauses.empty());
    EXPECT_EQ(Snapshot(tmp.path()), expected);

    // A driver installed again as oem5.inf goes to the next number.
    WriteBytes(windows / "INF" / "oem5.inf", "usb\\vid_4e56&pid_b401");
    r = Scrub(Args(windows));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(ReadBytes(windows / "INF" / "oem5.inf.0002"), "usb\\vid_4e56&pid_b401");
    EXPECT_FALSE(fs::exists(windows / "INF" / "oem5.inf"));
    EXPECT_FALSE(fs::exists(SampleHive(windows).parent_path() / "SYSTEM.0002"));
}

TEST(Purge, VidAndPidOnTheCommandLine) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    const fs::path hive = SampleHive(windows);
    const RunResult r = Scrub(Args(windows, {"4E56", "b400"}));
    EXPECT_EQ(r.out, "Purging on USB\\VID_4e56&PID_b400" + ConsoleLine("00% Scanning file layout.inf", '\r') +
                         ConsoleLine("00% Scanning file oem5.inf", '\r') +
                         ConsoleLine("00% Purging file oem5.inf", '\n') + ConsoleLine("00% Scanning file x.inf", '\r') +
                         ConsoleLine("00% Scanning file tail.inf", '\r') + ConsoleLine("00% purging registry", '\r') +
                         ConsoleLine("00% Found instance in registry", '\n') +
                         ConsoleLine("99% Finished purging.", '\n'));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(fs::exists(windows / "INF" / "OEM5.PNF.0001"));
    EXPECT_TRUE(fs::exists(windows / "INF" / "other" / "tail.inf"));
    EXPECT_EQ(SubkeyNames(hive, "ControlSet001\\Enum\\USB\\VID_4E56&PID_B400"), Names{});
    EXPECT_EQ(SubkeyNames(hive, "ControlSet001\\Enum\\USB\\VID_4E56&PID_B401"), Names{"5&1a2b3c&0&2"});
}

TEST(Purge, DryRunChangesNoByte) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    const auto before = Snapshot(tmp.path());
    const RunResult r = Scrub(Args(windows, {"--dry-run"}));
    EXPECT_EQ(r.out, ConsoleLine("00% Scanning file layout.inf", '\r') + ConsoleLine("00% Scanning file oem5.inf", '\r') +
                         ConsoleLine("00% [dry run] Purging file oem5.inf", '\n') +
                         ConsoleLine("00% Scanning file x.inf", '\r') + ConsoleLine("00% Scanning file tail.inf", '\r') +
                         ConsoleLine("00% [dry run] Purging file tail.inf", '\n') +
                         ConsoleLine("00% purging registry", '\r') +
                         ConsoleLine("00% [dry run] Found instance in registry", '\n') +
                         ConsoleLine("00% [dry run] Found instance in registry", '\n') +
                         ConsoleLine("99% Finished purging (dry run: nothing changed).", '\n'));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Snapshot(tmp.path()), before);
}

TEST(Purge, MatchesHardwareIdsUpToTheFirstEmptyStringInAnyEnumerator) {
    TempDir tmp;
    const fs::path windows = tmp.path() / "WINDOWS";
    fs::create_directories(windows / "inf");
    WriteBytes(windows / "inf" / "machine.inf", "[Version]\r\n");
    const fs::path hive = windows / "system32" / "CONFIG" / "system";  // any case
    fs::create_directories(hive.parent_path());
    testing::WriteEmptyHive(hive);
    {
        testing::HiveWriter w(hive);
        w.SetDword(w.Key("Select"), "Current", 2);
        const std::string e = "ControlSet002\\Enum\\";
        w.SetMultiString(w.Key(e + "USB\\A\\lower"), "HardwareID", {"usb\\vid_4e56&pid_b401"});
        w.SetMultiString(w.Key(e + "USB\\A\\second"), "HardwareID", {"USB\\VID_4E56&PID_B400&REV_0001", "USB\\VID_4E56&PID_B400"});
        w.SetMultiString(w.Key(e + "ROOT\\B\\0000"), "HardwareID", {"USB\\VID_4E56&PID_B400"});
        w.SetMultiString(w.Key(e + "USB\\A\\afterEmpty"), "HardwareID", {"", "USB\\VID_4E56&PID_B400"});
        w.SetString(w.Key(e + "USB\\A\\notMulti"), "HardwareID", "USB\\VID_4E56&PID_B400");
        w.SetMultiString(w.Key(e + "USB\\A\\longer"), "HardwareID", {"USB\\VID_4E56&PID_B4000"});
        w.Key(e + "USB\\A\\noIds");
        w.SetMultiString(w.Key("ControlSet001\\Enum\\USB\\A\\old"), "HardwareID", {"USB\\VID_4E56&PID_B400"});
        w.Commit();
    }
    const RunResult r = Scrub(Args(windows));
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.pauses.size(), 3u);
    auto left = SubkeyNames(hive, "ControlSet002\\Enum\\USB\\A");
    ASSERT_TRUE(left);
    std::sort(left->begin(), left->end());
    EXPECT_EQ(left, (Names{"afterEmpty", "longer", "noIds", "notMulti"}));
    EXPECT_EQ(SubkeyNames(hive, "ControlSet002\\Enum\\ROOT\\B"), Names{});
    EXPECT_EQ(SubkeyNames(hive, "ControlSet001\\Enum\\USB\\A"), Names{"old"});
    EXPECT_TRUE(fs::exists(hive.parent_path() / "system.0001"));
}

TEST(Purge, RefusesHivesItCannotEditSafely) {
    const auto dirty = [](const fs::path& hive) {
        std::string b = ReadBytes(hive);
        b[8] = static_cast<char>(b[8] + 1);  // secondary sequence number behind the primary
        testing::FixHeaderChecksum(b);
        WriteBytes(hive, b);
    };
    const auto garbage = [](const fs::path& hive) { WriteBytes(hive, std::string(0x2000, 'G')); };
    const auto noSelect = [](const fs::path& hive) {
        testing::WriteEmptyHive(hive);
        testing::HiveWriter w(hive);
        testing::AddUsbInstance(w, 1, "VID_4E56&PID_B400", "1");
        w.Commit();
    };
    const auto missingSet = [](const fs::path& hive) {
        testing::HiveWriter w(hive);
        w.SetDword(w.Key("Select"), "Current", 3);
        w.Commit();
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        std::string reason;
    } cases[] = {
        {"dirty", dirty,
         "SYSTEM hive was not shut down cleanly (hibernated or Fast Startup); start Windows and shut it down fully "
         "first"},
        {"garbage", garbage, "SYSTEM hive cannot be read: Operation not supported"},
        {"no Select", noSelect, "SYSTEM hive has no current control set"},
        {"missing set", missingSet, "SYSTEM hive has no current control set"},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        const fs::path windows = BuildSampleTree(tmp.path());
        const fs::path hive = SampleHive(windows);
        c.spoil(hive);
        const std::string spoiled = ReadBytes(hive);
        const RunResult r = Scrub(Args(windows));
        const std::string error = "Error encountered: " + c.reason + "\n";
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_EQ(r.err, error) << c.name;
        EXPECT_NE(r.out.find(ConsoleLine("00% purging registry", '\r') + ConsoleLine("99% " + error, '\n') +
                             ConsoleLine("99% Finished purging.", '\n')),
                  std::string::npos)
            << c.name << "\n" << r.out;
        EXPECT_EQ(r.out.find("Found instance"), std::string::npos) << c.name;
        EXPECT_EQ(ReadBytes(hive), spoiled) << c.name;
        EXPECT_FALSE(fs::exists(hive.parent_path() / "SYSTEM.0001")) << c.name;
        EXPECT_TRUE(fs::exists(windows / "INF" / "oem5.inf.0001")) << c.name;  // the file pass ran
    }
}

TEST(Purge, AFailedDeletionLeavesTheHiveUnwritten) {
    TempDir tmp;
    const fs::path windows = tmp.path() / "Windows";
    fs::create_directories(windows / "INF");
    WriteBytes(windows / "INF" / "machine.inf", "[Version]\r\n");
    const fs::path hive = SampleHive(windows);
    fs::create_directories(hive.parent_path());
    testing::WriteEmptyHive(hive);
    {
        testing::HiveWriter w(hive);
        w.SetDword(w.Key("Select"), "Current", 1);
        testing::AddUsbInstance(w, 1, "VID_4E56&PID_B400", "broken");
        testing::AddUsbInstance(w, 1, "VID_4E56&PID_B401", "fine");
        w.Commit();
    }
    // Point the first instance's subkey list outside the file: hivex opens
    // the hive and reads the instance, but cannot delete what lies below it.
    std::string bytes = ReadBytes(hive);
    std::size_t name = bytes.find("broken");
    while (name != std::string::npos && bytes.compare(name - 0x4C, 2, "nk") != 0) name = bytes.find("broken", name + 1);
    ASSERT_NE(name, std::string::npos);
    bytes.replace(name - 0x4C + 0x1C, 4, std::string("\xf0\xff\xff\x7f", 4));
    WriteBytes(hive, bytes);

    const RunResult r = Scrub(Args(windows));
    EXPECT_EQ(r.out, ConsoleLine("00% Scanning file machine.inf", '\r') + ConsoleLine("00% purging registry", '\r') +
                         ConsoleLine("00% Found instance in registry", '\n') +
                         ConsoleLine("99% Error encountered: Bad address\n", '\n') +
                         ConsoleLine("00% Found instance in registry", '\n') +
                         ConsoleLine("99% Error encountered: SYSTEM hive left unchanged after a failed deletion\n", '\n') +
                         ConsoleLine("99% Finished purging.", '\n'));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(ReadBytes(hive), bytes);
    EXPECT_FALSE(fs::exists(hive.parent_path() / "SYSTEM.0001"));
}

TEST(Purge, EmptyOtherFolderEndsTheRunBeforeTheRegistry) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    fs::remove(windows / "INF" / "other" / "tail.inf");
    WriteBytes(windows / "INF" / "other" / "notes.txt", "no driver files here");
    const std::string hive = ReadBytes(SampleHive(windows));
    RunResult r = Scrub(Args(windows));
    EXPECT_EQ(r.out, ConsoleLine("00% Scanning file layout.inf", '\r') + ConsoleLine("00% Scanning file oem5.inf", '\r') +
                         ConsoleLine("00% Purging file oem5.inf", '\n') + ConsoleLine("00% Scanning file x.inf", '\r') +
                         "99% Error encountered: No such file or directory\n" + std::string(30, ' ') + "\n");
    EXPECT_EQ(r.err, "Error encountered: No such file or directory\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(ReadBytes(SampleHive(windows)), hive);

    // Without the folder at all there is nothing wrong.
    fs::remove_all(windows / "INF" / "other");
    r = Scrub(Args(windows));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Finished purging."), std::string::npos);
}

TEST(Purge, SeventhFileIsTheFirstAtOnePercentAndNoHiveWarnsPerTarget) {
    TempDir tmp;
    const fs::path windows = tmp.path() / "Windows";
    for (int i = 1; i <= 8; ++i) WriteBytes(windows / "inf" / ("a" + std::to_string(i) + ".inf"), "[Version]\r\n");
    const RunResult r = Scrub(Args(windows));
    std::string expected;
    for (int i = 1; i <= 8; ++i)
        expected += ConsoleLine((i < 7 ? "00% Scanning file a" : "01% Scanning file a") + std::to_string(i) + ".inf", '\r');
    expected += ConsoleLine("01% purging registry", '\r') + ConsoleLine("99% Finished purging.", '\n');
    EXPECT_EQ(r.out, expected);
    std::string warnings;
    for (int i = 0; i < 21; ++i) warnings += "Unable to purge registry: unrecognosed operating system.\n";
    EXPECT_EQ(r.err, warnings);
    EXPECT_EQ(r.code, 2);
}

TEST(Purge, BuiltInTable) {
    const auto t = BuiltInTargets();
    ASSERT_EQ(t.size(), 21u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(t[i].hardwareId, i % 2 ? "USB\\VID_4E56&PID_B401" : "USB\\VID_4E56&PID_B400");
        EXPECT_FALSE(t[i].description);
    }
    EXPECT_EQ(t[20].hardwareId, "USB\\VID_4E56&PID_B400");
    EXPECT_EQ(t[20].description, "NVR USB  ");
}

}  // namespace
}  // namespace devscrub
