// The MUXOUT window: one option button per option the program describes, a
// return button and, where the program has one, "Load Now". What a choice does
// is the program's (MuxClockOutHandlers).
#pragma once

#include <vector>

#include "kx/forms/form.h"

class QPushButton;
class QRadioButton;

namespace kxeval {

class EvalForms;
class MuxClockOutHandlers;

class muxform : public kx::forms::Form {
    Q_OBJECT
public:
    muxform(MuxClockOutHandlers& handlers, EvalForms& forms);

    void Form_Load() override;
    void UpdateMux();
    void Command1_Click();
    void Command3_Click();

    // One per option, in the program's order, named "lblmux<code>".
    std::vector<QRadioButton*> lblmux;
    std::vector<int> codes;  // codes[i] is lblmux[i]'s MUXOUT code
    // The option buttons' own container: clearing it leaves none selected.
    QWidget* options = nullptr;
    QPushButton* Command1 = nullptr;  // return
    QPushButton* Command3 = nullptr;  // "Load Now", when the program has it

    // The option with that code, or nullptr.
    QRadioButton* option(int code) const;
    // The code of the selected option, or -1 with none selected.
    int selectedCode() const;
    // Selects the option with that code, or none when no option has it.
    void selectCode(int code);

private:
    MuxClockOutHandlers& handlers_;
};

}  // namespace kxeval
