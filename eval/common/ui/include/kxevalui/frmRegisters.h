// The direct register window ("Directly Program Registers"): a box and an
// Update button per register. An Update sends its box's word to the board
// link unchanged, past the register fields: no field, caption, colour or
// selector changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kx/forms/form.h"
#include "kxevalui/RegisterWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kxeval {

class EvalForms;
class EvalProgram;

class frmRegisters : public kx::forms::Form {
    Q_OBJECT
public:
    // The transceivers' sixteen boxes; an Update button hands its box's text
    // to `update` (the program's role).
    using UpdateRole = std::function<void(int n, const std::string& boxText)>;
    frmRegisters(EvalProgram& program, EvalForms& forms, const RegisterWindowParts& parts, UpdateRole update);
    frmRegisters(EvalProgram& program, EvalForms& forms, DirectRegisterView view);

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
    QPushButton* cmdUpdateAll = nullptr;  // with DirectRegisterView::updateAll
    QPushButton* Command1 = nullptr;  // the fixed-word button, when the program has it

private:
    EvalProgram& program_;
    EvalForms& forms_;
    std::optional<DirectRegisterView> view_;  // none: the transceivers' sixteen boxes
    RegisterWindowParts parts_;  // the transceivers' presets and fixed word
    UpdateRole update_;          // their Update buttons go through the program's role
};

}  // namespace kxeval
