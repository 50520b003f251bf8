// The KXR8853 program's role procedures and handlers over the Qt-free
// KXR8853 model (kxr8853_logic), built into the shared transceiver windows.
// A program built on the KXR8853 (the KXR8859) derives from this class and
// overrides the roles it changes; kxr8853Constants() are the texts and lists
// it starts from.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kxr8853/dialogs.h"
#include "kxr8853/model.h"
#include "kxr8853/modulation.h"
#include "kxr8853ui/frmGFSK.h"
#include "kxtrxui/EvalForms.h"
#include "kxtrxui/TransceiverProgram.h"

namespace kxr8853ui {

class Kxr8853Main;

// The KXR8853 program's texts, lists and register rows.
const kxtrxui::TransceiverConstants& kxr8853Constants();

class Kxr8853Roles : public kxtrxui::TransceiverProgram, public GaussianHandlers {
public:
    Kxr8853Roles();

    // The transceiver windows plus the Gaussian calculator (frmGFSK).
    void attach(kxeval::EvalForms& forms) override;

    kxeval::RegisterModelBase& registerModel() override { return model_; }
    std::unique_ptr<kxtrxui::Main> createPanel(kxtrxui::EvalForms& forms) override;

    // ---- roles
    void assembleRegisters() override;
    void writeRegister() override;
    void initialiseBoard() override;
    void initialiseFrontPanel() override;
    void showFrequencies() override;
    void synthLoad() override;
    void synthCalculate() override;
    void synthReturn() override;
    void synthUpdateF(int /*direction*/) override {}       // no F buttons here
    void synthDivideBy2Toggled(bool /*on*/) override {}    // the toggle has no handler
    void datarateChange() override;
    void fskDevChange() override;
    void demodLoad() override;
    void updateClockout() override;

    // ---- front panel
    void interfaceChosen(int) override {}
    void vcoChosen(int) override {}
    void rxChosen(bool rxSelected) override;
    void txChosen(bool txSelected) override;
    void icpChosen(int index) override;        // Chgpumpvalue
    void crystalToggled(bool on) override;     // OSC_EN
    void synthToggled(bool) override {}
    void vcoToggled(bool) override {}
    void paToggled(bool on) override;          // PA_EN
    void modulationChosen(int index) override;
    void demodChosen(int index) override;
    void ifbwChosen(int index) override;
    void detectorChosen(int) override {}
    void pathMemoryChosen(int) override {}
    void alphaChosen(int) override {}
    void testDataChosen(int index) override;
    void paLevelChanged(int position) override;  // HScroll2
    // This program's own front-panel controls.
    virtual void inductorClicked(bool ticked);  // chkInductor
    virtual void askHighChanged(int position);  // HScrollASKFine1
    virtual void askLowChanged(int position);   // HScrollOOKfine1
    void chipEnableToggled(bool on) override;   // Synth_EN
    void connectClicked() override;

    // ---- windows the program never opens
    void testModesLoad() override {}
    void testRssiChecked(bool) override {}
    void testSlicerChosen(int) override {}
    void testDacChecked(bool) override {}
    void testDacGainChanged(int) override {}
    void testModesReturn() override {}
    void paRampLoad() override {}
    void paRampChosen(int) override {}
    void paRampTest(kxtrx::PaTest) override {}
    void paRampReturn() override {}
    void ifCalLoad() override {}
    void ifCalBoxChanged(kxtrxui::IfCalBoxId) override {}
    void ifCalAutoCalculate() override {}
    void ifCalCoarse() override {}
    void ifCalFine() override {}
    void ifCalWorkaround() override {}
    void ifCalAdjustChanged(int) override {}
    void ifCalUpdateRegister5() override {}
    void irCalUpdateRf() override {}
    void irCalStart() override {}

    // ---- MUXOUT, clock out, bias (Kxr8853DialogRoles.cpp)
    void muxLoad() override;
    void updateMux() override;
    void clockOutLoad() override;
    void biasLoad() override;
    void vcoAdjustChanged(int v) override;
    void vcoBiasChanged(int v) override;
    void xtalBiasChanged(int) override {}
    void paBiasChanged(int v) override;
    void mixerLinearityChosen(int index) override;

    // ---- receiver dialogs (Kxr8853DialogRoles.cpp)
    void demodDiscrimChosen(int) override {}
    void demodKUp() override {}
    void demodKDown() override {}
    void demodKReset() override {}
    void demodBandwidthChanged() override;
    void demodLockModeChosen(int index) override;
    void demodDiscrimChanged() override;
    void afcLoad() override;
    void afcToggled(bool on) override;
    void afcIfCalToggled(bool on) override;
    void afcKiChosen(int index) override;
    void afcKpChosen(int index) override;
    void afcRangeChanged() override {}
    void afcScalingChanged() override;
    void afcReturn() override;
    void agcLoad() override;
    void agcModeChosen(int index) override;
    void agcLnaGainChosen(int index) override;
    void agcFilterGainChosen(int index) override;
    void agcLowChanged() override;
    void agcHighChanged() override;
    void agcReturn() override;
    void swdLoad() override;
    void swdModeChosen(int index) override;
    void swdDplChanged() override {}
    void swdLengthChosen(int index) override;
    void swdErrorsChanged() override;
    void swdPatternChanged() override;
    void swdReturn() override;

    // ---- readback and the Gaussian calculator (Kxr8853DialogRoles.cpp)
    void readbackLoad() override;
    void readbackKindChosen(int index) override;
    void readbackRead() override;
    void readbackAdcToggled(bool on) override;
    void gaussianLoad() override;
    void gaussianCalculate() override;
    void gaussianUpdate() override;

    // ---- files (Kxr8853FileRoles.cpp)
    void importSettings(const std::string& path) override;
    void exportSettings(const std::string& path) override;
    void writeHostIni(const std::string& path, bool withMacDefaults) override;

    // State the windows and tests read.
    const kxr8853::Model& model() const { return model_; }
    kxr8853::Model& model() { return model_; }
    // The import-in-progress flag.
    bool importing() const { return importing_; }

protected:
    Kxr8853Main& panel();
    // The front panel's controls into the model's panel state.
    void readPanel();
    // The model's panel state onto the front panel (no handler runs).
    void showPanel();
    // Start-up: the lists and options that follow a field show it (no handler
    // runs), so a settings file saved now brings this state back.
    void showStartSelections();
    // Messages, then the captions.
    void finish(const kxeval::Messages& messages);
    // synthform's Calculate and Return as the front panel and start-up run them.
    void calculateAndReturn();
    // The chip's synthesizer on the model, which the handlers above run: its
    // calculation from the dialog's boxes, its Return, and a fresh load,
    // calculation and Return without the window.
    virtual kxeval::SynthResult calculateSynth(const kxeval::SynthEntries& entries);
    // The front panel's three frequency labels, written as the chip's
    // synthesizer dialog writes its boxes.
    virtual kxeval::FrequencyLabels frequencyLabels() const;
    virtual kxeval::Messages returnFromSynth();
    virtual kxeval::Messages calculateAndReturnUnseen();
    // The Gaussian dialog as the modulation list runs it: shown, or during an
    // import its Calculate and Update without showing it.
    kxeval::Messages runGaussian();
    void applyModulationView(const kxr8853::ModulationView& view);
    // What a synthesizer calculation and the demodulator dialog's load left,
    // onto their windows and the front panel.
    void showSynthResult(const kxeval::SynthResult& result);
    void showDemodLoad(const kxr8853::DemodLoad& load);

    kxr8853::Model model_;
    bool importing_ = false;
};

}  // namespace kxr8853ui
