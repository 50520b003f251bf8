// The KXR8859 program's File menu roles over the shared windows: "Save
// settings", "Get Settings" (and a file named on the command line) and the
// two Velmora link configuration commands. The program's ExportSettings,
// ImportSettings and WriteHostIni overrides hand their state to these.
#pragma once

#include <functional>
#include <string>

#include "kxeval/messages.h"
#include "kxr8853/model.h"
#include "kxr8859/model.h"

namespace kxtrxui {
class EvalForms;
}
namespace kxr8853ui {
class Kxr8853Main;
}

namespace kxr8859ui {

// What the roles need of the program.
struct FileRoleContext {
    kxtrxui::EvalForms& forms;
    kxr8853ui::Kxr8853Main& main;
    kxr8853::Model& model;
    kxr8859::ThresholdLock& lock;
    // The front panel's boxes and lists into model.panel.
    std::function<void()> readPanel;
    // The program's AssembleRegisters (the captions shown).
    std::function<void()> assembleRegisters;
    // The panel state and captions shown, then the messages.
    std::function<void(const kxeval::Messages&)> finish;
};

// ExportSettings: the 23 keys from the controls (the synthesizer, bias and
// sync-word windows loaded hidden when they are not), one rewrite.
void exportSettings(FileRoleContext& program, const std::string& path);

// ImportSettings: each value through its control, so that the control's own
// handler sets the fields; stops at a value that cannot be applied, naming
// its key.
void importSettings(FileRoleContext& program, const std::string& path);

// WriteHostIni in create mode (with the MAC defaults) or modify mode.
void writeHostIni(FileRoleContext& program, const std::string& path, bool create);

}  // namespace kxr8859ui
