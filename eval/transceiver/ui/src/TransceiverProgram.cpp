/*
 * Gives the shared evaluation program what is particular to this transceiver: its register rows,
 * its main panel, the views of the muxout and clock-out windows, and the work done when those
 * windows are left. Both return handlers take over the window's choice first and assemble the
 * register words second. A word typed directly takes a shorter way and goes straight to the board.
 */
#include "kxtrxui/EvalForms.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxtrxui/Main.h"
#include "kxeval/register_file.h"
#include "kxeval/board.h"

namespace kxtrxui {

std::vector<kxeval::RegisterRow> transceiverRegisterRows()
{
    // The rows skip 7 and 8, so a row's position is not its register number: R9 sits at index 7.
    return {
        {0, "R0", "lblNhex", "cmdN", "N Register", "N Register"},
        {1, "R1", "lblOSChex", "cmdOsc", "VCO/Oscillator Register", "VCO/Oscillator Register"},
        {2, "R2", "lblMODhex", "cmdTransmit", "Transmit Modulation Register", "Transmit Modulation Register"},
        {3, "R3", "lblRxCLKhex", "cmdRxClk", "Tx/Rx Clock Register", "Tx/Rx Clock Register"},
        {4, "R4", "lblDEMODhex", "cmdDemod", "Demodulator Setup Register", "Demodulator Setup Register"},
        {5, "R5", "lblSyncHex", "cmdSync", "IF Filter Setup Regsiter", "IF Filter Setup Regsiter"},
        {6, "R6", "lblT4hex", "cmdT4", "IF Fine Cal Setup Register", "IF Fine Cal Setup Register"},
        {9, "R9", "lblAGC9hex", "cmdReg9", "AGC Register", "AGC Register"},
        {10, "R10", "lbltest10hex", "cmdReg10", "AFC Register", "AFC Register"},
        {11, "R11", "lbltest11hex", "cmdReg11", "Sync Word Detect Register", "Sync Word Detect Register"},
        {12, "R12", "lbltest12hex", "Command4", "SWD/Threshold Register", "SWD/Threshold Register"},
        {13, "R13", "lblTFSK13hex", "cmdReg13", "3SK Demod", "3FSK Demod"},
    };
}

std::unique_ptr<Main> TransceiverProgram::createPanel(EvalForms& forms)
{
    return std::make_unique<Main>(*this, forms);
}

std::unique_ptr<kxeval::EvalMain> TransceiverProgram::createMain(kxeval::EvalForms& forms)
{
    // The pointer cast gives null for a form set of another type, which then gets the base class's
    // panel.
    if (auto* f = dynamic_cast<EvalForms*>(&forms))
        return createPanel(*f);
    return kxeval::EvalProgram::createMain(forms);
}

kxeval::MuxWindowView TransceiverProgram::muxView() const
{
    kxeval::MuxWindowView view;
    view.title = "Muxout Options";
    // Codes are positions in muxOptions(), so the third option gets code 2 and reordering that
    // table renumbers the options.
    int code = 0;
    for (const kxtrx::MuxOption& o : kxtrx::muxOptions())
        view.options.push_back({std::string(o.caption), std::string(o.note), code++});
    return view;
}

void TransceiverProgram::muxReturn()
{
    updateMux();
    assembleRegisters();
}

kxeval::ClockOutWindowView TransceiverProgram::clockOutView() const
{
    kxeval::ClockOutWindowView view;
    view.crystalHeading = "Crystal Frequency  :";
    view.returnTip = "Return to front panel";
    return view;
}

void TransceiverProgram::clockOutReturn()
{
    updateClockout();
    assembleRegisters();
}

void TransceiverProgram::attach(kxeval::EvalForms& forms)
{
    kxeval::EvalProgram::attach(forms);
    // Null when the set is not this program's own EvalForms.
    forms_ = dynamic_cast<EvalForms*>(&forms);
}

}  // namespace kxtrxui

namespace kxtrxui {

void TransceiverProgram::directRegisterUpdate(int n, const std::string& boxText)
{
    // n only serves the message; the board receives the word alone, and unreadable text returns
    // before any write.
    const std::optional<std::uint32_t> word = kxeval::directWord(boxText);
    if (!word) {
        show({kxeval::noDirectWord(n, boxText)});
        return;
    }
    forms().board().writeRegister(*word);
}

}  // namespace kxtrxui
