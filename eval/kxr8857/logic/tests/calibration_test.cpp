// IF filter and image-rejection calibration against the simulated chip.
#include <gtest/gtest.h>

#include <cstdlib>

#include "chip_board.h"
#include "kxr8857/ifcal.h"
#include "kxr8857/ircal.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxr8857/readback.h"

namespace kxr8857 {
namespace {

using test::ChipBoard;

// The low four bits are the register address (ChipBoard files a word under word & 15), so the word
// goes to R8 with bit 8 as its sole payload bit.
constexpr std::uint32_t kR8Adc = (1u << 8) | 8u;

// A program's assembly and writes over a model and a board.
CalibrationPorts portsOver(RegisterModel& model, kxeval::IBoard& board, int& pauses) {
    // The lambdas hold references, so the model, the board and the pause counter must outlive the
    // returned ports.
    CalibrationPorts p;
    p.assemble = [&model] { assembleRegisters(model); };
    // The selector has to be set first, because writeRegister gets no register number and can
    // learn it from the model alone. The result is whether the word reached the board, which is
    // how the sequences notice a dropped link.
    p.write = [&model, &board](std::uint8_t sel) {
        model.selector = sel;
        return writeRegister(model, board).reached;
    };
    // Counts instead of sleeping, so a test can check that a sequence paused without spending the
    // time.
    p.pause = [&pauses] { ++pauses; };
    p.setRawText = [&model](const std::string& t) { model.rawText = t; };
    return p;
}

// Shared set-up: a model assembled once, so captions exist before a sequence runs, and ports that
// bind that model to a fresh simulated board. The ports come last because they refer to the three
// members above them.
class Calibration : public ::testing::Test {
protected:
    Calibration() { assembleRegisters(m); }
    // Asks the chip directly instead of through the board, so the check neither raises board.reads
    // nor uses up callsLeft. The shift binds tighter than the or, which makes the request 0x10 | 8
    // = 0x18.
    std::uint32_t readFilterCal() { return board.chip.readback(0x10 | 2 << 2, board.regs); }

    RegisterModel m{kxr8857Layout()};
    ChipBoard board;
    int pauses = 0;
    CalibrationPorts ports = portsOver(m, board, pauses);
};

TEST(IfCal, BoxEntriesFitTheirFieldsOrAreRefused) {
    struct Case {
        IfCalBox box;
        const char* text;
        std::optional<int> value;
    };
    // Dwell ends at 127 and the two tone boxes at 255, so each limit is tried with its neighbour.
    // Text is read as a number and rounded before the range check: "40.5" goes to the even 40,
    // "41.5" to the even 42, and "1e2" counts as 100.
    const Case cases[] = {
        {IfCalBox::Dwell, "40", 40},     {IfCalBox::Dwell, "127", 127}, {IfCalBox::Dwell, "128", std::nullopt},
        {IfCalBox::Dwell, "0", 0},       {IfCalBox::Dwell, "-1", std::nullopt},
        {IfCalBox::Dwell, "abc", std::nullopt}, {IfCalBox::Dwell, "", std::nullopt},
        {IfCalBox::Dwell, "40.5", 40},  // half to even
        {IfCalBox::Upper, "41.5", 42},   {IfCalBox::Upper, "255", 255}, {IfCalBox::Upper, "256", std::nullopt},
        {IfCalBox::Lower, "999", std::nullopt}, {IfCalBox::Lower, "1e2", 100},
    };
    for (const Case& c : cases) EXPECT_EQ(ifCalEntry(c.box, c.text), c.value) << c.text;
}

// A refused entry still counts as acted on: it yields one message with the box's range and stores
// nothing. Text of more than three characters is different, as the handler does not act on it at
// all.
TEST(IfCal, RefusedBoxLeavesEveryFieldOfR6) {
    Kxr8857Fields f{kxr8857Layout()};
    const std::uint32_t before = f.word(6);
    for (const auto& [box, text] : {std::pair{IfCalBox::Dwell, "200"}, std::pair{IfCalBox::Upper, "300"},
                                    std::pair{IfCalBox::Lower, "-5"}, std::pair{IfCalBox::Lower, "x"}}) {
        const IfCalBoxResult r = ifCalBoxChanged(box, text, f);
        EXPECT_TRUE(r.acted);
        EXPECT_FALSE(r.stored);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].text, ifCalRangeText(box));
        EXPECT_EQ(f.word(6), before) << text;
    }
    EXPECT_FALSE(ifCalBoxChanged(IfCalBox::Dwell, "1000", f).acted) << "longer than 3 characters";
    // A fraction is rounded before it is shifted: nothing leaks into the bits below.
    EXPECT_TRUE(ifCalBoxChanged(IfCalBox::Upper, "7.6", f).stored);
    // The upper tone starts at bit 13 and the lower tone at bit 5. Had 7.6 been multiplied by 8192
    // unrounded, its .6 would land in the lower tone's bits; rounding to 8 first keeps the lower
    // tone at 123.
    EXPECT_EQ(f.value(F::R6UpperTone), 8u);
    EXPECT_EQ(f.value(F::R6LowerTone), 123u);
}

