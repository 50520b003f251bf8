// kxr8879-eval: the program of the KXR8879 transmitter on the USB mother board.
// Its own front panel (Kxr8879Main), frmOtherFeatures and frmTestModes; the
// transmitters' synthesizer window (with the reference doubler and the VCO
// divider), the shared MUXOUT and clock-out windows, and the KXR8857 program's
// bias, direct register and information windows, all through their role
// interfaces. The words are reassembled after every field change and shown
// pending while they differ from the word last written to the board.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kxevalui/EvalProgram.h"
#include "kxevalui/MuxClockOut.h"
#include "kxevalui/BiasHandlers.h"
#include "kxtx/kxr8879.h"
#include "kxtxui/Windows.h"

namespace kxtxui {

class Kxr8879Main;

class Kxr8879Program : public kxeval::EvalProgram,
                       public kxeval::MuxClockOutHandlers,
                       public SynthWindowHandlers,
                       public kxeval::BiasHandlers {
public:
    Kxr8879Program();

    const kxeval::ProgramConstants& constants() const override { return constants_; }
    kxeval::RegisterModelBase& registerModel() override { return model_; }
    kxtx::Kxr8879Fields& fields() { return model_.fields; }

    void attach(kxeval::EvalForms& forms) override;
    std::unique_ptr<kxeval::EvalMain> createMain(kxeval::EvalForms& forms) override;
    Kxr8879Main& panel();

    // ---- the frame
    void initialiseBoard() override;      // Main Form_Load
    void initialiseFields();
    void initialiseFrontPanel() override;  // InitialisePanel
    void showFrequencies() override;
    void assembleRegisters() override;     // Main.fnGuiWrite
    void writeRegister() override;
    void targetInitialised() override;
    void boardChosen(int index) override;
    void chipEnableToggled(bool on) override;

    // ---- modulation, PA and deviation
    void cmbModulation_Click(int index);
    void TxtFSKdev_Change();
    void FnUpdateGaussian();
    void gaussianListClicked();  // cmbModCtrl and cmbIndexCount
    void txtDivider_Change();
    void HScroll2_Change(int value);
    void HScrollASKFine1_Change(int value);
    void cmbIcp_Click(int index);
    // The front panel's toggles: a field and its value when on and off.
    void setFlag(kxtx::Kxr8879Field field, bool on, int onValue, int offValue);

    // ---- frmOtherFeatures and frmTestModes
    void otherFeaturesLoad();
    void dataInvertToggled(bool on);
    void testModeWrite(int mode);

    // ---- synthform
    SynthWindowView synthView() const override;
    void synthLoad() override;
    bool synthCalculate_Click() override;
    void synthStepF(int direction) override;
    void synthDoublerClicked(bool checked) override;
    void synthVcoDivideChosen(int index) override;

    // ---- muxform and frmClockOut
    kxeval::MuxWindowView muxView() const override;
    void muxLoad() override;
    void updateMux() override;
    void muxReturn() override;
    kxeval::ClockOutWindowView clockOutView() const override;
    void clockOutLoad() override;
    void clockOutTurned() override { updateClockout(); }
    void clockOutReturn() override {}
    void updateClockout() override;

    // ---- frmPowerdown
    void biasLoad() override;
    void vcoAdjustChanged(int v) override;
    void vcoBiasChanged(int v) override;
    void xtalBiasChanged(int) override {}
    void paBiasChanged(int v) override;
    void mixerLinearityChosen(int) override {}

    // ---- files
    void importSettings(const std::string& path) override;
    void exportSettings(const std::string& path) override;

    // ---- state the tests read
    float rfMHz() const { return rf_; }
    float pfdMHz() const { return pfd_; }
    float crystalMHz() const { return crystal_; }
    int rawR() const { return rawR_; }
    int rawN() const { return rawN_; }
    int rawF() const { return rawF_; }
    int doublerFactor() const { return doubler_; }
    std::uint32_t lastWritten(int reg) const { return lastWritten_[static_cast<std::size_t>(reg & 3)]; }

private:
    bool updateSynthF(int rawR, int rawN, int rawF, float pfd, float crystal);
    void markAllPending();

    kxeval::ProgramConstants constants_;
    kxeval::RegisterModelOf<kxtx::Kxr8879Field> model_;
    std::array<std::uint32_t, 4> lastWritten_{};
    bool firstLoad_ = false;
    float rf_ = 0;
    float pfd_ = 0;
    float crystal_ = 0;
    int rawR_ = 0;
    int rawN_ = 0;
    int rawF_ = 0;
    int doubler_ = 1;
};

}  // namespace kxtxui
