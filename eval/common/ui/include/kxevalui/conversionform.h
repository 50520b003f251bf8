// The conversion calculator ("Conversion Calculator"): dBm, dB and volts.
// Holds no program state, so every evaluation program can provide it.
#pragma once

#include "kx/forms/form.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kxeval {

class EvalForms;

class conversionform : public kx::forms::Form {
    Q_OBJECT
public:
    explicit conversionform(EvalForms& forms);

    void Form_Load() override;
    void Command1_Click();  // Perform Conversion
    void Command3_Click();  // Return to Front Panel

    QLineEdit* Text1 = nullptr;  // entry
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QLineEdit* Text2 = nullptr;  // answer
    QPushButton* Command1 = nullptr;
    QPushButton* Command3 = nullptr;
    QLineEdit* txtLink = nullptr;

private:
    EvalForms& forms_;
};

}  // namespace kxeval
