// The IF filter calibration window ("IF Filter Calibration"): coarse, fine and
// manual calibrations, the fine-cal workaround and their settings.
#pragma once

#include "kx/forms/form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace kxtrxui {
class EvalForms;
class TransceiverProgram;
}  // namespace kxtrxui

namespace kxr8857ui {

class frmIFCal : public kx::forms::Form {
    Q_OBJECT
public:
    frmIFCal(kxtrxui::TransceiverProgram& program, kxtrxui::EvalForms& forms);

    void Form_Load() override;
    void Command2_Click();

    QLineEdit* Text1 = nullptr;  // dwell time
    QLabel* Label8 = nullptr;    // tone calibration time (ms)
    QLabel* Label10 = nullptr;   // total fine calibration time (ms)
    QLineEdit* Text2 = nullptr;  // upper tone divider
    QLabel* Label13 = nullptr;   // upper tone (kHz)
    QLineEdit* Text3 = nullptr;  // lower tone divider
    QLabel* Label14 = nullptr;   // lower tone (kHz)
    QPushButton* Command3 = nullptr;  // Do Coarse Cal
    QPushButton* Command1 = nullptr;  // Do Fine Cal
    // The parts a program may leave out (then null).
    QPushButton* Command4 = nullptr;  // Auto Calculate
    QPushButton* Command6 = nullptr;  // Do Workaround for Fine Cal
    QScrollBar* scrollIFadjust = nullptr;
    QLabel* Label18 = nullptr;
    QPushButton* Command5 = nullptr;  // Update Register 5
    QPushButton* Command2 = nullptr;  // Return

private:
    kxtrxui::TransceiverProgram& program_;
};

}  // namespace kxr8857ui
