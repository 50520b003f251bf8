// The transmitters' front panel ("Main Interface Page"): the shared skeleton's
// register rows, device frame and "Update All", with the modulation, PA and
// deviation frames, the PLL options, the toggles and the menus of these
// programs. The board list is not shown: the board is on the parallel port.
#pragma once

#include "kx/forms/clicklabel.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"
#include "kxevalui/EvalMain.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace kxtxui {

class TransmitterProgram;

class Main : public kxeval::EvalMain {
    Q_OBJECT
public:
    Main(TransmitterProgram& program, kxeval::EvalForms& forms);

    // The hex label of register 0-3 (lblRhex, lblNhex, lblMhex, lblFhex).
    QLabel* hexLabel(int reg) const;

    // ---- modulation
    QComboBox* cmbModulation = nullptr;
    QGroupBox* FrFSK = nullptr;
    QGroupBox* FrFSKpower = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* HScroll2 = nullptr;
    QLabel* LblFSKPowercoarse = nullptr;
    QLabel* lblFSKpowerlow = nullptr;
    QLabel* lblfskpowerhigh = nullptr;
    QLabel* LblFSKpower = nullptr;
    QLineEdit* TxtFSKdev = nullptr;
    QLabel* Lblfskdev = nullptr;
    QLabel* lblGFSK = nullptr;
    QPushButton* CmdUpdateMod = nullptr;
    QGroupBox* frASK = nullptr;
    QScrollBar* HScrollASKPA1 = nullptr;
    QScrollBar* HScrollASKFine1 = nullptr;
    QLabel* lblASKcoarse = nullptr;
    QLabel* LblASKmin = nullptr;
    QLabel* LblASKmax = nullptr;
    QLabel* Lblpower1 = nullptr;
    QLabel* Lbldata1 = nullptr;
    QPushButton* cmdASK = nullptr;
    QGroupBox* FrOOK = nullptr;
    QScrollBar* HScrollOOKPA1 = nullptr;
    QScrollBar* HScrollOOKfine1 = nullptr;
    QLabel* LblOOKcoarse = nullptr;
    QLabel* LblOOKmin = nullptr;
    QLabel* LblOOKmax = nullptr;
    QLabel* lblpower0 = nullptr;
    QLabel* Lbldata0 = nullptr;
    QPushButton* cmdpower1 = nullptr;

    // ---- PLL options and labels that open windows
    kx::forms::Toggle* togprescaler = nullptr;
    kx::forms::ClickLabel* lblvcofreq = nullptr;
    kx::forms::ClickLabel* lblpfd_freq = nullptr;
    kx::forms::ClickLabel* lblcrystal = nullptr;
    kx::forms::ClickLabel* lblchargepump = nullptr;
    kx::forms::ClickLabel* LblClockout = nullptr;
    kx::forms::ClickLabel* LblMuxOut = nullptr;
    kx::forms::ClickLabel* lblport = nullptr;

    // ---- toggles
    kx::forms::Toggle* TogPLL = nullptr;
    kx::forms::Toggle* TogOutput = nullptr;
    kx::forms::Toggle* TogClockout = nullptr;
    kx::forms::Toggle* TogVCO = nullptr;
    kx::forms::Toggle* TogCrystal = nullptr;
    kx::forms::Toggle* TogDataInvert = nullptr;
    kx::forms::Toggle* TogFastlock = nullptr;
    kx::forms::Toggle* TogLDP = nullptr;

    // ---- buttons and menus
    QPushButton* cmdR = nullptr;
    QPushButton* cmdN = nullptr;
    QPushButton* cmdmod2 = nullptr;
    QPushButton* cmdfunction = nullptr;
    QPushButton* Command1 = nullptr;  // "Registers"
    QAction* mnuGetSettings = nullptr;
    QAction* mnuSaveSettings = nullptr;
    QAction* crystalmenu = nullptr;
    QAction* muxmenu = nullptr;
    QAction* testmodesmenu = nullptr;
    QAction* registermenu = nullptr;
    QAction* portmenu = nullptr;
    QAction* convertermenu = nullptr;
    QAction* presetsmenu = nullptr;
    QAction* hoppingmenu = nullptr;
    QAction* aboutmenu = nullptr;
    QAction* mnuRev = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildFrames();
    void buildMenus();
    void connectHandlers();

    TransmitterProgram& tx_;
    bool unloading_ = false;
};

}  // namespace kxtxui
