// The role base of every evaluation program. Adding a program: eval/README.md ("Adding a program").
//
// Role contracts (every role has a default here; a program overrides its own):
//   assembleRegisters()   rebuild every captioned word from the fields and show
//                         the captions (changed ones pending).
//   writeRegister()       write what the current selector names; a caption
//                         turns written only when the board took the word.
//   initialiseBoard()     start-up: power-on fields, front panel, first
//                         calculations, board selection. Runs in Form_Load.
//   initialiseFrontPanel() the front panel's power-on entries.
//   synthCalculate(), datarateChange(), fskDevChange(), demodLoad(),
//   updateClockout()      the chip's calculations behind those controls.
//   importSettings(path), exportSettings(path), writeHostIni(path, macDefaults)
//                         the files; the default says the program has none.
//   connectClicked(), boardChosen(i), chipEnableToggled(on), exitProgram()
//                         the board connection. Defaults from the board list:
//                         a USB entry shows Connect USB and CHIP ENABLE and
//                         selects the chip; a parallel-port entry releases the
//                         port, hides them, claims the port by the claiming
//                         rule (and sets up the KXR8859 board's control
//                         register); the exit releases the port and
//                         deselects and shuts down the USB board.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kxeval/messages.h"
#include "kxeval/register_model.h"

namespace kxeval {

class EvalForms;
class EvalMain;
class ParallelPortBoard;

// One register row of the front panel's "Update Registers!" frame.
struct RegisterRow {
    int reg = 0;
    std::string heading;     // "R0"
    std::string labelName;   // the caption label's name, e.g. "lblNhex"
    std::string buttonName;  // its Update button's name, e.g. "cmdN"
    std::string tip;         // the caption's tool tip
    std::string buttonTip;   // the button's tool tip
};

// What stands behind an entry of the board list.
enum class BoardKind { Usb, ParallelPort };

// An entry of the Help menu: its text and object name, and the window it opens
// (modal) with that window's caption. An empty text is the about entry's text,
// ProgramConstants::revisionMenu.
struct HelpEntry {
    std::string text;
    std::string name;
    std::string window;
    std::string caption;
};

// Per-program constants the shared windows show. What a program cannot run
// without has no default here (no chip's value stands in for a program that
// forgot its own): the title, the device, the board on the parallel port when
// the list has one, and the about texts when the Help menu opens the about
// box. programFault() names what is missing.
struct ProgramConstants {
    std::string title;         // window caption and message box caption
    std::string deviceName;    // the device string (settings files, checks)
    // The "Device In Use" label when it differs from the device string.
    std::string deviceLabel;
    std::string revisionMenu;  // the Help menu's about entry ("&About" when empty)
    std::string exitMenu = "E&xit";  // the File menu's last entry
    std::vector<std::string> boardList;
    // What the board list shows before a choice (nothing when empty).
    std::string boardPrompt;
    // One kind per board list entry; missing entries are USB boards.
    std::vector<BoardKind> boardKinds;
    // What the parallel-port entries drive.
    std::optional<PortBoard> portBoard;
    std::vector<RegisterRow> registers;
    // The "update all" button: its caption, tool tip and the registers it
    // writes, in order.
    std::string updateAllCaption = "Update All";
    std::string updateAllTip;
    std::vector<int> updateAllOrder;
    // The order in which assembly rebuilds the captioned words.
    std::vector<int> assemblyOrder;
    // Registers whose caption takes a new word without turning pending.
    std::uint32_t quietRegisters = 0;
    // The connect sequence stops the board's radio MAC first.
    bool macCloseBeforeInitialise = false;
    // The about box's description and revision lines.
    std::string aboutDescription;
    std::string aboutRevision;
    // The Help menu the skeleton builds; by default the about box alone.
    std::vector<HelpEntry> helpMenu = {{"", "mnuAbout", "aboutform", "Who's behind this software ?"}};

