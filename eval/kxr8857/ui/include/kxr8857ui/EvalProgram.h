// The role interface of the transceiver evaluation programs. The shared windows
// (front panel, synthesizer, test modes, ...) never name a chip: every handler
// that depends on the chip's register model calls the program it is built into
// through this interface. A program variant overrides the roles it changes and
// keeps the others.
#pragma once

#include <string>
#include <vector>

#include "kxr8857/dialogs.h"

namespace kxr8857ui {

class EvalForms;

// Per-program constants the shared windows show.
struct ProgramConstants {
    std::string title;       // window caption and message box caption
    std::string deviceName;  // the "Device In Use" label
    std::string revisionMenu;  // the Help menu's about entry
    std::vector<std::string> boardList;
    std::vector<std::string> interfaceItems;
    std::vector<std::string> vcoItems;
    std::vector<std::string> icpItems;
    std::vector<std::string> modulationItems;
    std::vector<std::string> demodItems;
    std::vector<std::string> ifbwItems;
    std::vector<std::string> detectItems;
    std::vector<std::string> pathMemItems;
    std::vector<std::string> alphaItems;
    std::vector<std::string> testDataItems;
    std::vector<std::string> slicerItems;  // test modes window
    int paLevelMax = 63;
    int paLevelDesign = 48;
    std::string paLowEnd;   // label at the PA slider's left end
    std::string paHighEnd;  // and at its right end
};

// What the modulation list does to the front panel for one list entry.
struct ModulationView {
    std::string frameCaption;
    std::string rateLabel;
    std::string rateUnit;
    std::string deviationLabel;
    int demodIndex = 0;
    bool alphaEnabled = false;
    bool show3fsk = false;
};

class EvalProgram {
public:
    virtual ~EvalProgram() = default;

    virtual const ProgramConstants& constants() const = 0;
    // The windows the roles act on; called once before the front panel loads.
    virtual void attach(EvalForms& forms) = 0;

    // ---- role procedures: each program supplies its own or keeps the KXR8857 one
    virtual void assembleRegisters() = 0;              // AssembleRegisters
    virtual void writeRegister() = 0;                  // WriteRegister
    virtual void initialiseBoard() = 0;                // Main.InitialiseBoard
    virtual void initialiseFrontPanel() = 0;           // Main.InitialiseFrontPanel
    virtual void synthCalculate() = 0;                 // synthform.CmdCalculate_Click
    // The F buttons: FRAC one step up (+1) or down (-1), then synthform.UpdatesynthF.
    virtual void synthUpdateF(int direction) = 0;
    virtual void datarateChange() = 0;                 // Main.txtDatarate_Change
    virtual void fskDevChange() = 0;                   // Main.TxtFSKdev_Change
    virtual void demodLoad() = 0;                      // frmDemod.Form_Load
    virtual void updateClockout() = 0;                 // UpdateClockout
    // ImportSettings: the caller has already removed surrounding quotes.
    virtual void importSettings(const std::string& path) = 0;
    virtual void exportSettings(const std::string& path) = 0;  // ExportSettings
    // WriteHostIni: into an existing link configuration file, or a new one
    // with the MAC defaults.
    virtual void writeHostIni(const std::string& path, bool withMacDefaults) = 0;

    // ---- shared procedures a variant may still replace
    virtual void showFrequencies() = 0;
    virtual void synthLoad() = 0;    // the synthesizer window's load step
    virtual void synthReturn() = 0;  // synthform.Command1_Click
    virtual void synthDivideBy2Toggled(bool on) = 0;

    // ---- current-register selector
    virtual void setSelector(int selector) = 0;
    virtual int selector() const = 0;

    // ---- front panel handlers that set register fields
    virtual void interfaceChosen(int index) = 0;
    virtual void vcoChosen(int index) = 0;
    virtual void rxChosen(bool rxSelected) = 0;
    virtual void txChosen(bool txSelected) = 0;
    virtual void icpChosen(int index) = 0;
    virtual void crystalToggled(bool on) = 0;
    virtual void synthToggled(bool on) = 0;
    virtual void vcoToggled(bool on) = 0;
    virtual void paToggled(bool on) = 0;
    virtual void modulationChosen(int index) = 0;
    virtual void demodChosen(int index) = 0;
    virtual void ifbwChosen(int index) = 0;
    virtual void detectorChosen(int index) = 0;
    virtual void pathMemoryChosen(int index) = 0;
    virtual void alphaChosen(int index) = 0;
    virtual void testDataChosen(int index) = 0;
    virtual void paLevelChanged(int position) = 0;

    // ---- board connection
    virtual void connectClicked() = 0;
    virtual void boardChosen(int index) = 0;
    virtual void chipEnableToggled(bool on) = 0;
    virtual void exitProgram() = 0;

    // ---- test modes window
    virtual void testModesLoad() = 0;
    virtual void testRssiChecked(bool on) = 0;
    virtual void testSlicerChosen(int index) = 0;
    virtual void testDacChecked(bool on) = 0;
    virtual void testDacGainChanged(int gain) = 0;
    virtual void testModesReturn() = 0;

    // ---- MUXOUT and clock-out windows (UpdateClockout is with the roles above)
    virtual void muxLoad() = 0;
    virtual void updateMux() = 0;       // muxform.UpdateMux
    virtual void clockOutLoad() = 0;

    // ---- bias window (slider settings and list index)
    virtual void biasLoad() = 0;
    virtual void vcoAdjustChanged(int v) = 0;
    virtual void vcoBiasChanged(int v) = 0;
    virtual void xtalBiasChanged(int v) = 0;
    virtual void paBiasChanged(int v) = 0;
    virtual void mixerLinearityChosen(int index) = 0;

    // ---- PA ramp window
    virtual void paRampLoad() = 0;
    virtual void paRampChosen(int index) = 0;
    virtual void paRampTest(kxr8857::PaTest test) = 0;
    virtual void paRampReturn() = 0;  // before the window unloads
};

}  // namespace kxr8857ui
