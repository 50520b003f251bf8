// The other direction's R0 for the link configuration file: the steps run in
// the order the host's words need, a refusal stops them, and captions whose
// text came back are shown as they were.
#include <gtest/gtest.h>

#include <string>

#include "kxeval/link_file.h"

namespace {

// A synthesizer stand-in: R0's text follows the Tx/Rx field, R2's moves on
// with every run, and a caption whose text changes turns pending.
struct FakeProgram {
    kxeval::RegisterDisplay display;
    bool rx = false;
    int refuseRun = 0;  // the run that refuses (1 or 2); 0: none
    int runs = 0;
    std::string steps;

    void show(int reg, std::string text)
    {
        kxeval::Caption& c = display.captions[static_cast<std::size_t>(reg)];
        if (c.text != text)
            c.pending = true;
        c.text = std::move(text);
    }
    kxeval::OtherR0Steps stepsOf()
    {
        return {[this](bool on) {
                    rx = on;
                    steps += on ? "rx " : "tx ";
                },
                [this] {
                    ++runs;
                    steps += "calc ";
                    if (runs == refuseRun)
                        return false;
                    show(0, rx ? "0x7A95E470" : "0x7295E470");
                    show(2, "0x8094601" + std::to_string(runs));
                    return true;
                },
                [this] {
                    steps += "r0 ";
                    return display.captions[0].text;
                }};
    }
};

TEST(OtherR0, StepsResultAndCaptionStates)
{
    struct Case {
        bool rx;
        int refuseRun;
        const char* steps;
        const char* word;  // nullptr: refused
    };
    const Case cases[] = {
        {true, 0, "tx calc r0 rx calc ", "0x7295E470"},
        {false, 0, "rx calc r0 tx calc ", "0x7A95E470"},
        {true, 1, "tx calc rx ", nullptr},  // the field is put back, the calculation not run again
        {false, 2, "rx calc r0 tx calc ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rx ? "receive" : "transmit") + ", refused run " + std::to_string(c.refuseRun));
        for (const bool r0Pending : {false, true}) {
            FakeProgram p;
            p.rx = c.rx;
            p.refuseRun = c.refuseRun;
            p.display.captions[0] = {c.rx ? "0x7A95E470" : "0x7295E470", r0Pending};
            p.display.captions[1] = {"0x7C9011", false};
            p.display.captions[2] = {"0x80946010", false};
            const std::optional<std::string> word = kxeval::otherR0(c.rx, p.display, p.stepsOf());
            EXPECT_EQ(p.steps, c.steps);
            EXPECT_EQ(p.rx, c.rx);
            if (!c.word) {
                EXPECT_FALSE(word.has_value());
                continue;
            }
            ASSERT_TRUE(word.has_value());
            EXPECT_EQ(*word, c.word);
            EXPECT_EQ(p.display.captions[0].pending, r0Pending) << "R0 is back at its text";
            EXPECT_FALSE(p.display.captions[1].pending);
            EXPECT_TRUE(p.display.captions[2].pending) << "R2 ends with another text";
        }
    }
}

TEST(OtherR0, RefusalNamesTheWordItCouldNotMake)
{
    const kxeval::Message tx = kxeval::otherR0Refusal(true);
    EXPECT_EQ(tx.kind, kxeval::MessageKind::Refusal);
    EXPECT_EQ(tx.icon, kxeval::MessageIcon::Exclamation);
    EXPECT_EQ(tx.text, "The link configuration file was not written: the synthesizer calculation refused the "
                       "transmit word for TxRegs/r00.");
    EXPECT_EQ(kxeval::otherR0Refusal(false).text,
              "The link configuration file was not written: the synthesizer calculation refused the "
              "receive word for RxRegs/r00.");
}

}  // namespace
