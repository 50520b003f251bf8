// The windows of one evaluation program and the services they share. A dialog
// is created hidden, with its load step run, the first time anything touches
// it, stays loaded while hidden and loses its state when unloaded.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kx/forms/form.h"
#include "kx/forms/messages.h"

namespace kxr8857 {
class IBoard;
}

namespace kxr8857ui {

class EvalProgram;
class Main;
class Pause;
class frmTestModes;
class muxform;
class frmClockOut;
class frmPowerdown;
class frmPARamp;
class synthform;

struct FormsServices {
    kxr8857::IBoard* board = nullptr;
    Pause* pause = nullptr;
    // Ends the program (the exit path has already deselected the chip).
    std::function<void()> endProgram;
};

class EvalForms {
public:
    EvalForms(EvalProgram& program, FormsServices services);
    ~EvalForms();
    EvalForms(const EvalForms&) = delete;
    EvalForms& operator=(const EvalForms&) = delete;

    EvalProgram& program() { return program_; }
    kxr8857::IBoard& board() { return *services_.board; }
    Pause& pause() { return *services_.pause; }

    // The front panel, created on first use (its Form_Load is the caller's).
    Main& main();

    synthform& synth();
    bool synthLoaded() const;
    void unloadSynth();

    frmTestModes& testModes();
    bool testModesLoaded() const;
    void unloadTestModes();

    // The other windows the front panel opens, by name ("muxform", "frmDemod",
    // ...). A window that no one has provided yet is a plain window saying so.
    using FormFactory = std::function<std::unique_ptr<kx::forms::Form>()>;
    void provide(const QString& name, FormFactory make);
    kx::forms::Form& window(const QString& name, const QString& caption);
    void showWindow(const QString& name, const QString& caption, bool modal);
    bool windowLoaded(const QString& name) const;

    // The provided windows the roles fill in, by their types.
    muxform& mux();
    frmClockOut& clockOut();
    frmPowerdown& bias();
    frmPARamp& paRamp();
    bool muxLoaded() const { return windowLoaded(QStringLiteral("muxform")); }
    bool clockOutLoaded() const { return windowLoaded(QStringLiteral("frmClockOut")); }
    bool biasLoaded() const { return windowLoaded(QStringLiteral("frmPowerdown")); }
    bool paRampLoaded() const { return windowLoaded(QStringLiteral("frmPARamp")); }

    // A message box; an empty caption shows the program's title.
    void message(const std::string& text, kx::forms::Icon icon = kx::forms::Icon::None,
                 const std::string& caption = {}, bool beep = false);

    void endProgram();

private:
    EvalProgram& program_;
    FormsServices services_;
    std::unique_ptr<Main> main_;
    std::unique_ptr<kx::forms::FormHolder<synthform>> synth_;
    std::unique_ptr<kx::forms::FormHolder<frmTestModes>> testModes_;
    std::map<QString, FormFactory> provided_;
    std::map<QString, std::unique_ptr<kx::forms::FormHolder<kx::forms::Form>>> windows_;
};

}  // namespace kxr8857ui
