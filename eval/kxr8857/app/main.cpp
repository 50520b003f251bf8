// kxr8857-eval: the KXR8857 evaluation program.
//   kxr8857-eval ["settings file"]
// QVUSB_DEVICE=sim runs it against the simulated mother board.
#include <QApplication>

#include <string>

#include "Kxr8857Program.h"
#include "kxr8857ui/EvalForms.h"
#include "kxr8857ui/Main.h"
#include "kxr8857ui/NvrMacBoard.h"
#include "kxr8857ui/Pause.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // The command line as one text, as the settings-file import expects it.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }

    kxr8857ui::routeLinkMessages();
    const auto board = kxr8857ui::makeNvrMacBoard();
    kxr8857ui::SleepPause pause;
    kxr8857app::Kxr8857Program program;
    kxr8857ui::EvalForms forms(program, {board.get(), &pause, [] { QCoreApplication::exit(0); }});
    program.attach(forms);

    kxr8857ui::Main& panel = forms.main();
    panel.Form_Load(commandLine);
    panel.show();
    return QApplication::exec();
}
