// The simulated mother board in this process, behind NvrMacDll and QvUsbComms,
// with transfer time-outs shortened so that failures end in milliseconds; and
// the simulated parallel port (two ports, 0x378 and 0x278, a simulated chip on
// each) as the process's port bus, logging as PARPORT_SIM_LOG does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>
#include <sstream>
#include <string>

#include "boardsim/sim_board.h"
#include "kxtest/link_timing.h"
#include "kx/port_layer.h"
#include "kx/sim_chip.h"
#include "kxeval/nvrmac_board.h"

namespace kxeval::testing {

// Replaces the process's port bus while it lives; the operating-system answer
// of the claiming rule is back to its default afterwards.
class SimulatedPortBus {
public:
    explicit SimulatedPortBus(const std::string& logPath = {}, std::vector<std::uint16_t> bases = {0x378, 0x278})
        : logPath_(logPath)
    {
        auto bus = std::make_unique<kx::parport::SimulatedBus>(bases);
        bus_ = bus.get();
        for (std::uint16_t base : bases) {
            auto chip = std::make_shared<kx::parport::SimulatedChip>();
            bus_->attach(base, chip);
            chips_.push_back({base, chip});
        }
        if (!logPath_.empty()) {
            std::remove(logPath_.c_str());
            bus_->logTo(logPath_);
        }
        previous_ = kx::parport::replaceProcessBus(std::move(bus));
    }
    ~SimulatedPortBus()
    {
        kx::parport::replaceProcessBus(std::move(previous_));
        kx::parport::injectOSVersion(std::nullopt);
        if (!logPath_.empty())
            std::remove(logPath_.c_str());
    }
    SimulatedPortBus(const SimulatedPortBus&) = delete;
    SimulatedPortBus& operator=(const SimulatedPortBus&) = delete;

    kx::parport::SimulatedBus& bus() { return *bus_; }
    // The chip on the port at `base`.
    kx::parport::SimulatedChip& chip(std::uint16_t base = 0x378)
    {
        for (auto& [b, c] : chips_)
            if (b == base)
                return *c;
        throw std::out_of_range("no simulated port there");
    }
    // The log lines written so far (empty without a log file).
    std::string log() const
    {
        std::ifstream in(logPath_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string logPath_;
    kx::parport::SimulatedBus* bus_ = nullptr;
    std::vector<std::pair<std::uint16_t, std::shared_ptr<kx::parport::SimulatedChip>>> chips_;
    std::unique_ptr<kx::parport::PortBus> previous_;
};

// A log file of the running test's own (tests of one suite may run at once).
inline std::string testLogPath(const char* what)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    return ::testing::TempDir() + "kxeval_" + what + "_" + name + ".log";
}

class SimulatedBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        logPath_ = ::testing::TempDir() + "kxeval_sim_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        std::remove(logPath_.c_str());
        sim_->setLogFile(logPath_);
        boardsim::attach(sim_);
        routeLinkMessages();
        saved_ = qvusb::timing();
        qvusb::setTiming(kxtest::linkTiming());
        port_ = std::make_unique<SimulatedPortBus>(testLogPath("port"));
    }
    void TearDown() override
    {
        keepLogs();
        port_.reset();
        boardsim::detach();
        qvusb::setTiming(saved_);
        std::remove(logPath_.c_str());
    }
    // With KX_KEEP_BOARD_LOGS naming a folder, the board's and the port's
    // logs of each test are kept there (<suite>.<test>.board.log, .port.log),
    // so two trees' call logs can be compared test by test.
    void keepLogs() const
    {
        const char* dir = std::getenv("KX_KEEP_BOARD_LOGS");
        if (!dir || !*dir)
            return;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        const std::string base = std::string(dir) + "/" + name;
        std::ofstream(base + ".board.log") << simLog();
        std::ofstream(base + ".port.log") << (port_ ? port_->log() : std::string());
    }
    // What the simulated board logged (QVUSB_SIM_LOG's lines).
    std::string simLog() const
    {
        std::ifstream in(logPath_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::shared_ptr<boardsim::SimBoard> sim_ = std::make_shared<boardsim::SimBoard>();
    std::unique_ptr<IBoard> board_ = makeNvrMacBoard();
    std::unique_ptr<SimulatedPortBus> port_;
    std::string logPath_;
    qvusb::Timing saved_;
};

}  // namespace kxeval::testing
