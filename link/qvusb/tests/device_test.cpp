/*
 * Tests descriptor parsing, opening a device, error texts and the choice of the lock file. Desc
 * builds descriptor bytes, which go straight to the parsers or through FakeBackend and FakeDevice
 * into UsbDevice::open; one test opens a simulated board instead. The lock tests run in a scratch
 * tree made by LockFolders, which points HOME there and restores saved variables afterwards. Since
 * the environment belongs to the whole process, these tests cannot run side by side in threads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "boardsim/sim_board.h"
#include "messages.h"
#include "usb_device.h"
#include "user_lock.h"

using namespace qvusb;

namespace {

// Builds descriptor bytes.
struct Desc {
    // Grows in call order. config must come first, because done writes the total length into bytes
    // 2 and 3.
    std::vector<std::uint8_t> bytes;

    // The two zeros after the type are the total length that done fills in. The parser stores the
    // interface count but does not limit its walk by it.
    Desc &config(std::uint8_t interfaces) {
        bytes.insert(bytes.end(), {9, 2, 0, 0, interfaces, 1, 0, 0x80, 50});
        return *this;
    }
    // endpoints is only the claimed count; tests make it differ from the number of endpoint calls
    // to reach the limits of the walk.
    Desc &interface(std::uint8_t number, std::uint8_t alternate, std::uint8_t endpoints) {
        bytes.insert(bytes.end(), {9, 4, number, alternate, endpoints, 0xFF, 0, 0, 0});
        return *this;
    }
    // The packet size goes in low byte first: 512 is 0x0200 and becomes 0x00, 0x02.
    Desc &endpoint(std::uint8_t address, std::uint8_t attributes, std::uint16_t mps) {
        bytes.insert(bytes.end(), {7, 5, address, attributes, static_cast<std::uint8_t>(mps),
                                   static_cast<std::uint8_t>(mps >> 8), 0});
        return *this;
    }
    // length includes the two header bytes and must be at least 2, or length - 2u wraps to a huge
    // count. The default type is neither 4 nor 5, so the parser counts it as foreign.
    Desc &other(std::uint8_t length = 5, std::uint8_t type = 0x24) {
        bytes.push_back(length);
        bytes.push_back(type);
        bytes.insert(bytes.end(), length - 2u, 0);
        return *this;
    }
    // Fills in wTotalLength (or a given value).
    std::vector<std::uint8_t> done(int total = -1) {
        // A negative total means the real size. Another value lets the header lie about it: 200 is
        // stored as 0xC8, 0x00.
        const auto t = static_cast<std::uint16_t>(total < 0 ? bytes.size() : static_cast<std::size_t>(total));
        bytes[2] = static_cast<std::uint8_t>(t);
        bytes[3] = static_cast<std::uint8_t>(t >> 8);
        return bytes;
    }
};

Configuration parse(const std::vector<std::uint8_t> &d) { return parseConfiguration(d.data(), d.size()); }

std::vector<int> slotAddresses(const Interface &itf) {
    std::vector<int> a;
    // An empty slot shows as -1, which no 8-bit address can equal.
    for (const auto &s : itf.slots) a.push_back(s ? s->address : -1);
    return a;
}

} // namespace

TEST(MaxPacketSize, SizeFieldTimesTransactionsPerMicroframe) {
    struct Case {
        std::uint16_t w;
        std::uint32_t bytes;
    };
    // 0x1400 has size bits 0x400 and transaction bits 2, so 1024 * 3 = 3072. 0x0C00 has the same
    // size with bits 1, so 1024 * 2 = 2048. 0xE040 shows that the top three bits are ignored.
    for (const Case &c : {Case{0x0040, 64}, Case{0x0008, 8}, Case{0x0200, 512}, Case{0x1400, 3072},
                          Case{0x0C00, 2048}, Case{0x07FF, 2047}, Case{0xE040, 64 * 1}}) {
        EXPECT_EQ(maxPacketSize(c.w), c.bytes) << std::hex << c.w;
    }
}

TEST(StringDescriptors, LanguageIsEnglishWhenListedElseTheFirst) {
    struct Case {
        std::vector<std::uint8_t> list;
        std::uint16_t language;
    };
    // In the first list 0x0407 is kept as the fallback until 0x0409 turns up at offset 4. A list
    // of two bytes has no entry, so the result is 0.
    for (const Case &c : {Case{{6, 3, 0x07, 0x04, 0x09, 0x04}, 0x0409}, Case{{4, 3, 0x07, 0x04}, 0x0407},
                          Case{{6, 3, 0x09, 0x04, 0x07, 0x04}, 0x0409}, Case{{2, 3}, 0},
                          // bLength claims more than arrived: only what arrived is looked at.
                          Case{{8, 3, 0x07, 0x04}, 0x0407}}) {
        EXPECT_EQ(chooseLanguage(c.list.data(), c.list.size()), c.language);
    }
}

TEST(StringDescriptors, TextIsTheCodeUnitsWithinBothLengths) {
    struct Case {
        std::vector<std::uint8_t> d;
        std::u16string text;
    };
    // A bLength of 1 is shorter than the header and gives an empty string. A bLength of 10 with 6
    // bytes present stops at 6, and a length of 5 leaves a lone 'B' byte that is dropped.
    for (const Case &c : {Case{{6, 3, 'O', 0, 'K', 0}, u"OK"}, Case{{1, 3, 'X', 0}, u""}, Case{{2, 3}, u""},
                          Case{{10, 3, 'A', 0, 'B', 0}, u"AB"}, Case{{5, 3, 'A', 0, 'B'}, u"A"}}) {
        EXPECT_EQ(parseString(c.d.data(), c.d.size()), c.text);
    }
}

TEST(ConfigurationDescriptor, EndpointsOfEachInterfaceInOrder) {
    auto d = Desc{}.config(1).interface(0, 0, 3).endpoint(0x81, 3, 64).endpoint(0x04, 2, 512).endpoint(0x88, 2, 512).done();
    const auto c = parse(d);
    ASSERT_EQ(c.interfaces.size(), 1u);
    EXPECT_EQ(slotAddresses(c.interfaces[0]), (std::vector<int>{0x81, 0x04, 0x88}));
    EXPECT_EQ(c.interfaces[0].slots[0]->kind(), EndpointKind::interrupt);
    EXPECT_EQ(c.interfaces[0].slots[1]->maxPacket(), 512u);
    // Counted from the interface descriptor on, so 9 + 21 = 30 without the 9 bytes of the
    // configuration header.
    EXPECT_EQ(c.interfaces[0].totalLength, 9u + 3 * 7);
    EXPECT_EQ(c.value, 1);
}

TEST(ConfigurationDescriptor, WalkRulesForUnusualDescriptors) {
    struct Case {
        const char *name;
        std::vector<std::uint8_t> d;
        std::vector<std::vector<int>> slots;   // per interface
    };
    // Claims and holds 20 endpoints, so only the slot limit can stop the walk. parseConfiguration
    // steps over the last five without making an interface of them.
    auto many = [] {
        Desc d;
        d.config(1).interface(0, 0, 20);
        for (int i = 1; i <= 20; ++i) d.endpoint(static_cast<std::uint8_t>(i), 2, 64);
        return d.done();
    }();
    // Puts n foreign descriptors between two endpoints, so the second address tells whether the
    // walk got past them. The eleventh is still skipped; the twelfth ends the walk before 0x02.
    auto foreign = [](int n) {
        Desc d;
        d.config(1).interface(0, 0, 2).endpoint(0x81, 2, 64);
        for (int i = 0; i < n; ++i) d.other();
        return d.endpoint(0x02, 2, 64).done();
    };
    // Each interface has its own endpoint address, 1 to 9, so the result shows that the ninth is
    // the one left out.
    auto nine = [] {
        Desc d;
        d.config(9);
        for (int i = 0; i < 9; ++i) d.interface(static_cast<std::uint8_t>(i), 0, 1).endpoint(static_cast<std::uint8_t>(i + 1), 2, 64);
        return d.done();
    }();
    std::vector<int> fifteen;
    for (int i = 1; i <= 15; ++i) fifteen.push_back(i);
    // In the short-total case 9 + 9 + 7 = 25 is just where the second endpoint starts, so it is
    // not read although its bytes are there. The attribute value 0x05 is above 3 and leaves a -1,
    // while the endpoint after it keeps the second position.
    const std::vector<Case> cases{
        {"ClassDescriptorsTakeNoSlot", Desc{}.config(1).interface(0, 0, 2).other().endpoint(0x81, 2, 64).other(9).endpoint(0x02, 2, 64).done(),
         {{0x81, 0x02}}},
        {"ElevenForeignDescriptorsAreSkipped", foreign(11), {{0x81, 0x02}}},
        {"TwelfthForeignDescriptorEndsTheInterface", foreign(12), {{0x81}}},
        {"UnknownAttributesLeaveTheSlotEmpty", Desc{}.config(1).interface(0, 0, 2).endpoint(0x81, 0x05, 64).endpoint(0x02, 2, 64).done(),
         {{-1, 0x02}}},
        {"AtMostFifteenEndpoints", many, {fifteen}},
        {"TotalLengthShorterThanTheData", Desc{}.config(1).interface(0, 0, 2).endpoint(0x81, 2, 64).endpoint(0x02, 2, 64).done(9 + 9 + 7),
         {{0x81}}},
        {"TotalLengthLongerThanTheData", Desc{}.config(1).interface(0, 0, 2).endpoint(0x81, 2, 64).done(200), {{0x81}}},
        {"ZeroLengthDescriptorEndsTheWalk", Desc{}.config(1).interface(0, 0, 2).endpoint(0x81, 2, 64).other(2, 0).done(), {{0x81}}},
        {"AtMostEightInterfaces", nine, {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}}},
    };
    // Copied, because one case changes its bytes before parsing.
    for (auto c : cases) {
        // Desc::other cannot build a length of 0, so the case appends a two-byte descriptor and
        // its length byte, second from the end, is cleared here. A walk that accepted it would not
        // move on.
        if (std::string(c.name) == "ZeroLengthDescriptorEndsTheWalk") c.d[c.d.size() - 2] = 0;
        const auto cfg = parse(c.d);
        std::vector<std::vector<int>> got;
        for (const auto &itf : cfg.interfaces) got.push_back(slotAddresses(itf));
        // Comparing the nested lists also checks the number of interfaces.
        EXPECT_EQ(got, c.slots) << c.name;
    }
}

namespace {

// A board given as raw descriptors.
class FakeDevice : public UsbBackendDevice {
public:
    // config is served for whatever configuration index is asked. Other descriptor types give -1,
    // so a device opened on this fake has language 0 and no strings.
    std::vector<std::uint8_t> device, config;
    int configsServed = 0;
    int alternate = 0;
    int getDescriptor(std::uint8_t type, std::uint8_t index, std::uint16_t, std::uint8_t *buf,
                      std::uint16_t length) override {
        const std::vector<std::uint8_t> *d = nullptr;
        if (type == kDescDevice) d = &device;
        if (type == kDescConfiguration) {
            d = &config;
            // open first reads a 9-byte header and then the whole configuration. Only a longer
            // request counts, so this is the highest index read in full, plus one.
            if (length > 9) configsServed = std::max(configsServed, index + 1);
        }
        if (!d) return -1;
        // Cuts the answer to the requested length, so the header read gets exactly 9 bytes of a
        // longer configuration.
        const std::size_t n = std::min<std::size_t>(length, d->size());
        std::copy_n(d->begin(), n, buf);
        return static_cast<int>(n);
    }
    int alternateSetting(std::uint8_t) override { return alternate; }
    TransferResult transfer(std::uint8_t, std::uint8_t *, std::size_t, std::chrono::milliseconds) override {
        return {};
    }
    void abort(std::uint8_t) override {}
};

class FakeBackend : public UsbBackend {
public:
    // open moves the device out, so a backend serves one open and then counts no boards. last
    // still points to the device, but only while the UsbDevice that took it lives.
    std::unique_ptr<FakeDevice> next;
    FakeDevice *last = nullptr;
    int countDevices() override { return next ? 1 : 0; }
    std::unique_ptr<UsbBackendDevice> open(int) override {
        last = next.get();
        return std::move(next);
    }
};

std::vector<std::uint8_t> deviceDescriptor(std::uint8_t configurations) {
    // Words are low byte first: 0x56, 0x4E is the vendor 0x4E56, and 0x60, 0x00 the release
    // 0x0060. The three zeros before the count are string indexes, so readString returns without a
    // request.
    return {18, 1, 0, 2, 0xFF, 0, 0, 64, 0x56, 0x4E, 0x00, 0xB4, 0x60, 0x00, 0, 0, 0, configurations};
}

} // namespace

TEST(UsbDevice, CurrentAlternateSettingChoosesTheEndpointList) {
    for (int alt : {0, 1}) {
        FakeBackend backend;
        // A new device for each setting, since open takes it out of the backend.
        backend.next = std::make_unique<FakeDevice>();
        backend.next->device = deviceDescriptor(1);
        // Both interface objects have number 0 and differ in the alternate setting and in their
        // endpoints, so the address list shows which one was chosen.
        backend.next->config = Desc{}.config(1).interface(0, 0, 1).endpoint(0x81, 2, 64).interface(0, 1, 2).endpoint(0x82, 2, 64).endpoint(0x03, 2, 64).done();
        backend.next->alternate = alt;
        auto dev = UsbDevice::open(backend, 0);
        ASSERT_TRUE(dev);
        std::vector<int> addrs;
        for (auto *ep : dev->endpoints) addrs.push_back(ep ? ep->address : -1);
        // The leading 0 is the address of the control endpoint, which stays in front whichever
        // setting is current.
        const std::vector<int> want = alt == 0 ? std::vector<int>{0, 0x81} : std::vector<int>{0, 0x82, 0x03};
        EXPECT_EQ(addrs, want);
        ASSERT_FALSE(dev->configurations.empty());
        ASSERT_FALSE(dev->configurations[0].interfaces.empty());
        // The first object counts both settings of its number, whichever of them is current.
        EXPECT_EQ(dev->configurations[0].interfaces[0].alternates, 2);
    }
}

TEST(UsbDevice, AtMostTwoConfigurationsAreRead) {
    FakeBackend backend;
    backend.next = std::make_unique<FakeDevice>();
    // Claims three configurations. The fake would serve a third as readily as the others, so only
    // the limit in open can stop the reads at two.
    backend.next->device = deviceDescriptor(3);
    backend.next->config = Desc{}.config(1).interface(0, 0, 1).endpoint(0x81, 2, 64).done();
    auto dev = UsbDevice::open(backend, 0);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->configurations.size(), 2u);
    // last may be read here because dev still owns the fake.
    EXPECT_EQ(backend.last->configsServed, 2);
}

TEST(UsbDevice, BoardWithoutInterfaceOpensWithOnlyTheControlEndpoint) {
    FakeBackend backend;
    backend.next = std::make_unique<FakeDevice>();
    backend.next->device = deviceDescriptor(1);
    // A bare 9-byte header parses into a configuration without interfaces, so open does not try to
    // select a setting.
    backend.next->config = Desc{}.config(0).done();
    auto dev = UsbDevice::open(backend, 0);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->endpoints.size(), 1u);
    EXPECT_EQ(dev->vendor, 0x4E56);
    EXPECT_EQ(dev->release, 0x0060);
}

TEST(UsbDevice, NoBoardOrNoSuchIndexOpensNothing) {
    FakeBackend none;
    EXPECT_FALSE(UsbDevice::open(none, 0));
    FakeBackend one;
    one.next = std::make_unique<FakeDevice>();
    // With one board the only valid index is 0. The range is checked before the backend is opened,
    // so the fake is still there for the next call.
    EXPECT_FALSE(UsbDevice::open(one, 1));
    EXPECT_FALSE(UsbDevice::open(one, -1));
}

TEST(UsbDevice, SimulatedBoardDescribesItselfAsTheBoard) {
    auto board = std::make_shared<boardsim::SimBoard>();
    // Set before open, which reads the descriptors once and keeps the values.
    board->setMaxPacketSize(512);
    board->setRelease(0x0061);
    auto dev = UsbDevice::open(*board, 0);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->vendor, 0x4E56);
    EXPECT_EQ(dev->product, 0xB400);
    EXPECT_EQ(dev->release, 0x0061);
    EXPECT_EQ(dev->language, 0x0409);
    EXPECT_EQ(dev->manufacturer, u"Norvane");
    std::vector<std::pair<int, std::uint32_t>> eps;
    // Each entry is dereferenced without a null test, so this relies on the board having no empty
    // slots.
    for (auto *ep : dev->endpoints) eps.emplace_back(ep->address, ep->maxPacket());
    // The control endpoint stays at 64: its size comes from the device descriptor, not from the
    // 512 set above.
    EXPECT_EQ(eps, (std::vector<std::pair<int, std::uint32_t>>{{0, 64}, {0x81, 512}, {0x04, 512}, {0x88, 512}}));
    EXPECT_EQ(board->openDevices(), 1);
    // Destroying the UsbDevice destroys the backend device it owns, which the board sees as a
    // close.
    dev.reset();
    EXPECT_EQ(board->openDevices(), 0);
}

TEST(ErrorText, EveryResultWithItsDetail) {
    struct Case {
        std::uint32_t code, detail;
        const char *text;
    };
    // The meaning of detail depends on the code: for 5 it picks what timed out, for 6 and 7 it is
    // shown as two hex digits, for 8 it is the firmware release and for 12 a byte count. The
    // comparison is exact, so the two spaces before (0x0010) matter; the text for 0x0052 has a
    // letter in that place. The last two cases show that unlisted codes share one text.
    for (const Case &c : {
             Case{0, 0, "No error occurred"},
             Case{1, 0, "USB device not found"},
             Case{2, 0, "Couldn't create USB polling thread"},
             Case{3, 0, "Attempted to send while already sending"},
             Case{4, 0, "Required USB endpoint not found"},
             Case{5, 0, "Unexpected USB timeout while sending message"},
             Case{5, 1, "Unexpected USB timeout retrieving return value data"},
             Case{5, 2, "Unexpected USB timeout retrieving event data"},
             Case{5, 3, "Unexpected USB timeout retrieving comms error data"},
             Case{6, 0xA5, "I2C communication error (0xA5)"},
             Case{7, 0x09, "Received an unknown message type (0x09)"},
             Case{8, 0x0052, "EzUSB device firmware version 5RT03005b (0x0052) is too old. "
                             "This version of QvUsbComms.dll needs >=5RT03006 (0x0060)"},
             Case{8, 0x0010, "EzUSB device firmware version 5RT03001  (0x0010) is too old. "
                             "This version of QvUsbComms.dll needs >=5RT03006 (0x0060)"},
             Case{10, 0, "Couldn't create a lock object to control DLL access"},
             Case{11, 0, "Another application is already using the QvUsbComms DLL"},
             Case{12, 300, "Tried to send 300 bytes but maximum allowed is 254"},
             Case{13, 0, "Invalid argument"},
             Case{14, 0, "The previous USB session is still closing; try again in a moment"},
             Case{15, 0, "Unknown error"},
             Case{0xFFFFFFFF, 0, "Unknown error"},
         }) {
        EXPECT_EQ(errorText(c.code, c.detail), c.text) << c.code;
    }
    // Compares only the first sentence, which is 48 characters long; what follows it is left open.
    EXPECT_EQ(errorText(9, 0).substr(0, 48), "Timeout while waiting for function return value.");
}

// A scratch tree standing in for /tmp, XDG_RUNTIME_DIR and the home folder.
class LockFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // Only variables that are set are saved.
        for (const char *v : {"XDG_RUNTIME_DIR", "HOME"})
            if (const char *old = std::getenv(v)) saved_.emplace_back(v, old);
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char tmpl[] = "/tmp/qvusb-lock-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        home_ = root_ + "/home";
        ASSERT_EQ(mkdir(home_.c_str(), 0755), 0);
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override {
        // Cleared before the saved values go back, so a runtime folder set by a test does not
        // outlast it when there was none before.
        unsetenv("XDG_RUNTIME_DIR");
        for (const auto &[name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        std::filesystem::remove_all(root_);
    }
    std::string homeLock() const { return home_ + "/.cache/qvusb/QvUsbCommsMutex.lock"; }
    // Makes the lock object, returns the file it chose ("" when refused) and
    // what went to stderr.
    std::string make(std::string &err) {
        std::string path;
        // The capture must end before the early return below, or the next call would start a
        // second one.
        testing::internal::CaptureStderr();
        const int fd = UserLock::make(&path);
        err = testing::internal::GetCapturedStderr();
        if (fd < 0) return {};
        // No UserLock takes this descriptor, so it is closed here; only the path is of interest.
        close(fd);
        return path;
    }

    std::vector<std::pair<std::string, std::string>> saved_;
    std::string root_, home_;
};

TEST_F(LockFolders, LockFileLivesInThePrivateRuntimeDirElseInAPrivateFolderUnderHome) {
    std::string err;
    const std::string run = root_ + "/run";
    ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    EXPECT_EQ(make(err), run + "/QvUsbCommsMutex.lock");
    EXPECT_EQ(err, "");

    // The empty string stands for an unset variable. Both cases go to the home folder without a
    // message, since nothing was tried and refused.
    for (const char *runtime : {"", "relative/dir"}) {
        SCOPED_TRACE(runtime);
        if (*runtime) setenv("XDG_RUNTIME_DIR", runtime, 1);
        else unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(make(err), homeLock());
        EXPECT_EQ(err, "");
        struct stat st {};
        ASSERT_EQ(stat((home_ + "/.cache/qvusb").c_str(), &st), 0);
        // The mask 07777 includes the special bits, so the mode must be exactly 0700. The first
        // round creates the folder and the second finds it there.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }

    // A folder of ours left open to others is closed again.
    ASSERT_EQ(chmod((home_ + "/.cache/qvusb").c_str(), 0777), 0);
    // The mode is repaired before the folder is checked; in the other order 0777 would be refused
    // for its write bits.
    EXPECT_EQ(make(err), homeLock());
    struct stat st {};
    ASSERT_EQ(stat((home_ + "/.cache/qvusb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// Whatever another user plants in a shared folder, the user still gets a lock
// file of their own, and stderr tells which file was passed over and why.
TEST_F(LockFolders, WhatIsPlantedInASharedFolderCannotLockTheUserOut) {
    const std::string shared = root_ + "/tmp";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    // mkdir applies the umask, so the open mode with the sticky bit needs a chmod of its own.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string planted = shared + "/QvUsbCommsMutex.lock";
    // The target of the planted link. It does not exist, so finding it later would mean that an
    // open had followed the link and created it.
    const std::string victim = root_ + "/victim";
    setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);

    struct Plant {
        const char *name;
        std::function<void()> make;
        mode_t type;
    };
    const Plant plants[] = {
        {"symbolic link", [&] { ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0); }, S_IFLNK},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(planted.c_str(), 0666), 0); }, S_IFIFO},
        {"file open to all",
         [&] {
             const int fd = open(planted.c_str(), O_CREAT | O_WRONLY, 0666);
             ASSERT_GE(fd, 0);
             // The umask cuts the mode given to open, so it is set again here.
             fchmod(fd, 0666);
             // Root can make it another user's, as it would be.
             if (geteuid() == 0) {
                 ASSERT_EQ(fchown(fd, 4242, 4242), 0);
             }
             close(fd);
         },
         S_IFREG},
    };
    for (const Plant &p : plants) {
        SCOPED_TRACE(p.name);
        // Clears the plant of the round before; in the first round there is nothing to remove,
        // which is no error.
        std::filesystem::remove(planted);
        p.make();
        std::string err;
        const std::string path = make(err);
        EXPECT_EQ(path, homeLock());
        EXPECT_NE(err.find(planted), std::string::npos) << err;
        // The reason is the same for the three plants, because the folder is refused before the
        // file in it is opened.
        EXPECT_NE(err.find("other users may write in its folder"), std::string::npos) << err;
        struct stat st {};
        // lstat looks at the link and not at its target. An unchanged type shows that the plant
        // was not replaced.
        ASSERT_EQ(lstat(planted.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, p.type);
        EXPECT_FALSE(std::filesystem::exists(victim));

        // And the lock is really taken on it.
        UserLock lock;
        // The helper closed its descriptor, so a new one is made. From a successful acquire on it
        // belongs to lock.
        const int fd = UserLock::make();
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(lock.acquire(fd, std::chrono::milliseconds(0))) << "a free lock is taken without a wait";
        // Closes the descriptor too. Left open, it would keep the file locked, and the acquire of
        // the next round, with no wait, would fail.
        lock.release();
    }
}

TEST_F(LockFolders, AnUnusableLockFileIsRefusedWithItsPathAndWhy) {
    const std::string folder = home_ + "/.cache/qvusb";
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    // create_directories leaves the mode to the umask, so it is set here; the folder then passes
    // its check and only the file can be refused.
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    const std::string victim = root_ + "/victim";
    struct Case {
        const char *name;
        std::function<void()> plant;
        const char *why;
    };
    // Each plant stops at another point of openLockFile. The link fails in open with ELOOP, the
    // FIFO opens and then fails the test for a regular file, and the folder fails in open because
    // it cannot be opened for writing.
    const Case cases[] = {
        {"link", [&] { ASSERT_EQ(symlink(victim.c_str(), homeLock().c_str()), 0); }, "symbolic link"},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(homeLock().c_str(), 0600), 0); }, "not a regular file"},
        {"folder", [&] { ASSERT_EQ(mkdir(homeLock().c_str(), 0700), 0); }, "cannot be opened"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all, since what the test or make left there may be a folder; a link is removed
        // without touching its target.
        std::filesystem::remove_all(homeLock());
        c.plant();
        std::string err;
        // No runtime folder is set, so the home folder is the only candidate and its refusal
        // leaves no lock file at all.
        EXPECT_EQ(make(err), "");
        EXPECT_NE(err.find(homeLock()), std::string::npos) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        // O_CREAT would have made the target had the link been followed.
        EXPECT_FALSE(std::filesystem::exists(victim));
    }
}
