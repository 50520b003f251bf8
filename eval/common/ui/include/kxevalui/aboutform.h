// The about box ("Who's behind this software ?"): who made the program. Fixed
// texts from the program's constants, no fields, no board calls, so every
// evaluation program can provide it.
#pragma once

#include "kx/forms/form.h"

class QLabel;
class QPushButton;

namespace kxeval {

class EvalForms;
struct ProgramConstants;

// The KXR8857 program's about texts, which the transmitter programs show too:
// they have none of their own.
void nameKxr8857AboutTexts(ProgramConstants& c);

class aboutform : public kx::forms::Form {
    Q_OBJECT
public:
    explicit aboutform(EvalForms& forms);
    QLabel* lblDescription = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblRevision = nullptr;  // in red
    QPushButton* Command1 = nullptr;
};

}  // namespace kxeval
