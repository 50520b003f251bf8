// A random user on every window of the program, with the simulated board
// failing now and then: no step may throw, hang, or leave a register caption
// that its fields could not have made.
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>

#include "boardsim/sim_board.h"
#include "harness.h"
#include "kxr8857/fields.h"
#include "kxr8857ui/NvrMacBoard.h"
#include "kxr8857ui/PrintThisForm.h"
#include "kx/forms/monkey.h"
#include "kxevalui/monkey_fixture.h"

namespace {

using namespace std::chrono_literals;
using kxtest::Program;
namespace mk = kx::forms::monkey;

// What is wrong with the caption of register reg, or an empty text.
std::string captionFault(const kxr8857::RegisterModel& model, int reg, const QString& shown)
{
    const std::string& text = model.display.captions[static_cast<std::size_t>(reg)].text;
    if (shown.toStdString() != text) return "window shows \"" + shown.toStdString() + "\", model \"" + text + "\"";
    if (text == kxr8857::kDesignCaption) return {};
    if (text.size() < 3 || text.size() > 10 || text.compare(0, 2, "0x") != 0) return "caption \"" + text + "\"";
    bool ok = false;
    const std::uint32_t word = QString::fromStdString(text).mid(2).toUInt(&ok, 16);
    if (!ok) return "caption \"" + text + "\" is no hex word";
    if (int(word & 0xF) != reg) return "caption \"" + text + "\" names another register";
    // Every bit above the register number belongs to a field of the register or its constant.
    const kxr8857::RegisterLayout& layout = model.fields.layout();
    std::uint32_t owned = 0xF | layout.constants[static_cast<std::size_t>(reg)];
    for (const kxr8857::FieldSpec& f : layout.fields)
        if (f.reg == reg) owned |= static_cast<std::uint32_t>((std::uint64_t{1} << f.width) - 1) << f.firstBit;
    if (word & ~owned) return "caption \"" + text + "\" sets bits outside the register's fields";
    return {};
}

std::string fieldFault(const kxr8857::FieldSet& fields)
{
    const auto& specs = fields.layout().fields;
    for (std::size_t i = 0; i < specs.size(); ++i)
        if (fields.value(i) > specs[i].maxValue())
            return std::string(specs[i].name) + " holds " + std::to_string(fields.value(i));
    return {};
}

using Monkey = kxeval::testing::MonkeyRun;

TEST_F(Monkey, RandomUserAndFailingBoardLeaveEveryCaptionSound)
{
    const std::uint32_t seed = mk::seedToUse(8857);
    const int steps = mk::stepsToRun(2000);
    mk::Random r(seed);
    Program p({}, board_.get());
    // The File commands save and load files of the run's folder.
    p.forms.fileDialog().setChooser(mk::randomFileChooser(
        r, dir_.string(), {"a.txt", "b.txt", "a.ini", "b.ini", "", "missing/x.txt"}));
    mk::RandomAnswers answers(seed + 1);
    kxr8857ui::routeLinkMessages();
    p.main().show();
    p.main().ConnectUSB->click();
    mk::Watchdog watchdog(20s);
    bool lastingFault = false;

    for (int step = 0; step < steps; ++step) {
        QString what;
        if (r.chance(6)) {
            what = mk::injectLinkFault(*sim_, r, lastingFault);
        } else {
            // Exit ends the program; the run goes on with the windows it leaves.
            std::vector<mk::Target> targets = mk::workable();
            std::erase_if(targets, [&](const mk::Target& t) {
                return (t.action && t.action->text() == "E&xit") || (t.closeBox && t.widget == &p.main());
            });
            ASSERT_FALSE(targets.empty()) << "nothing to work at step " << step;
            const mk::Target t = targets[static_cast<std::size_t>(r.below(int(targets.size())))];
            watchdog.begin(QString::number(step) + ": " + (t.action ? "menu " + t.action->text() : mk::describe(t.widget)));
            const auto start = std::chrono::steady_clock::now();
            std::string escaped;
            what = mk::actCatching(t, r, escaped);
            ASSERT_EQ(escaped, "") << "step " << step << " (seed " << seed << ")\n" << watchdog.history();
            Program::settle();
            watchdog.end();
            EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << what.toStdString();
        }
        watchdog.begin(QString::number(step) + ": " + what);
        watchdog.end();
        if (std::getenv("MONKEY_VERBOSE")) std::printf("%d: %s\n", step, qPrintable(what));

        const kxr8857::RegisterModel& model = p.program.model();
        const std::string fields = fieldFault(model.fields);
        ASSERT_EQ(fields, "") << "after step " << step << " (seed " << seed << ")\n" << watchdog.history();
        for (int reg = 0; reg < 16; ++reg) {
            if (!kxr8857::hasCaption(reg)) continue;
            // R15's caption is the test modes window's, while that window is loaded.
            const QString shown = reg != 15 ? p.main().registerCaption(reg)->text()
                                  : p.forms.testModesLoaded()
                                      ? p.testModes().Label2->text()
                                      : QString::fromStdString(model.display.captions[15].text);
            const std::string fault = captionFault(model, reg, shown);
            ASSERT_EQ(fault, "") << "R" << reg << " after step " << step << " (seed " << seed << ")\n"
                                 << watchdog.history();
        }
    }
}

}  // namespace
