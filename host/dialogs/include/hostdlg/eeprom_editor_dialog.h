// "Target EEPROM Editor": reads, writes and erases single words of the
// board's EEPROM. The program keeps the address and word between showings
// (state() after the dialog closes) and hands a word read back to the
// editor whose replyTo() asked for it with eepromWord().
#pragma once

#include <QLineEdit>
#include <QPushButton>

#include <cstdint>

#include "hostdlg/commands.h"
#include "hostdlg/tooltip_dialog.h"

namespace hostdlg {

struct EepromEditorState {
    std::uint16_t address = 0;
    std::uint32_t word = 0;
};

class CEepromEditorDlg : public CToolTipDlg {
    Q_OBJECT
public:
    CEepromEditorDlg(const EepromEditorState& state, HostCommands& commands, QWidget* parent = nullptr);

    const EepromEditorState& state() const { return state_; }
    // A word read from the EEPROM for this editor.
    void eepromWord(std::uint32_t word);

    QLineEdit* addressBox() const { return address_; }
    QLineEdit* dataBox() const { return data_; }
    QPushButton* button(int id) const;

protected:
    void enterPressed() override { accept(); }

private:
    EepromEditorState state_;
    HostCommands& commands_;
    QLineEdit* address_;
    QLineEdit* data_;
};

}  // namespace hostdlg
