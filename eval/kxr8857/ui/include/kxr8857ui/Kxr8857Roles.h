// The KXR8857 program's role procedures and front-panel handlers over the
// Qt-free register model. The KXR8857 program uses them as they are; its
// variants derive from this class and override the roles they change.
#pragma once

#include <optional>
#include <string>

#include "kxr8857/dispatcher.h"
#include "kxr8857/ifcal.h"
#include "kxr8857/kxr8857_layout.h"
#include "kxeval/messages.h"
#include "kxr8857/shared_values.h"
#include "kxr8857/synth.h"
#include "kxr8857ui/Kxr8857Forms.h"
#include "kxtrxui/TransceiverProgram.h"

namespace kxr8857ui {

class Kxr8857Main;

class Kxr8857Roles : public kxtrxui::TransceiverProgram {
public:
    // The transceiver forms plus this family's own windows.
    using Forms = Kxr8857Forms;
    void attach(kxeval::EvalForms& forms) override;
    explicit Kxr8857Roles(const kxr8857::RegisterLayout& layout);

    kxeval::RegisterModelBase& registerModel() override { return model_; }
    // The family's panel, Kxr8857Main. Final: every program of the family has
    // that panel, so panel() and Kxr8857Forms::main() may take it as its type.
    std::unique_ptr<kxtrxui::Main> createPanel(kxtrxui::EvalForms& forms) final;

    void assembleRegisters() override;
    void writeRegister() override;
    void initialiseBoard() override;
    void initialiseFrontPanel() override;
    void showFrequencies() override;
    void synthLoad() override;
    void synthCalculate() override;
    void synthReturn() override;
    void synthUpdateF(int direction) override;
    void synthDivideBy2Toggled(bool on) override;
    void fskDevChange() override;
    void datarateChange() override;
    void demodLoad() override;
    void updateClockout() override;

    // The receiver dialogs (Kxr8857ReceiverRoles.cpp); demodLoad is theirs too.
    void demodDiscrimChosen(int index) override;
    void demodKUp() override;
    void demodKDown() override;
    void demodKReset() override;
    void demodBandwidthChanged() override;
    void demodLockModeChosen(int index) override;
    void afcLoad() override;
    void afcToggled(bool on) override;
    void afcKiChosen(int index) override;
    void afcKpChosen(int index) override;
    void afcRangeChanged() override;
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
    void swdDplChanged() override;
    void swdLengthChosen(int index) override;
    void swdErrorsChanged() override;
    void swdPatternChanged() override;
    void swdReturn() override;

    void interfaceChosen(int index) override;
    void vcoChosen(int index) override;
    void rxChosen(bool rxSelected) override;
    void txChosen(bool txSelected) override;
    void icpChosen(int index) override;
    void crystalToggled(bool on) override;
    void synthToggled(bool on) override;
    void vcoToggled(bool on) override;
    void paToggled(bool on) override;
    void modulationChosen(int index) override;
    void demodChosen(int index) override;
    void ifbwChosen(int index) override;
    void detectorChosen(int index) override;
    void pathMemoryChosen(int index) override;
    void alphaChosen(int index) override;
    void testDataChosen(int index) override;
    void paLevelChanged(int position) override;

    void testModesLoad() override;
    void testRssiChecked(bool on) override;
    void testSlicerChosen(int index) override;
    void testDacChecked(bool on) override;
    void testDacGainChanged(int gain) override;
    void testModesReturn() override;

    // The MUXOUT, clock-out, bias and PA ramp windows (Kxr8857DialogRoles.cpp).
    void muxLoad() override;
    void updateMux() override;
    void clockOutLoad() override;
    void biasLoad() override;
    void vcoAdjustChanged(int v) override;
    void vcoBiasChanged(int v) override;
    void xtalBiasChanged(int v) override;
    void paBiasChanged(int v) override;
    void mixerLinearityChosen(int index) override;
    void paRampLoad() override;
    void paRampChosen(int index) override;
    void paRampTest(kxtrx::PaTest test) override;
    void paRampReturn() override;

