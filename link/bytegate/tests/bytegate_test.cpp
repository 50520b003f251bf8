// Bytegate's entry points against the simulated port; built again for the
// ppdev road, where the process's bus is the ppdev backend on emulated ports
// that answer from the same simulated port (link/parport/tests/port_road.h).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Bytegate.h"
#include "kx/parport.h"
#include "kx/serial_board.h"
#include "kx/sim_chip.h"
#include "port_road.h"

using namespace kx::parport;

namespace {

struct OnSimulatedBus : ::testing::Test {
    OnSimulatedBus() { previous = replaceProcessBus(std::make_unique<kxtest::ForwardingBus>(road.bus())); }
    ~OnSimulatedBus() override { replaceProcessBus(std::move(previous)); }
    void SetUp() override {
        std::string why;
        if (!kxtest::PortRoad::available(&why))
            GTEST_SKIP() << why;
    }

    std::vector<uint8_t> dataWrites(uint16_t base) const {
        std::vector<uint8_t> v;
        for (const Access &a : sim->accesses())
            if (a.kind == Access::Out && a.address == base)
                v.push_back(a.value);
        return v;
    }
    std::vector<Access> outs() const {
        std::vector<Access> v;
        for (const Access &a : sim->accesses())
            if (a.kind == Access::Out)
                v.push_back(a);
        return v;
    }

