// The small information windows of the transceiver programs: the revision
// history and the laptop parallel-port help (Help menu, modal), and the port
// choice window, which nothing in these programs opens. None of them touches
// the register model.
#pragma once

#include <array>
#include <string>
#include <vector>
#include <string_view>

#include "kx/forms/form.h"
#include "kxevalui/aboutform.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace kxeval {
class EvalForms;
}

namespace kxtrxui {

class EvalForms;

// The about box is shared with the transmitter programs (kxevalui).
using kxeval::aboutform;

// One line of the revision history: release lines stand at the left margin,
// a release's items are indented under it.
struct RevisionLine {
    std::string_view text;
    bool indented;
};
const std::array<RevisionLine, 19>& revisionLines();
const std::array<std::string_view, 9>& thinkpadSteps();

class revform : public kx::forms::Form {
    Q_OBJECT
public:
    explicit revform(EvalForms& forms);
    // A program outside the transceiver family: the history above under the
    // given frame caption.
    revform(kxeval::EvalForms& forms, const std::string& frameCaption);
    QLabel* lblHeading = nullptr;
    std::vector<QLabel*> lines;
    QPushButton* Command1 = nullptr;

private:
    void build(const std::string& frameCaption, const std::vector<std::pair<std::string, bool>>& history);
};

class IBMhelpform : public kx::forms::Form {
    Q_OBJECT
public:
    explicit IBMhelpform(kxeval::EvalForms& forms);
    QLabel* lblIntro = nullptr;
    std::array<QLabel*, 9> steps{};
};

class portform : public kx::forms::Form {
    Q_OBJECT
public:
    explicit portform(EvalForms& forms);
    QRadioButton* optLPT1 = nullptr;
    QRadioButton* optLPT2 = nullptr;
    QRadioButton* optPRN = nullptr;
    QPushButton* Command1 = nullptr;  // "Load Now": no action
    QPushButton* Command2 = nullptr;
};

}  // namespace kxtrxui