    // The readback and calibration windows (Kxr8857CalibrationRoles.cpp).
    void readbackLoad() override;
    void readbackKindChosen(int index) override;
    void readbackRead() override;
    void readbackAdcToggled(bool on) override;
    void ifCalLoad() override;
    void ifCalBoxChanged(kxtrxui::IfCalBoxId box) override;
    void ifCalAutoCalculate() override;
    void ifCalCoarse() override;
    void ifCalFine() override;
    void ifCalWorkaround() override;
    void ifCalAdjustChanged(int position) override;
    void ifCalUpdateRegister5() override;
    void irCalUpdateRf() override;
    void irCalStart() override;
    // ReadIrRssi: one RSSI readback, rounded to 0.1 dB; nothing when it did not
    // reach the board.
    std::optional<double> readIrRssi();
    int readbackType() const { return readbackType_; }
    // The files (Kxr8857FileRoles.cpp).
    void writeHostIni(const std::string& path, bool withMacDefaults) override;
    void exportSettings(const std::string& path) override;
    void importSettings(const std::string& path) override;

    // State the windows and tests read.
    const kxr8857::RegisterModel& model() const { return model_; }
    kxr8857::RegisterModel& model() { return model_; }
    const kxr8857::SharedValues& values() const { return values_; }
    bool testDacOn() const { return testDacOn_; }

protected:
    // The forms this program was attached to, with the family's windows.
    Kxr8857Forms& familyForms() { return *familyForms_; }
    // The front panel with the family's controls.
    Kxr8857Main& panel();
    // What the modulation list shows for entry `index` (0 to 7).
    virtual kxtrxui::ModulationView modulationView(int index) const;
    // The shared values' power-on state.
    virtual kxr8857::SharedValues powerOnValues() const;
    // What Calculate and the F buttons do on this chip.
    virtual const kxr8857::SynthRule& synthRule() const { return kxr8857::kxr8857SynthRule(); }
    // The synthesizer window's diagram boxes after a calculation or F step
    // (a program whose window has the diagram shows them).
    virtual void showSynthDiagram(const kxr8857::SynthDisplay& /*display*/) {}
    // The demodulator window's warning for a discriminator setting above 660.
    virtual std::string_view discriminatorWarning() const;
    // How Do Fine Cal checks the calibration window's boxes.
    virtual kxr8857::FineCalRule fineCalRule() const { return {}; }
    // Fills the calibration window's dwell box, its time labels and the tone
    // boxes from the register 6 fields (each box raising its handler).
    void showIfCalFields();
    // The last calibration's outcome: its messages and Command10's caption.
    void showCalibrationResult(const kxr8857::CalibrationResult& result);
    kxr8857::CalibrationPorts calibrationPorts();

    // Mirrors a caption onto its window; touching the test modes window's R15
    // label loads that window the first time.
    void refreshCaption(int reg) override;
    void select(int selector) { setSelector(selector); }
    void setField(kxr8857::F field, std::int64_t value);
    // A list index or toggle state into a field, then assembly.
    void listThenAssemble(kxr8857::F field, int value);
    // Assembly, then R2 to the board.
    void writeR2();
    // The deviation box's change with its character rule given (an import
    // lifts it so that a longer deviation reaches R2).
    void applyDeviationBox(std::size_t maxChars);

    kxr8857::RegisterModel model_;
    kxr8857::SharedValues values_;
    bool testDacOn_ = false;
    int testDacGain_ = 0;
    bool lastWriteReached_ = false;   // the last writeRegister() reached the board
    int readbackType_ = 0;            // the decoding of the next readback
    bool readbackKindChosen_ = false; // a kind was chosen since the program started

private:
    Kxr8857Forms* familyForms_ = nullptr;
    void applySynthDisplay(const kxr8857::SynthDisplay& display);
    bool synthOutcome(const kxr8857::SynthResult& result);

};

}  // namespace kxr8857ui