    const std::string& shownDevice() const { return deviceLabel.empty() ? deviceName : deviceLabel; }
    // The board list entry's kind (USB when the kinds do not name it).
    BoardKind boardKind(std::size_t entry) const
    {
        return entry < boardKinds.size() ? boardKinds[entry] : BoardKind::Usb;
    }
    // Whether the board list has an entry of that kind.
    bool listsBoard(BoardKind kind) const
    {
        for (std::size_t i = 0; i < boardList.size(); ++i)
            if (boardKind(i) == kind)
                return true;
        return false;
    }
};

// The chooser a program's board list drives: its USB entries reach `usb`, its
// parallel-port entries `port` (a board that reaches nothing when null).
BoardChooser boardsFor(const ProgramConstants& constants, IBoard& usb, IBoard* port = nullptr);
// The board on the parallel port that a program's board list names (with the
// protocol its constants give), or null when the list names none or the
// constants name no board.
std::unique_ptr<ParallelPortBoard> portBoardFor(const ProgramConstants& constants);
// What keeps a program from starting: something it must name and does not
// (title, device, the board on the parallel port its list has, the about
// texts its Help menu shows), or a port board whose words are not as wide as
// the chip's register words. The first problem as text, or nothing. The
// start-up ends with it before any window or board is made.
std::optional<std::string> programFault(const ProgramConstants& constants, const WordShape& shape);

class EvalProgram {
public:
    // The forms type of this program's family (the start-up makes one).
    using Forms = EvalForms;

    EvalProgram() = default;
    virtual ~EvalProgram() = default;
    EvalProgram(const EvalProgram&) = delete;
    EvalProgram& operator=(const EvalProgram&) = delete;

    virtual const ProgramConstants& constants() const = 0;
    virtual RegisterModelBase& registerModel() = 0;
    const RegisterModelBase& registerModel() const { return const_cast<EvalProgram*>(this)->registerModel(); }

    // The windows the roles act on; called once before the front panel loads.
    // A program that provides windows of its own does so here.
    virtual void attach(EvalForms& forms) { forms_ = &forms; }
    bool attached() const { return forms_ != nullptr; }

    // ---- the front panel
    // The front panel window; the default is the skeleton alone.
    virtual std::unique_ptr<EvalMain> createMain(EvalForms& forms);
    // The program's own frames and controls, added after the skeleton is built.
    virtual void addFrontPanelFrames(EvalMain& /*main*/) {}

    // ---- role procedures
    virtual void assembleRegisters();
    virtual void writeRegister();
    virtual void initialiseBoard();
    virtual void initialiseFrontPanel() {}
    virtual void showFrequencies() {}
    virtual void synthCalculate() {}
    virtual void datarateChange() {}
    virtual void fskDevChange() {}
    virtual void demodLoad() {}
    virtual void updateClockout() {}
    virtual void importSettings(const std::string& path);
    virtual void exportSettings(const std::string& path);
    virtual void writeHostIni(const std::string& path, bool withMacDefaults);
    // The "update all" button: the constants' registers, in their order.
    virtual void updateAll();

    // ---- current-register selector
    virtual void setSelector(int selector);
    virtual int selector() const { return registerModel().selector; }

    // ---- board connection
    virtual void connectClicked();
    // Connect's step between the initialised target and the chip select.
    virtual void targetInitialised() {}
    virtual void boardChosen(int index);
    virtual void chipEnableToggled(bool on);
    virtual void exitProgram();

    // ---- plumbing the roles share
    void show(const Messages& messages);
    // Mirrors the model's captions onto the windows.
    virtual void refreshCaption(int reg);
    void refreshCaptions();
    bool exited() const { return exited_; }

protected:
    EvalForms& forms() { return *forms_; }

    // ---- the parallel port, for a board list with a parallel-port entry
    // The board behind that entry (the one board given when a test gives no
    // chooser); null when it is not a board on the port.
    ParallelPortBoard* portBoard();
    // The board behind the list's USB entry (the one board given when a test
    // gives no chooser); null when the list has none.
    IBoard* usbBoard();
    // GetOSVersion and the claiming rule on the port board, its message
    // shown; false when the port may not be used (nothing is set up then).
    // A board that is not on the port (tests) needs no claim.
    bool claimPort();
    // Gives up the port board's claim; harmless without one.
    void releasePort();

private:
    EvalForms* forms_ = nullptr;
    bool exited_ = false;
};

}  // namespace kxeval
