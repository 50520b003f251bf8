// The configuration dialog's Load and Save outcomes, and a file's record
// through the EEPROM map.
#include "host/eeprom.h"
#include "host/link_config.h"
#include "host/memory_eeprom.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "kxtest/hang_guard.h"

#include "kx/linkconfig/file_fixture.h"
#include "kx/linkconfig/sample_records.h"

namespace host {
namespace {

namespace fs = std::filesystem;
namespace samples = kx::linkconfig::samples;
using samples::CreateModeFile;
using samples::LinkConfigFile;
using samples::Render;

// The steps run in order within one fixture folder: the good save writes saved.ini, and the last
// refused save is aimed at that same file.
TEST_F(LinkConfigFile, LoadAndSaveReportTheirOutcome) {
    Put(Render(CreateModeFile()));
    const ConfigFileResult loaded = LoadConfigFile(path_);
    EXPECT_TRUE(loaded.done);
    EXPECT_EQ(loaded.status, "Config loaded from " + path_);
    EXPECT_TRUE(loaded.messages.empty());
    EXPECT_EQ(loaded.record, samples::CreateModeRecord());

    // The file parses as text but has no ConfigVersion and only one Phy field, so the load must
    // fail as a whole. The single box is compared in all its parts: text, title, icon and buttons.
    Put("[Config]\r\nConfigName=modify mode only\r\n[Phy]\r\nchip_type=3\r\n");
    const ConfigFileResult failed = LoadConfigFile(path_);
    EXPECT_FALSE(failed.done);
    EXPECT_EQ(failed.status, "Load config file failed");
    ASSERT_EQ(failed.messages.size(), 1u);
    EXPECT_EQ(failed.messages[0],
              (Message{"Load config failed.\n(Ensure the config file is the correct version (ConfigVersion=2) "
                       "and that it contains ALL the required fields.)",
                       "Error", MessageIcon::Stop, MessageButtons::Ok}));

    const std::string saved_path = (dir_ / "saved.ini").string();
    const ConfigFileResult saved = SaveConfigFile(saved_path, samples::CreateModeRecord(), "mine");
    EXPECT_TRUE(saved.done);
    EXPECT_EQ(saved.status, "Config saved to " + saved_path);

    // A file that cannot be written is reported as not saved.
    const std::string nowhere = (dir_ / "missing" / "x.ini").string();
    // The parent folder was never created, so no file can be made there. The box must give the
    // system's own reason and the folder concerned, not just the path.
    const ConfigFileResult refused = SaveConfigFile(nowhere, samples::CreateModeRecord(), "mine");
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.status, "Save config file failed");
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].text, "Save config failed.\n(Could not write Config/ConfigName to " + nowhere +
                                            ".)\nNo file can be made in the folder " + (dir_ / "missing").string() +
                                            " (No such file or directory); nothing was changed.");
    EXPECT_FALSE(fs::exists(nowhere));

    // A name that would break the file's lines is refused, not written.
    const ConfigFileResult broken = SaveConfigFile(saved_path, samples::CreateModeRecord(), "a\r\n[Phy]\r\nchip_type=9");
    // Written as it stands, this name would end its own line and add a second [Phy] section with
    // chip_type=9.
    EXPECT_FALSE(broken.done);
    // Reading back the earlier good save shows that the refusal came before the file was touched:
    // chip_type is still 3 and the name still "mine".
    const LinkConfigReadResult still = ReadLinkConfigFile(saved_path);
    EXPECT_EQ(still.record.chip_type, 3u);
    EXPECT_EQ(still.name, "mine");
}

