// The port backend: the simulated port and the devices wired to it, the
// process's bus, and a ppdev bus over a fake /proc tree (no hardware needed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kx/parport.h"

using namespace kx::parport;

namespace {

// Watches what the port drives and answers on status bit 4 with data bit 1,
// the way a board echoes a line back.
struct EchoDevice : PortDevice {
    void dataWritten(uint8_t value, DeviceNotes &) override { data.push_back(value); }
    void controlWritten(uint8_t value, DeviceNotes &) override { control.push_back(value); }
    uint8_t statusRead(uint8_t lines) override {
        const bool bit = !data.empty() && (data.back() & 0x02);
        return static_cast<uint8_t>((lines & ~0x10) | (bit ? 0x10 : 0));
    }
    std::vector<uint8_t> data, control;
};

TEST(SimulatedBusDevice, SeesItsOwnPortsWritesAndDrivesStatus) {
    SimulatedBus bus({0x378, 0x278});
    auto dev = std::make_shared<EchoDevice>();
    bus.attach(0x378, dev);
    bus.setStatus(0x378, 0x6F);

    bus.out(0x378, 0x0A);
    EXPECT_EQ(bus.in(0x379), 0x7F);
    bus.out(0x378, 0x08);
    EXPECT_EQ(bus.in(0x379), 0x6F);
    bus.out(0x379, 0x55);  // read-only: the device sees nothing
    bus.out(0x37A, 0x04);
    bus.out(0x278, 0x0B);  // another port
    EXPECT_EQ(dev->data, (std::vector<uint8_t>{0x0A, 0x08}));
    EXPECT_EQ(dev->control, (std::vector<uint8_t>{0x04}));
    // The record shows what was read, device lines included.
    EXPECT_EQ(bus.accesses()[1], (Access{Access::In, 0x379, 0x7F}));

    bus.out(0x378, 0x02);
    bus.attach(0x378, nullptr);
    EXPECT_EQ(bus.in(0x379), 0x6F);
    bus.out(0x378, 0x00);
    EXPECT_EQ(dev->data.size(), 3u);
}

TEST(SimulatedBusLog, EveryAccessIsAppendedToTheLogFile) {
    const auto path = std::filesystem::temp_directory_path() / ("parport_log_" + std::to_string(getpid()));
    std::filesystem::remove(path);
    SimulatedBus bus;
    bus.logTo(path.string());
    bus.out(0x378, 0x5A);
    bus.setStatus(0x378, 0x40);
    bus.in(0x379);
    std::ifstream f(path);
    std::string all((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(all, "out 0x0378 0x5A\nin 0x0379 0x40\n");
    std::filesystem::remove(path);
}

TEST(ProcessBus, ParportDeviceSimSelectsTheSimulatedPort) {
    auto previous = replaceProcessBus(nullptr);
    setenv("PARPORT_DEVICE", "sim", 1);
    EXPECT_NE(dynamic_cast<SimulatedBus *>(&processBus()), nullptr);
    EXPECT_EQ(detect(processBus(), 1), 0x378);
    unsetenv("PARPORT_DEVICE");
    replaceProcessBus(std::move(previous));
}

TEST(PpdevBus, PortsAreFoundByTheirBaseUnderProc) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("ppdev_test_" + std::to_string(getpid()));
    fs::remove_all(root);
    for (auto [name, text] : {std::pair{"parport1", "632\t1656\n"}, std::pair{"parport0", "888\t1912\n"},
                              std::pair{"parportX", "956\n"}, std::pair{"parport2", "garbage\n"}}) {
        fs::create_directories(root / "proc" / name);
        std::ofstream(root / "proc" / name / "base-addr") << text;
    }
    fs::create_directories(root / "dev");
    auto bus = makePpdevBus((root / "proc").string(), (root / "dev").string());
    EXPECT_EQ(bus->portBase(1), 0x378);
    EXPECT_EQ(bus->portBase(2), 0x278);
    EXPECT_EQ(bus->portBase(3), 0);
    // The device node is missing: the port cannot be claimed and reads
    // as a floating bus; nothing breaks.
    EXPECT_FALSE(bus->claim(0x378));
    EXPECT_EQ(bus->in(0x379), 0xFF);
    EXPECT_FALSE(bus->read(0x379).has_value());
    EXPECT_FALSE(bus->write(0x378, 0x08));
    EXPECT_EQ(detect(*bus, 1), 0xFFFF);
    EXPECT_EQ(bus->in(0x3BC), 0xFF);  // not a port

    // A port that another driver holds is refused at once instead of
    // waiting in the kernel's claim; the message shows the busy check
    // answered, not a failed claim on the device node.
    fs::create_directories(root / "proc" / "parport1" / "devices");
    std::ofstream(root / "proc" / "parport1" / "devices" / "active") << "lp\n";
    std::ofstream(root / "dev" / "parport1") << "";
    auto busy = makePpdevBus((root / "proc").string(), (root / "dev").string());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(busy->claim(0x278));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("in use by lp"), std::string::npos);
    fs::remove_all(root);
}

}  // namespace