// Tone time is 197 * 40 / 19.68 = 400.4 microseconds, shown as 0.4 ms, and the total is ten times
// the number in that label. A tone is crystal / (2 * divider): 19680 kHz / 150 = 131.2 kHz. An
// empty time label gives an empty total.
TEST(IfCal, Labels) {
    EXPECT_EQ(toneCalTimeLabel(197, 40, 19.68f), "0.4");
    EXPECT_EQ(totalCalTimeLabel("0.4"), "4");
    EXPECT_EQ(toneCalTimeLabel(197, 127, 19.68f), "1.271");
    EXPECT_EQ(toneLabel(19.68f, 75), "131.2");
    EXPECT_EQ(toneLabel(19.68f, 150), "65.6");
    EXPECT_EQ(toneLabel(19.68f, 0), "") << "no division by zero";
    EXPECT_EQ(totalCalTimeLabel(""), "");
}

TEST(IfCal, AutoCalculateForTheCrystal) {
    Kxr8857Fields f{kxr8857Layout()};
    const AutoCalcResult r = autoCalculateTones(19.68f, f);
    ASSERT_TRUE(r.settings);
    EXPECT_EQ(r.settings->upper, 75);
    EXPECT_EQ(r.settings->lower, 150);
    EXPECT_EQ(r.settings->dwell, 40);
    EXPECT_EQ(f.value(F::R6LowerTone), 150u);
    // A crystal whose lower divider needs more than 8 bits changes nothing.
    const std::uint32_t before = f.word(6);
    // Dividers grow with the crystal: 150 * 40 / 19.68 is about 305, above the 255 that 8 bits
    // hold. The upper divider, about 152, would fit, yet R6 stays whole because the pair is stored
    // together or not at all.
    const AutoCalcResult big = autoCalculateTones(40.0f, f);
    EXPECT_FALSE(big.settings);
    ASSERT_EQ(big.messages.size(), 1u);
    EXPECT_EQ(f.word(6), before);
}

TEST(IfCal, Slider) {
    struct Case {
        int position, field;
        const char* label;
    };
    // The field is sign and magnitude in steps of 0.3 kHz, with bit 5 set for the positive side.
    // Positions 0 to 31 run backwards, field = 31 - position, so position 0 is magnitude 31, or
    // -9.3 kHz. From 32 up the field equals the position, and 33 is magnitude 1, or 0.3 kHz.
    const Case cases[] = {{0, 31, "= -9.3kHz"}, {30, 1, "= -0.3kHz"}, {31, 0, "=  0kHz"},
                          {32, 32, "=  0kHz"},  {33, 33, "=  0.3kHz"}, {63, 63, "=  9.3kHz"}};
    for (const Case& c : cases) {
        const SliderView v = ifAdjustSlider(c.position);
        EXPECT_EQ(v.adjustField, c.field) << c.position;
        EXPECT_EQ(v.label, c.label) << c.position;
        // Zero has two positions, 31 and 32, so the way back from field to slider is not checked
        // for the second one.
        if (c.position != 32) {
            EXPECT_EQ(ifAdjustPosition(std::uint32_t(c.field)), c.position);
        }
    }
}

