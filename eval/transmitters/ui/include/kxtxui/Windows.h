// The transmitters' own windows: the synthesizer, the charge-pump setting,
// the test modes, the port choice and the two information windows. The MUXOUT
// and clock-out windows are the shared ones (kxevalui).
#pragma once

#include <array>

#include <QString>

#include "kx/forms/form.h"
#include "kxtx/tx_calc.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kx::forms {
class Selector;
}

namespace kxeval {
class EvalForms;
}

namespace kxtxui {

class TransmitterProgram;

// What a program's synthesizer window shows besides its boxes and results.
struct SynthWindowView {
    QString rfCaption = QStringLiteral("Enter the desired VCO output frequency (MHz):");
    QString pfdCaption = QStringLiteral("Enter the desired pfd reference frequency (MHz):");
    QString crystalCaption = QStringLiteral("Enter the Crystal Frequency (MHz)");
    QString note = QStringLiteral(
        "Calculate values first , and use the Load Now button to update the KXR8873 with new values");
    QString returnCaption = QStringLiteral("Return to front panel");
    bool loadNow = true;            // "Load Now !"
    bool doublerAndDivider = false; // the reference doubler box and the VCO divider list
};

// The synthesizer window's handlers, implemented by each transmitter program.
class SynthWindowHandlers {
public:
    virtual ~SynthWindowHandlers() = default;
    virtual SynthWindowView synthView() const { return {}; }
    virtual void synthLoad() = 0;
    // Calculate: false when the entry check or the divides refused.
    virtual bool synthCalculate_Click() = 0;
    virtual void synthStepF(int direction) = 0;
    virtual void synthLoadNow() {}
    virtual void synthDoublerClicked(bool /*checked*/) {}
    virtual void synthVcoDivideChosen(int /*index*/) {}
};

class synthform : public kx::forms::Form {
    Q_OBJECT
public:
    synthform(SynthWindowHandlers& program, kxeval::EvalForms& forms);
    void Form_Load() override;
    // The three boxes as numbers; a refused box is emptied and focused (the
    // caller shows the messages).
    kxtx::SynthEntries checkEntries();

    QLineEdit* txtVCOout1 = nullptr;
    QLineEdit* txtpfd1 = nullptr;
    QLineEdit* TxtCrystal1 = nullptr;
    QLabel* LblN = nullptr;
    QLabel* LblF = nullptr;
    QLabel* LblR = nullptr;
    QLabel* Lblprescaler1 = nullptr;
    QPushButton* CmdCalculate = nullptr;
    QPushButton* cmdloadnow = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* CmdFup = nullptr;
    QPushButton* cmdfdown = nullptr;
    QCheckBox* optDoubler = nullptr;       // with doublerAndDivider
    QComboBox* cmbVCODivide = nullptr;     // with doublerAndDivider

private:
    SynthWindowHandlers& program_;
};

class frmChargePump : public kx::forms::Form {
    Q_OBJECT
public:
    frmChargePump(TransmitterProgram& program, kxeval::EvalForms& forms);
    void Form_Load() override;

    kx::forms::Selector* SelChargepump = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command3 = nullptr;  // "Load Now"
    QPushButton* Command1 = nullptr;  // return

private:
    TransmitterProgram& program_;
};

class TestModesNEW : public kx::forms::Form {
    Q_OBJECT
public:
    TestModesNEW(TransmitterProgram& program, kxeval::EvalForms& forms);
    void Form_Load() override;

    QComboBox* cmbRTestmodes = nullptr;
    QComboBox* cmbSDTestModes = nullptr;
    QPushButton* cmdLOADtest = nullptr;
    QPushButton* cmdReturn = nullptr;

private:
    TransmitterProgram& program_;
};

class portform : public kx::forms::Form {
    Q_OBJECT
public:
    portform(TransmitterProgram& program, kxeval::EvalForms& forms);
    void Form_Load() override;

    std::array<QRadioButton*, 3> options() const { return {Option1, Option2, Option3}; }
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QPushButton* Command1 = nullptr;  // OK
    QPushButton* Command2 = nullptr;  // Cancel
    QPushButton* Command3 = nullptr;  // hidden, as OK

private:
    TransmitterProgram& program_;
};

// A fixed text with one button that closes the window (registerform, revform).
class TextWindow : public kx::forms::Form {
    Q_OBJECT
public:
    TextWindow(kxeval::EvalForms& forms, const char* name, const QString& title, const QString& heading,
               const QString& text, const char* buttonName, const QString& buttonTip);
    QPushButton* okButton = nullptr;
};

}  // namespace kxtxui
