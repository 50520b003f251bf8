// A random user on every window of the program, with the simulated board
// failing now and then: no step may throw, hang, or leave a register caption
// that its fields could not have made.
#include <gtest/gtest.h>

#include "harness.h"
#include "kxr8857/fields.h"
#include "kx/forms/monkey.h"
#include "kxevalui/monkey_fixture.h"

namespace {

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

using Monkey = kxeval::testing::MonkeyRun;

TEST_F(Monkey, RandomUserAndFailingBoardLeaveEveryCaptionSound)
{
    Program p({}, board_.get());
    const auto fault = [&p]() -> std::string {
        const kxr8857::RegisterModel& model = p.program.model();
        if (std::string f = kxeval::testing::fieldFault(model.fields); !f.empty())
            return f;
        for (int reg = 0; reg < 16; ++reg) {
            if (!kxr8857::hasCaption(reg)) continue;
            // R15's caption is the test modes window's, while that window is loaded.
            const QString shown = reg != 15 ? p.main().registerCaption(reg)->text()
                                  : p.forms.testModesLoaded()
                                      ? p.testModes().Label2->text()
                                      : QString::fromStdString(model.display.captions[15].text);
            if (std::string f = captionFault(model, reg, shown); !f.empty())
                return "R" + std::to_string(reg) + ": " + f;
        }
        return {};
    };
    walk(p.forms, mk::seedToUse(8857), mk::stepsToRun(2000), fault);
}

}  // namespace
