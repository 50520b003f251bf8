// The front-panel skeleton every evaluation program shares: the File menu, the
// Help menu (its entries from the program's constants), the register captions
// with their Update buttons (one row per register the program lists), the
// Connect USB button, the device and board frames, the chip-enable toggle and the "update all" button. It is built in two steps: the
// skeleton, then the program's own frames (a family's front panel derives from
// this class and adds its frames in its constructor; a single program can add
// frames through EvalProgram::addFrontPanelFrames).
#pragma once

#include <QMainWindow>

#include <array>
#include <string>

#include "kx/forms/clicklabel.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"

class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace kxeval {

class EvalForms;
class EvalProgram;

class EvalMain : public QMainWindow {
    Q_OBJECT
public:
    EvalMain(EvalProgram& program, EvalForms& forms);

    // Main.Form_Load: power-on defaults, then the optional settings file named
    // by the command line (its surrounding quotes removed).
    void Form_Load(const std::string& commandLine);

    // The register caption label and Update button of register n; nullptr for
    // a register without a row.
    kx::forms::RegisterCaption* registerCaption(int n) const;
    QPushButton* updateButton(int n) const;

    // Where a program puts its frames: a grid left of the register column.
    QGridLayout* frames() const { return frames_; }
    // Where a program adds buttons under the board frame, above "update all".
    QVBoxLayout* boardButtons() const { return boardButtons_; }
    // A group box with the given caption and object name, parented to the panel.
    QGroupBox* addFrame(const QString& caption, const char* name);

    // ---- skeleton controls
    QPushButton* ConnectUSB;
    QLabel* device;
    QComboBox* cmbMB;
    QLabel* Label50;
    kx::forms::Toggle* Toggle4;
    QPushButton* cmdUpdateAll;
    QMenu* fileMenu;
    QMenu* helpMenu;
    QAction* mnuPrint;
    QAction* Exitmenu;

    // The Help menu's entry of that object name (the skeleton builds the menu
    // from the program's constants); nullptr when there is none.
    QAction* helpEntry(const char* name) const;

    // Writes register n as its Update button does.
    void writeSelected(int selector);
    void cmdUpdateAll_Click();

    // Second build step, run once by EvalForms after construction: the
    // program's frames, then the skeleton's handlers.
    void finishBuild();

    // The panel opens at the size every window opens at (kx::forms::sizeForOpening),
    // so its pictures show it as users see it.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A menu entry of the program, named `name`: it returns every marked entry
    // box to its value in effect before the handler connected to it runs.
    // Appended to `menu`, or put before `before`.
    QAction* menuEntry(QMenu* menu, const char* text, const char* name, QAction* before = nullptr);

    EvalProgram& program_;
    EvalForms& forms_;

private:
    QWidget* buildRegistersFrame();
    QWidget* buildBoardFrame();
    void buildHelpMenu();
    void connectSkeleton();

    QGridLayout* frames_ = nullptr;
    QVBoxLayout* boardButtons_ = nullptr;
    std::array<kx::forms::RegisterCaption*, 16> captions_{};
    std::array<QPushButton*, 16> updates_{};
    bool built_ = false;
    bool exiting_ = false;
};

}  // namespace kxeval
