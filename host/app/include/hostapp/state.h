// What a run of the host keeps in its main dialog for the dialogs it opens:
// the link configuration with its name and file, the packet-error-rate
// counters, and the last entries of the send-test-data and EEPROM editor
// dialogs, which the next showing offers again.
#pragma once

#include <cstdint>
#include <string>

#include "host/link_config.h"
#include "host/per.h"
#include "host/test_data.h"

namespace hostapp {

struct HostState {
    host::LinkConfig config{};
    std::string configName = host::kNoConfigName;
    std::string configPath = host::kDefaultConfigFile;

    host::PerCounters per;

    std::string sendText;
    std::string sendDestination = "0x06";
    std::int32_t sendAcknowledge = 1;
    std::int32_t sendMode = host::kTextMode;

    std::uint16_t editorAddress = 0;
    std::uint32_t editorWord = 0;
};

}  // namespace hostapp
