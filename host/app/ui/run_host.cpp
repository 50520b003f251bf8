#include "run_host.h"

#include <QApplication>

#include "NvrMacDll.h"
#include "QvUsbComms.h"
#include "host_dlg.h"
#include "hostapp/nvrmac_link.h"
#include "kx/forms/messages.h"

namespace hostui {

int RunHostProgram(int argc, char** argv, const std::function<void(CHostDlg&)>& shown)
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
        CHostDlg dialog(link);
        // A link that does not open ends the program before the dialog shows.
        if (dialog.OnInitDialog()) {
            if (shown) shown(dialog);
            dialog.exec();
        }
    }
    return 0;
}

}  // namespace hostui
