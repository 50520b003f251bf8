// A program unlike the KXR8857 one, built only from the shared layer: 24-bit
// words with the address in bits 0-1, four registers, a frame of its own and a
// board list with a parallel-port and a USB entry.
#pragma once

#include <QLineEdit>
#include <QPushButton>

#include "kxevalui/EvalProgram.h"

namespace toyeval {

enum class ToyField : std::size_t { R0Level, R0Mode, R1Divider, R2Power, R3Test, Count };

const kxeval::RegisterLayout& toyLayout();

class ToyProgram : public kxeval::EvalProgram {
public:
    ToyProgram();
    const kxeval::ProgramConstants& constants() const override;
    kxeval::RegisterModelBase& registerModel() override { return model_; }
    void addFrontPanelFrames(kxeval::EvalMain& main) override;
    void initialiseFrontPanel() override;

    QLineEdit* txtLevel = nullptr;  // the toy frame's entry: R0's level field
    QPushButton* cmdRead = nullptr;  // under the board frame: opens a window
    kxeval::RegisterModelOf<ToyField> model_;
};

}  // namespace toyeval
