/*
 * Turns the KXR8857 program into the -N program by overriding what differs: texts and window
 * parts, the synthesizer and fine calibration rules, and how the tones in register 6 are set.
 * applyToneRule is the common step: choosing a bandwidth, opening the calibration window and Auto
 * Calculate all run it on the shared model fields.
 */
#include "Kxr8857nProgram.h"

#include <QComboBox>

#include "kxr8857ui/Kxr8857Constants.h"
#include "kxtrxui/TransceiverProgram.h"
#include "kxr8857n/rules.h"
#include "kxtrxui/Main.h"

namespace kxr8857napp {

using kxr8857::F;

Kxr8857nProgram::Kxr8857nProgram() : Kxr8857Roles(kxr8857n::layout()) {}

const kxtrxui::TransceiverConstants& Kxr8857nProgram::constants() const
{
    // Built once, on the first call, from a copy of the KXR8857 constants; later calls return the
    // same object, so references to it stay valid.
    static const kxtrxui::TransceiverConstants c = [] {
        kxtrxui::TransceiverConstants k = kxr8857ui::kxr8857Constants();
        k.title = "KXR8857-N Evaluation Software";
        k.deviceLabel = "KXR8857-N";  // the device string stays "KXR8857"
        k.revisionMenu = "&About this Rev (Rev 1.1)";
        k.boardList = {"EVAL-KXR88XXMB2z"};
        k.boardPrompt = "EVAL-KXR88 XXMB";
        // List order is the register value: ifbwChosen stores the index in R4IfBandwidth, so
        // 18.5kHz is 2.
        k.ifbwItems = {"9kHz", "13.5kHz", "18.5kHz"};
        k.portMenu = false;
        k.aboutDescription = "An evaluation tool for the NVR KXR8857-N low-power narrow-band transceiver";
        k.aboutRevision = "REV 1.1 Release, June 2010";
        k.revisionFrame = "History";
        k.revisionHistory = {{"Rev 1.0       January  '08          Silicon Rev 1", false},
                             {"Rev 1.1       August   '10           Vista Compatability Issue Fixed", false}};
        k.ifCal.manualAdjust = false;
        k.ifCal.workaround = false;
        k.ifCal.closingNote = false;
        k.ifCal.buttonTips = false;
        k.ifCal.coarseCaption = "Coarse Calibration";
        k.ifCal.fineNote = "Writes to Register 6         then Register 5";
        k.ifCal.frameCaption = "IF Filter Calibration";
        k.ifCal.frameTip = "Auto calculate dwell time, upper and lower tones based on datasheet recommendations";
        k.readbackAdcLine = "Label123";
        return k;
    }();
    return c;
}

const kxr8857::SynthRule& Kxr8857nProgram::synthRule() const { return kxr8857n::synthRule(); }

kxr8857::FineCalRule Kxr8857nProgram::fineCalRule() const { return kxr8857::variantFineCalRule(); }

void Kxr8857nProgram::applyToneRule(int index)
{
    // The rule changes the fields in place and returns its messages; a divide that does not fit
    // leaves register 6 as it was.
    show(kxr8857::applyIfbwToneRule(kxr8857n::toneTable(), index, values_.crystalMHz, model_.fields).messages);
}

void Kxr8857nProgram::ifbwChosen(int index)
{
    // Only the three listed bandwidths reach the field; an index of -1, an empty selection, is
    // skipped.
    if (index >= 0 && index <= 2)
        setField(F::R4IfBandwidth, index);
    applyToneRule(index);
    assembleRegisters();
}

void Kxr8857nProgram::ifCalLoad()
{
    applyToneRule(forms().main().cmbIFBW->currentIndex());
    showIfCalFields();
}

void Kxr8857nProgram::ifCalAutoCalculate() { ifCalLoad(); }

}  // namespace kxr8857napp
