// A random user's run of a program: a folder of the run's own as the working
// directory (for the files the user saves and loads), the simulated mother
// board behind NvrMacDll with transfer time-outs shortened so that injected
// failures end in milliseconds and its messages shown as the program's, and
// printing that never opens a dialog. walk() is the user; each program's test
// brings only what it knows is wrong with that program.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boardsim/sim_board.h"
#include "kxtest/link_timing.h"
#include "kx/forms/monkey.h"
#include "kxeval/fields.h"
#include "kxeval/nvrmac_board.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/PrintThisForm.h"

namespace kxeval::testing {

// The first field that holds more than its width can: its name and value, or an empty text.
inline std::string fieldFault(const FieldSet& fields)
{
    const auto& specs = fields.layout().fields;
    for (std::size_t i = 0; i < specs.size(); ++i)
        if (fields.value(i) > specs[i].maxValue())
            return std::string(specs[i].name) + " holds " + std::to_string(fields.value(i));
    return {};
}

class MonkeyRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/kxeval-monkey-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        boardsim::attach(sim_);
        saved_ = qvusb::timing();
        // The walk makes the board silent now and then: a send must then run out
        // of its wait within a step, so the short one; a write that runs out of it
        // because the machine is busy is one more failing write, which the walk
        // is about anyway.
        qvusb::setTiming(kxtest::shortSendLinkTiming());
        setPrintHooks({[] { return false; }, {}});
    }
    void TearDown() override
    {
        setPrintHooks({});
        boardsim::detach();
        qvusb::setTiming(saved_);
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    // The user of the program whose windows `forms` holds: shows the front
    // panel, connects the board, then takes `steps` steps over every shown
    // window. A step works one control (never Exit nor the front panel's close
    // box: the run goes on with the windows the program leaves) or, from step
    // `faultsFrom` on, now and then upsets the board. After each step `fault`
    // says what is wrong with the program (empty: nothing). The first fault, an
    // exception that escapes the program or a step that hangs ends the run with
    // the steps that led there; MONKEY_VERBOSE prints every step.
    void walk(EvalForms& forms, std::uint32_t seed, int steps, const std::function<std::string()>& fault,
              int faultsFrom = 0)
    {
        namespace mk = kx::forms::monkey;
        mk::Random r(seed);
        // The File commands save and load files of the run's folder.
        forms.fileDialog().setChooser(mk::randomFileChooser(
            r, dir_.string(), {"a.txt", "b.txt", "a.ini", "b.ini", "", "missing/x.txt"}));
        mk::RandomAnswers answers(seed + 1);
        routeLinkMessages();
        EvalMain& panel = forms.main();
        panel.show();
        panel.ConnectUSB->click();
        mk::Watchdog watchdog;
        bool lastingFault = false;

        for (int step = 0; step < steps; ++step) {
            QString what;
            if (step >= faultsFrom && r.chance(6)) {
                what = mk::injectLinkFault(*sim_, r, lastingFault);
            } else {
                std::vector<mk::Target> targets = mk::workable();
                std::erase_if(targets, [&](const mk::Target& t) {
                    return (t.action && t.action->text() == "E&xit") || (t.closeBox && t.widget == &panel);
                });
                ASSERT_FALSE(targets.empty()) << "nothing to work at step " << step;
                const mk::Target t = targets[static_cast<std::size_t>(r.below(int(targets.size())))];
                watchdog.begin(QString::number(step) + ": " +
                               (t.action ? "menu " + t.action->text() : mk::describe(t.widget)));
                std::string escaped;
                what = mk::actCatching(t, r, escaped);
                ASSERT_EQ(escaped, "") << "step " << step << " (seed " << seed << ")\n" << watchdog.history();
                // Lets unloaded windows go, as the event loop would.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                watchdog.end();
            }
            watchdog.begin(QString::number(step) + ": " + what);
            watchdog.end();
            if (std::getenv("MONKEY_VERBOSE"))
                std::printf("%d: %s\n", step, qPrintable(what));
            ASSERT_EQ(fault(), "") << "after step " << step << " (seed " << seed << ")\n" << watchdog.history();
        }
    }

    std::shared_ptr<boardsim::SimBoard> sim_ = std::make_shared<boardsim::SimBoard>();
    std::unique_ptr<IBoard> board_ = makeNvrMacBoard();
    qvusb::Timing saved_;
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

}  // namespace kxeval::testing
