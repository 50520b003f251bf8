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

    // The KXR8857 family's controls: interface and VCO lists, charge pump
    // list, crystal toggle, Synth/VCO/PA toggles, raised cosine alpha, 3FSK
    // detector and Viterbi path memory, post-demod bandwidth, PA Ramp
    // Testing, Test Modes and the IBM Thinkpad help.
    void addKxr8857Controls();
    // The internal test data list of the modulation frame.
    void addTestDataList();
    // The AFC and IF Filter Cal buttons of the advanced receive frame.
    void addAfcAndIfCalButtons();
    // The power-down toggles with their headings above them; the bias
    // button goes under them, as wide as they are.
    void addPowerToggles(const std::vector<std::pair<QLabel*, QWidget*>>& headedToggles);

    // ---- "Mode"
    QComboBox* cmbInterface = nullptr;
    QComboBox* cmbVCO = nullptr;
    QRadioButton* optRx;
    QRadioButton* optTx;
    // ---- "PLL Options"
    kx::forms::ClickLabel* lblcrystal;
    kx::forms::ClickLabel* lblpfd_freq;
    kx::forms::ClickLabel* lblvcofreq;
    QPushButton* cmdSynthform;
    QComboBox* cmbIcp = nullptr;
    // ---- "Features"
    kx::forms::Toggle* TogCrystal = nullptr;
    kx::forms::ClickLabel* LblMuxOut;
    kx::forms::ClickLabel* LblClockout;
    // ---- " PowerDown/Bias Currents"
    kx::forms::Toggle* Toggle1 = nullptr;
    kx::forms::Toggle* Toggle2 = nullptr;
    kx::forms::Toggle* Toggle3 = nullptr;
    QPushButton* cmdAdvanced;
    // ---- "Modulation"
    QGroupBox* FrFSK;
    QComboBox* cmbModulation;
    QLineEdit* TxtFSKdev;
    QLabel* Lblfskdev;
    QLineEdit* txtDatarate;
    QLabel* lblRxCLK;
    QComboBox* Combo1 = nullptr;
    QComboBox* cmbTestdata = nullptr;
    QComboBox* cmbDemod;
    QComboBox* cmbIFBW;
    QLabel* lblDemodBW = nullptr;
    QComboBox* cmb3FSKDetect = nullptr;
    QComboBox* cmbVPathMem = nullptr;
    QLabel* lbl3FSKDetect = nullptr;
    QLabel* lblVPathMem = nullptr;
    QPushButton* Command2;
    QLabel* Label23;   // rate label
    QLabel* Label36_2; // rate unit
    QLabel* Label26;   // deviation label
    // ---- "Power Amplifier"
    QGroupBox* FrFSKpower;
    QScrollBar* HScroll2;
    QLabel* LblFSKpower;
    QPushButton* cmdPARamp = nullptr;
    // ---- "Advanced Receive Features"
    QPushButton* Command8 = nullptr;
    QPushButton* Command9;
    QPushButton* Command10 = nullptr;
    QPushButton* Command11;
    QPushButton* Command5 = nullptr;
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
    // The button below `heading` in the advanced receive frame's column `column`.
    QPushButton* addAdvancedButton(int column, const char* heading, const char* caption, const char* name);
    // A caption and its list in the modulation frame's row `row`.
    QComboBox* addModulationList(int row, const char* caption, const char* name,
                                 const std::vector<std::string>& items);

    // The frames' grids, where a program's controls go.
    QGridLayout* modeGrid_ = nullptr;
    QGridLayout* pllGrid_ = nullptr;
    QGridLayout* featuresGrid_ = nullptr;
    QGridLayout* powerGrid_ = nullptr;
    QGridLayout* modulationGrid_ = nullptr;
    QGridLayout* paGrid_ = nullptr;
    QGridLayout* advancedGrid_ = nullptr;

    TransceiverProgram& program_;
    EvalForms& forms_;
};

}  // namespace kxtrxui