// Each case fails for a different reason, yet the message has a fixed head, which names the path,
// and a tail with the cause. Only these two ends are compared.
TEST_F(LinkConfigFile, AFailedSaveSaysWhy)
{
    const fs::path readOnly = dir_ / "readonly.ini";
    // The temporary stream closes the file at the end of this statement. The permissions are cut
    // afterwards, since an ordinary user could not open a read-only file for writing.
    std::ofstream(readOnly) << "[Config]\r\n";
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path fifo = dir_ / "fifo.ini";
    // Nothing opens the other end of this FIFO, so a plain blocking open for writing would hang.
    // The expected refusal has to come back without waiting for a reader.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir_ / "folder.ini";
    fs::create_directory(folder);
    // A regular file that a later path uses as a folder, which makes the open fail with "Not a
    // directory".
    std::ofstream(dir_ / "file") << "x";
    struct Case {
        std::string path;
        std::string name;
        std::string cause;  // the end of the message's last line
    };
    // In the last case the path is usable and only the name is wrong, because it holds a line
    // break.
    const Case cases[] = {
        {readOnly.string(), "n", "readonly.ini is read-only."},
        {fifo.string(), "n", "fifo.ini is not a regular file."},
        {"/dev/null", "n", "/dev/null is not a regular file."},
        {folder.string(), "n", "folder.ini is not a regular file."},
        {(dir_ / "file" / "x.ini").string(), "n", "cannot be opened (Not a directory)."},
        {(dir_ / "fine.ini").string(), "two\nlines", "would break the file's lines; nothing was changed."},
    };
    for (const Case& c : cases) {
        const ConfigFileResult saved = SaveConfigFile(c.path, samples::CreateModeRecord(), c.name);
        EXPECT_FALSE(saved.done) << c.path;
        ASSERT_EQ(saved.messages.size(), 1u) << c.path;
        const std::string& text = saved.messages[0].text;
        const std::string head = "Save config failed.\n(Could not write Config/ConfigName to " + c.path + ".)\n";
        // Searching backwards from position 0 can match only at the start, so 0 means the text
        // begins with the head and a mismatch gives npos.
        EXPECT_EQ(text.rfind(head, 0), 0u) << text;
        // The size is checked first because a text shorter than the cause would make the
        // subtraction wrap, and compare would then throw.
        EXPECT_TRUE(text.size() >= c.cause.size() && text.compare(text.size() - c.cause.size(), c.cause.size(), c.cause) == 0)
            << text;
    }
}

// Loads on a thread of its own, so that a load that waits for a writer of a
// FIFO fails instead of holding the test (the writer it waits for is then
// given to it, and the load ends).
ConfigFileResult LoadWithoutWaiting(const std::string& path)
{
    // The async policy is needed: a deferred task would make wait_for return at once with a status
    // other than ready, and that would be taken for a hang. The lambda holds its own copy of the
    // path.
    auto loading = std::async(std::launch::async, [path] { return LoadConfigFile(path); });
    if (loading.wait_for(kxtest::kHangGuard) != std::future_status::ready) {
        // O_NONBLOCK keeps this thread from blocking in turn: with no reader on the FIFO the open
        // fails and gives -1.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        loading.wait();
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "the load of " << path << " waited for a writer";
    }
    // The result is handed on even after a hang was recorded, so the caller's checks still run. An
    // exception thrown by the load comes out here.
    return loading.get();
}

// The status is the same for every case, so the box text is what separates a file that could not
// be read from one that was read and rejected.
TEST_F(LinkConfigFile, ALoadThatCannotReadTheFileSaysWhyAndAWrongFileKeepsItsBox)
{
    const fs::path fifo = dir_ / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir_ / "folder.ini";
    fs::create_directory(folder);
    std::ofstream(dir_ / "file") << "x";
    const fs::path unreadable = dir_ / "unreadable.ini";
    std::ofstream(unreadable) << Render(CreateModeFile());
    // The mode is removed only after the content is written, so the file is a valid configuration
    // that fails on access alone.
    fs::permissions(unreadable, fs::perms::none);
    const fs::path oldVersion = dir_ / "old.ini";
    {
        std::string text = Render(CreateModeFile());
        const std::size_t at = text.find("ConfigVersion=2");
        ASSERT_NE(at, std::string::npos);
        // "ConfigVersion=" is 14 characters long, so this offset is the digit 2. Changing it to 1
        // in place leaves the other fields complete, and the version is the only thing wrong.
        text[at + 14] = '1';
        std::ofstream(oldVersion, std::ios::binary) << text;
    }
    const std::string wrongFile =
        "Load config failed.\n(Ensure the config file is the correct version (ConfigVersion=2) "
        "and that it contains ALL the required fields.)";
    // The path appears twice in the expected text: quoted here, and again at the start of each
    // reason passed in.
    auto unread = [](const std::string& path, const std::string& why) {
        return "The file \"" + path + "\" could not be read: " + why + ". Nothing was changed.";
    };
    struct Case {
        std::string path;
        std::string text;
    };
    // A vector, because the unreadable file is added only when the test does not run as root.
    // Reading /dev/zero would never reach an end of file, so that case too must be refused by its
    // type.
    std::vector<Case> cases = {
        {fifo.string(), unread(fifo.string(), fifo.string() + " is not a regular file")},
        {"/dev/zero", unread("/dev/zero", "/dev/zero is not a regular file")},
        {folder.string(), unread(folder.string(), folder.string() + " is not a regular file")},
        {(dir_ / "missing.ini").string(), unread((dir_ / "missing.ini").string(), (dir_ / "missing.ini").string() + " does not exist")},
        // Fails whoever runs the test, root too.
        {(dir_ / "file" / "x.ini").string(),
         unread((dir_ / "file" / "x.ini").string(), (dir_ / "file" / "x.ini").string() + " cannot be opened (Not a directory)")},
        // A file that was read and is wrong keeps the box that says so.
        {oldVersion.string(), wrongFile},
    };
    // Root reads a file of any mode.
    if (::geteuid() != 0) cases.push_back({unreadable.string(), unread(unreadable.string(), unreadable.string() + " cannot be read")});
    for (const Case& c : cases) {
        const ConfigFileResult loaded = LoadWithoutWaiting(c.path);
        EXPECT_FALSE(loaded.done) << c.path;
        EXPECT_EQ(loaded.status, "Load config file failed") << c.path;
        // A failed load returns a default record, even for the old version file, whose other
        // fields are all present.
        EXPECT_EQ(loaded.record, LinkConfig{}) << c.path;
        ASSERT_EQ(loaded.messages.size(), 1u) << c.path;
        EXPECT_EQ(loaded.messages[0].text, c.text);
        EXPECT_EQ(loaded.messages[0], (Message{c.text, "Error", MessageIcon::Stop, MessageButtons::Ok})) << c.path;
    }
}

