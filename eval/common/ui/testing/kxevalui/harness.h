// An evaluation program with its windows, driven offscreen: the board and the
// waits are recorded into one call log, message boxes into a recorder, and
// modal shows return at once. Every program's window tests use it:
//   kxeval::testing::Harness<MyProgram> p;   // Form_Load has run
//   p.main().cmdUpdateAll->click();  p.log;  p.messages.texts();
// The recording board (`p.recorder`) starts with its link down: writes are
// logged but not taken, and their captions stay pending, until Connect USB
// opens the link or the test sets `p.recorder.linkUp = true`.
#pragma once

#include <QApplication>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "kx/forms/form.h"
#include "kx/forms/messages.h"
#include "kxeval/register_model.h"
#include "kxeval/testing/recording_board.h"
#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/Pause.h"
#include "kxevalui/PrintThisForm.h"

namespace kxeval::testing {

inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "kxeval-tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

class RecordingPause : public Pause {
public:
    explicit RecordingPause(std::vector<std::string>& log) : log_(log) {}
    void wait(std::chrono::milliseconds ms) override { log_.push_back("pause " + std::to_string(ms.count())); }

private:
    std::vector<std::string>& log_;
};

// How Print This Form finds its printer, replaced while one lives.
class PrintHooksGuard {
public:
    explicit PrintHooksGuard(PrintHooks hooks) { setPrintHooks(std::move(hooks)); }
    ~PrintHooksGuard() { setPrintHooks({}); }
    PrintHooksGuard(const PrintHooksGuard&) = delete;
    PrintHooksGuard& operator=(const PrintHooksGuard&) = delete;
};

// Program P is built, attached to its forms (P::Forms) and loaded with the
// given command line. `useBoard` replaces the recording board (the simulated
// board through NvrMacDll, a chooser, ...).
template <class P>
struct Harness {
    explicit Harness(const std::string& commandLine = {}, IBoard* useBoard = nullptr,
                     BoardChooser* chooser = nullptr)
        : board(useBoard ? useBoard : &recorder),
          forms(program, FormsServices{board, &pause, [this] { ++ended; }, chooser})
    {
        ensureApp();
        program.attach(forms);
        panel().Form_Load(commandLine);
    }
    ~Harness()
    {
        if (settleWhenDestroyed)
            settle();
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // The front panel as the family's type, and as the shared skeleton.
    decltype(auto) main() { return forms.main(); }
    EvalMain& panel() { return static_cast<EvalForms&>(forms).main(); }
    const Caption& captionOf(int reg) const
    {
        return const_cast<P&>(program).registerModel().display.captions[static_cast<std::size_t>(reg)];
    }
    std::string caption(int reg) const { return captionOf(reg).text; }
    bool pending(int reg) const { return captionOf(reg).pending; }
    // Lets unloaded windows go, as the event loop would.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // False: the program is taken apart as it is, windows unloaded but not yet
    // deleted included (a program whose event loop ended before deleting them).
    bool settleWhenDestroyed = true;
    std::vector<std::string> log;
    RecordingBoard recorder{log};
    RecordingPause pause{log};
    kx::forms::MessageRecorder messages;
    kx::forms::NonBlockingModals modals;
    P program;
    int ended = 0;
    IBoard* board;
    typename P::Forms forms;
};

}  // namespace kxeval::testing
