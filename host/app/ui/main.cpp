// KXR88xxHost: the radio-link demonstration host.
#include "run_host.h"

int main(int argc, char** argv) { return hostui::RunHostProgram(argc, argv); }
