// The windows of one evaluation program and the services they share. A dialog
// is created hidden, with its load step run, the first time anything touches
// it, stays loaded while hidden and loses its state when unloaded.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kx/forms/filedialog.h"
#include "kx/forms/form.h"
#include "kx/forms/messages.h"

namespace kxeval {

class EvalMain;
class BoardChooser;
class EvalProgram;
class IBoard;
class Pause;

struct FormsServices {
    IBoard* board = nullptr;
    Pause* pause = nullptr;
    // Ends the program (the exit path has already deselected the chip).
    std::function<void()> endProgram;
    // The chooser behind `board` when the program can switch boards at run
    // time (the board list picks the entry); null when a test gives one board.
    BoardChooser* chooser = nullptr;
};

class EvalForms {
public:
    EvalForms(EvalProgram& program, FormsServices services);
    virtual ~EvalForms();
    EvalForms(const EvalForms&) = delete;
    EvalForms& operator=(const EvalForms&) = delete;

    EvalProgram& program() { return program_; }
    IBoard& board() { return *services_.board; }
    Pause& pause() { return *services_.pause; }
    BoardChooser* chooser() { return services_.chooser; }

    // The front panel, created on first use (its Form_Load is the caller's):
    // the program's window, skeleton first, then the program's own frames.
    EvalMain& main();
    bool mainCreated() const { return main_ != nullptr; }

    // The other windows the front panel opens, by name ("muxform", "frmDemod",
    // ...). A window that no one has provided yet is a plain window saying so.
    using FormFactory = std::function<std::unique_ptr<kx::forms::Form>()>;
    void provide(const QString& name, FormFactory make);
    bool provided(const QString& name) const { return provided_.count(name) != 0; }
    kx::forms::Form& window(const QString& name, const QString& caption);
    void showWindow(const QString& name, const QString& caption, bool modal);
    bool windowLoaded(const QString& name) const;
    // A provided window as its own type; nullptr when the window under that
    // name is of another type (never an exception).
    template <class W>
    W* windowAs(const QString& name)
    {
        return dynamic_cast<W*>(&window(name, name));
    }

    // A message box; an empty caption shows the program's title.
    void message(const std::string& text, kx::forms::Icon icon = kx::forms::Icon::None,
                 const std::string& caption = {}, bool beep = false);

    void endProgram();

    // The program's one file dialog: the File commands share it, so the name
    // chosen in one is offered by the next. Tests replace its user.
    kx::forms::CommonDialog& fileDialog() { return fileDialog_; }

protected:
    // Unloads the named windows before the front panel goes (they are its
    // children). The forms are being taken apart from then on: a window that
    // goes later (one its return button unloaded, which the event loop has not
    // deleted yet, goes with the front panel) no longer reassembles the
    // captions, whose roles may reach members of forms already destroyed.
    // Every forms class's destructor calls it first.
    void closeWindows();
    // How the front panel is made; a family's forms make their own typed panel.
    virtual std::unique_ptr<EvalMain> makeMain();

private:
    EvalProgram& program_;
    FormsServices services_;
    std::unique_ptr<EvalMain> main_;
    std::map<QString, FormFactory> provided_;
    std::map<QString, std::unique_ptr<kx::forms::FormHolder<kx::forms::Form>>> windows_;
    kx::forms::CommonDialog fileDialog_;
    bool closing_ = false;
};

}  // namespace kxeval
