// KXR88xxHost under a random user, with the simulated board failing and
// sending whatever it likes: no step throws or hangs, and the program still
// closes promptly at the end. The dialogs run modally for real; the user
// works them from inside their event loops. NvrMacDll's scheduler runs once
// per process, so this program holds this one run only.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "boardsim/sim_board.h"
#include "kxtest/link_timing.h"
#include "gui_support.h"
#include "host_dlg.h"
#include "hostapp/nvrmac_link.h"
#include "kx/forms/messages.h"
#include "kx/forms/monkey.h"
#include "NvrMacDll.h"
#include "QvUsbComms.h"

using namespace std::chrono_literals;
using namespace hostui;
using namespace hostui::testing;
namespace mk = kx::forms::monkey;
namespace fs = std::filesystem;

namespace {

// What the board reports by itself: packets of any length, slot states, user
// interrupts, and frames no firmware sends.
QString injectBoardReport(boardsim::SimBoard& board, mk::Random& r)
{
    std::vector<std::uint8_t> data(static_cast<std::size_t>(r.chance(20) ? r.below(300) : r.below(40)));
    for (auto& b : data) b = static_cast<std::uint8_t>(r.below(256));
    switch (r.below(7)) {
    case 5: {
        // What the board answers when asked: any version, duty cycle and parameter memory.
        board.setVersion(r.word());
        board.setDutyCycle(static_cast<std::uint16_t>(r.word()));
        std::array<std::uint8_t, boardsim::kEepromSize> eeprom{};
        for (auto& b : eeprom) b = static_cast<std::uint8_t>(r.below(256));
        board.setEeprom(eeprom);
        return "board memory and answers replaced";
    }
    case 6: {
        // A configuration saved by an earlier run left behind on the board, some words changed.
        std::array<std::uint8_t, boardsim::kEepromSize> eeprom = board.eeprom();
        for (int i = r.below(4); i > 0; --i)
            eeprom[static_cast<std::size_t>(r.below(int(eeprom.size())))] = static_cast<std::uint8_t>(r.below(256));
        board.setEeprom(eeprom);
        return "board memory changed";
    }
    case 0:
        board.injectEvent(static_cast<std::uint8_t>(r.below(8)), static_cast<std::uint8_t>(r.below(256)),
                          static_cast<std::int8_t>(r.below(256) - 128), data);
        return "board event of " + QString::number(data.size()) + " bytes";
    case 1: board.injectUserInterrupt(); return "user interrupt";
    case 2: board.injectUnknownStatus(static_cast<std::uint8_t>(r.below(256))); return "unknown status";
    case 3: {
        std::vector<std::uint8_t> status(static_cast<std::size_t>(r.below(6)));
        for (auto& b : status) b = static_cast<std::uint8_t>(r.below(256));
        board.injectRaw(status, data);
        return "raw frame";
    }
    default:
        board.injectEvent(3, static_cast<std::uint8_t>(r.below(256)), -50, data);
        return "packet of " + QString::number(data.size()) + " bytes";
    }
}

// The file dialog's user: cancels, or picks a file of the folder, a damaged
// one, the folder itself or a folder that does not exist.
kx::forms::CommonDialog::Chooser randomChooser(mk::Random& r, const fs::path& dir)
{
    return mk::randomFileChooser(r, dir.string(), {"a.ini", "b.ini", "log.txt", "damaged.ini", "", "missing/x.ini"});
}

// What a record the configuration dialog accepted holds outside the ranges
// its OK button checks, or an empty text.
std::string configFault(const host::LinkConfig& c)
{
    struct Range {
        const char* name;
        std::int64_t value, low, high;
    };
    const Range ranges[] = {
        {"pa_level", c.pa_level, 0, 63},
        {"max_cpu_sleep", c.max_cpu_sleep, 0, 30720},
        {"unit_short_address", c.unit_short_address, 0, c.max_address_value},
        {"associated_bs_short_address", c.associated_bs_short_address, 0, c.max_address_value},
        {"max_payload", c.max_payload, 0, 240},
        {"num_bs_tx_buffers", c.num_bs_tx_buffers, 0, 128},
        {"max_retries", c.max_retries, 0, 32},
        {"max_cca_attempts", c.max_cca_attempts, 0, 32},
        {"rfcn_spacing", c.rfcn_spacing, 0, 5000},
        {"hopping_code", c.hopping_code, 0, 127},
        {"ep_resync_period", c.ep_resync_period, 0, 32767},
        {"beacon_length_correction", c.beacon_length_correction, 0, 48},
        {"rssi_threshold", c.rssi_threshold, -120, 0},
    };
    for (const Range& r : ranges)
        if (r.value < r.low || r.value > r.high) return std::string(r.name) + " = " + std::to_string(r.value);
    return {};
}

}  // namespace

