// The MUXOUT window ("Muxout Options"): one option button per MUXOUT code.
// Choosing an option changes nothing until Return runs UpdateMux.
#pragma once

#include <array>

#include "kx/forms/form.h"

#include "kxr8857/dialogs.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace kxr8857ui {

class EvalForms;
class TransceiverProgram;

class muxform : public kx::forms::Form {
    Q_OBJECT
public:
    muxform(TransceiverProgram& program, EvalForms& forms);

    void Form_Load() override;
    // The role procedure: the selected option into the MUXOUT field.
    void UpdateMux();
    void Command1_Click();

    // lblmux[code], named "lblmux0" to "lblmux7".
    std::array<QRadioButton*, kxr8857::kMuxCodes> lblmux{};
    // The option buttons' own container: clearing it leaves none selected.
    QWidget* options = nullptr;
    QPushButton* Command1 = nullptr;

private:
    TransceiverProgram& program_;
};

}  // namespace kxr8857ui
