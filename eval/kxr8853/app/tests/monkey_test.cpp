// A random user on every window of the KXR8853 program, with the simulated
// board failing now and then: no step may throw or hang, every field stays
// within its width, and the front panel shows the captions the model holds.
#include <gtest/gtest.h>

#include "harness.h"
#include "kx/forms/monkey.h"
#include "kxevalui/monkey_fixture.h"

namespace {

using namespace std::chrono_literals;
using kxtest53::Program;
namespace mk = kx::forms::monkey;

using Kxr8853Monkey = kxeval::testing::MonkeyRun;

TEST_F(Kxr8853Monkey, RandomUserAndFailingBoardKeepFieldsAndCaptionsSound)
{
    const std::uint32_t seed = mk::seedToUse(8853);
    const int steps = mk::stepsToRun(1500);
    mk::Random r(seed);
    Program p({}, board_.get());
    p.forms.fileDialog().setChooser(mk::randomFileChooser(
        r, dir_.string(), {"a.txt", "b.txt", "a.ini", "b.ini", "", "missing/x.txt"}));
    mk::RandomAnswers answers(seed + 1);
    kxeval::routeLinkMessages();
    p.panel().show();
    p.panel().ConnectUSB->click();
    mk::Watchdog watchdog(20s);
    bool lastingFault = false;

    for (int step = 0; step < steps; ++step) {
        QString what;
        if (r.chance(6)) {
            what = mk::injectLinkFault(*sim_, r, lastingFault);
        } else {
            std::vector<mk::Target> targets = mk::workable();
            std::erase_if(targets, [&](const mk::Target& t) {
                return (t.action && t.action->text() == "E&xit") || (t.closeBox && t.widget == &p.panel());
            });
            ASSERT_FALSE(targets.empty()) << "nothing to work at step " << step;
            const mk::Target t = targets[static_cast<std::size_t>(r.below(int(targets.size())))];
            watchdog.begin(QString::number(step) + ": " +
                           (t.action ? "menu " + t.action->text() : mk::describe(t.widget)));
            std::string escaped;
            what = mk::actCatching(t, r, escaped);
            ASSERT_EQ(escaped, "") << "step " << step << " (seed " << seed << ")\n" << watchdog.history();
            Program::settle();
            watchdog.end();
        }
        watchdog.begin(QString::number(step) + ": " + what);
        watchdog.end();

        const kxr8853::Model& model = p.program.model();
        const auto& specs = model.fields.layout().fields;
        for (std::size_t i = 0; i < specs.size(); ++i)
            ASSERT_LE(model.fields.value(i), specs[i].maxValue())
                << specs[i].name << " after step " << step << " (seed " << seed << ")\n" << watchdog.history();
        for (int reg : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13}) {
            const std::string& text = model.display.captions[static_cast<std::size_t>(reg)].text;
            ASSERT_EQ(p.panel().registerCaption(reg)->text().toStdString(), text)
                << "R" << reg << " after step " << step << " (seed " << seed << ")\n" << watchdog.history();
            ASSERT_EQ(QString::fromStdString(text).mid(2).toUInt(nullptr, 16) & 0xFu, unsigned(reg))
                << text << " after step " << step << " (seed " << seed << ")\n" << watchdog.history();
        }
    }
    EXPECT_FALSE(p.program.importing());
}

}  // namespace