// Runs the calibrations in sequence on one chip, whose filter readback tells them apart: 20 after
// a coarse run, 21 after a fine one. The steps depend on each other, since each starts from the
// fields and chip state the last one left.
TEST_F(Calibration, CoarseThenFineAsTheChipSeesThem) {
    const CalibrationResult coarse = coarseCalibration(m.fields, ports);
    EXPECT_EQ(coarse.caption, "Coarse");
    EXPECT_EQ(board.words.size(), 1u) << "fine cal was off: R5 only";
    EXPECT_EQ(readFilterCal(), 20u);

    ASSERT_TRUE(autoCalculateTones(19.68f, m.fields).settings);
    // The computed pair 75/150 is itself refused for fine calibration, so the lower tone is
    // changed to 117 before going on.
    const CalibrationResult refused = fineCalibration({"40", "75", "150"}, m.fields, ports);
    EXPECT_FALSE(refused.ran);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].text, kFineCalAnomaly);

    ASSERT_TRUE(m.fields.set(F::R6LowerTone, 117));
    board.words.clear();
    // A dwell of 400 exceeds the 7-bit limit of 127, and the refusal comes before any word is
    // sent.
    const CalibrationResult badBox = fineCalibration({"400", "75", "117"}, m.fields, ports);
    EXPECT_FALSE(badBox.ran);
    ASSERT_EQ(badBox.messages.size(), 1u);
    EXPECT_EQ(badBox.messages[0].text, kDwellOutOfLimits);
    EXPECT_TRUE(board.words.empty());

    const CalibrationResult fine = fineCalibration({"40", "75", "117"}, m.fields, ports);
    EXPECT_EQ(fine.caption, "Fine Cal");
    // R6 must arrive before R5: it carries the tones and the fine enable, and the R5 write is what
    // starts the calibration that uses them.
    ASSERT_EQ(board.words.size(), 2u);
    EXPECT_EQ(board.words[0] & 15u, 6u);
    EXPECT_EQ(board.words[1] & 15u, 5u);
    EXPECT_EQ(readFilterCal(), 21u);

    // Coarse after fine clears fine cal on the board first.
    board.words.clear();
    coarseCalibration(m.fields, ports);
    ASSERT_EQ(board.words.size(), 2u);
    // The mask keeps the address and bit 4, so a result of 6 means R6 with its fine enable
    // cleared. Without that write ahead of R5 the chip would run a fine calibration again.
    EXPECT_EQ(board.words[0] & (1u << 4 | 15u), 6u);
    EXPECT_EQ(readFilterCal(), 20u);
}

TEST_F(Calibration, CalibrationThatDidNotReachTheBoardSetsNoCaption) {
    // Zero calls left makes the first write fail. Fine calibration is off here, so that write is
    // R5 and the message names it.
    board.callsLeft = 0;
    for (const CalibrationResult& r :
         {coarseCalibration(m.fields, ports), updateRegister5(m.fields, ports)}) {
        EXPECT_FALSE(r.caption);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_NE(r.messages[0].text.find("register 5"), std::string::npos) << r.messages[0].text;
    }
}

