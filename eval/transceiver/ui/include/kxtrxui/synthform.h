// The synthesizer window ("RF Output Frequency"). Its handlers call the
// program's synthesizer roles; the window holds the entry boxes and result
// labels those roles read and fill. However it goes (Return or its close box)
// it goes as by Return.
#pragma once

#include "kx/forms/form.h"

#include "kx/forms/clicklabel.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kxtrxui {

class EvalForms;
class TransceiverProgram;

class synthform : public kx::forms::Form {
    Q_OBJECT
public:
    synthform(TransceiverProgram& program, EvalForms& forms);

    void Form_Load() override;
    void CmdCalculate_Click();
    void Command1_Click();
    void CmdFup_Click();
    void cmdfdown_Click();
    // Shows or hides the note on the divide-by-2 (when the window has one);
    // the window grows or shrinks so that every line of it shows.
    void showNote(bool visible);

    QLabel* Label1;
    QLabel* Label5;
    QLineEdit* txtVCOout1;
    QLineEdit* txtpfd1;
    QLineEdit* TxtCrystal1;
    QGroupBox* frmVCOdiv2;
    kx::forms::Toggle* lblVCOdiv2;
    QPushButton* CmdCalculate;
    QPushButton* Command1;
    QToolButton* CmdFup;
    QToolButton* cmdfdown;
    QLabel* LblR;
    QLabel* LblN;
    QLabel* LblF;
    QLabel* Label9;
    QLabel* Label7;
    QLabel* Label3;
    QLabel* lblHeading;
    QLabel* lblRxLO;
    QLabel* Label6;
    QLabel* LblActualChnFreq;
    // The "Note on Divide by 2" (null in a program without it).
    QGroupBox* Note = nullptr;
    QLabel* NoteText = nullptr;
    QLabel* Label4;
    // The program's diagram under the controls (null when it has none).
    QWidget* Picture2 = nullptr;
    // The synthesizer frequency box of the programs whose window has it.
    QLineEdit* Text1 = nullptr;

private:
    TransceiverProgram& program_;
    EvalForms& forms_;
};

}  // namespace kxtrxui
