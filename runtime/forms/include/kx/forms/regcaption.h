// Register hex caption: a label showing what the next write of a register word
// sends, light green while that word is pending (changed since it was last
// written), the written colour once written. The written colour is the system
// 3-D light colour unless a program chooses another (one uses the button face).
#pragma once

#include "kx/forms/colours.h"

#include <QLabel>

#include <cstdint>

namespace kx::forms {

class RegisterCaption : public QLabel {
    Q_OBJECT
public:
    explicit RegisterCaption(QWidget *parent = nullptr);

    // Shows an assembled word: a caption that differs from the present text turns
    // pending; an unchanged caption keeps its colour. Returns whether it changed.
    bool showAssembled(const QString &caption);
    void setPending();
    void setWritten();
    bool isPending() const { return pending_; }

    void setWrittenColour(std::uint32_t vbColourValue);
    QColor backgroundColour() const;

private:
    void applyColour();

    bool pending_ = false;
    std::uint32_t writtenColour_ = colour::Light3D;
};

}  // namespace kx::forms