// The expected order is R15, R4, R9, R6, R5, then R9, R15 and R4 again. The first five set up and
// run a fine calibration at 18 kHz; the last three put the link settings back, with R4 at the end.
TEST_F(Calibration, WorkaroundWritesItsSequenceAndRestoresR4) {
    // Taken before the run, because the sequence changes R4 and R9 on the way. A caption is the
    // text of the assembled word, so it can be compared with what the board receives.
    const std::string r4 = m.display.captions[4].text;
    const std::string r9 = m.display.captions[9].text;
    const CalibrationResult r = fineCalWorkaround(19.68f, m.fields, ports);
    EXPECT_EQ(r.caption, "Fine Cal workaround");
    ASSERT_TRUE(r.tones);
    EXPECT_EQ(r.tones->upper, 86);
    EXPECT_EQ(r.tones->lower, 117);
    ASSERT_EQ(board.words.size(), 8u);
    EXPECT_EQ(board.words[0], 0xCB00000Fu);
    EXPECT_EQ(board.words[1] & 15u, 4u);
    EXPECT_EQ(board.words[1] >> 30, 1u) << "18 kHz";
    EXPECT_EQ(board.words[2], 0x00040009u);
    EXPECT_EQ(board.words[3] & 15u, 6u);
    EXPECT_EQ((board.words[3] >> 5) & 255u, 117u);
    EXPECT_EQ((board.words[3] >> 13) & 255u, 86u);
    EXPECT_EQ(board.words[4] & 15u, 5u);
    EXPECT_EQ(captionText(board.words[5]), r9);
    EXPECT_EQ(board.words[6] & 15u, 15u);
    EXPECT_EQ(captionText(board.words[7]), r4);
    EXPECT_EQ(pauses, 1);
    // R6 and R5 are not written back: the chip keeps its fine result while the enables are cleared
    // in the model's fields only.
    EXPECT_EQ(readFilterCal(), 21u);
    EXPECT_EQ(m.display.captions[4].text, r4);
    EXPECT_FALSE(m.display.captions[4].pending);
    EXPECT_EQ(m.fields.value(F::R6FineCalEnable), 0u);
    EXPECT_EQ(m.fields.value(F::R5IfCalEnable), 0u);
}

TEST_F(Calibration, WorkaroundFailingPartWayStillWritesBack) {
    struct Case {
        int callsLeft;
        const char* failed;
        std::size_t words;  // what reached the board
    };
    // callsLeft is the number of writes that get through. With 1, R15 arrives and R4 fails; with
    // 3, R15, R4 and R9 arrive and R6 fails. The link stays down afterwards, so the word count
    // does not grow.
    const Case cases[] = {
        {1, "register 4 (18 kHz)", 1},     // R4 fails: nothing calibrates, the rest fails too
        {3, "register 6", 3},              // R6 fails
    };
    for (const Case& c : cases) {
        RegisterModel model{kxr8857Layout()};
        assembleRegisters(model);
        ChipBoard b;
        b.callsLeft = c.callsLeft;
        const CalibrationPorts p = portsOver(model, b, pauses);
        const std::uint32_t bandwidth = model.fields.value(F::R4IfBandwidth);
        const CalibrationResult r = fineCalWorkaround(19.68f, model.fields, p);
        EXPECT_FALSE(r.caption);
        ASSERT_GE(r.messages.size(), 1u);
        // The first message names the step that broke the sequence; failed write-backs may add
        // more after it.
        EXPECT_NE(r.messages[0].text.find(c.failed), std::string::npos) << r.messages[0].text;
        EXPECT_EQ(b.words.size(), c.words);
        EXPECT_EQ(model.fields.value(F::R4IfBandwidth), bandwidth);
        // The bandwidth field is restored even with the link down, but the caption must stay
        // pending because the restored R4 never reached the board.
        EXPECT_TRUE(model.display.captions[4].pending || c.words == 0) << "R4 not written back";
        EXPECT_EQ(model.fields.value(F::R6FineCalEnable), 0u);
    }
    // The link comes back after the calibration writes: R9, R15, R4 are written back.
    RegisterModel model{kxr8857Layout()};
    assembleRegisters(model);
    ChipBoard b;
    ports = portsOver(model, b, pauses);
    // The result is taken before callsLeft changes, so the R9 write-back still fails and only
    // later writes succeed. The earlier R9 write takes the same branch without effect, as
    // callsLeft is already -1 then.
    ports.write = [&](std::uint8_t sel) {
        model.selector = sel;
        const bool ok = writeRegister(model, b).reached;
        if (sel == 5) b.callsLeft = 0;  // drops after R5 ...
        if (sel == 9) b.callsLeft = -1; // ... and is back for the write-backs
        return ok;
    };
    const CalibrationResult r = fineCalWorkaround(19.68f, model.fields, ports);
    EXPECT_FALSE(r.caption);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].text.find("register 9"), std::string::npos) << r.messages[0].text;
    // One failed write-back must not stop the rest: after R9 fails, R4 is still the last word sent
    // and its caption is no longer pending.
    EXPECT_EQ(b.words.back() & 15u, 4u);
    EXPECT_EQ(captionText(b.words.back()), model.display.captions[4].text);
    EXPECT_FALSE(model.display.captions[4].pending);
}

