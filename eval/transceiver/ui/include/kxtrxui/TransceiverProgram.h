// The role interface of the transceiver evaluation programs (the KXR8857 and
// its variants, the KXR8853 and KXR8859). The transceiver windows (front
// panel, synthesizer, receiver dialogs, readback), the shared windows they use
// (MUXOUT, clock out, bias, direct registers) and a family's own windows (test
// modes, calibrations, PA ramp) never name a chip: every handler that depends
// on the chip's register model calls the program it is built into. The roles of every program live in
// kxeval::EvalProgram; what the transceiver windows add is grouped by window,
// so a program implements the windows it has.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kxevalui/EvalProgram.h"
#include "kxevalui/BiasHandlers.h"
#include "kxevalui/MuxClockOut.h"
#include "kxevalui/RegisterWindow.h"
#include "kxtrx/dialog_items.h"
#include "kxtrx/readback_lines.h"

class QWidget;

namespace kxtrxui {

class EvalForms;
class Main;
class synthform;

// Per-program constants the transceiver windows show.
struct TransceiverConstants : kxeval::ProgramConstants {
    // The transceiver programs' Help menu (the about entry is revisionMenu);
    // the KXR8857 family adds its IBM Thinkpad help.
    TransceiverConstants()
    {
        helpMenu = {{"&Revision History", "mnuRevHistory", "revform", "Help / Information"},
                    {"", "mnuRev", "aboutform", "Who's behind this software ?"}};
    }
    std::vector<std::string> interfaceItems;
    std::vector<std::string> vcoItems;
    std::vector<std::string> icpItems;
    std::vector<std::string> modulationItems;
    std::vector<std::string> demodItems;
    std::vector<std::string> ifbwItems;
    std::vector<std::string> detectItems;
    std::vector<std::string> pathMemItems;
    std::vector<std::string> alphaItems;
    std::vector<std::string> testDataItems;
    std::vector<std::string> slicerItems;  // test modes window
    int paLevelMax = 63;
    int paLevelDesign = 48;
    std::string paLowEnd;   // label at the PA slider's left end
    std::string paHighEnd;  // and at its right end
    // Front-panel texts a variant changes.
    std::string vcoToggleLabel = "VCO";  // beside Toggle2
    std::string biasButtonCaption = "  Bias Currents     VCO, LNA, Mixer";
    bool portMenu = true;  // the Options menu with its Port entry
    // Start-up: the RF channel the front panel starts at, whether the power-on
    // words are assembled (and shown) before anything else, and the board
    // list entry chosen last.
    double powerOnRfMHz = 869.5;
    bool assembleAtPowerOn = false;
    int powerOnBoardIndex = 0;

    // The bias window's caption, and whether it has the VCO adjust and VCO
    // bias settings (the settings file saves and loads them only then).
    std::string biasCaption = "Bias Settings";
    bool vcoBiasSettings = true;

    // The synthesizer window's entry labels and its "Note on Divide by 2".
    std::string synthPfdLabel = "Enter PFD reference frequency (MHz):";
    std::string synthCrystalLabel = "Enter the TCXO/Crystal Frequency (MHz)";
    bool synthNote = true;

    // The revision window's frame caption and history (empty: the KXR8857's);
    // the about box's texts are in kxeval::ProgramConstants.
    std::string revisionFrame = "Unload Me";
    struct HistoryLine {
        std::string text;
        bool indented = false;  // an item under a release line
    };
    std::vector<HistoryLine> revisionHistory;

