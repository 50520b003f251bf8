// The host reads and shows numbers in the link configuration file's forms.
#pragma once

#include "kx/linkconfig/scan.h"

namespace host {

using kx::linkconfig::HexText;
using kx::linkconfig::ScanForm;
using kx::linkconfig::ScanValue;

}  // namespace host