TEST(HostMonkey, RandomUserAndMisbehavingBoardNeverCrashOrHang)
{
    char dirTemplate[] = "/tmp/host-monkey-XXXXXX";
    ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
    const fs::path dir = dirTemplate;
    ::setenv("XDG_RUNTIME_DIR", dirTemplate, 1);
    ::unsetenv("QVUSB_DEVICE");
    {
        std::ofstream damaged(dir / "damaged.ini", std::ios::binary);
        damaged << "[Config]\r\nConfigVersion=2\r\nConfigName=\"x\r\n[RxRegs]\nr00=0x\xFF\xFF\r\n[Phy\r\npa_level=999999999999\r\n";
    }
    app();
    mk::RandomAnswers boxes(mk::seedToUse(88) + 1, true);
    const auto hook = kx::forms::messageHook();
    rpc_set_message_hook(hook.hook, hook.user);
    QvUsbSetMessageHook(hook.hook, hook.user);
    auto board = std::make_shared<boardsim::SimBoard>();
    boardsim::attach(board);
    // The run makes the board silent now and then: a send must then run out of
    // its wait within a step, so the short one.
    qvusb::setTiming(kxtest::shortSendLinkTiming());

    const std::uint32_t seed = mk::seedToUse(88);
    const int steps = mk::stepsToRun(600);
    mk::Random r(seed);
    hostapp::NvrMacLink link;
    auto dlg = std::make_unique<CHostDlg>(link);
    ASSERT_TRUE(dlg->OnInitDialog());
    dlg->show();
    ASSERT_TRUE(pumpUntil([&] { return shows(*dlg, " Initialisation complete"); }));
    dlg->setDocumentOpener([](const QString&) {});
    dlg->logFileDialog().setChooser(randomChooser(r, dir));
    dlg->configFileDialog().setChooser(randomChooser(r, dir));

    mk::Watchdog watchdog;
    bool lastingFault = false;
    int step = 0;
    bool finished = false;
    bool configFaultSeen = false;
    QEventLoop loop;
    std::function<void()> tick = [&] {
        if (step >= steps) {
            // Out of the open dialogs one at a time, then out of the run.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
                QTimer::singleShot(0, tick);
                return;
            }
            finished = true;
            loop.quit();
            return;
        }
        const int now = step++;
        // The next step is due before this one acts: a dialog this step opens
        // runs its own event loop, and the user goes on working inside it.
        QTimer::singleShot(r.chance(10) ? 15 : 0, tick);
        QString what;
        if (r.chance(4)) {
            what = mk::injectLinkFault(*board, r, lastingFault);
        } else if (r.chance(5)) {
            what = injectBoardReport(*board, r);
        } else {
            std::vector<mk::Target> targets = mk::workable();
            // Close ends the run; it is pressed at the end.
            std::erase_if(targets, [&](const mk::Target& t) {
                return t.widget == dlg->button(CHostDlg::IDC_CLOSE) || t.widget == dlg.get();
            });
            if (targets.empty()) return;
            const mk::Target t = targets[static_cast<std::size_t>(r.below(int(targets.size())))];
            watchdog.begin(QString::number(now) + ": " + (t.action ? "menu " + t.action->text() : mk::describe(t.widget)));
            std::string escaped;
            what = mk::actCatching(t, r, escaped);
            EXPECT_EQ(escaped, "") << "step " << now << " (seed " << seed << ")\n" << watchdog.history();
            watchdog.end();
        }
        watchdog.begin(QString::number(now) + ": " + what);
        watchdog.end();
        if (std::getenv("MONKEY_VERBOSE")) std::printf("%d: %s\n", now, qPrintable(what));
        const std::string fault = configFault(dlg->state().config);
        if (!fault.empty() && !configFaultSeen) {
            configFaultSeen = true;
            ADD_FAILURE() << "the accepted configuration holds " << fault << " after step " << now << " (seed " << seed
                          << ")\n" << watchdog.history();
        }
    };
    QTimer::singleShot(0, tick);
    watchdog.begin("the run");
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A hang guard, not a speed limit: the watchdog ends a step that hangs.
    limit.start(std::chrono::milliseconds(steps * 2000) + kxtest::kHangGuard);
    loop.exec();
    watchdog.end();
    ASSERT_TRUE(finished) << "the run did not finish (seed " << seed << ")\n" << watchdog.history();

    // Whatever the board sent, each log line stays one line of text.
    for (const std::string& line : shownLines(*dlg)) {
        if (std::getenv("MONKEY_VERBOSE")) std::printf("log:%s\n", line.c_str());
        const bool control = std::any_of(line.begin(), line.end(), [](char c) {
            return c == '\0' || c == '\n' || c == '\r';
        });
        EXPECT_FALSE(control) << ::testing::PrintToString(line) << " (seed " << seed << ")";
        if (control) break;
    }

    // Close works whatever state the board was left in.
    dlg->button(CHostDlg::IDC_CLOSE)->click();
    EXPECT_TRUE(pumpUntil([&] { return !dlg->isVisible(); }, kxtest::kHangGuard));
    EXPECT_TRUE(shows(*dlg, " Shutdown complete")) << "seed " << seed;
    dlg.reset();
    boardsim::detach();
    fs::remove_all(dir);
}