// The tone goes to the odd multiple of the clock nearest the channel; a
// channel on an even multiple itself (8 MHz x 108) takes the one above.
TEST(IrCal, ImageTonePlacement) {
    struct Case {
        double rfMHz, clockMHz;
        std::int32_t n;
        const char* why;
    };
    // 869.5 / 6.56 = 132.55 rounds to 133, which is odd and stays. 131.7 rounds to the even 132
    // and lies below it, so 131 is taken; 132.3 lies above it and gives 133.
    const Case cases[] = {
        {869.5, 6.56, 133, "odd nearest multiple stays"},
        {132.3, 1.0, 133, "even 132, above it"},
        {131.7, 1.0, 131, "even 132, below it"},
        {132.5, 1.0, 133, "tie to even 132, above it"},
        {864.0, 8.0, 109, "exactly even 108"},
        {4.0, 2.0, 3, "exactly even 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearestOddMultiple(c.rfMHz, c.clockMHz), c.n) << c.rfMHz << " / " << c.clockMHz << ": " << c.why;

    struct Plan {
        IrRfEntries entries;
        float crystalMHz, demodClockMHz;
        double rfMHz;
        std::optional<std::string> clockText;
        std::string rfBox;
    };
    // With the first entry true the clock is divided from the crystal: index 2 gives 19.68 / 3 and
    // index 1 gives 16 / 2. With false the demodulator clock is used and no clock text is set. The
    // box is clock times odd multiple, 6.56 * 133 = 872.48.
    const Plan plans[] = {
        {{true, 2}, 19.68f, 19.68f / 3, 869.5, "6.5600 MHz", "872.480000"},
        {{false, -1}, 19.68f, 8.0f, 864.0, std::nullopt, "872.000000"},
        {{true, 1}, 16.0f, 6.56f, 864.0, "8.0000 MHz", "872.000000"},
    };
    for (const Plan& c : plans) {
        SCOPED_TRACE(c.rfMHz);
        const IrRfPlan p = planImageTone(c.entries, c.crystalMHz, c.demodClockMHz, c.rfMHz);
        EXPECT_TRUE(p.messages.empty());
        EXPECT_EQ(p.clockText, c.clockText);
        EXPECT_EQ(p.rfBox, c.rfBox);
    }
    // No divider chosen (-1) is refused with an empty box, and so is a demodulator clock of zero,
    // by which the channel could not be divided.
    const IrRfPlan none = planImageTone({true, -1}, 19.68f, 6.56f, 869.5);
    ASSERT_EQ(none.messages.size(), 1u);
    EXPECT_EQ(none.messages[0].kind, kxeval::MessageKind::Refusal);
    EXPECT_TRUE(none.rfBox.empty());
    EXPECT_FALSE(planImageTone({false, -1}, 19.68f, 0.0f, 869.5).messages.empty());
    EXPECT_EQ(irChannelText(872.48), "872.480000 MHz");
    // The image lies 200 kHz below the channel: 872.48 - 0.2 = 872.28.
    EXPECT_EQ(irImageText(872.48), "872.280000 MHz");
}

TEST(IrCal, ProbePointSignAndMagnitude) {
    Kxr8857Fields f{kxr8857Layout()};
    setIrPoint(f, -3, 14, 1);
    EXPECT_EQ(f.value(F::R5IrGainSign), 1u);
    EXPECT_EQ(f.value(F::R5IrGainMagnitude), 3u);
    EXPECT_EQ(f.value(F::R5IrPhaseSign), 0u);
    EXPECT_EQ(f.value(F::R5IrPhaseMagnitude), 14u);
    EXPECT_EQ(f.value(F::R5IrMode), 1u);
    // The second call must also clear the gain sign left by -3, so that zero is stored with sign
    // 0.
    setIrPoint(f, 0, -15, 0);
    EXPECT_EQ(f.value(F::R5IrGainSign), 0u);
    EXPECT_EQ(f.value(F::R5IrPhaseSign), 1u);
    EXPECT_EQ(f.value(F::R5IrPhaseMagnitude), 15u);
}

// Brings chip and model to the state a search needs: internal source chosen, R9 gains fixed by
// hand, and R6, R9 and R8 sent. The fields changed after the base class assembled, so a second
// assembly is needed before the writes. R8 goes straight to the board and the model does not know
// of it.
class IrSearch : public Calibration {
protected:
    IrSearch() {
        selectInternalIrSource(m.fields);
        EXPECT_TRUE(m.fields.setAll({write(F::R9AgcMode, 1), write(F::R9LnaGain, 0), write(F::R9FilterGain, 0),
                                     write(F::R9AgcHigh, 0), write(F::R9AgcLow, 0)}) == std::nullopt);
        assembleRegisters(m);
        for (int r : {6, 9}) ports.write(static_cast<std::uint8_t>(r));
        board.writeRegister(kR8Adc);
    }
    IrSearchResult run(IrSearchEntries e = {"0", "0", "100", "5", 0}) { return runIrSearch(e, m, ports); }
    // Reverses the sign and magnitude split of setIrPoint. It reads the model's field, not the
    // word the chip last received.
    int r5Gain() const {
        return int(m.fields.value(F::R5IrGainMagnitude)) * (m.fields.value(F::R5IrGainSign) ? -1 : 1);
    }
    int r5Phase() const {
        return int(m.fields.value(F::R5IrPhaseMagnitude)) * (m.fields.value(F::R5IrPhaseSign) ? -1 : 1);
    }
};

TEST_F(IrSearch, EachProbePointReachesTheChipBeforeItsReadback) {
    // Three points are measured: the given one, one gain step up and one phase step up. The chip's
    // best is -75 at (5, -3); (4, -2) lies 4.8 dB above that, at -70.2, and reads as -70.
    const std::optional<IrProbe> probe = probeIrPoint(4, -3, 0, m, ports);
    ASSERT_TRUE(probe);
    EXPECT_FLOAT_EQ(probe->centre, -72.0f);     // one gain step off: +3 dB
    EXPECT_FLOAT_EQ(probe->gainStep, -75.0f);   // (5, -3) is the optimum
    EXPECT_FLOAT_EQ(probe->phaseStep, -70.0f);  // (4, -2): +4.8 dB
    EXPECT_EQ(board.reads, 3);
    EXPECT_EQ(m.readbackWord, 34u) << "the ADC count, as the readback window keeps it";
    // Each point takes two calls, an R5 write and a readback, so three calls cover the first point
    // and the second point's write.
    board.callsLeft = 3;
    EXPECT_FALSE(probeIrPoint(4, -3, 0, m, ports)) << "the second readback fails";
}

TEST_F(IrSearch, FindsTheChipsOptimum) {
    const IrSearchResult r = run();
    ASSERT_TRUE(r.completed);
    ASSERT_TRUE(r.best);
    EXPECT_EQ(r.best->gain, 5);
    EXPECT_EQ(r.best->phase, -3);
    EXPECT_DOUBLE_EQ(r.best->rssi, -75.0);
    EXPECT_EQ(r5Gain(), 5);
    EXPECT_EQ(r5Phase(), -3);
    EXPECT_TRUE(m.display.captions[5].pending) << "the result waits for the user's Update";
    EXPECT_EQ(board.reads, 3 * r.passes);
    // Every probe wrote R5 before its readback, and R7's fields are back.
    EXPECT_EQ(m.fields.value(F::R7ReadbackEnable), 0u);
    EXPECT_EQ(m.fields.value(F::R7ReadbackMode), 0u);
}

TEST_F(IrSearch, FollowsAMovedOptimumAndNoise) {
    struct Case {
        int gain, phase;
        double noise;
        int start[2];
    };
    // The third case puts the optimum at zero and starts away from it, so the search has to move
    // in both directions. With noise the result may be off by two steps in total, otherwise it
    // must be exact.
    const Case cases[] = {{-7, 4, 0, {0, 0}}, {12, -9, 0, {0, 0}}, {0, 0, 0, {-10, 10}}, {5, -3, 0.2, {0, 0}}};
    for (const Case& c : cases) {
        boardsim::ChipQuantities q;
        q.imageGainOptimum = c.gain;
        q.imagePhaseOptimum = c.phase;
        q.noiseDb = c.noise;
        board.chip.setQuantities(q);
        const IrSearchResult r =
            run({std::to_string(c.start[0]), std::to_string(c.start[1]), "200", "6", 0});
        ASSERT_TRUE(r.best);
        EXPECT_LE(std::abs(r.best->gain - c.gain) + std::abs(r.best->phase - c.phase), c.noise > 0 ? 2 : 0)
            << c.gain << ", " << c.phase;
        EXPECT_EQ(r5Gain(), r.best->gain);
        EXPECT_EQ(r5Phase(), r.best->phase);
    }
}

TEST_F(IrSearch, StepsStayInTheFieldRanges) {
    // The optimum is beyond what the fields hold: the search stops at the edge.
    boardsim::ChipQuantities q;
    q.imageGainOptimum = 40;
    q.imagePhaseOptimum = -20;
    board.chip.setQuantities(q);
    const IrSearchResult r = run({"28", "-13", "50", "4", 1});
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(r.best->gain, kIrGainMax);
    EXPECT_EQ(r.best->phase, kIrPhaseMin);
    // The set-up wrote only R6, R9 and R8, so each R5 word here comes from the search and must
    // carry the chosen mode in bit 31.
    for (std::uint32_t w : board.words) {
        if ((w & 15u) != 5) continue;
        EXPECT_EQ(w >> 31, 1u) << "mode 1";
    }
}

TEST_F(IrSearch, ReadbackFailureEndsTheSearchWithR5AsBefore) {
    // The point (2, 2) differs from the search's start at (0, 0), so an R5 left at one of the
    // search's own points would show.
    setIrPoint(m.fields, 2, 2, 0);
    assembleRegisters(m);
    const std::uint32_t r5 = m.fields.word(5);
    board.callsLeft = 20;  // drops in the middle of a pass
    const IrSearchResult r = run();
    EXPECT_FALSE(r.completed);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(m.fields.word(5), r5);
}

TEST_F(IrSearch, RefusesEntriesOutsideTheFields) {
    // A start of 31 or 15 is refused although -31 and -15 pass, because a probe also measures one
    // step up in gain and phase. Counts must be whole and above zero, and empty text is refused
    // too.
    const IrSearchEntries bad[] = {
        {"31", "0", "10", "5", 0}, {"-32", "0", "10", "5", 0}, {"0", "15", "10", "5", 0}, {"0", "-16", "10", "5", 0},
        {"x", "0", "10", "5", 0},  {"0", "0", "0", "5", 0},    {"0", "0", "10", "40000", 0}, {"0", "0", "1.5", "5", 0},
        {"", "0", "10", "5", 0},
    };
    for (const IrSearchEntries& e : bad) {
        const IrSearchResult r = run(e);
        EXPECT_FALSE(r.ran) << e.gainInit << " " << e.phaseInit << " " << e.iterations << " " << e.suboptimal;
        EXPECT_FALSE(r.messages.empty());
    }
    // Refusals come before the first readback, so the counter is still zero after the whole list.
    EXPECT_EQ(board.reads, 0);
    EXPECT_TRUE(run({"-31", "-15", "1", "1", 0}).ran);
}

// With a limit of 3 the search ends while still moving. R5 must then get the best point seen, not
// the one the search had reached.
TEST_F(IrSearch, IterationLimitAlsoLeavesTheBestPoint) {
    const IrSearchResult r = run({"0", "0", "3", "50", 0});
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(r.iterations, 3);
    ASSERT_TRUE(r.best);
    EXPECT_EQ(r5Gain(), r.best->gain);
    EXPECT_EQ(r5Phase(), r.best->phase);
    EXPECT_NE(r.gain, r.best->gain) << "the current point moved on after the best";
}

}  // namespace
}  // namespace kxr8857
