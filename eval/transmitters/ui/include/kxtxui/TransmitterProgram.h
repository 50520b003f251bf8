// The program of the parallel-port transmitter evaluation boards. One class
// serves the three builds; a build is its kxtx::TxBuild (power-on fields,
// panel values and design texts), given by the TxProgram<build> it runs as.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kxeval/parport_board.h"
#include "kxevalui/EvalProgram.h"
#include "kxevalui/MuxClockOut.h"
#include "kxtx/tx_model.h"
#include "kxtxui/Windows.h"

namespace kxtxui {

class Main;

class TransmitterProgram : public kxeval::EvalProgram,
                           public kxeval::MuxClockOutHandlers,
                           public SynthWindowHandlers {
public:
    explicit TransmitterProgram(const kxtx::TxBuild& build);

    const kxeval::ProgramConstants& constants() const override { return constants_; }
    kxeval::RegisterModelBase& registerModel() override { return model_; }
    const kxtx::TxBuild& build() const { return build_; }
    kxtx::TxFields& fields() { return model_.fields; }

    void attach(kxeval::EvalForms& forms) override;
    std::unique_ptr<kxeval::EvalMain> createMain(kxeval::EvalForms& forms) override;
    Main& panel();

    // ---- the frame
    // Main Form Load: the claiming rule, then (once) InitialiseFields.
    void initialiseBoard() override;
    void initialiseFields();
    void initialiseFrontPanel() override;  // InitialisePanel
    void showFrequencies() override;
    // No words are kept between writes: a word is summed when it is written.
    void assembleRegisters() override {}
    void writeRegister() override;
    // Exit: ends at once; the claim goes with the process.
    void exitProgram() override;
    // Main Form Unload: releases the port, then ends.
    void formUnload();

    // ---- front panel handlers
    void cmbModulation_Click(int index);
    void fskCoarseChanged(int coarse);  // HScroll1
    void fskFineChanged(int fine);      // HScroll2
    void askCoarseChanged(int coarse);  // HScrollASKPA1
    void askFineChanged(int fine);      // HScrollASKFine1
    void data0CoarseChanged(int coarse);  // HScrollOOKPA1
    void data0FineChanged(int fine);      // HScrollOOKfine1
    void TxtFSKdev_LostFocus();
    void dataInvertToggled(bool on);
    void setFlag(kxtx::TxField field, bool on, int onValue, int offValue);

    // ---- synthform
    void synthLoad() override;
    // Calculate: false when the entry check or the divides refused.
    bool synthCalculate_Click() override;
    void synthStepF(int direction) override;
    void synthLoadNow() override;

    // ---- frmChargePump
    void chargePumpLoad();
    void UpdateChargePump();
    void chargePumpReturn();
    void chargePumpLoadNow();

    // ---- muxform and frmClockOut
    kxeval::MuxWindowView muxView() const override;
    void muxLoad() override;
    void updateMux() override;
    void muxLoadNow() override;
    void muxReturn() override {}
    kxeval::ClockOutWindowView clockOutView() const override;
    void clockOutLoad() override;
    void clockOutTurned() override;
    void clockOutLoadNow() override;
    void clockOutReturn() override {}

    // ---- TestModesNEW
    void testModeChosen(int index);
    void sigmaDeltaChosen(int index);
    void testModesLoad();

    // ---- portform
    void portLoad();
    void portOk();

    // ---- state the tests read
    const std::string& deviceName() const { return deviceName_; }
    float rfMHz() const { return rf_; }
    float pfdMHz() const { return pfd_; }
    float crystalMHz() const { return crystal_; }
    double rSet() const { return rSet_; }
    std::uint16_t portAddress() const { return portAddress_; }
    double chargePumpCurrent() const { return chargePumpCurrent_; }
    std::uint32_t currentWord() const { return currentWord_; }

private:
    void writeNow(int reg);
    // UpdatesynthF: stores and shows; false (nothing changed) when a divide
    // does not fit its field.
    bool updateSynthF(int rawR, int rawN, int rawF, std::optional<bool> vcoBand, float pfd, float crystal);

    const kxtx::TxBuild& build_;
    kxeval::ProgramConstants constants_;
    kxeval::RegisterModelOf<kxtx::TxField> model_;
    std::string deviceName_;
    bool firstLoad_ = false;
    bool exited_ = false;
    float rf_ = 0;
    float pfd_ = 0;
    float crystal_ = 0;
    double rSet_ = 0;
    std::uint16_t portAddress_ = 0;
    int data0Coarse_ = 0;
    double chargePumpCurrent_ = 0;
    std::uint32_t currentWord_ = 0;
    int synthR_ = 0;
    int synthN_ = 0;
    int synthF_ = 0;
};

// The program as one build runs it.
template <const kxtx::TxBuild& B>
class TxProgram : public TransmitterProgram {
public:
    TxProgram() : TransmitterProgram(B) {}
};

using Kxr8873Program = TxProgram<kxtx::kKxr8873>;
using Kxr8877Eb1Program = TxProgram<kxtx::kKxr8877Eb1>;
using Kxr8877Eb2Program = TxProgram<kxtx::kKxr8877Eb2>;

}  // namespace kxtxui
