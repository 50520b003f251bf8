// "Send Test Data": test data typed as hex bytes or as text with escapes,
// sent to a network address or purged from the base station's queue. The
// program keeps the state between showings: it passes its copy in and takes
// state() back after the dialog closes, whichever way it closed.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>

#include "host/test_data.h"
#include "hostdlg/commands.h"
#include "hostdlg/tooltip_dialog.h"

namespace hostdlg {

// A typed character the packet cannot carry as one byte.
inline constexpr const char* kDataCodePageMessage =
    "Test data can only hold characters of the Windows-1252 (Western European) code page.";

struct SendDataState {
    std::string data;  // bytes: one a character, Windows-1252
    std::string destination = "0x06";
    bool acknowledge = true;
    int mode = host::kTextMode;  // host::kHexMode or host::kTextMode
};

class CSendDataDlg : public CToolTipDlg {
    Q_OBJECT
public:
    CSendDataDlg(const SendDataState& state, HostCommands& commands, QWidget* parent = nullptr);

    const SendDataState& state() const { return state_; }

    QLineEdit* destinationBox() const { return destination_; }
    QLineEdit* dataBox() const { return data_; }
    QRadioButton* hexButton() const { return hex_; }
    QRadioButton* textButton() const { return text_; }
    QCheckBox* acknowledgeBox() const { return ack_; }
    QPushButton* transmitButton() const { return transmit_; }
    QPushButton* purgeButton() const { return purge_; }
    QLabel* byteCount() const { return count_; }

protected:
    void enterPressed() override { accept(); }

private:
    void OnDataChange();
    void OnMode(int mode);
    void OnTransmit();
    void OnPurge();

    SendDataState state_;
    HostCommands& commands_;
    QLineEdit* destination_;
    QLineEdit* data_;
    QRadioButton* hex_;
    QRadioButton* text_;
    QCheckBox* ack_;
    QPushButton* transmit_;
    QPushButton* purge_;
    QLabel* count_;
};

// Moves a dialog to a screen position, kept inside the available desktop.
void MoveOnScreen(QWidget* dialog, int x, int y);

}  // namespace hostdlg
