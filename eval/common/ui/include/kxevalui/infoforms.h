// The small information windows a program's Help menu opens (modal): the
// revision history and the laptop parallel-port help. None of them touches
// the register model.
#pragma once

#include <array>
#include <string>
#include <vector>
#include <string_view>

#include "kx/forms/form.h"

class QLabel;
class QPushButton;

namespace kxeval {

class EvalForms;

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
    // One line of a program's own history: its text, and whether it is an
    // item under a release line.
    using History = std::vector<std::pair<std::string, bool>>;
    // The history above (or the program's own, when not empty) under the
    // given frame caption.
    revform(EvalForms& forms, const std::string& frameCaption, const History& history = {});
    QLabel* lblHeading = nullptr;
    std::vector<QLabel*> lines;
    QPushButton* Command1 = nullptr;

private:
    void build(const std::string& frameCaption, const History& history);
};

class IBMhelpform : public kx::forms::Form {
    Q_OBJECT
public:
    explicit IBMhelpform(EvalForms& forms);
    QLabel* lblIntro = nullptr;
    std::array<QLabel*, 9> steps{};
};

}  // namespace kxeval
