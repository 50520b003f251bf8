// The test modes window: every control writes to the board at once. It also
// carries register 15's caption, so the first register assembly loads it.
#pragma once

#include "kx/forms/form.h"

#include "kx/forms/clicklabel.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace kxtrxui {
class EvalForms;
class TransceiverProgram;
}  // namespace kxtrxui

namespace kxr8857ui {

class frmTestModes : public kx::forms::Form {
    Q_OBJECT
public:
    frmTestModes(kxtrxui::TransceiverProgram& program, kxtrxui::EvalForms& forms);

    void Form_Load() override;
    void Command2_Click();

    QCheckBox* Check1;
    QComboBox* cmbTestList;
    QCheckBox* Check2;
    QScrollBar* VScroll1;
    QLabel* Label4;
    QLineEdit* Text1;
    kx::forms::RegisterCaption* Label2;
    QPushButton* Command2;

private:
    kxtrxui::TransceiverProgram& program_;
    kxtrxui::EvalForms& forms_;
};

}  // namespace kxr8857ui
