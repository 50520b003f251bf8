// The readback window ("KXR8857 Readback"): reads one of the chip's internal
// quantities through register 7 and shows it raw and decoded.
#pragma once

#include "kx/forms/form.h"
#include "kx/forms/clicklabel.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kxtrxui {

class EvalForms;
class TransceiverProgram;

class frmReadback : public kx::forms::Form {
    Q_OBJECT
public:
    frmReadback(TransceiverProgram& program, EvalForms& forms);

    void Form_Load() override;
    void Command2_Click();
    // Grows the window, when a reading's lines need it, so that every wrapped
    // line shows.
    void fitTexts();

    QComboBox* cmbReadback = nullptr;
    QPushButton* cmdReadback = nullptr;
    QLabel* lblReadbackDisplay = nullptr;
    QLabel* lblReadbackSpecificDisplay = nullptr;
    QLabel* Label2 = nullptr;  // null with the gain correction lines
    QLabel* Label3 = nullptr;
    // The RSSI ADC level line, named as the program's constants say: Label4
    // or Label123 point at it (the other stays null).
    QLabel* adcLevel = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label123 = nullptr;
    // With the gain correction and ADC value lines: Label4 and Label8 hold
    // them, and the gain and level lines above are null.
    QLabel* Label8 = nullptr;
    QLabel* Label5 = nullptr;
    QGroupBox* ADC_Status = nullptr;
    kx::forms::Toggle* Tog_ADC_Enable = nullptr;
    QPushButton* Command2 = nullptr;

private:
    TransceiverProgram& program_;
};

}  // namespace kxtrxui
