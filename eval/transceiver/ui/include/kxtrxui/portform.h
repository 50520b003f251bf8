// The port choice window of the transceiver programs, which nothing in these
// programs opens.
#pragma once

#include "kx/forms/form.h"

class QPushButton;
class QRadioButton;

namespace kxeval {
class EvalForms;
}

namespace kxtrxui {

class portform : public kx::forms::Form {
    Q_OBJECT
public:
    explicit portform(kxeval::EvalForms& forms);
    QRadioButton* optLPT1 = nullptr;
    QRadioButton* optLPT2 = nullptr;
    QRadioButton* optPRN = nullptr;
    QPushButton* Command1 = nullptr;  // "Load Now": no action
    QPushButton* Command2 = nullptr;
};

}  // namespace kxtrxui
