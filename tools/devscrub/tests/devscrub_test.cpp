/*
 * Tests a driver scrubbing program, from its small text helpers up to whole runs over sample
 * Windows trees in temporary folders. A test builds a tree, may spoil it, runs the program in this
 * process or in a forked child, and compares console text, exit code, folder snapshots and
 * registry keys with what it expects. Step hooks and the kill point globals hold, disturb or kill
 * a run at a chosen moment, so that the tests can look at the disk in between. Those globals
 * belong to the whole process: a test that sets them has to set them back before the next run
 * starts.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <linux/capability.h>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "devscrub/devscrub.h"
#include "fixture.h"
#include "killpoints.h"
#include "kxtest/hang_guard.h"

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
    // In these tests 1 stands for a run without errors, dry or not, 2 for one that met an error or
    // found no hive, and 255 for one that never began because of its arguments or its Windows
    // folder. ExitCode adds -1 for a child that did not exit by itself. The starting 0 is expected
    // by no test, so a result that was never filled in fails.
    int code = 0;
    std::string out, err;
    // The waits the program asked for, in order. Scrub records them and returns at once, so a run
    // that would take seconds costs no time, and their number tells how many finds the run paused
    // for.
    std::vector<std::chrono::milliseconds> pauses;
};

// Captures what a stdio stream receives.
class Captured {
public:
    Captured() : file_(::open_memstream(&data_, &size_)) {}
    // The stream must be closed before the buffer is freed, since closing still flushes into the
    // buffer. open_memstream allocates that buffer but leaves it to the caller to free.
    ~Captured() {
        std::fclose(file_);
        std::free(data_);
    }
    // A copy would close the same stream and free the same buffer a second time. The stream also
    // keeps the addresses of data_ and size_, so the object has to stay where it was built.
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;
    std::FILE* file() { return file_; }
    std::string text() {
        // open_memstream brings data_ and size_ up to date on a flush or close; without the flush
        // the text could lack its end, or the pointer could be one from before the buffer grew.
        // The string is built with the size, so null bytes in the output are kept.
        std::fflush(file_);
        return {data_, size_};
    }

private:
    // data_ and size_ stay above file_: members are initialised in this order, and if file_ came
    // first, these initialisers would run after open_memstream had already been given their
    // addresses and could wipe what it stored there.
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

// Runs the program in this process. args is taken by value because the program name is put in
// front of it, as a main function would receive it. Both streams are read after the run has ended,
// so a test gets the whole output at once; a test that needs to act during the run passes atStep.
RunResult Scrub(std::vector<std::string> args, const StepHook& atStep = {}) {
    args.insert(args.begin(), "DevScrub");
    RunResult r;
    Captured out, err;
    r.code = DevScrubMain(
        args, out.file(), err.file(), [&](std::chrono::milliseconds ms) { r.pauses.push_back(ms); }, atStep);
    r.out = out.text();
    r.err = err.text();
    return r;
}

// One progress report as the sink received it. The defaulted comparison lets a test compare the
// four fields in a single expectation.
struct Line {
    int step, total;
    std::string text;
    int mode;
    bool operator==(const Line&) const = default;
};

class RecordingSink : public ProgressSink {
public:
    void Report(int step, int total, std::string_view text, int mode) override {
        // The text arrives as a view that need not outlive the call, so the record keeps its own
        // copy.
        lines.push_back({step, total, std::string(text), mode});
    }
    std::vector<Line> lines;
};

// The usage text as PrintUsage writes it. The tests compare a run's output with this, and check
// its wording apart from that in a few places, so a change of wording elsewhere breaks no run
// test.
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
    // The first row gives the padding in numbers: "00% Scanning file a.inf" has 23 characters and
    // 56 blanks follow, 79 in all, then a carriage return so that the next line overwrites it. The
    // percentage lags: step 6 of 600 is exactly one percent and still prints 00%, step 7 is the
    // first with 01%, and step 600 stays at 99%. Findings, errors and the final line end with a
    // line feed and stay on screen. A text longer than the line is neither padded nor cut.
    const Case cases[] = {
        {0, 600, "Scanning file a.inf", kPassing, "00% Scanning file a.inf" + std::string(56, ' ') + "\r"},
        {6, 600, "Purging file b.inf", kFinding, ConsoleLine("00% Purging file b.inf", '\n')},
        {7, 600, "Purging file b.inf", kFinding, ConsoleLine("01% Purging file b.inf", '\n')},
        {599, 600, "Scanning file z.inf", kPassing, ConsoleLine("99% Scanning file z.inf", '\r')},
        {600, 600, "Finished purging.", kFinal, ConsoleLine("99% Finished purging.", '\n')},
        // The error text's own line feed ends the line: no line of blanks follows.
        {600, 600, "Error encountered: No such file or directory\n", kError,
         ConsoleLine("99% Error encountered: No such file or directory", '\n')},
        {3, 600, longText, kPassing, "00% " + longText + "\r"},
    };
    for (const Case& c : cases) {
        Captured out;
        // A new ConsoleProgress for each case, so nothing an earlier line left behind can change
        // the padding of the next.
        ConsoleProgress(out.file()).Report(c.step, c.total, c.text, c.mode);
        EXPECT_EQ(out.text(), c.expected) << c.text;
    }
}

TEST(CommandLine, ReadsHexArgumentsLikeTheOriginal) {
    // Reading skips leading blanks and an optional 0x, then stops at the first character that is
    // no hex digit: "12g4" gives 0x12, and "xyz" or "-5" gives 0 because no digit comes first. The
    // value decides what is too large, not the length: "000000ffff" fits, "10000" is one more than
    // sixteen bits hold. The last row has 19 digits, more than 64 bits hold, and must be refused
    // rather than wrapped round to a small number.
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
    // The number is filled up to four lower case digits, so 5 becomes 0005. The sample files and
    // keys hold upper case ids, so the built id finds them only because matching ignores case.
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
    // Valid ids without --windir, a vendor id without a product id, a fifth argument and an
    // unknown option all lead to the usage text. "14e56" and "10000" have one digit too many for
    // sixteen bits, which makes the whole command line wrong.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"4e56", "b400"},
        {"--windir"},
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
    // Compared once after all the cases: a change made by any one of them would still show here.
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
    Purger p(BuiltInTargets(), sink, {tmp.path(), false, nullptr, nullptr, {}});
    const std::string id = "USB\\VID_4E56&PID_B400";
    // File contents are searched for the id anywhere inside, so B4000 counts as a match for B400.
    // The registry pass is stricter and compares whole strings, as the "longer" instance in a
    // later test shows. The last row passes its length, 21 characters of id and two null bytes,
    // because a plain literal would end at its first null and give an empty file.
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
    Purger p(BuiltInTargets(), sink, {tmp.path(), false, nullptr, nullptr, {}});
    const std::string id = "USB\\VID_4E56&PID_B401";
    const std::string desc = "NVR USB  ";
    const std::string texts[] = {id, desc, "absent"};
    const fs::path f = tmp.path() / "big.inf";
    for (std::size_t piece : {Purger::kReadChunk, 2 * Purger::kReadChunk}) {
        // The id has 21 characters, so this starts 22 bytes before the border and ends one byte
        // after it. The id therefore lies wholly before the border, then is cut by it at each
        // possible place, then lies wholly behind it. A search that forgot the tail of the
        // previous piece would miss the cut ones.
        for (std::size_t at = piece - id.size() - 1; at <= piece + 1; ++at) {
            std::string bytes(piece + Purger::kReadChunk / 2, '.');
            bytes.replace(at, id.size(), "usb\\vid_4e56&PID_b401");
            // The second text goes 100 bytes away from the id so that the two never overlap. It
            // goes in front when there is room and behind otherwise, because at is unsigned and at
            // - 100 would wrap round for a small at.
            bytes.replace(at > 100 ? at - 100 : at + 100, desc.size(), "nvr usb  ");
            WriteBytes(f, bytes);
            // The answers come in the order of the texts asked for, from one call. "absent" shows
            // that finding the other two does not turn a missing text into a match.
            EXPECT_EQ(p.FileContainsText(f, texts), (std::vector<bool>{true, true, false})) << at;
        }
    }
}

TEST(FileContainsText, GivesNoAnswerForWhatItCannotRead) {
    TempDir tmp;
    RecordingSink sink;
    Purger p(BuiltInTargets(), sink, {tmp.path(), false, nullptr, nullptr, {}});
    const std::string id = "USB\\VID_4E56&PID_B400";
    WriteBytes(tmp.path() / "real.inf", id);
    // The link leads to a file that does hold the id: had it been followed, the answer would be
    // true rather than none.
    ASSERT_EQ(::symlink("real.inf", (tmp.path() / "link.inf").c_str()), 0);
    ASSERT_EQ(::mkfifo((tmp.path() / "fifo.inf").c_str(), 0600), 0);
    fs::create_directory(tmp.path() / "dir.inf");
    EXPECT_EQ(p.FileContainsText(tmp.path() / "real.inf", id), true);
    // Each refusal has its own reason, and the answer is empty rather than false, so a caller can
    // tell "does not hold the text" from "could not look". A plain open of a FIFO for reading
    // would wait for a writer that never comes.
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
    // Four entries, four steps: the folder, the FIFO and the link count although they are refused.
    // missing.inf was never made, so the scan does not meet it.
    EXPECT_EQ(p.step(), 4);
    EXPECT_TRUE(fs::exists(tmp.path() / "real.inf.0001"));
    EXPECT_TRUE(fs::is_fifo(tmp.path() / "fifo.inf"));
    std::vector<std::string> errors;
    for (const Line& l : sink.lines)
        if (l.mode == kError) errors.push_back(l.text);
    // The errors come in the order of the names, and here they name just the file, since the
    // folder scanned is the one the Purger was given.
    EXPECT_EQ(errors, (Names{"Error encountered: dir.inf cannot be read: Is a directory\n",
                             "Error encountered: fifo.inf is not a regular file\n",
                             "Error encountered: link.inf is a link; DevScrub follows no link inside the Windows "
                             "folder\n"}));
}

TEST(RenameAside, TakesTheFirstFreeNumberAndNeverReplaces) {
    TempDir tmp;
    RecordingSink sink;
    Purger p(BuiltInTargets(), sink, {tmp.path(), false, nullptr, nullptr, {}});
    const fs::path f = tmp.path() / "oem3.inf";
    WriteBytes(f, "new");
    WriteBytes(tmp.path() / "oem3.inf.0001", "first");
    WriteBytes(tmp.path() / "oem3.inf.0002", "second");
    EXPECT_EQ(p.RenameAside(f), tmp.path() / "oem3.inf.0003");
    // The contents are checked, not just the names: a rename that replaced 0001 or 0002 would
    // leave the same list of names behind.
    EXPECT_EQ(ReadBytes(tmp.path() / "oem3.inf.0001"), "first");
    EXPECT_EQ(ReadBytes(tmp.path() / "oem3.inf.0002"), "second");
    EXPECT_EQ(ReadBytes(tmp.path() / "oem3.inf.0003"), "new");
    EXPECT_FALSE(fs::exists(f));

    // Numbers past 9 are hexadecimal.
    for (int n = 4; n <= 9; ++n) WriteBytes(tmp.path() / ("oem3.inf.000" + std::to_string(n)), "");
    WriteBytes(f, "again");
    // The numbers 1 to 9 are taken now, so the tenth backup gets 000a and not 0010.
    EXPECT_EQ(p.RenameAside(f), tmp.path() / "oem3.inf.000a");

    // A file that is not there is no error.
    EXPECT_EQ(p.RenameAside(tmp.path() / "gone.pnf"), std::nullopt);
    // Neither the successful renames nor the missing .pnf may report anything. A driver file need
    // not have a companion, so its absence has to stay silent.
    EXPECT_TRUE(sink.lines.empty());
}

TEST(RenameAside, ReportsAFailureOtherThanATakenNameOnce) {
    TempDir tmp;
    RecordingSink sink;
    Purger p(BuiltInTargets(), sink, {tmp.path(), false, nullptr, nullptr, {}});
    // Room for the name, not for the suffix: no number can help.
    const fs::path f = tmp.path() / (std::string(250, 'n') + ".inf");
    // The name has 254 bytes, one below the 255 that Linux file systems usually allow, so the file
    // can be made. With ".0001" it would need 259, and so it would with each further number;
    // trying them one by one would fail the same way thousands of times.
    WriteBytes(f, "x");
    EXPECT_EQ(p.RenameAside(f), std::nullopt);
    EXPECT_EQ(ReadBytes(f), "x");
    ASSERT_EQ(sink.lines.size(), 1u);
    // An error is reported at step 600 of 600 wherever the run stands. That is why the console
    // tests expect "99% Error encountered" between lines that still say 00%.
    EXPECT_EQ(sink.lines[0], (Line{600, 600,
                                   "Error encountered: " + f.filename().string() +
                                       " cannot be renamed aside: File name too long\n",
                                   kError}));
}

// ---------------------------------------------------------------- runs

std::vector<std::string> Args(const fs::path& windows, std::vector<std::string> more = {}) {
    std::vector<std::string> a = {"--windir", windows.string()};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// What a config folder holds besides SYSTEM and its logs.
struct ConfigState {
    Names backups;      // SYSTEM.%04x
    Names others;       // anything else: temporaries
};

ConfigState ReadConfig(const fs::path& config) {
    ConfigState c;
    for (const auto& e : fs::directory_iterator(config)) {
        const std::string n = e.path().filename().string();
        // The logs have to be left out first: "SYSTEM.LOG1" also has eleven characters and starts
        // with "SYSTEM.", just like a backup such as "SYSTEM.0001", and would be counted as one
        // below.
        if (n == "SYSTEM" || n == "SYSTEM.LOG1" || n == "SYSTEM.LOG2") continue;
        (n.size() == 11 && n.starts_with("SYSTEM.") ? c.backups : c.others).push_back(n);
    }
    // A folder is listed in no particular order, so both lists are sorted before a test compares
    // them with names written in order.
    std::sort(c.backups.begin(), c.backups.end());
    std::sort(c.others.begin(), c.others.end());
    return c;
}

// The board's instances left in the current control set, and the other device's.
std::pair<std::size_t, std::size_t> CurrentInstances(const fs::path& hive) {
    const std::string usb = "ControlSet001\\Enum\\USB\\";
    std::size_t board = 0;
    // value() throws if a device key is missing. That is intended to differ from a count of 0: a
    // purge deletes the instances and has to leave the device keys above them in place.
    for (const char* d : {"VID_4E56&PID_B400", "VID_4E56&PID_B401"}) board += SubkeyNames(hive, usb + d).value().size();
    return {board, SubkeyNames(hive, usb + "VID_1234&PID_0001").value().size()};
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
    // One pause of a second for each find: two .inf files and two registry instances. The
    // companion .PNF moves without a pause of its own.
    EXPECT_EQ(r.pauses, std::vector<std::chrono::milliseconds>(4, 1000ms));

    // Renamed, bytes kept; the rest untouched.
    std::map<std::string, std::string> expected = files;
    // oem5.PNF is moved as the companion of OEM5.INF, although its name is written in another
    // case. Moving the old bytes to the new key in the map and comparing the whole folder checks
    // three things at once: the new names, the kept contents, and that nothing else changed.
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
    // The header words at offsets 4 and 8 are the two sequence numbers. Equal numbers mark a
    // finished write; the program itself refuses a hive in which they differ, so a mismatch here
    // would block its next run.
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

    // inf\other now holds no .inf file: nothing to purge there; the registry
    // pass runs, finds nothing and writes nothing.
    RunResult r = Scrub(Args(windows));
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(r.out.find("Found instance"), std::string::npos);
    EXPECT_NE(r.out.find("Finished purging."), std::string::npos);
    // The snapshot covers the whole tree, the config folder included, so an unneeded second backup
    // or a rewritten hive would show as well.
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
    // This run moved a file but found no instance left to delete. A hive without changes is not
    // written, and so it gets no second backup either.
    EXPECT_FALSE(fs::exists(SampleHive(windows).parent_path() / "SYSTEM.0002"));
}

TEST(Purge, VidAndPidOnTheCommandLine) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    const fs::path hive = SampleHive(windows);
    const RunResult r = Scrub(Args(windows, {"4E56", "b400"}));
    // With ids on the command line a heading names the target, and the progress text follows it
    // directly. Tail.Inf is scanned but not purged, since its id is the other product's, and just
    // one instance is found. The order is that of the names regardless of case, layout before
    // OEM5, with the folder "other" after the files of INF itself.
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
    // The built-in table names one id eleven times and the other ten times, yet each file and each
    // instance appears once. Nothing has been removed in a dry run, so it has to remember what it
    // already reported, or the same find would be printed for every repeated target.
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
    // Windows ignores case in file names and Linux does not, so the folders and the hive are found
    // by comparing names without case. The spellings here differ from those of the sample tree on
    // purpose.
    const fs::path hive = windows / "system32" / "CONFIG" / "system";  // any case
    fs::create_directories(hive.parent_path());
    testing::WriteEmptyHive(hive);
    {
        testing::HiveWriter w(hive);
        // Current is 2, so the instances under ControlSet002 are the ones to purge. ControlSet001
        // holds a matching instance as well, which has to survive.
        w.SetDword(w.Key("Select"), "Current", 2);
        const std::string e = "ControlSet002\\Enum\\";
        // Three instances match: "lower" although its case differs, "second" by the second string
        // in its list, and the one under ROOT because the enumerator does not matter. "afterEmpty"
        // stays because its list ends at the empty first string, "notMulti" because its value is a
        // single string, "longer" because B4000 is not the whole of B400, and "noIds" because it
        // has no value to compare.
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
    // The backup takes the hive's name as it is spelled on disk, here in lower case.
    EXPECT_TRUE(fs::exists(hive.parent_path() / "system.0001"));
}

TEST(Purge, RefusesHivesItCannotEditSafely) {
    const auto dirty = [](const fs::path& hive) {
        std::string b = ReadBytes(hive);
        b[8] = static_cast<char>(b[8] + 1);  // secondary sequence number behind the primary
        // The header checksum has to be made right again after the change. Otherwise the run would
        // refuse the hive for its checksum, and the sequence numbers would not be what is tested.
        testing::FixHeaderChecksum(b);
        WriteBytes(hive, b);
    };
    const auto garbage = [](const fs::path& hive) { WriteBytes(hive, std::string(0x2000, 'G')); };
    // Builds a spoiler that overwrites one header word. Offset 0x28 holds the data size:
    // 0x10000000 is 256 MiB, far beyond the end of the file, 0xFFF is one byte short of a 4 KiB
    // page, and 0 leaves no data. These need a corrected checksum to reach the size check; the
    // checksum case leaves it wrong on purpose.
    const auto header = [](std::size_t offset, std::uint32_t value, bool fixSum) {
        // The values are captured by copy because the returned function runs long after the
        // parameters of header are gone.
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
        // Changes just the low byte of the little-endian count. The header checksum covers the
        // header and not the keys behind it, so it still fits and the damage is found later, when
        // the key's list is read.
        b[key + testing::kKeySubkeyCount] = 2;
        WriteBytes(hive, b);
    };
    const auto noSelect = [](const fs::path& hive) {
        testing::WriteEmptyHive(hive);
        testing::HiveWriter w(hive);
        // There is an instance that would match in ControlSet001, but no Select key to say that
        // this set is the current one. The run must refuse rather than assume it.
        testing::AddUsbInstance(w, 1, "VID_4E56&PID_B400", "1");
        w.Commit();
    };
    const auto missingSet = [](const fs::path& hive) {
        testing::HiveWriter w(hive);
        // The sample has sets 1 and 2, so a current set 3 points to a key that does not exist.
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
        {"subkey count", subkeyCount,
         "SYSTEM hive is damaged at ControlSet001: a key's list of subkeys or values is not what the key says it "
         "holds"},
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
        // The comparison is exact, so the reason may appear once only, although the built-in table
        // would lead 21 targets to the same hive.
        EXPECT_EQ(r.err, error) << c.name;
        EXPECT_NE(r.out.find(ConsoleLine("00% purging registry", '\r') + ConsoleLine("99% Error encountered: " + c.reason, '\n') +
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
    // Emptied first, then grown: cutting the file drops the sample's bytes, and what a grown file
    // gains reads as zeros. So there is no signature at its start.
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
    // On Linux ru_maxrss is the highest resident size so far, in KiB. The limit of 32 * 1024 KiB
    // is 32 MiB, an eighth of the file, so loading the whole file would exceed it by far while
    // reading its first block goes unnoticed.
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
        // The error stands between the lines of OEM5.INF and x.inf, which shows that the scan went
        // straight on. The percentage drops from 99 back to 00 because the error does not move the
        // run's own step.
        EXPECT_NE(r.out.find(ConsoleLine("00% Scanning file OEM5.INF", '\r') + ConsoleLine("99% Error encountered: " + c.reason, '\n') +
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
        // How many "Found instance" lines the run prints. A linked INF or INF/other ends the run
        // before the registry, so none. A single linked .inf file is passed over and both
        // instances are still found. With a link on the way to the hive the run finishes, but
        // without having read an instance.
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
        // The step after each match starts the next search one character further on; without it
        // the same place would be found for ever.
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
    const auto word = [](const std::string& b, std::size_t at) { return testing::HeaderWord(b, at); };
    // The broken instance's name holds an escape byte and the text "\x1b":
    // the message shows the one escaped and the other's backslash escaped,
    // and the key path's own backslashes as they are.
    const std::string broken = "broken\\x1b\x1b";
    const std::string brokenShown = "broken\\x5cx1b\\x1b";
    const struct {
        const char* name;
        // Spoils the hive bytes so that the broken instance cannot be deleted.
        std::function<void(std::string&)> spoil;
        std::string reason;
    } cases[] = {
        // Its subkey list points outside the file: hivex opens the hive and
        // reads the instance, but cannot delete what lies below it.
        {"outside", [&](std::string& b) {
             const std::size_t key = testing::KeyCell(b, broken);
             ASSERT_NE(key, std::string::npos);
             // The list's offset now lies far past the end of this small hive. Opening the hive
             // does not follow it, and the instance's own values are unharmed, so the damage comes
             // up when the deletion goes down into the subkeys.
             testing::SetWord(b, key + testing::kKeySubkeyList, 0x7FFFFFF0);
         },
         "a key or value points outside the hive"},
        // Its "Device Parameters" key lists the instance's own subkeys: a loop.
        {"loop", [&](std::string& b) {
             const std::size_t key = testing::KeyCell(b, broken);
             const std::size_t below = testing::KeyCell(b, "Device Parameters");
             ASSERT_NE(key, std::string::npos);
             ASSERT_NE(below, std::string::npos);
             testing::SetWord(b, below + testing::kKeySubkeyCount, 1);
             // The instance lists "Device Parameters", and "Device Parameters" now lists the same
             // entry, which is itself. Going down would never reach a key without subkeys. The
             // count is set to 1 as well, so that it agrees with the borrowed list and the loop is
             // what is found.
             testing::SetWord(b, below + testing::kKeySubkeyList, word(b, key + testing::kKeySubkeyList));
         },
         "its keys loop back on themselves"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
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
            testing::AddUsbInstance(w, 1, "VID_4E56&PID_B400", broken);
            testing::AddUsbInstance(w, 1, "VID_4E56&PID_B401", "fine");
            w.Commit();
        }
        std::string bytes = ReadBytes(hive);
        c.spoil(bytes);
        WriteBytes(hive, bytes);

        const RunResult r = Scrub(Args(windows));
        // Eleven targets name the broken instance, but it is tried and reported once. The intact
        // instance is still found and deleted in memory. After a failed deletion, though, the
        // edited hive may no longer be consistent, so the run ends by leaving the file alone,
        // without even a backup.
        EXPECT_EQ(r.out, ConsoleLine("00% Scanning file machine.inf", '\r') + ConsoleLine("00% purging registry", '\r') +
                             ConsoleLine("00% Found instance in registry", '\n') +
                             ConsoleLine("99% Error encountered: SYSTEM hive is damaged below "
                                         "ControlSet001\\Enum\\USB\\VID_4E56&PID_B400\\" + brokenShown + ": " +
                                             c.reason,
                                         '\n') +
                             ConsoleLine("00% Found instance in registry", '\n') +
                             ConsoleLine("99% Error encountered: SYSTEM hive left unchanged after a failed deletion",
                                         '\n') +
                             ConsoleLine("99% Finished purging.", '\n'));
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(ReadBytes(hive), bytes);
        EXPECT_FALSE(fs::exists(hive.parent_path() / "SYSTEM.0001"));
    }
}

TEST(Purge, AnOtherFolderWithoutInfFilesIsNothingToPurge) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    fs::remove(windows / "INF" / "other" / "Tail.Inf");
    WriteBytes(windows / "INF" / "other" / "notes.txt", "no driver files here");
    RunResult r = Scrub(Args(windows));
    EXPECT_EQ(r.out, ConsoleLine("00% Scanning file layout.inf", '\r') + ConsoleLine("00% Scanning file OEM5.INF", '\r') +
                         ConsoleLine("00% Purging file OEM5.INF", '\n') + ConsoleLine("00% Scanning file x.inf", '\r') +
                         ConsoleLine("00% purging registry", '\r') +
                         ConsoleLine("00% Found instance in registry", '\n') +
                         ConsoleLine("00% Found instance in registry", '\n') +
                         ConsoleLine("99% Finished purging.", '\n'));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(CurrentInstances(SampleHive(windows)), (std::pair<std::size_t, std::size_t>{0, 1}));

    // Without the folder at all there is nothing wrong either.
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
    // Files 1 to 6 show 00% and files 7 and 8 show 01%, the same lag behind the exact percentage
    // as in the console test.
    for (int i = 1; i <= 8; ++i)
        expected += ConsoleLine((i < 7 ? "00% Scanning file a" : "01% Scanning file a") + std::to_string(i) + ".inf", '\r');
    expected += ConsoleLine("01% purging registry", '\r') + ConsoleLine("99% Finished purging.", '\n');
    EXPECT_EQ(r.out, expected);
    std::string warnings;
    // One warning for each of the 21 built-in targets. A missing hive is reported per target,
    // unlike a hive that is there but refused, which is reported once.
    for (int i = 0; i < 21; ++i) warnings += "Unable to purge registry: unrecognosed operating system.\n";
    EXPECT_EQ(r.err, warnings);
    EXPECT_EQ(r.code, 2);
}

TEST(Purge, BuiltInTable) {
    const auto t = BuiltInTargets();
    ASSERT_EQ(t.size(), 21u);
    for (std::size_t i = 0; i < 20; ++i) {
        // The first twenty alternate: an even index has B400, an odd one B401. The last entry is
        // the only one with a description, and the two blanks at its end belong to the text
        // searched for.
        EXPECT_EQ(t[i].hardwareId, i % 2 ? "USB\\VID_4E56&PID_B401" : "USB\\VID_4E56&PID_B400");
        EXPECT_FALSE(t[i].description);
    }
    EXPECT_EQ(t[20].hardwareId, "USB\\VID_4E56&PID_B400");
    EXPECT_EQ(t[20].description, "NVR USB  ");
}


// ---------------------------------------------------------------- interrupted and overlapping runs

// Runs DevScrubMain in a child process; its console goes to `outFd`.
pid_t ScrubInChild(const std::vector<std::string>& args, int outFd, const StepHook& atStep = {}) {
    // Text still waiting in the parent's stdio buffers would be copied into the child by fork and
    // could be printed twice, so it is written out first.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // The parent goes back with the child's process id and still owns its copy of outFd, which it
    // has to close itself. What follows runs in the child alone and never returns to the test.
    if (pid != 0) return pid;
    std::vector<std::string> all = {"DevScrub"};
    all.insert(all.end(), args.begin(), args.end());
    std::FILE* out = ::fdopen(outFd, "w");
    Captured err;
    const int code = DevScrubMain(all, out, err.file(), [](std::chrono::milliseconds) {}, atStep);
    // The child leaves through _exit, which runs no exit handlers of the test program and flushes
    // no stdio buffers. So the console has to be closed by hand here, or its last lines would be
    // lost.
    std::fclose(out);
    ::_exit(code);
}

int ExitCode(pid_t pid) {
    int status = 0;
    // A child ended by a signal has no exit code and gives -1, as does a failed wait. No test
    // expects -1, so both show as failures.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A run held at a step stops itself there (SIGSTOP); this waits until it has.
void WaitUntilStopped(pid_t pid) {
    int status = 0;
    // Without WUNTRACED waitpid would report the end of the child but not its stop, and this would
    // block while the child is held.
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the first run ended before its held step";
}

StepHook StopAt(std::string_view held) {
    // The name is copied into the hook, since the view passed in may be gone when the step comes.
    // SIGSTOP cannot be caught or ignored and stops the whole process, with its locks and open
    // files kept until SIGCONT.
    return [held = std::string(held)](std::string_view step) {
        if (step == held) ::raise(SIGSTOP);
    };
}

const std::string kWaiting = "Waiting for another DevScrub run on this Windows folder to finish";

struct Overlap {
    bool waited = false;  // the second run said it waits for the first
    int first = -1, second = -1;  // exit codes
    std::string said;  // the second run's console
};

// Starts the first run, which stops itself at `held`, then the second, and
// reads what the second says until it says it waits (or ends: it did not
// wait); then lets the first go on, and both end.
Overlap RunOverlapping(const std::vector<std::string>& first, std::string_view held,
                       const std::vector<std::string>& second) {
    Overlap o;
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t one = ScrubInChild(first, devNull, StopAt(held));
    ::close(devNull);
    WaitUntilStopped(one);
    int pipeFds[2];
    // The pipe is made after the first child was forked, so that child holds no end of it. Its
    // write end then belongs to the second run alone once the parent has closed its copy, and
    // reading ends as soon as that run ends, even while the first is still stopped.
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t two = ScrubInChild(second, pipeFds[1]);
    ::close(pipeFds[1]);
    char buf[256];
    // The whole text is searched again after each read, because the message may arrive in pieces.
    // A run that does not wait prints to its end and closes the pipe, and the read of 0 bytes
    // leaves the loop.
    while (o.said.find(kWaiting) == std::string::npos) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n <= 0) break;
        o.said.append(buf, static_cast<std::size_t>(n));
    }
    o.waited = o.said.find(kWaiting) != std::string::npos;
    ::kill(one, SIGCONT);
    o.first = ExitCode(one);
    // The rest is read before waiting for the second run: a child that writes to a full pipe
    // nobody reads would never exit.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) o.said.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    o.second = ExitCode(two);
    return o;
}

// The first run is held at each step that matters while a second run with
// other targets starts: the second waits its turn, says so, and then purges
// the hive the first one wrote. Both do in the files what they printed.
TEST(TwoRuns, TheSecondWaitsForTheFirstAndBothDoWhatTheyPrint) {
    for (const char* held : {"locked", "hive read", "hive written"}) {
        SCOPED_TRACE(held);
        TempDir tmp;
        const fs::path windows = BuildSampleTree(tmp.path());
        const fs::path hive = SampleHive(windows);
        const std::string original = ReadBytes(hive);
        const Overlap o = RunOverlapping(Args(windows), held, Args(windows, {"1234", "0001"}));
        EXPECT_TRUE(o.waited) << o.said;
        EXPECT_EQ(o.first, 1);
        EXPECT_EQ(o.second, 1) << o.said;
        EXPECT_NE(o.said.find("Found instance in registry"), std::string::npos) << o.said;

        EXPECT_EQ(CurrentInstances(hive), (std::pair<std::size_t, std::size_t>{0, 0}));
        const fs::path config = hive.parent_path();
        EXPECT_EQ(ReadConfig(config).backups, (Names{"SYSTEM.0001", "SYSTEM.0002"}));
        EXPECT_EQ(ReadBytes(config / "SYSTEM.0001"), original);
        // The second backup is the hive the second run read. Board count 0 and other count 1 mean
        // that it is what the first run wrote; had the second read the hive earlier, its backup
        // would still hold the board, and its write would have brought the board back.
        EXPECT_EQ(CurrentInstances(config / "SYSTEM.0002"), (std::pair<std::size_t, std::size_t>{0, 1}));
        EXPECT_EQ(ReadConfig(config).others, Names{});
    }
}

// A dry run takes the lock too, shared: it never reads what a writing run
// has half done, a writing run waits for it, and dry runs go on together.
TEST(TwoRuns, DryRunsShareTheLockWithEachOtherOnly) {
    const struct {
        const char* name;
        bool firstDry;
        const char* held;
        bool secondDry;
        bool waits;
    } cases[] = {
        {"a dry run beside a dry run", true, "hive read", true, false},
        {"a dry run behind a writing run", false, "hive written", true, true},
        {"a writing run behind a dry run", true, "hive read", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path windows = BuildSampleTree(tmp.path());
        const auto args = [&](bool dry) { return Args(windows, dry ? Names{"--dry-run"} : Names{}); };
        const Overlap o = RunOverlapping(args(c.firstDry), c.held, args(c.secondDry));
        EXPECT_EQ(o.waited, c.waits) << o.said;
        EXPECT_EQ(o.first, 1);
        EXPECT_EQ(o.second, 1) << o.said;
        // Behind a writing run, the dry run sees what that run left: nothing
        // more to purge.
        const bool findsTheBoard = c.firstDry || !c.secondDry;
        EXPECT_EQ(o.said.find("Found instance in registry") != std::string::npos, findsTheBoard) << o.said;
        // Two board instances remain if neither run writes; one writing run, first or second, is
        // enough to bring them to 0.
        const std::size_t boardLeft = c.firstDry && c.secondDry ? 2 : 0;
        EXPECT_EQ(CurrentInstances(SampleHive(windows)), (std::pair<std::size_t, std::size_t>{boardLeft, 1}));
    }
}

// The backup and the new hive reach the disk before they take their names:
// held just before each rename, the run has synced the file it renames.
TEST(Purge, SyncsTheBackupAndTheNewHiveBeforeTheirRenames) {
    const struct {
        const char* what;
        // The call at which the run is held. The backup takes its name through renameat2 and the
        // new hive through renameat, so the name of the call tells the two apart.
        killpoints::Step rename;
    } cases[] = {
        {"the backup", {"renameat2", false, 1}},
        {"the new hive", {"renameat", false, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path windows = BuildSampleTree(tmp.path());
        fs::remove_all(windows / "INF");  // no file renamed aside: the hive's are the run's only renames
        const fs::path config = SampleHive(windows).parent_path();
        const fs::path log = tmp.path() / "synced";
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        ASSERT_GE(logFd, 0);
        int held[2], go[2];
        ASSERT_EQ(::pipe(held), 0);
        ASSERT_EQ(::pipe(go), 0);
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Set before the fork, because the child gets a copy of these globals as they are at that
        // moment. The parent sets its own back right after, so its later work is neither held nor
        // logged.
        killpoints::stopAt = c.rename;
        killpoints::heldTell = held[1];
        killpoints::heldWait = go[0];
        killpoints::syncLog = logFd;
        const pid_t run = ScrubInChild(Args(windows), devNull);
        killpoints::stopAt = {};
        killpoints::heldTell = killpoints::heldWait = killpoints::syncLog = -1;
        // The parent must not keep held[1]: if the run ended before the rename, the read below
        // would then wait for ever instead of returning 0. The child has its own copies of all
        // four.
        for (const int fd : {devNull, logFd, held[1], go[0]}) ::close(fd);

        char h = 0;
        EXPECT_EQ(::read(held[0], &h, 1), 1) << "the run never reached the rename";
        // Held there, the one temporary beside the hive is the file it renames.
        const Names temporaries = ReadConfig(config).others;
        // From here on the checks are EXPECT and not ASSERT: the child is held, and an early
        // return would skip the byte that lets it go on.
        EXPECT_EQ(temporaries.size(), 1u);
        if (temporaries.size() == 1) {
            struct stat st {};
            EXPECT_EQ(::stat((config / temporaries[0]).c_str(), &st), 0);
            const std::string bytes = ReadBytes(log);
            // The log is a plain row of inode numbers, one for each sync. They are compared rather
            // than names, since the inode stays with a file when it is renamed. memcpy is used
            // because the bytes of a string need not be aligned for ino_t.
            std::vector<ino_t> synced(bytes.size() / sizeof(ino_t));
            std::memcpy(synced.data(), bytes.data(), synced.size() * sizeof(ino_t));
            EXPECT_NE(std::find(synced.begin(), synced.end(), st.st_ino), synced.end())
                << temporaries[0] << " was not synced before its rename";
        }
        EXPECT_EQ(::write(go[1], "g", 1), 1);
        ::close(go[1]);
        ::close(held[0]);
        EXPECT_EQ(ExitCode(run), 1);
        EXPECT_EQ(CurrentInstances(SampleHive(windows)), (std::pair<std::size_t, std::size_t>{0, 1}));
    }
}

bool Later(const timespec& a, const timespec& b) {
    // Strictly later: equal times give false in both directions, which is how the test further
    // down checks that two times are the same.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// A file's times come from the file system's clock, which moves in ticks (a
// few milliseconds, a second or more on some file systems): a change within
// the tick of the file's last change can leave its times as they were. A test
// that needs a change to show in them makes it once that clock, read from a
// probe file on the same file system, has moved past the file's last change.
void WaitUntilTheFileClockPasses(const fs::path& file, const fs::path& probe) {
    struct stat was {}, now {};
    ASSERT_EQ(::stat(file.c_str(), &was), 0);
    const int fd = ::open(probe.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Only a hang guard: the clock moves within a tick.
    const auto giveUp = std::chrono::steady_clock::now() + kxtest::kHangGuard;
    // Switches the probe between 0600 and 0640. Each change of mode sets the file's change time
    // from the file system's clock without writing any data, so reading it back tells what that
    // clock says now.
    for (mode_t mode = 0600;; mode ^= 0040) {
        ASSERT_EQ(::fchmod(fd, mode), 0);
        ASSERT_EQ(::fstat(fd, &now), 0);
        if (Later(now.st_ctim, was.st_ctim)) break;
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the file system's clock stands still";
        std::this_thread::yield();
    }
    ::close(fd);
}

// Another program's hive: the same size as the one read, one byte changed.
void RewriteInPlaceKeepingTheSize(const fs::path& hive) {
    std::string b = ReadBytes(hive);
    // The exclusive or with a value other than 0 changes the last byte whatever it was. A fixed
    // byte might happen to equal the old one and change nothing.
    b.back() = static_cast<char>(b.back() ^ 0x5A);
    WriteBytes(hive, b);
}

// Something other than DevScrub changes SYSTEM while a run holds its new
// hive: the run leaves SYSTEM as the other program left it, and says so. It
// removes its new hive but keeps its backup, which may be the only copy of
// the hive left, and names it.
TEST(Purge, NeverRenamesOverAHiveOtherThanTheOneItRead) {
    const std::string changed = "SYSTEM hive was changed by another program while DevScrub ran; left as that "
                                "program wrote it";
    const struct {
        const char* name;
        std::function<void(const fs::path& hive)> change;
        std::string why;
    } cases[] = {
        {"replaced", [](const fs::path& hive) {
             // The other hive is written beside SYSTEM and renamed over it, so SYSTEM becomes a
             // different file. The rename also takes the ".other" name away, which would otherwise
             // count as a leftover below.
             WriteBytes(hive.string() + ".other", "another hive");
             fs::rename(hive.string() + ".other", hive);
         }, changed},
        {"removed", [](const fs::path& hive) { fs::remove(hive); },
         "SYSTEM hive was removed by another program while DevScrub ran"},
        {"rewritten in place, longer", [](const fs::path& hive) {
             std::string b = ReadBytes(hive);
             b += std::string(0x1000, '\0');
             WriteBytes(hive, b);
         }, changed},
        {"rewritten in place, the same size", RewriteInPlaceKeepingTheSize, changed},
        // A program may set the modification time back; the change time
        // stays as the rewrite left it.
        {"rewritten in place, the same size, modification time set back", [](const fs::path& hive) {
             struct stat was {};
             ASSERT_EQ(::stat(hive.c_str(), &was), 0);
             RewriteInPlaceKeepingTheSize(hive);
             // Puts back the old access and modification times. utimensat cannot set the change
             // time, which moves on to the present, so that is the one trace of a rewrite with
             // equal size and equal modification time.
             const timespec times[2] = {was.st_atim, was.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, hive.c_str(), times, 0), 0);
             struct stat now {};
             ASSERT_EQ(::stat(hive.c_str(), &now), 0);
             ASSERT_EQ(now.st_size, was.st_size);
             // Neither time is later than the other, so they are equal to the nanosecond. This
             // makes sure the case rests on the change time alone.
             ASSERT_FALSE(Later(now.st_mtim, was.st_mtim) || Later(was.st_mtim, now.st_mtim));
         }, changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path windows = BuildSampleTree(tmp.path());
        const fs::path hive = SampleHive(windows);
        const std::string original = ReadBytes(hive);
        // Must come before the run reads the hive. Otherwise a rewrite within the same clock tick
        // could leave the same times as the ones noted at reading, and the case would depend on
        // speed.
        WaitUntilTheFileClockPasses(hive, tmp.path() / "clock probe");
        std::optional<std::string> left;  // SYSTEM as the other program left it
        bool changedIt = false;
        const RunResult r = Scrub(Args(windows), [&](std::string_view step) {
            if (step != "hive written") return;
            c.change(hive);
            // Proves that the step was reached. If its name changed, the hook would do nothing and
            // the checks below would be about an undisturbed run.
            changedIt = true;
            if (fs::exists(hive)) left = ReadBytes(hive);
        });
        ASSERT_TRUE(changedIt);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "Error encountered: " + c.why +
                             "; the hive as DevScrub read it is kept in System32/config/SYSTEM.0001\n");
        if (left) {
            // Compared inside EXPECT_TRUE and not with EXPECT_EQ, which would print two whole
            // binary hives on a failure.
            EXPECT_TRUE(ReadBytes(hive) == *left) << "SYSTEM is not as the other program left it";
        } else {
            EXPECT_FALSE(fs::exists(hive));
        }
        const ConfigState config = ReadConfig(hive.parent_path());
        EXPECT_EQ(config.backups, Names{"SYSTEM.0001"});
        EXPECT_TRUE(ReadBytes(hive.parent_path() / "SYSTEM.0001") == original) << "the backup is not the hive read";
        EXPECT_EQ(config.others, Names{}) << "a temporary is left";
    }
}

// A run killed at every step that changes a file, each time followed by a
// run that is not: the hive is always the old one or the new one, every
// backup is whole, and the second run finishes the purge and leaves the
// folders as one uninterrupted run would.
TEST(Purge, ARunKilledAtAnyStepIsFinishedByTheNextRun) {
    TempDir tmp;
    const fs::path model = BuildSampleTree(tmp.path() / "model");
    const std::string original = ReadBytes(SampleHive(model));
    const auto copyOfModel = [&](const fs::path& to) {
        // Each run starts from a copy of one model, so the bytes are the same each time. The
        // comparisons with original and purged rely on that, and also on the program writing equal
        // output for equal input.
        fs::copy(model, to, fs::copy_options::recursive);
        return to;
    };
    // An uninterrupted run: the points it passes and what it leaves.
    const fs::path whole = copyOfModel(tmp.path() / "whole");
    // With -1 the points are counted and the run goes through; a number above 0 kills the run at
    // that point. Back at 0, the follow-up runs in this process go through as well.
    killpoints::armedAt = -1;
    killpoints::passed = 0;
    ASSERT_EQ(Scrub(Args(whole)).code, 1);
    const long points = killpoints::passed;
    killpoints::armedAt = 0;
    const auto finishedInf = Snapshot(whole / "INF");
    const std::string purged = ReadBytes(SampleHive(whole));
    ASSERT_GE(points, 10);
    ASSERT_EQ(CurrentInstances(SampleHive(whole)), (std::pair<std::size_t, std::size_t>{0, 1}));

    // Per kill, what SYSTEM was: 'o' the old hive, 'n' the new one (as the
    // uninterrupted run wrote it), '?' anything else.
    std::string found;
    for (long at = 1; at <= points; ++at) {
        SCOPED_TRACE("killed at point " + std::to_string(at) + " of " + std::to_string(points));
        const fs::path windows = copyOfModel(tmp.path() / ("k" + std::to_string(at)));
        const fs::path hive = SampleHive(windows);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The count starts anew in the child, as it inherited the parent's. Setting armedAt
            // here leaves the parent's copy at 0, so the repeating run below is not killed.
            killpoints::passed = 0;
            killpoints::armedAt = at;
            Scrub(Args(windows));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that got through the run exits with 0 and fails here: the point it was meant to
        // die at was not reached.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed";

        const std::string left = ReadBytes(hive);
        found += left == original ? 'o' : left == purged ? 'n' : '?';
        for (const std::string& b : ReadConfig(hive.parent_path()).backups)
            EXPECT_EQ(ReadBytes(hive.parent_path() / b), original) << b << " is not the whole old hive";

        const RunResult again = Scrub(Args(windows));
        EXPECT_EQ(again.code, 1) << again.out;
        EXPECT_NE(again.out.find("Finished purging."), std::string::npos);
        // This includes a kill between the renames of OEM5.INF and oem5.PNF: the next run still
        // has to bring both aside, under the same names as an undisturbed run.
        EXPECT_EQ(Snapshot(windows / "INF"), finishedInf);
        EXPECT_TRUE(ReadBytes(hive) == purged) << "the hive is not as an uninterrupted run leaves it";
        const ConfigState config = ReadConfig(hive.parent_path());
        EXPECT_EQ(config.others, Names{}) << "left behind";
        // At least one, not exactly one: a killed run may have made its backup before it could
        // replace the hive, and the next run then takes the next number.
        EXPECT_FALSE(config.backups.empty());
        for (const std::string& b : config.backups) EXPECT_EQ(ReadBytes(hive.parent_path() / b), original) << b;
        fs::remove_all(windows);
    }
    // Every kill left one hive or the other, whole: the old one up to the
    // point where the new one replaces it, the new one from there on; and
    // the points reach both sides of that replacement.
    const std::size_t firstNew = std::min(found.find('n'), found.size());
    EXPECT_EQ(found, std::string(firstNew, 'o') + std::string(found.size() - firstNew, 'n'));
    EXPECT_GT(firstNew, 0u) << "no kill came before the hive was replaced";
    EXPECT_LT(firstNew, found.size()) << "no kill came after the hive was replaced";
    std::printf("%ld kills: the old hive %zu, the new hive %zu\n", points, firstNew, found.size() - firstNew);
}

// ---------------------------------------------------------------- names and messages

std::string Utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// Both ends of every range escaped, and the code points just outside them.
TEST(CommandLine, EscapesEachEndOfEachRangeAndNothingBeside) {
    const struct {
        char32_t cp;
        bool escaped;
    } cases[] = {
        {0x7E, false},   {0x7F, true},                    // DEL
        {0x80, true},    {0x9F, true},   {0xA0, false},   // C1 controls
        {0x61B, false},  {0x61C, true},  {0x61D, false},  // Arabic letter mark
        {0x200D, false}, {0x200E, true}, {0x200F, true},  {0x2010, false},  // LRM, RLM
        {0x2029, false}, {0x202A, true}, {0x202E, true},  {0x202F, false},  // embeddings, overrides
        {0x2065, false}, {0x2066, true}, {0x2069, true},  {0x206A, false},  // isolates
    };
    for (const auto& c : cases) {
        const std::string bytes = Utf8(c.cp);
        std::string escaped;
        for (const char b : bytes) {
            char hex[8];
            // The cast goes through unsigned char first: where char is signed, C2 would otherwise
            // widen to ffffffc2 and not fit the buffer. A code point that is escaped is written
            // byte by byte, so U+200E becomes \xe2\x80\x8e.
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(b)));
            escaped += hex;
        }
        EXPECT_EQ(EscapeName("a" + bytes + "b"), "a" + (c.escaped ? escaped : bytes) + "b")
            << std::hex << "U+" << static_cast<unsigned>(c.cp);
    }
}

TEST(CommandLine, EscapesEverythingATerminalActsOn) {
    const struct {
        // Some names are written as two literals because a hex escape in C++ takes in as many hex
        // digits as follow: in one literal the 2 of "2J" would become part of \x9b. Bytes that are
        // not valid UTF-8 are escaped one by one, while whole valid characters such as the euro
        // sign go through.
        std::string name, shown;
    } cases[] = {
        {"oem5.inf", "oem5.inf"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.inf", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.inf"},
        {"a\x1b[2Jb\r\n.inf", "a\\x1b[2Jb\\x0d\\x0a.inf"},
        {"del\x7f.inf", "del\\x7f.inf"},
        {"csi\xc2\x9b" "2J.inf", "csi\\xc2\\x9b2J.inf"},    // U+009B, the 8-bit CSI
        {"nel\xc2\x85.inf", "nel\\xc2\\x85.inf"},           // U+0085
        {"raw\x9b" "2J.inf", "raw\\x9b2J.inf"},             // the CSI byte alone
        {"cut\xc3", "cut\\xc3"},                            // a sequence cut short
        {"long\xc0\xaf.inf", "long\\xc0\\xaf.inf"},         // an overlong '/'
        {"sur\xed\xa0\x80.inf", "sur\\xed\\xa0\\x80.inf"},  // a UTF-16 surrogate
        {"big\xf4\x90\x80\x80.inf", "big\\xf4\\x90\\x80\\x80.inf"},  // past U+10FFFF
        {"rlo\xe2\x80\xae.fni", "rlo\\xe2\\x80\\xae.fni"},  // right-to-left override
        // The text of an escape is not one: its backslash is escaped.
        {"odd\\x1b.inf", "odd\\x5cx1b.inf"},
        {"a\\b\x1b", "a\\x5cb\\x1b"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeName(c.name), c.shown) << c.shown;
}

TEST(Purge, NamesWithControlCodesReachNoOutputRaw) {
    TempDir tmp;
    const fs::path windows = BuildSampleTree(tmp.path());
    const std::string csi = "\xc2\x9b";
    WriteBytes(windows / "INF" / ("a" + csi + "2J.inf"), "USB\\VID_4E56&PID_B401");
    ASSERT_EQ(::mkfifo((windows / "INF" / ("b" + csi + "2J.inf")).c_str(), 0600), 0);
    fs::create_directory_symlink(tmp.path(), windows / "INF" / ("c" + csi + ".inf"));
    // A name that holds the text of the escape, not the byte, reads otherwise.
    WriteBytes(windows / "INF" / "d\\xc2\\x9b.inf", "USB\\VID_4E56&PID_B401");
    const RunResult r = Scrub(Args(windows));
    EXPECT_EQ(r.code, 2);
    // Looks for the two raw bytes of U+009B, which some terminals take as the start of a control
    // sequence. The three entries that hold them reach the output by different ways: a purge line,
    // a refused FIFO and a refused link.
    EXPECT_EQ(r.out.find(csi), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find(csi), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("Purging file a\\xc2\\x9b2J.inf"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Purging file d\\x5cxc2\\x5cx9b.inf"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("INF/b\\xc2\\x9b2J.inf is not a regular file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("INF/c\\xc2\\x9b.inf is a link"), std::string::npos) << r.err;
    // Escaping is for display alone: on disk the renamed file keeps the raw bytes in its name.
    EXPECT_TRUE(fs::exists(windows / "INF" / ("a" + csi + "2J.inf.0001")));
}

// Gives up the power to read, search and write past a file's mode (root's
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH): from then on the process meets
// modes as any user does. False when the system refuses.
bool GiveUpOverridingModes() {
    __user_cap_header_struct head {};
    head.version = _LINUX_CAPABILITY_VERSION_3;
    // Version 3 spreads the capabilities over two 32 bit words. They are read first and then
    // changed, so the process keeps the others it has.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    if (::syscall(SYS_capget, &head, data) != 0) return false;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        // A capability's number gives word and bit: CAP_DAC_OVERRIDE is 1 and CAP_DAC_READ_SEARCH
        // is 2, so both lie in word 0, with masks 2 and 4. They are cleared from the permitted set
        // too, since from there a process could switch them on again.
        const std::uint32_t bit = 1u << (cap % 32);
        data[cap / 32].effective &= ~bit;
        data[cap / 32].permitted &= ~bit;
        data[cap / 32].inheritable &= ~bit;
    }
    return ::syscall(SYS_capset, &head, data) == 0;
}

// A run in a child process that meets file modes as a user does, though the
// tests may run as root; `scratch` takes its console and error output.
RunResult ScrubAsAUser(const std::vector<std::string>& args, const fs::path& scratch) {
    const fs::path out = scratch / "user.out", err = scratch / "user.err";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // The capabilities are given up in a child because they cannot be taken back: the tests that
    // follow in this process would lose them too. Its results travel through files, as the strings
    // in its memory vanish with it.
    if (pid == 0) {
        if (!GiveUpOverridingModes()) {
            // The exit code 99 is one no test expects, so a system that refuses fails the test
            // with this text, rather than letting it run with root's rights.
            WriteBytes(err, "cannot give up overriding file modes");
            ::_exit(99);
        }
        const RunResult r = Scrub(args);
        WriteBytes(out, r.out);
        WriteBytes(err, r.err);
        ::_exit(r.code);
    }
    RunResult r;
    r.code = ExitCode(pid);
    r.out = ReadBytes(out);
    r.err = ReadBytes(err);
    return r;
}

TEST(CommandLine, SaysWhatIsWrongWithTheWindowsFolder) {
    TempDir tmp;
    const fs::path scratch = tmp.path() / "scratch";
    fs::create_directory(scratch);
    const fs::path root = tmp.path() / "r";
    WriteBytes(root / "plain.txt", "not a folder");
    // Folders there that a user cannot open: one without any rights, one
    // inside a folder without any.
    fs::create_directories(root / "locked");
    fs::create_directories(root / "shut" / "Windows");
    // The rights go last: once "shut" has none, an ordinary user could no longer create "Windows"
    // inside it.
    fs::permissions(root / "locked", fs::perms::none);
    fs::permissions(root / "shut", fs::perms::none);
    // A path that leads through a plain file is not called missing but reported with the system's
    // own reason, and so are folders without rights. For "shut/Windows" the folder itself is fine;
    // the one above it may not be searched.
    const struct {
        std::string below, shown, why;
    } cases[] = {
        {"missing", "missing", " does not exist"},
        {"plain.txt", "plain.txt", " is not a folder"},
        {"plain.txt/below", "plain.txt/below", " cannot be opened: Not a directory"},
        {"odd\x1b[2J", "odd\\x1b[2J", " does not exist"},
        {"odd\\x1b", "odd\\x5cx1b", " does not exist"},
        {"locked", "locked", " cannot be opened: Permission denied"},
        {"shut/Windows", "shut/Windows", " cannot be opened: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const RunResult r = ScrubAsAUser(Args(root / c.below), scratch);
        EXPECT_EQ(r.code, 255);
        // Nothing on the console, not even the usage text: the arguments were well formed. That
        // separates this from the other cause of exit code 255.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err,
                  "Error encountered: Windows folder " + EscapeName(root.string()) + "/" + c.shown + c.why + "\n");
    }
    // Without their rights back the folders could not be listed or emptied by an ordinary user,
    // and removing the temporary tree would fail.
    for (const char* shut : {"locked", "shut"}) fs::permissions(root / shut, fs::perms::owner_all);
}

}  // namespace
}  // namespace devscrub
