// The KXR8853 settings and link configuration files.
#include "kxr8853ui/Kxr8853Roles.h"

namespace kxr8853ui {

void Kxr8853Roles::importSettings(const std::string& path) { TransceiverProgram::importSettings(path); }
void Kxr8853Roles::exportSettings(const std::string& path) { TransceiverProgram::exportSettings(path); }
void Kxr8853Roles::writeHostIni(const std::string& path, bool withMacDefaults)
{
    TransceiverProgram::writeHostIni(path, withMacDefaults);
}

}  // namespace kxr8853ui