    SimulatedBus simulated{{0x378, 0x278, 0x3BC, 0x0004}};
    SimulatedBus *sim = &simulated;
    kxtest::PortRoad road{simulated};
    std::unique_ptr<PortBus> previous;
};

TEST_F(OnSimulatedBus, DetectFindsAPortAndRestoresControlThenData) {
    Portout(0x378, 0x3C);
    Portout(0x37A, 0x2C);  // reverse mode: the echo needs the lines driven
    sim->setExternalData(0x378, 0x00);
    sim->clearAccesses();

    EXPECT_EQ(Detect(1), 0x378);

    EXPECT_EQ(dataWrites(0x378), (std::vector<uint8_t>{0x55, 0xAA, 0x3C}));
    const std::vector<Access> o = outs();
    ASSERT_GE(o.size(), 3u);
    EXPECT_EQ(o.front(), (Access{Access::Out, 0x37A, 0x0C}));  // bit 5 cleared first
    EXPECT_EQ(o[o.size() - 2], (Access{Access::Out, 0x37A, 0x2C}));
    EXPECT_EQ(o.back(), (Access{Access::Out, 0x378, 0x3C}));
    EXPECT_EQ(sim->controlRegister(0x378), 0x2C);
    EXPECT_EQ(sim->dataLatch(0x378), 0x3C);
    // Claimed for the test only.
    ASSERT_FALSE(sim->accesses().empty());
    EXPECT_EQ(sim->accesses().front().kind, Access::Claim);
    EXPECT_EQ(sim->accesses().back().kind, Access::Release);
    EXPECT_FALSE(sim->claimed(0x378));
}

TEST_F(OnSimulatedBus, StuckDataRegisterFailsAfterOnlyTheFirstPattern) {
    sim->setStuckData(0x278, 0xFF);
    sim->clearAccesses();
    EXPECT_EQ(Detect(2), 0xFFFF);
    // The data register is put back to what it read before the test.
    EXPECT_EQ(dataWrites(0x278), (std::vector<uint8_t>{0x55, 0xFF}));
    ASSERT_FALSE(outs().empty());
    EXPECT_EQ(outs().back(), (Access{Access::Out, 0x278, 0xFF}));
}

TEST_F(OnSimulatedBus, PortArgumentNamesTheBase) {
    struct Case {
        uint16_t arg;
        uint16_t tested;
        uint16_t result;
    };
    // 1-3 name the standard bases; 0 and 4, one past each end, are bases themselves
    // (no port answers at 0).
    for (const Case c : {Case{1, 0x378, 0x378}, Case{2, 0x278, 0x278}, Case{3, 0x3BC, 0x3BC},
                         Case{0x3BC, 0x3BC, 0x3BC}, Case{4, 0x0004, 0x0004}, Case{0, 0x0000, 0xFFFF},
                         Case{0x2BC, 0x2BC, 0xFFFF}}) {
        sim->clearAccesses();
        EXPECT_EQ(Detect(c.arg), c.result) << c.arg;
        const auto writes = dataWrites(c.tested);
        if (c.result == 0xFFFF) {
            EXPECT_TRUE(sim->accesses().empty()) << "no port there, nothing touched";
            continue;
        }
        ASSERT_FALSE(writes.empty()) << c.arg;
        EXPECT_EQ(writes.front(), 0x55) << c.arg;
    }
}

TEST_F(OnSimulatedBus, ExplicitClaimIsKeptAndRefusedClaimTouchesNothing) {
    ASSERT_TRUE(processBus().claim(0x378));
    sim->clearAccesses();
    EXPECT_EQ(Detect(0x378), 0x378);
    EXPECT_TRUE(sim->claimed(0x378));
    for (const Access &a : sim->accesses())
        EXPECT_TRUE(a.kind == Access::In || a.kind == Access::Out);
    processBus().release(0x378);

    sim->refuseClaims(true);
    sim->clearAccesses();
    EXPECT_EQ(Detect(0x378), 0xFFFF);
    EXPECT_TRUE(sim->accesses().empty());
}

TEST_F(OnSimulatedBus, BytesReachTheRegistersByAddress) {
    sim->setStatus(0x378, 0x87);
    Portout(0x378, 0xA5);
    EXPECT_EQ(Portin(0x378), 0xA5);
    EXPECT_EQ(Portin(0x379), 0x87);
    Portout(0x379, 0x00);  // read-only
    EXPECT_EQ(Portin(0x379), 0x87);
    Portout(0x37A, 0x05);
    EXPECT_EQ(Portin(0x37A), 0x05);
    // No port there: floating bus, writes go nowhere.
    EXPECT_EQ(Portin(0x37B), 0xFF);
    Portout(0x500, 0x12);
    EXPECT_EQ(Portin(0x500), 0xFF);
}

#ifndef KXTEST_PPDEV_ROAD
TEST(BytegateLibrary, ExportsTheUndecoratedNamesOnly) {
    setenv("PARPORT_DEVICE", "sim", 1);
    void *lib = dlopen(BYTEGATE_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto detectFn = reinterpret_cast<uint16_t (*)(uint16_t)>(dlsym(lib, "Detect"));
    ASSERT_NE(detectFn, nullptr);
    EXPECT_NE(dlsym(lib, "Portin"), nullptr);
    EXPECT_NE(dlsym(lib, "Portout"), nullptr);
    EXPECT_EQ(dlsym(lib, "_ZN2kx7parport11processBusEv"), nullptr);  // backend stays inside
    EXPECT_EQ(detectFn(1), 0x378);
    dlclose(lib);
    unsetenv("PARPORT_DEVICE");
}
#endif

// The board protocols driven through Bytegate's own exports: the library's
// simulated port carries the simulated chip.
struct ExportsBus : PortBus {
    std::optional<uint8_t> read(uint16_t a) override { return portin(a); }
    bool write(uint16_t a, uint8_t v) override {
        portout(a, v);
        return true;
    }
    bool claim(uint16_t) override { return true; }
    void release(uint16_t) override {}
    bool claimed(uint16_t) const override { return false; }
    uint16_t portBase(int n) const override { return n == 1 ? 0x378 : 0; }
    uint8_t (*portin)(uint16_t);
    void (*portout)(uint16_t, uint8_t);
};

TEST(BytegateLibrary, SimulatedPortDecodesTheBoardProtocols) {
    std::string why;
    if (!kxtest::PortRoad::available(&why))
        GTEST_SKIP() << why;
    const auto log = std::filesystem::temp_directory_path() / ("bytegate_chip_" + std::to_string(getpid()));
    std::filesystem::remove(log);
    // The library makes its own bus. On the simulated road that is the
    // simulated port with its chip; on the ppdev road it finds the emulated
    // ports through /proc and /dev as a program's copy would, and the chip
    // is on the simulated port behind them.
    SimulatedBus behind({0x378});
    std::optional<kxtest::PortRoad> road;
    if (kxtest::kPpdevRoad) {
        behind.attach(0x378, std::make_shared<SimulatedChip>());
        ASSERT_TRUE(behind.logTo(log.string()));
        road.emplace(behind);
        unsetenv("PARPORT_DEVICE");
    } else {
        setenv("PARPORT_DEVICE", "sim", 1);
        setenv("PARPORT_SIM_LOG", log.c_str(), 1);
    }
    void *lib = dlopen(BYTEGATE_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    ExportsBus bus;
    bus.portin = reinterpret_cast<uint8_t (*)(uint16_t)>(dlsym(lib, "Portin"));
    bus.portout = reinterpret_cast<void (*)(uint16_t, uint8_t)>(dlsym(lib, "Portout"));
    ASSERT_TRUE(bus.portin && bus.portout);
    PortLayer port(bus);
    SerialBoard kxr8859(port, 0x378, kKxr8859Board);
    SerialBoard transmitter(port, 0x378, kTransmitterBoard);

    EXPECT_TRUE(kxr8859.writeWord(0x7273F740));
    EXPECT_EQ(kxr8859.readback(0x01C7).word, 0x2506);
    EXPECT_EQ(bus.portin(0x378), 0x08);
    EXPECT_TRUE(transmitter.writeWord(0x0020CF));

    std::ifstream f(log);
    std::string text((std::istreambuf_iterator<char>(f)), {});
    const auto at = [&](const char *line) { return text.find(std::string("\n") + line + "\n"); };
    EXPECT_NE(at("word 32 0x7273F740"), std::string::npos) << text.substr(0, 200);
    EXPECT_LT(at("word 32 0x7273F740"), at("readback 0x2506"));
    EXPECT_LT(at("readback 0x2506"), at("word 24 0x0020CF"));
    EXPECT_NE(at("word 24 0x0020CF"), std::string::npos);
    EXPECT_EQ(text.find("error"), std::string::npos);
    dlclose(lib);
    unsetenv("PARPORT_DEVICE");
    unsetenv("PARPORT_SIM_LOG");
    std::filesystem::remove(log);
}

}  // namespace