// The map written out by hand: address, then the bytes from there on.
std::array<std::uint8_t, kEeSize> CreateModeImage() {
    std::array<std::uint8_t, kEeSize> image;
    // Addresses that no row lists stay 0xFF. The first row has 12 bytes and ends at 0x0B, so 0x0C
    // to 0x0F remain erased.
    image.fill(0xFF);
    const std::vector<std::pair<unsigned, std::vector<std::uint8_t>>> at = {
        {0x00, {0x00, 0x1F, 0xFF, 0xFF, 0x06, 0x01, 0x00, 0x03, 0x01, 0x61, 0x74, 0x80}},
        {0x10, {0x09, 0x61, 0x6A, 0x20, 0x00, 0x00, 0x02, 0xB1, 0x00, 0x7E, 0x60, 0x11,
                0x2B, 0x1B, 0xC8, 0xC3, 0x00, 0x00, 0x80, 0x54, 0x00, 0x00, 0x12, 0x35,
                0x05, 0xB8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08,
                0x00, 0x02, 0x31, 0xE9, 0x32, 0x96, 0x35, 0x5A, 0x89, 0x1A, 0x2B, 0x3B,
                0x00, 0x00, 0x00, 0x8C, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x0E,
                0x00, 0x00, 0x00, 0x0F}},
        {0x60, {0x3F, 0x3E, 0x3C, 0x39, 0x35, 0x2E, 0x23, 0x01, 0x00, 0x03, 0x00, 0xC0,
                0x00, 0x00, 0x25, 0x80, 0x01, 0x01, 0x55, 0x08, 0x00, 0x12, 0x34, 0x56,
                0x03, 0x7A, 0xBA, 0x00, 0x01}},
        {0x7E, {0x0A, 0x04, 0x10, 0x0C, 0x01}},
        {0x84, {0x00, 0x32}},
        {0x88, {0x40, 0x40, 0x04}},
        {0x8C, {0x00, 0x84, 0xAC, 0xD8, 0x07, 0xEF, 0x00, 0x03, 0x00, 0x55, 0x05}},
        {0x98, {0x00, 0x03, 0x00, 0x80, 0x00, 0x64}},
    };
    // The rows do not overlap, so their order does not matter. The indexing is unchecked: a row
    // must end below kEeSize, and the last one reaches 0x9D.
    for (const auto& [address, bytes] : at) {
        for (std::size_t i = 0; i < bytes.size(); ++i) image[address + i] = bytes[i];
    }
    return image;
}

// Follows one configuration the whole way: file text to record, record to EEPROM bytes, and bytes
// back to an equal record.
TEST_F(LinkConfigFile, CreateModeFileDownloadsToTheMapsImageAndReadsBack) {
    Put(Render(CreateModeFile()));
    const LinkConfigReadResult file = ReadLinkConfigFile(path_);
    ASSERT_TRUE(file.accepted());
    MemoryEeprom ee;
    DownloadLinkConfig(ee, file.record);
    const auto image = CreateModeImage();
    // Comparing the full size, not just the mapped rows, also catches a stray write into a gap
    // that should still read 0xFF.
    for (unsigned a = 0; a < kEeSize; ++a) {
        EXPECT_EQ(int(ee.bytes[a]), int(image[a])) << "address 0x" << std::hex << a;
    }
    EXPECT_EQ(ReadBackLinkConfig(ee), file.record);
}

}  // namespace
}  // namespace host
