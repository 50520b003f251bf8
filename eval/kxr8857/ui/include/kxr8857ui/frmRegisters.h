// The direct register window ("Directly Program Registers"): a box and an
// Update button per register. An Update sends its box's word to the board
// link unchanged, past the register fields: no field, caption, colour or
// selector changes.
#pragma once

#include <array>

#include "kx/forms/form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kxr8857ui {

class EvalForms;
class TransceiverProgram;

class frmRegisters : public kx::forms::Form {
    Q_OBJECT
public:
    frmRegisters(TransceiverProgram& program, EvalForms& forms);

    void Form_Load() override;
    // Update button n (0-15).
    void cmd_Click(int n);
    void cmdReturn_Click();
    // The extra button of the programs that have one: its fixed word.
    void Command1_Click();
    // Procedures no control reaches: every Update button in order, and the
    // register save window.
    void updateAllBoxes();
    void saveRegValues();

    std::array<QLineEdit*, 16> Text{};   // Text0 .. Text15
    std::array<QPushButton*, 16> cmd{};  // cmd0 .. cmd15
    QPushButton* cmdReturn = nullptr;
    QLabel* Label17 = nullptr;  // the warning
    QPushButton* Command1 = nullptr;  // the fixed-word button, when the program has it

private:
    TransceiverProgram& program_;
    EvalForms& forms_;
};

}  // namespace kxr8857ui
