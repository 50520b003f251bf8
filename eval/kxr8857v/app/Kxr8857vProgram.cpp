/*
 * Fits the shared KXR8857 evaluation program to the KXR8857-V by overriding its constants, rules
 * and a few front panel handlers. Choices on the panel change the model's fields and then assemble
 * the registers, while calculated synthesizer values arrive through showSynthDiagram and are
 * copied into a PLL drawing on the synthesizer window. Where an override extends the base class's
 * behaviour, it calls the base version itself: first when the synthesizer window loads, last when
 * a board is chosen.
 */
#include "Kxr8857vProgram.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kxr8857ui/Kxr8857Constants.h"
#include "kxtrxui/TransceiverProgram.h"
#include "PllDiagram.h"
#include "kx/forms/toggle.h"
#include "kxr8857/ifcal.h"
#include "kxr8857v/rules.h"
#include "kxtrxui/Main.h"
#include "kxtrxui/synthform.h"

namespace kxr8857vapp {

using kxr8857::F;

namespace {

const char* const kDiscriminatorTooWide =
    "Largest Discrim B/W setting is 660. You will need to increase the demod clock to increase the disrcim "
    "b/w. See notes on register 4 in KX8857-V Datasheet";

}  // namespace

Kxr8857vProgram::Kxr8857vProgram() : Kxr8857Roles(kxr8857v::layout()) {}

const kxtrxui::TransceiverConstants& Kxr8857vProgram::constants() const
{
    static const kxtrxui::TransceiverConstants c = [] {
        // Starts from a copy of the KXR8857's constants, so a setting not assigned below keeps
        // that program's value.
        kxtrxui::TransceiverConstants k = kxr8857ui::kxr8857Constants();
        k.title = "KXR8857-V  Evaluation Software";
        k.deviceName = "KXR8857-V";
        k.revisionMenu = "&About this Rev (Rev 1.0)";
        // Both entries lead to the USB board.
        k.boardList = {"EVAL-KXR88XXMB (Parallel Port Interface)", "EVAL-KXR88XXMB2 (USB Interface)"};
        k.boardPrompt = "EVAL-KXR88XXMB (Parallel Port Interface)";
        k.vcoItems = {"External VCO"};
        // The order matters: the list index is used directly as the IF bandwidth field value and
        // as the tone table row in ifbwChosen.
        k.ifbwItems = {"9kHz", "13.5kHz", "18.5kHz"};
        k.vcoToggleLabel = "VCO Input Buffer impedance";
        k.biasButtonCaption = "  Bias Currents     (XTAL, LNA, Mixer)";
        k.portMenu = false;
        k.powerOnRfMHz = 868.0;
        k.assembleAtPowerOn = true;
        k.powerOnBoardIndex = 1;
        k.vcoBiasSettings = false;
        k.synth.rfLabel5 = "RF Channel Frequency (MHz)";
        k.synthPfdLabel = "PFD reference frequency (MHz):";
        k.synthCrystalLabel = "TCXO/Crystal Frequency (MHz)";
        k.synthNote = false;
        k.aboutRevision = "REV 1.1, August 2009";
        k.revisionHistory = {{"Rev 1.0       Sept '09                Release Software", false},
                             {"Rev 1.1       Aug '10                 Vista compatability Update", false}};
        k.ifCal.autoCalculate = false;
        k.ifCal.manualAdjust = false;
        k.ifCal.workaround = false;
        k.ifCal.closingNote = true;
        k.ifCal.buttonTips = true;
        k.ifCal.fineTip = false;
        k.ifCal.coarseCaption = "Coarse Calibration";
        k.ifCal.coarseNote = "  Writes to Register 5";
        k.ifCal.fineNote = "Writes to Register 6 then                 Register 5";
        k.readback.title = "KXR8857-V Readback";
        k.readbackRssiLines = kxtrx::RssiLines::CorrectionAndValue;
        return k;
    }();
    return c;
}

const kxr8857::SynthRule& Kxr8857vProgram::synthRule() const { return kxr8857v::synthRule(); }

std::string_view Kxr8857vProgram::discriminatorWarning() const { return kDiscriminatorTooWide; }

// The variant rule is shared with the KXR8857-N, so a change to it alters Do Fine Cal in both
// programs.
kxr8857::FineCalRule Kxr8857vProgram::fineCalRule() const { return kxr8857::variantFineCalRule(); }

// ---------------------------------------------------------------- synthesizer

QWidget* Kxr8857vProgram::createSynthDiagram(kxtrxui::synthform& window) { return new PllDiagram(&window); }

// Gives null when Picture2 holds no PllDiagram, so callers test the result before using it.
PllDiagram* Kxr8857vProgram::diagram() { return dynamic_cast<PllDiagram*>(forms().synth().Picture2); }

void Kxr8857vProgram::synthLoad()
{
    // The base load runs first; the drawing is then set to show Picture4 in receive or Picture3 in
    // transmit, by the register 0 Rx bit.
    Kxr8857Roles::synthLoad();
    if (PllDiagram* d = diagram()) {
        const bool rx = model_.fields.value(F::R0Rx) != 0;
        d->Picture4->setVisible(rx);
        d->Picture3->setVisible(!rx);
    }
}

void Kxr8857vProgram::showSynthDiagram(const kxr8857::SynthDisplay& display)
{
    PllDiagram* d = diagram();
    // A display without PLL boxes leaves the drawing as it was; the check also has to come before
    // display.pll is dereferenced below.
    if (!d || !display.pll)
        return;
    const kxr8857::SynthDisplay::PllBoxes& b = *display.pll;
    auto qs = [](const std::string& t) { return QString::fromStdString(t); };
    d->txtVCOout2->setText(qs(b.crystal));
    d->LblR1->setText(qs(b.r));
    d->PFDRef->setText(qs(b.pfd));
    d->VCOFreq->setText(qs(b.vco));
    d->NINT->setText(qs(b.n));
    d->SynthFreq->setText(qs(b.synth));
    kxtrxui::synthform& s = forms().synth();
    // RFOUT and RFIN copy text from the window's own labels, not from display, so those labels
    // must be up to date before this is called.
    d->RFOUT->setText(s.LblActualChnFreq->text());
    if (b.loHidden)
        d->RFIN->hide();
    else
        d->RFIN->setText(s.lblRxLO->text());
}

// ---------------------------------------------------------------- front panel

void Kxr8857vProgram::ifbwChosen(int index)
{
    // Any other index, such as the -1 Qt uses for no selection, changes no field but still
    // assembles the registers.
    if (index >= 0 && index <= 2) {
        setField(F::R4IfBandwidth, index);
        // The divides use the crystal value currently held in values_. If one does not fit its
        // field the rule refuses and its message is shown, but the bandwidth field set just above
        // stays changed.
        show(kxr8857::applyIfbwToneRule(kxr8857v::toneTable(), index, values_.crystalMHz, model_.fields).messages);
    }
    assembleRegisters();
}

void Kxr8857vProgram::vcoChosen(int index)
{
    // The list has one entry, External VCO, so 0 is the only index that selects anything. It sets
    // the external inductor bit and a VCO bias of 3 together, before the registers are assembled.
    if (index == 0) {
        setField(F::R1ExternalInductor, 1);
        forms().synth().lblVCOdiv2->setEnabled(true);
        setField(F::R1VcoBias, 3);
    }
    assembleRegisters();
}

// The sense is inverted: switching the toggle on stores 0 in the VCO enable field, switching it
// off stores 1.
void Kxr8857vProgram::vcoToggled(bool on) { listThenAssemble(F::R1VcoEnable, on ? 0 : 1); }

void Kxr8857vProgram::boardChosen(int index)
{
    kxtrxui::Main& m = forms().main();
    // The link is closed before anything else, whichever entry was picked, and the button caption
    // goes back to its unconnected text to match. The base handler runs last, so whatever it does
    // to these widgets is what remains.
    forms().board().closeLink();
    m.ConnectUSB->setText(QStringLiteral("Connect USB"));
    m.ConnectUSB->hide();
    m.Label50->hide();
    m.Toggle4->hide();
    Kxr8857Roles::boardChosen(index);
}

}  // namespace kxr8857vapp
