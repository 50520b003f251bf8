// The KXR88xxHost program: what main does, so that a benchmark can run the
// program's own start-up and close in a process of its own.
#pragma once

#include <functional>

namespace hostui {

class CHostDlg;

// Runs the program: the application, the link libraries' message boxes, the
// main dialog shown modally until it closes. shown, when given, runs once the
// dialog has started (the link is open) and before its message loop.
int RunHostProgram(int argc, char** argv, const std::function<void(CHostDlg&)>& shown = {});

}  // namespace hostui
