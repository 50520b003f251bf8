// KXR88xxHost: the radio-link demonstration host.
#include <QApplication>

#include "NvrMacDll.h"
#include "QvUsbComms.h"
#include "host_dlg.h"
#include "hostapp/nvrmac_link.h"
#include "kx/forms/messages.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("KXR88xxHost");
    kx::forms::setProgramTitle("KXR88xxHost");
    // The link libraries' boxes go through the program's message box service.
    const kx::forms::MessageHook hook = kx::forms::messageHook();
    rpc_set_message_hook(hook.hook, hook.user);
    QvUsbSetMessageHook(hook.hook, hook.user);

    hostapp::NvrMacLink link;
    {
        hostui::CHostDlg dialog(link);
        // A link that does not open ends the program before the dialog shows.
        if (dialog.OnInitDialog()) dialog.exec();
    }
    return 0;
}
