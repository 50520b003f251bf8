// A random user on every window of kxr8879-eval with the simulated board
// connected, healthy at first and failing now and then later: no step may
// throw or hang, every field stays within its width, each register label shows
// the word its fields assemble, and a label shows a word as written only when
// the board took that word.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "kx/forms/monkey.h"
#include "kxevalui/harness.h"
#include "kxevalui/monkey_fixture.h"
#include "kxtx/kxr8879.h"
#include "kxtxui/Kxr8879Main.h"
#include "kxtxui/Kxr8879Program.h"

namespace {

namespace mk = kx::forms::monkey;
using F = kxtx::Kxr8879Field;
using kxtxui::Kxr8879Program;

using Kxr8879Monkey = kxeval::testing::MonkeyRun;

TEST_F(Kxr8879Monkey, RandomUserAndFailingWritesKeepFieldsAndCaptionsSound)
{
    sim_->setRegisterAddressBits(2);
    kxeval::testing::Harness<Kxr8879Program> h({}, board_.get());
    Kxr8879Program& p = h.program;
    // The last-written words as the previous step left them: a word that
    // becomes the last written must be the one the board holds.
    std::array<std::uint32_t, 4> written{};
    // The synthesizer window's doubler box and VCO-divider list store their
    // fields without reassembling: the label shows them at the next change.
    std::array<std::uint32_t, 4> deferred{};
    for (F f : {F::Doubler, F::VcoDivide}) {
        const kxeval::FieldSpec& s = p.fields().spec(f);
        deferred[static_cast<std::size_t>(s.reg)] |= s.maxValue() << s.firstBit;
    }
    const auto fault = [&]() -> std::string {
        if (std::string f = kxeval::testing::fieldFault(p.fields()); !f.empty())
            return f;
        for (int reg = 0; reg < 4; ++reg) {
            const auto i = static_cast<std::size_t>(reg);
            const std::string name = "R" + std::to_string(reg) + " ";
            const kxeval::Caption& c = p.registerModel().display.captions[i];
            const kx::forms::RegisterCaption& label = *p.panel().registerCaption(reg);
            if (label.text().toStdString() != c.text)
                return name + "shows \"" + label.text().toStdString() + "\", model \"" + c.text + "\"";
            if (label.isPending() != c.pending)
                return name + "is coloured " + (label.isPending() ? "pending" : "written") + " against its model";
            const std::uint32_t assembled = p.fields().word(reg);
            if ((kxeval::captionWord(c.text) ^ assembled) & ~deferred[i])
                return name + "shows " + c.text + ", its fields assemble " + kxtx::kxr8879Caption(assembled);
            const std::uint32_t last = p.lastWritten(reg);
            if (last != written[i] && sim_->chipRegister(unsigned(reg)) != last)
                return name + "counts " + kxtx::kxr8879Caption(last) + " as written, the board holds " +
                       kxtx::kxr8879Caption(sim_->chipRegister(unsigned(reg)));
            written[i] = last;
            if (!c.pending && c.text != kxtx::kxr8879Caption(last))
                return name + "shows " + c.text + " as written, the last word written is " +
                       kxtx::kxr8879Caption(last);
        }
        return {};
    };
    const int steps = mk::stepsToRun(1500);
    walk(h.forms, mk::seedToUse(8879), steps, fault, steps / 2);
}

}  // namespace
