// The KXR8879 front panel ("Main Interface Page") on the shared skeleton: the
// modulation and power amplifier frames, the PLL options, the toggles, the
// launchers of the dialogs and the menus.
#pragma once

#include "kx/forms/clicklabel.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"
#include "kxevalui/EvalMain.h"

// Declares a front panel whose widgets are public pointers, so code outside the class can reach
// them, while the window keeps no chip state of its own. The constructor fills the pointers
// through buildFrames and buildMenus, then connectHandlers wires them. From then on user actions
// go to the program through tx_, and dialogs open through the forms object held by the base class.
class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace kxtxui {

class Kxr8879Program;

class Kxr8879Main : public kxeval::EvalMain {
    Q_OBJECT
public:
    // Both references are kept and used by the signal handlers, so the program and the forms must
    // outlive the window's connections.
    Kxr8879Main(Kxr8879Program& program, kxeval::EvalForms& forms);

    QLabel* hexLabel(int reg) const;

    // ---- modulation
    QGroupBox* FrFSK = nullptr;
    QComboBox* cmbModulation = nullptr;
    QLineEdit* TxtFSKdev = nullptr;
    QLabel* Lblfskdev = nullptr;
    QWidget* deviationRows = nullptr;  // what frHideFSK covers
    QWidget* frHideFSK = nullptr;
    QWidget* frGaussian = nullptr;
    QLabel* lblTitleModCtrl = nullptr;
    QComboBox* cmbModCtrl = nullptr;
    QComboBox* cmbIndexCount = nullptr;
    QLineEdit* txtDivider = nullptr;
    QLabel* lblTitleDateRate = nullptr;
    QLabel* lblDatarate = nullptr;
    QGroupBox* FrFSKpower = nullptr;
    QLabel* Lbldata0 = nullptr;
    QScrollBar* HScroll2 = nullptr;
    QLabel* LblFSKpower = nullptr;
    QWidget* frASK = nullptr;
    QLabel* Lbldata1 = nullptr;
    QScrollBar* HScrollASKFine1 = nullptr;
    QLabel* Lblpower1 = nullptr;

    // ---- PLL options
    QComboBox* cmbIcp = nullptr;
    kx::forms::ClickLabel* lblvcofreq = nullptr;
    kx::forms::ClickLabel* lblpfd_freq = nullptr;
    kx::forms::ClickLabel* lblcrystal = nullptr;
    kx::forms::ClickLabel* LblClockout = nullptr;
    kx::forms::ClickLabel* LblMuxOut = nullptr;

    // ---- toggles and buttons
    kx::forms::Toggle* TogCrystal = nullptr;
    kx::forms::Toggle* TogPLL = nullptr;
    kx::forms::Toggle* TogOutput = nullptr;
    kx::forms::Toggle* TogVCO = nullptr;
    QPushButton* cmdR = nullptr;
    QPushButton* cmdN = nullptr;
    QPushButton* cmdmod2 = nullptr;
    QPushButton* cmdfunction = nullptr;
    QPushButton* Command2 = nullptr;  // "Synth Settings..."
    QPushButton* Command1 = nullptr;  // "Manual Register Edit"
    QPushButton* cmdBias = nullptr;
    QPushButton* cmdTestMod = nullptr;
    QPushButton* Command3 = nullptr;  // "Other Features"

    // ---- menus
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSynth = nullptr;
    QAction* mnuClockOut = nullptr;
    QAction* mnuMuxout = nullptr;
    QAction* mnuRegisters = nullptr;
    QAction* mnuTestModes = nullptr;
    QAction* mnuPowerDown = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuRev = nullptr;
    QAction* mnuIBM = nullptr;

    void mnuOpen_Click();
    void mnuSave_Click();

private:
    void buildFrames();
    void buildMenus();
    void connectHandlers();

    // The same object that EvalMain receives, kept under its concrete type so the handlers can
    // call members such as setFlag and importSettings.
    Kxr8879Program& tx_;
};

}  // namespace kxtxui
