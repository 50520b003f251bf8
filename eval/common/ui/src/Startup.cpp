#include "kxevalui/Startup.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

#include "kxeval/board.h"
#include "kxeval/nvrmac_board.h"
#include "kxeval/parport_board.h"
#include "kxevalui/EvalMain.h"
#include "kxevalui/Pause.h"

namespace kxeval {

std::string commandLineText(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine;
}

int runEvalProgram(int argc, char** argv, const ProgramFactory& makeProgram, const FormsFactory& makeForms)
{
    // The program (its constants and register model, no window) is checked
    // before the application object exists: a program built without what it
    // needs says so even where no display can be opened, and reaches no board.
    const std::unique_ptr<EvalProgram> program = makeProgram();
    if (const std::optional<std::string> fault =
            programFault(program->constants(), program->registerModel().shape())) {
        std::fprintf(stderr, "%s cannot start: %s\n", argc > 0 ? argv[0] : "The program", fault->c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // What is left once the application has taken its own options (-style, ...).
    const std::string commandLine = commandLineText(argc, argv);
    routeLinkMessages();
    const std::unique_ptr<IBoard> usb = makeNvrMacBoard();
    // A program whose board list names the parallel port gets the board there.
    const std::unique_ptr<ParallelPortBoard> port = portBoardFor(program->constants());
    BoardChooser chooser = boardsFor(program->constants(), *usb, port.get());
    SleepPause pause;
    FormsServices services{&chooser, &pause, [] { QCoreApplication::exit(0); }, &chooser};
    const std::unique_ptr<EvalForms> forms = makeForms(*program, std::move(services));
    program->attach(*forms);

    EvalMain& panel = forms->main();
    panel.Form_Load(commandLine);
    panel.show();
    // KX_EVAL_QUIT_AFTER_START: once start-up is over and the event loop has
    // run what it posted, the front panel closes as its close box closes it.
    // A check from outside sees the whole start-up and its end (the simulated
    // port's log) and knows when it is over.
    if (qEnvironmentVariableIsSet("KX_EVAL_QUIT_AFTER_START"))
        QTimer::singleShot(0, &panel, [&panel] { panel.close(); });
    return QApplication::exec();
}

}  // namespace kxeval
