// The advanced demodulator window ("Advanced Demod Settings"): the receiver
// clock dividers of R3 with their clocks, the correlator settings of R4 and the
// linear demodulator's lock mode in R12. Return reassembles the registers; the
// close box does not.
#pragma once

#include "kx/forms/form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kxtrxui {

class EvalForms;
class TransceiverProgram;

class frmDemod : public kx::forms::Form {
    Q_OBJECT
public:
    frmDemod(TransceiverProgram& program, EvalForms& forms);

    void Form_Load() override;
    void Command1_Click();

    // Dividers (display only) and the clocks behind them.
    QLineEdit* txtIFFilter = nullptr;
    QLineEdit* txtBBOffset = nullptr;
    QLineEdit* txtDemod = nullptr;
    QLineEdit* txtCDR = nullptr;
    QLineEdit* txtSeq = nullptr;
    QLabel* lblIFfilterclk = nullptr;
    QLabel* lblBBoffsetclk = nullptr;
    QLabel* lblDemodclk = nullptr;
    QLabel* lblCDRclk = nullptr;
    QLabel* lblSeqclk = nullptr;
    // Correlator.
    QGroupBox* Frame6 = nullptr;
    QComboBox* cmbdiscrim = nullptr;
    QToolButton* CmdKup = nullptr;
    QToolButton* cmdKdown = nullptr;
    QPushButton* cmdKreset = nullptr;
    QLabel* Label14 = nullptr;         // K
    QLabel* lblT4Frequency = nullptr;  // discriminator bandwidth
    QLabel* Label16 = nullptr;         // discriminator centre frequency
    // Post-demodulator bandwidth.
    QLineEdit* txtDemodBW = nullptr;
    QLabel* lblDemodBW = nullptr;
    QLabel* lblDemodBW_disp = nullptr;
    // Linear demodulator threshold.
    QComboBox* cmbLockmode = nullptr;
    // The discriminator setting box of the programs without the correlator frame.
    QLineEdit* txtT4delay = nullptr;
    QPushButton* Command1 = nullptr;

private:
    TransceiverProgram& program_;
};

}  // namespace kxtrxui
