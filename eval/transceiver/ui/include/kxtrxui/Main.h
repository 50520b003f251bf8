// The front panel. Its handlers read the control and hand the change to the
// program's role procedures; the window keeps no register state of its own
// beyond the captions, which are the record of what the next write sends.
#pragma once

#include "kxevalui/EvalMain.h"
#include "kx/forms/clicklabel.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"

#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace kxtrxui {

class EvalForms;
class TransceiverProgram;

// The transceiver front panel: the shared skeleton (menus, register rows,
// board frame) with the frames every transceiver program has. A program's
// panel adds its own controls to them with the add... functions; a control a
// program does not add is not built and its pointer stays null.
class Main : public kxeval::EvalMain {
    Q_OBJECT
public:
    Main(TransceiverProgram& program, EvalForms& forms);

    // ---- "Mode"
    QRadioButton* optRx;
    QRadioButton* optTx;
    // ---- "PLL Options"
    kx::forms::ClickLabel* lblcrystal;
    kx::forms::ClickLabel* lblpfd_freq;
    kx::forms::ClickLabel* lblvcofreq;
    QPushButton* cmdSynthform;
    // ---- "Features"
    kx::forms::ClickLabel* LblMuxOut;
    kx::forms::ClickLabel* LblClockout;
    // ---- " PowerDown/Bias Currents"
    QPushButton* cmdAdvanced;
    // ---- "Modulation"
    QGroupBox* FrFSK;
    QComboBox* cmbModulation;
    QLineEdit* TxtFSKdev;
    QLabel* Lblfskdev;
    QLineEdit* txtDatarate;
    QLabel* lblRxCLK;
    QComboBox* cmbTestdata = nullptr;
    QComboBox* cmbDemod;
    QComboBox* cmbIFBW;
    QPushButton* Command2;
    QLabel* Label23;   // rate label
    QLabel* Label36_2; // rate unit
    QLabel* Label26;   // deviation label
    // ---- "Power Amplifier"
    QGroupBox* FrFSKpower;
    QScrollBar* HScroll2;
    QLabel* LblFSKpower;
    // ---- "Advanced Receive Features"
    QPushButton* Command8 = nullptr;
    QPushButton* Command9;
    QPushButton* Command10 = nullptr;
    QPushButton* Command11;
    // ---- "Update Registers!"
    kx::forms::RegisterCaption* lblNhex;
    kx::forms::RegisterCaption* lblOSChex;
    kx::forms::RegisterCaption* lblMODhex;
    kx::forms::RegisterCaption* lblRxCLKhex;
    kx::forms::RegisterCaption* lblDEMODhex;
    kx::forms::RegisterCaption* lblSyncHex;
    kx::forms::RegisterCaption* lblT4hex;
    kx::forms::RegisterCaption* lblAGC9hex;
    kx::forms::RegisterCaption* lbltest10hex;
    kx::forms::RegisterCaption* lbltest11hex;
    kx::forms::RegisterCaption* lbltest12hex;
    kx::forms::RegisterCaption* lblTFSK13hex;
    QPushButton* cmdN;
    QPushButton* cmdOsc;
    QPushButton* cmdTransmit;
    QPushButton* cmdRxClk;
    QPushButton* cmdDemod;
    QPushButton* cmdSync;
    QPushButton* cmdT4;
    QPushButton* cmdReg9;
    QPushButton* cmdReg10;
    QPushButton* cmdReg11;
    QPushButton* Command4;
    QPushButton* cmdReg13;
    // ---- under the board frame
    QPushButton* cmdReadback;
    QPushButton* Command1;
    // ---- menus
    QAction* mnuOpen;
    QAction* mnuSaveSettings;
    QAction* mnuSave;
    QAction* mnuCreatenewini;
    QAction* crystalmenu;
    QAction* muxmenu;
    QAction* mnuClockOut;
    QAction* registermenu;
    QAction* mnuReadback;
    QAction* mnuSync;
    QAction* testmenu;
    QAction* portmenu;
    QAction* mnuRevHistory;
    QAction* mnuRev;
    QAction* mnuIBM = nullptr;

    // Handlers (public so other windows and start-up can run them).
    void cmdN_Click();
    void cmdOsc_Click();
    void cmdTransmit_Click();
    void cmdRxClk_Click();
    void cmdDemod_Click();
    void cmdSync_Click();
    void cmdT4_Click();
    void cmdReg9_Click();
    void cmdReg10_Click();
    void cmdReg11_Click();
    void Command4_Click();
    void cmdReg13_Click();
    // Selects the Rx or Tx option as the R0 Rx bit stands, without running its
    // handler: what a settings file saves of the mode is then what the word holds.
    void showMode(bool rx);
    // Shows the image-rejection calibration window (frmIRcal.cpp).
    void ShowIRcal();
    // The File menu's settings and link file commands (MainFileCommands.cpp).
    void mnuOpen_Click();
    void mnuSaveSettings_Click();
    void mnuSave_Click();
    void mnuCreatenewini_Click();

protected:
    // What a program's panel adds to the shared frames, from its constructor.
    // The internal test data list of the modulation frame.
    void addTestDataList();
    // The AFC and IF Filter Cal buttons of the advanced receive frame.
    void addAfcAndIfCalButtons();
    // The power-down toggles with their headings above them; the bias
    // button goes under them, as wide as they are.
    void addPowerToggles(const std::vector<std::pair<QLabel*, QWidget*>>& headedToggles);
    // The button below `heading` in the advanced receive frame's column `column`.
    QPushButton* addAdvancedButton(int column, const char* heading, const char* caption, const char* name);
    // A caption and its list in the modulation frame's row `row`.
    QComboBox* addModulationList(int row, const char* caption, const char* name,
                                 const std::vector<std::string>& items);
    // A caption in the first column of grid `g` and its control beside it.
    static void addRow(QGridLayout* g, int row, const char* caption, QWidget* control);
    // `button` opens the window `name` (modal or beside the panel).
    void opensOnClick(QPushButton* button, const char* name, const char* caption, bool modal);

    // The frames' grids, where a program's controls go.
    QGridLayout* modeGrid_ = nullptr;
    QGridLayout* pllGrid_ = nullptr;
    QGridLayout* featuresGrid_ = nullptr;
    QGridLayout* powerGrid_ = nullptr;
    QGridLayout* modulationGrid_ = nullptr;
    QGridLayout* paGrid_ = nullptr;
    QGridLayout* advancedGrid_ = nullptr;

private:
    void buildMenus();
    QWidget* buildModeFrame();
    QWidget* buildPllFrame();
    QWidget* buildFeaturesFrame();
    QWidget* buildPowerFrame();
    QWidget* buildModulationFrame();
    QWidget* buildPaFrame();
    QWidget* buildAdvancedFrame();
    void takeRegisterRows();
    void connectHandlers();

    TransceiverProgram& program_;
    EvalForms& forms_;
};

}  // namespace kxtrxui