    // The parts of the IF filter calibration window a program has.
    struct IfCalParts {
        bool autoCalculate = true; // the "Auto Calculate" button
        bool manualAdjust = true;  // the "Manual Adjust" frame
        bool workaround = true;    // "Do Workaround for Fine Cal" and its anomaly note
        bool closingNote = true;   // the note on the write order under the buttons
        bool buttonTips = true;    // tool tips on the calibration buttons
        std::string coarseCaption = "Calibration";  // the frame of Do Coarse Cal
        std::string coarseNote = "Writes to Register 5";  // beside Do Coarse Cal
        bool fineTip = true;  // with buttonTips: Do Fine Cal's tool tip too
        std::string fineNote = "Writes to Register 6 then Register 5";
        // An outer frame around the window's parts, with its tool tip (none
        // when the caption is empty).
        std::string frameCaption;
        std::string frameTip;
    };
    IfCalParts ifCal;

    // The readback window's line for the RSSI ADC level.
    std::string readbackAdcLine = "Label4";
    // The lines the readback window shows under an RSSI reading (with
    // CorrectionAndValue: Label4 and Label8, no gain lines); its caption is readback.title.
    kxtrx::RssiLines readbackRssiLines = kxtrx::RssiLines::GainsAndAdc;

    // ---- what a program changes in the shared windows (the defaults are the
    // KXR8857's).
    // The window the front panel's IF filter calibration button opens.
    std::string ifCalButtonWindow = "frmIFCal";
    std::string ifCalButtonCaption = "IF Filter Calibration";
    // The synthesizer window's parts.
    struct SynthParts {
        bool fButtons = true;          // CmdFup, cmdfdown
        bool fstep = true;             // the Fstep label
        bool actualChannel = true;     // "Actual RF Channel Frequency"
        bool synthesizerBox = false;   // Text1, "Synthesizer Frequency (MHz)"
        bool divideBy2Handler = true;  // the toggle's change reaches the program
        std::string rfLabel1 = " Enter Desired RF Channel Frequency (MHz):";
        std::string rfLabel5 = "Enter Desired RF Channel Frequency (MHz)";
        std::string note = "Calculate updates the register values in the Main Panel";  // Label4
    };
    SynthParts synth;
    // The bias window's crystal bias slider.
    bool biasXtalSlider = true;
    // The advanced demodulator window: the correlator frame (list and K
    // buttons) or the discriminator setting box with its bandwidth.
    bool demodCorrelator = true;
    // Its captions: the five dividers (IF filter, BB offset, demod, CDR, SEQ)
    // and the achieved post-demodulator bandwidth.
    std::array<std::string, 5> demodDividerCaptions = {"IF Filter Divide", "BB Offset Divide", "Demod Divide",
                                                       "CDR Divide", "SEQ Divide"};
    std::string demodActualBwCaption = "Actual Post Demod BW  =";
    // The front panel's frame of the receiver dialogs' buttons.
    std::string advancedFrameCaption = "Advanced Receive Features";
    // The AFC window: the range box, and the IF filter calibration toggle.
    bool afcRange = true;
    bool afcIfCalToggle = false;
    bool afcModeless = true;  // the AFC button shows its window beside the front panel
    // The AGC mode list (empty: the KXR8857's).
    std::vector<std::string> agcModeItems;
    // The sync-word window.
    struct SwdParts {
        bool dpl = true;
        std::vector<std::string> modeItems;  // empty: the KXR8857's
        std::string modeText = "Interrupt Pin Low";
        std::string frameCaption = "Sync Word Detect";
        std::string pattern = "2AA";
        int patternMax = 6;
    };
    SwdParts swd;
    // The readback window.
    struct ReadbackParts {
        std::string title = "KXR8857 Readback";
        std::vector<std::string> items;  // empty: the KXR8857's
        std::string valueCaption = "Readback Value is :";
        std::string listCaption;  // above the type list (none when empty)
        std::string note =
            "When in TX Mode you need to enable the ADC Status to ON to do a readback. It is not possible to "
            "do a Battery Voltage or Temp Sensor readback in receive mode";
        bool gainLabels = true;
    };
    ReadbackParts readback;
    // The direct register window: presets of the boxes without a caption
    // (7, 8, 14, 15), the text of boxes 7-15 before loading, the warning, and
    // an extra button writing a fixed word (none when its caption is empty).
    kxeval::RegisterWindowParts registerWindow;
};

// The register rows of the transceiver front panel (R0-R6, R9-R13).
std::vector<kxeval::RegisterRow> transceiverRegisterRows();

// What the modulation list does to the front panel for one list entry.
struct ModulationView {
    std::string frameCaption;
    std::string rateLabel;
    std::string rateUnit;
    std::string deviationLabel;
    int demodIndex = 0;
    bool alphaEnabled = false;
    bool show3fsk = false;
};

// ---- per-window handler interfaces

class FrontPanelHandlers {
public:
    virtual ~FrontPanelHandlers() = default;
    virtual void interfaceChosen(int index) = 0;
    virtual void vcoChosen(int index) = 0;
    virtual void rxChosen(bool rxSelected) = 0;
    virtual void txChosen(bool txSelected) = 0;
    virtual void icpChosen(int index) = 0;
    virtual void crystalToggled(bool on) = 0;
    virtual void synthToggled(bool on) = 0;
    virtual void vcoToggled(bool on) = 0;
    virtual void paToggled(bool on) = 0;
    virtual void modulationChosen(int index) = 0;
    virtual void demodChosen(int index) = 0;
    virtual void ifbwChosen(int index) = 0;
    virtual void detectorChosen(int index) = 0;
    virtual void pathMemoryChosen(int index) = 0;
    virtual void alphaChosen(int index) = 0;
    virtual void testDataChosen(int index) = 0;
    virtual void paLevelChanged(int position) = 0;
};

class SynthHandlers {
public:
    virtual ~SynthHandlers() = default;
    virtual void synthLoad() = 0;    // the synthesizer window's load step
    virtual void synthReturn() = 0;  // synthform.Command1_Click
    // The F buttons: FRAC one step up (+1) or down (-1), then synthform.UpdatesynthF.
    virtual void synthUpdateF(int direction) = 0;
    virtual void synthDivideBy2Toggled(bool on) = 0;
};

class TestModesHandlers {
public:
    virtual ~TestModesHandlers() = default;
    virtual void testModesLoad() = 0;
    virtual void testRssiChecked(bool on) = 0;
    virtual void testSlicerChosen(int index) = 0;
    virtual void testDacChecked(bool on) = 0;
    virtual void testDacGainChanged(int gain) = 0;
    virtual void testModesReturn() = 0;
};

class PaRampHandlers {
public:
    virtual ~PaRampHandlers() = default;
    virtual void paRampLoad() = 0;
    virtual void paRampChosen(int index) = 0;
    virtual void paRampTest(kxtrx::PaTest test) = 0;
    virtual void paRampReturn() = 0;  // before the window unloads
};

// The receiver dialogs: advanced demodulator, AFC, AGC, sync word detection.
// Each handler reads its window's controls; the demodulator's load is the
// demodLoad role. A Return handler runs before its window unloads.
class DemodHandlers {
public:
    virtual ~DemodHandlers() = default;
    virtual void demodDiscrimChosen(int index) = 0;
    virtual void demodKUp() = 0;
    virtual void demodKDown() = 0;
    virtual void demodKReset() = 0;
    virtual void demodBandwidthChanged() = 0;
    virtual void demodLockModeChosen(int index) = 0;
    // The discriminator setting box (programs without the correlator frame).
    virtual void demodDiscrimChanged() {}
};

class AfcHandlers {
public:
    virtual ~AfcHandlers() = default;
    virtual void afcLoad() = 0;
    virtual void afcToggled(bool on) = 0;
    // The IF filter calibration toggle (programs whose AFC window has it).
    virtual void afcIfCalToggled(bool /*on*/) {}
    virtual void afcKiChosen(int index) = 0;
    virtual void afcKpChosen(int index) = 0;
    virtual void afcRangeChanged() = 0;
    virtual void afcScalingChanged() = 0;
    virtual void afcReturn() = 0;
};

class AgcHandlers {
public:
    virtual ~AgcHandlers() = default;
    virtual void agcLoad() = 0;
    virtual void agcModeChosen(int index) = 0;
    virtual void agcLnaGainChosen(int index) = 0;
    virtual void agcFilterGainChosen(int index) = 0;
    virtual void agcLowChanged() = 0;
    virtual void agcHighChanged() = 0;
    virtual void agcReturn() = 0;
};

class SyncWordHandlers {
public:
    virtual ~SyncWordHandlers() = default;
    virtual void swdLoad() = 0;
    virtual void swdModeChosen(int index) = 0;
    virtual void swdDplChanged() = 0;
    virtual void swdLengthChosen(int index) = 0;
    virtual void swdErrorsChanged() = 0;
    virtual void swdPatternChanged() = 0;
    virtual void swdReturn() = 0;
};

class ReceiverHandlers : public DemodHandlers, public AfcHandlers, public AgcHandlers, public SyncWordHandlers {};

// The readback, IF filter calibration and image-rejection calibration windows.
class ReadbackHandlers {
public:
    virtual ~ReadbackHandlers() = default;
    virtual void readbackLoad() = 0;
    virtual void readbackKindChosen(int index) = 0;
    virtual void readbackRead() = 0;  // "Readback !"
    virtual void readbackAdcToggled(bool on) = 0;
};

enum class IfCalBoxId { Dwell, Upper, Lower };

class IfCalHandlers {
public:
    virtual ~IfCalHandlers() = default;
    virtual void ifCalLoad() = 0;
    virtual void ifCalBoxChanged(IfCalBoxId box) = 0;
    virtual void ifCalAutoCalculate() = 0;
    virtual void ifCalCoarse() = 0;
    virtual void ifCalFine() = 0;
    virtual void ifCalWorkaround() = 0;
    virtual void ifCalAdjustChanged(int position) = 0;
    virtual void ifCalUpdateRegister5() = 0;
};

class IrCalHandlers {
public:
    virtual ~IrCalHandlers() = default;
    virtual void irCalUpdateRf() = 0;
    virtual void irCalStart() = 0;
};

class TransceiverProgram : public kxeval::EvalProgram,
                           public FrontPanelHandlers,
                           public SynthHandlers,
                           public TestModesHandlers,
                           public kxeval::MuxClockOutHandlers,
                           public kxeval::BiasHandlers,
                           public PaRampHandlers,
                           public ReceiverHandlers,
                           public ReadbackHandlers,
                           public IfCalHandlers,
                           public IrCalHandlers {
public:
    using Forms = kxtrxui::EvalForms;
    const TransceiverConstants& constants() const override = 0;

    // The transceiver front panel; a program with extra controls returns its
    // own panel derived from Main.
    virtual std::unique_ptr<Main> createPanel(EvalForms& forms);
    // A picture the synthesizer window shows under its controls (the PLL
    // block diagram of a program that has one); none by default. The window
    // owns it.
    virtual QWidget* createSynthDiagram(synthform& /*window*/) { return nullptr; }
    // The skeleton alone is never this family's front panel.
    std::unique_ptr<kxeval::EvalMain> createMain(kxeval::EvalForms& forms) override;
    void attach(kxeval::EvalForms& forms) override;

    // The transceivers' MUXOUT and clock-out windows: Return stores the choice
    // and reassembles.
    kxeval::MuxWindowView muxView() const override;
    void muxReturn() override;
    kxeval::ClockOutWindowView clockOutView() const override;
    void clockOutTurned() override { updateClockout(); }
    void clockOutReturn() override;

    // The direct register window's Update button n with its box's text. The
    // default sends the box's word unchanged to the chosen board, or says
    // that the box holds none.
    virtual void directRegisterUpdate(int n, const std::string& boxText);

protected:
    // The transceiver forms this program was attached to.
    EvalForms& forms() { return *forms_; }

private:
    EvalForms* forms_ = nullptr;
};

}  // namespace kxtrxui
