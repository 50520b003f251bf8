// A random user on every window of the KXR8853 program, with the simulated
// board failing now and then: no step may throw or hang, every field stays
// within its width, and the front panel shows the captions the model holds.
#include <gtest/gtest.h>

#include "harness.h"
#include "kx/forms/monkey.h"
#include "kxevalui/monkey_fixture.h"

namespace {

using kxtest53::Program;
namespace mk = kx::forms::monkey;

using Kxr8853Monkey = kxeval::testing::MonkeyRun;

TEST_F(Kxr8853Monkey, RandomUserAndFailingBoardKeepFieldsAndCaptionsSound)
{
    Program p({}, board_.get());
    const auto fault = [&p]() -> std::string {
        const kxr8853::Model& model = p.program.model();
        if (std::string f = kxeval::testing::fieldFault(model.fields); !f.empty())
            return f;
        for (int reg : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13}) {
            const std::string& text = model.display.captions[static_cast<std::size_t>(reg)].text;
            const std::string shown = p.panel().registerCaption(reg)->text().toStdString();
            if (shown != text)
                return "R" + std::to_string(reg) + " shows \"" + shown + "\", model \"" + text + "\"";
            if ((QString::fromStdString(text).mid(2).toUInt(nullptr, 16) & 0xFu) != unsigned(reg))
                return "R" + std::to_string(reg) + " caption \"" + text + "\" names another register";
        }
        return {};
    };
    walk(p.forms, mk::seedToUse(8853), mk::stepsToRun(1500), fault);
    EXPECT_FALSE(p.program.importing());
}

}  // namespace
