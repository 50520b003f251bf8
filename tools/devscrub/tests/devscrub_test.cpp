#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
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

TEST(FileContainsText, GivesNoAnswerForWhatItCannotRead) {
    TempDir tmp;
    RecordingSink sink;
    Purger p(BuiltInTargets(), sink, {tmp.path(), false, nullptr, nullptr});
    const std::string id = "USB\\VID_4E56&PID_B400";
    WriteBytes(tmp.path() / "real.inf", id);
    ASSERT_EQ(::symlink("real.inf", (tmp.path() / "link.inf").c_str()), 0);
    ASSERT_EQ(::mkfifo((tmp.path() / "fifo.inf").c_str(), 0600), 0);
    fs::create_directory(tmp.path() / "dir.inf");
    EXPECT_EQ(p.FileContainsText(tmp.path() / "real.inf", id), true);
    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"link.inf", " is a link; DevScrub follows no link inside the Windows folder"},
        {"fifo.inf", " is not a regular file"},  // and returns: no hang
        {"dir.inf", " cannot be read: Is a directory"},
        {"missing.inf", " cannot be read: No such file or directory"},
    };
    const std::string texts[] = {id};
    for (const auto& c : cases) {
        const fs::path f = tmp.path() / c.name;
        std::string why;
        EXPECT_EQ(p.FileContainsText(f, texts, &why), std::nullopt) << c.name;
        EXPECT_EQ(why, f.string() + c.why);
        // Even with nothing to look for, the file is read once.
        EXPECT_EQ(p.FileContainsText(f, std::span<const std::string>()), std::nullopt) << c.name;
    }

    // The scan reports each, goes on with the rest and is no longer clean.
    EXPECT_TRUE(p.ScanInfFolder(tmp.path()));
    EXPECT_EQ(p.step(), 4);
    EXPECT_TRUE(fs::exists(tmp.path() / "real.inf.0001"));
    EXPECT_TRUE(fs::is_fifo(tmp.path() / "fifo.inf"));
    std::vector<std::string> errors;
    for (const Line& l : sink.lines)
        if (l.mode == kError) errors.push_back(l.text);
    EXPECT_EQ(errors, (Names{"Error encountered: dir.inf cannot be read: Is a directory\n",
                             "Error encountered: fifo.inf is not a regular file\n",
                             "Error encountered: link.inf is a link; DevScrub follows no link inside the Windows "
                             "folder\n"}));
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
    for (const char* name : {"OEM5.INF", "oem5.PNF", "other/Tail.Inf"}) {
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

    // A driver installed again as oem5.inf goes to the next number: to
    // Windows oem5.inf.0001 and OEM5.INF.0001 would be one name.
    WriteBytes(windows / "INF" / "oem5.inf", "usb\\vid_4e56&pid_b401");
    r = Scrub(Args(windows));
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(fs::exists(windows / "INF" / "oem5.inf.0001"));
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
                         ConsoleLine("00% Scanning file OEM5.INF", '\r') +
                         ConsoleLine("00% Purging file OEM5.INF", '\n') + ConsoleLine("00% Scanning file x.inf", '\r') +
                         ConsoleLine("00% Scanning file Tail.Inf", '\r') + ConsoleLine("00% purging registry", '\r') +
                         ConsoleLine("00% Found instance in registry", '\n') +
                         ConsoleLine("99% Finished purging.", '\n'));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(fs::exists(windows / "INF" / "oem5.PNF.0001"));
    EXPECT_TRUE(fs::exists(windows / "INF" / "other" / "Tail.Inf"));
    EXPECT_EQ(SubkeyNames(hive, "ControlSet001\\Enum\\USB\\VID_4E56&PID_B400"), Names{});
    EXPECT_EQ(SubkeyNames(hive, "ControlSet001\\Enum\\USB\\VID_4E56&PID_B401"), Names{"5&1a2b3c&0&2"});
}

TEST(Purge, DryRunChangesNoByte) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    const auto before = Snapshot(tmp.path());
    const RunResult r = Scrub(Args(windows, {"--dry-run"}));
    EXPECT_EQ(r.out, ConsoleLine("00% Scanning file layout.inf", '\r') + ConsoleLine("00% Scanning file OEM5.INF", '\r') +
                         ConsoleLine("00% [dry run] Purging file OEM5.INF", '\n') +
                         ConsoleLine("00% Scanning file x.inf", '\r') + ConsoleLine("00% Scanning file Tail.Inf", '\r') +
                         ConsoleLine("00% [dry run] Purging file Tail.Inf", '\n') +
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
    const auto header = [](std::size_t offset, std::uint32_t value, bool fixSum) {
        return [=](const fs::path& hive) {
            std::string b = ReadBytes(hive);
            testing::SetWord(b, offset, value);
            if (fixSum) testing::FixHeaderChecksum(b);
            WriteBytes(hive, b);
        };
    };
    // One changed byte inside the hive: hivex opens it, then fails when it
    // looks for the key below.
    const auto subkeyCount = [](const fs::path& hive) {
        std::string b = ReadBytes(hive);
        const std::size_t key = testing::KeyCell(b, "ControlSet001");
        ASSERT_NE(key, std::string::npos);
        b[key + testing::kKeySubkeyCount] = 2;
        WriteBytes(hive, b);
    };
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
        {"garbage", garbage, "SYSTEM hive is not a registry hive (no regf signature)"},
        {"checksum", header(0x30, 0x00620061, false), "SYSTEM hive header is damaged (wrong checksum)"},
        {"data beyond the file", header(0x28, 0x10000000, true),
         "SYSTEM hive header is damaged (its data size does not fit the file)"},
        {"data size not in pages", header(0x28, 0xFFF, true),
         "SYSTEM hive header is damaged (its data size does not fit the file)"},
        {"no data", header(0x28, 0, true), "SYSTEM hive header is damaged (its data size does not fit the file)"},
        {"subkey count", subkeyCount, "SYSTEM hive is damaged: Operation not supported"},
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
        EXPECT_TRUE(fs::exists(windows / "INF" / "OEM5.INF.0001")) << c.name;  // the file pass ran
    }
}

