// The link configuration record and file as the host uses them (the record
// and file themselves live in kxlinkconfig), and the configuration dialog's
// Load and Save outcomes.
#pragma once

#include <string>
#include <vector>

#include "host/message.h"
#include "kx/linkconfig/link_config.h"

namespace host {

using kx::linkconfig::ChipType;
using enum kx::linkconfig::ChipType;
using kx::linkconfig::ComputePaRamp;
using kx::linkconfig::kConfigVersion;
using kx::linkconfig::kMissingConfigName;
using kx::linkconfig::LinkConfig;
using kx::linkconfig::LinkConfigReadResult;
using kx::linkconfig::LinkConfigWriteResult;
using kx::linkconfig::ReadLinkConfigFile;
using kx::linkconfig::WriteLinkConfigFile;

inline constexpr const char* kDefaultConfigFile = "KXR88xxHost.ini";
inline constexpr const char* kNoConfigName = "No config loaded";  // the host at start-up
inline constexpr const char* kConfigFileFilter =
    "Settings files (*.ini)|*.ini|All Files (*.*)|*.*||";

// The configuration dialog's Load and Save buttons, after the file dialog.
struct ConfigFileResult {
    bool done = false;            // loaded / saved
    LinkConfig record;            // Load: the record to take when done
    std::string name;             // Load: the name to take when done
    std::string status;           // the dialog's status line
    std::vector<Message> messages;
};

ConfigFileResult LoadConfigFile(const std::string& path);

ConfigFileResult SaveConfigFile(const std::string& path, const LinkConfig& record,
                                const std::string& name);
// Status lines when the file dialog was cancelled.
inline constexpr const char* kLoadCancelledStatus = "Load config file cancelled";
inline constexpr const char* kSaveCancelledStatus = "Save config file cancelled";

}  // namespace host
