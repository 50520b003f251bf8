// The start-up every evaluation program's main() calls: the program and its
// check (programFault: a program that cannot start ends here, before anything
// needs a display), the application, the board link (NvrMacDll, or the
// simulated board with QVUSB_DEVICE=sim) behind a board chooser, the program's
// windows, Form_Load with the command line (an optional settings file, possibly
// in quotes), and the event loop. The program class is made before the
// application object: its constructor makes no widget.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kxevalui/EvalForms.h"
#include "kxevalui/EvalProgram.h"

namespace kxeval {

// The command line after the program name, as one text (the settings-file
// import removes surrounding quotes itself).
std::string commandLineText(int argc, char** argv);

using ProgramFactory = std::function<std::unique_ptr<EvalProgram>()>;
using FormsFactory = std::function<std::unique_ptr<EvalForms>(EvalProgram&, FormsServices)>;

int runEvalProgram(int argc, char** argv, const ProgramFactory& makeProgram, const FormsFactory& makeForms);

// main() of program class P: P::Forms is the forms type of its family.
template <class P>
int runEvalProgram(int argc, char** argv)
{
    return runEvalProgram(
        argc, argv, [] { return std::unique_ptr<EvalProgram>(std::make_unique<P>()); },
        [](EvalProgram& program, FormsServices services) {
            return std::unique_ptr<EvalForms>(
                std::make_unique<typename P::Forms>(static_cast<P&>(program), std::move(services)));
        });
}

}  // namespace kxeval