TEST(Purge, TurnsAwayANonHiveBeforeReadingItWhole) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    const fs::path hive = SampleHive(windows);
    // 256 MiB of zeros, taking no room on disk.
    constexpr off_t kSize = 256 << 20;
    fs::resize_file(hive, 0);
    fs::resize_file(hive, kSize);
    struct stat was {};
    ASSERT_EQ(::stat(hive.c_str(), &was), 0);
    rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    const RunResult r = Scrub(Args(windows));
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "Error encountered: SYSTEM hive is not a registry hive (no regf signature)\n");
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "KiB resident gained";
    struct stat st {};
    ASSERT_EQ(::stat(hive.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kSize);
    EXPECT_EQ(st.st_mtim.tv_sec, was.st_mtim.tv_sec);  // nothing written
    EXPECT_EQ(st.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
    EXPECT_FALSE(fs::exists(hive.parent_path() / "SYSTEM.0001"));
}

TEST(Purge, AnInfFileThatCannotBeReadIsAnError) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string reason;
    } cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "INF/OEM5.INF cannot be read: Is a directory"},
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "INF/OEM5.INF is not a regular file"},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        const fs::path windows = BuildSampleTree(tmp.path());
        const fs::path inf = windows / "INF" / "OEM5.INF";
        fs::remove(inf);
        c.make(inf);
        const RunResult r = Scrub(Args(windows));
        const std::string error = "Error encountered: " + c.reason + "\n";
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_EQ(r.err, error) << c.name;
        EXPECT_NE(r.out.find(ConsoleLine("00% Scanning file OEM5.INF", '\r') + ConsoleLine("99% " + error, '\n') +
                             ConsoleLine("00% Scanning file x.inf", '\r')),
                  std::string::npos)
            << c.name << "\n" << r.out;
        // It stays with its companion; the rest of the run goes on.
        EXPECT_TRUE(fs::exists(inf)) << c.name;
        EXPECT_TRUE(fs::exists(windows / "INF" / "oem5.PNF")) << c.name;
        EXPECT_TRUE(fs::exists(windows / "INF" / "other" / "Tail.Inf.0001")) << c.name;
        EXPECT_EQ(SubkeyNames(SampleHive(windows), "ControlSet001\\Enum\\USB\\VID_4E56&PID_B400"), Names{});
        EXPECT_NE(r.out.find("Finished purging."), std::string::npos) << c.name;
    }
}

TEST(Purge, FollowsNoLinkInsideTheWindowsFolder) {
    // Each case moves one part of the tree out of it and leaves a link to it
    // in its place; the part outside must stay as it was.
    const struct {
        std::string part;
        bool finishes;  // the run reaches the registry
        std::size_t instances;
    } cases[] = {
        {"INF", false, 0},
        {"INF/other", false, 0},
        {"INF/OEM5.INF", true, 2},
        {"System32", true, 0},
        {"System32/config", true, 0},
        {"System32/config/SYSTEM", true, 0},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        const fs::path windows = BuildSampleTree(tmp.path() / "r");
        const fs::path outside = tmp.path() / "outside";
        fs::create_directories(outside);
        const fs::path moved = outside / fs::path(c.part).filename();
        fs::rename(windows / c.part, moved);
        fs::create_symlink(moved, windows / c.part);
        const auto before = Snapshot(outside);

        const RunResult r = Scrub(Args(windows));
        EXPECT_EQ(r.code, 2) << c.part;
        EXPECT_EQ(r.err, "Error encountered: " + c.part +
                             " is a link; DevScrub follows no link inside the Windows folder\n")
            << c.part;
        EXPECT_EQ(Snapshot(outside), before) << c.part;
        EXPECT_TRUE(fs::is_symlink(windows / c.part)) << c.part;
        EXPECT_EQ(r.out.find("Finished purging.") != std::string::npos, c.finishes) << c.part << "\n" << r.out;
        std::size_t found = 0;
        for (std::size_t at = 0; (at = r.out.find("Found instance", at)) != std::string::npos; ++at) ++found;
        EXPECT_EQ(found, c.instances) << c.part;
    }
}

TEST(Purge, TheWindowsFolderItselfMayBeNamedThroughALink) {
    // The user chose that path; only what lies below it is held to the tree.
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    fs::create_directory_symlink(windows, tmp.path() / "win");
    const RunResult r = Scrub(Args(tmp.path() / "win"));
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, testing::SampleRunOutput());
    EXPECT_TRUE(fs::exists(SampleHive(windows).parent_path() / "SYSTEM.0001"));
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
    const std::size_t key = testing::KeyCell(bytes, "broken");
    ASSERT_NE(key, std::string::npos);
    testing::SetWord(bytes, key + testing::kKeySubkeyList, 0x7FFFFFF0);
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
    fs::remove(windows / "INF" / "other" / "Tail.Inf");
    WriteBytes(windows / "INF" / "other" / "notes.txt", "no driver files here");
    const std::string hive = ReadBytes(SampleHive(windows));
    RunResult r = Scrub(Args(windows));
    EXPECT_EQ(r.out, ConsoleLine("00% Scanning file layout.inf", '\r') + ConsoleLine("00% Scanning file OEM5.INF", '\r') +
                         ConsoleLine("00% Purging file OEM5.INF", '\n') + ConsoleLine("00% Scanning file x.inf", '\r') +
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
