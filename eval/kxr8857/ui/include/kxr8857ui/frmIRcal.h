// The image-rejection calibration window ("IR Calibration"). Only Main's
// ShowIRcal() shows it; no menu or button of the program leads there.
#pragma once

#include "kx/forms/form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace kxtrxui {
class EvalForms;
class TransceiverProgram;
}  // namespace kxtrxui

namespace kxr8857ui {

class frmIRcal : public kx::forms::Form {
    Q_OBJECT
public:
    frmIRcal(kxtrxui::TransceiverProgram& program, kxtrxui::EvalForms& forms);

    QComboBox* cmbCalsrc = nullptr;
    QComboBox* cmbMode = nullptr;
    QScrollBar* sclOversample = nullptr;
    QCheckBox* Check1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* txtGainInit = nullptr;
    QLineEdit* txtPhaseInit = nullptr;
    QLineEdit* txtIter = nullptr;
    QLineEdit* txtSubopt = nullptr;
    QPushButton* Command1 = nullptr;  // Update RF
    QLineEdit* Text2 = nullptr;       // RF channel frequency
    QLineEdit* Text3 = nullptr;       // image frequency
    QPushButton* cmdStartCal = nullptr;
    QLineEdit* txtRSSIbest = nullptr;
    QLineEdit* txtGainbest = nullptr;
    QLineEdit* txtPhasebest = nullptr;
    QLineEdit* txtAttempts = nullptr;
    QLineEdit* txtGaincur = nullptr;
    QLineEdit* txtPhasecur = nullptr;
    QLineEdit* txtItercur = nullptr;

private:
    kxtrxui::TransceiverProgram& program_;
};

}  // namespace kxr8857ui
