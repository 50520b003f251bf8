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
#include "kxtrxui/TransceiverProgram.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kxeval {
class EvalForms;
class EvalProgram;
}

namespace kxtrxui {

class EvalForms;
class TransceiverProgram;

// The direct register window of a program outside the transceiver family:
// its boxes (each opens with its register's caption), their labels, the
// warning, an "Update All" button, and how a box's text becomes a word
// (nothing: the box is refused with a message and nothing is sent).
struct DirectRegisterView {
    std::vector<std::string> labels;
    std::string warning;
    bool updateAll = false;
    std::function<std::optional<std::uint32_t>(std::string_view)> word;
};

class frmRegisters : public kx::forms::Form {
    Q_OBJECT
public:
    frmRegisters(TransceiverProgram& program, EvalForms& forms);
    frmRegisters(kxeval::EvalProgram& program, kxeval::EvalForms& forms, DirectRegisterView view);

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
    kxeval::EvalProgram& program_;
    kxeval::EvalForms& forms_;
    std::optional<DirectRegisterView> view_;  // none: the transceivers' sixteen boxes
    TransceiverConstants::RegisterWindowParts parts_;  // the transceivers' presets and fixed word
    TransceiverProgram* transceiver_ = nullptr;        // its Update buttons go through the program's role
};

}  // namespace kxtrxui
