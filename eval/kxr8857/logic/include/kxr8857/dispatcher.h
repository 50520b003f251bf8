// The register write dispatcher and the board connection.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kxr8857/captions.h"
#include "kxr8857/fields.h"
#include "kxeval/messages.h"
#include "kxeval/register_model.h"

namespace kxr8857 {

using kxeval::BoardChooser;
using kxeval::IBoard;
using kxeval::ReadResult;

using kxeval::kSelectPowerDown;
using kxeval::kSelectRawText;
using kxeval::kSelectReadback;
using kxeval::kSelectTest;

// The register model of the KXR8857 family: fields, captions and the
// dispatcher's state.
using RegisterModel = kxeval::RegisterModelOf<F>;
using kxeval::WriteResult;

// KXR8857 rules: see kxr8857Layout() for the fields they read.
void assembleRegisters(RegisterModel& model);
WriteResult writeRegister(RegisterModel& model, IBoard& board);
// "Program Register 0 to 4 ": R1, R3, R0, R4, R2.
std::vector<WriteResult> programRegisters0To4(RegisterModel& model, IBoard& board);

using kxeval::ConnectResult;
using kxeval::kConnectCaption;
using kxeval::kDisconnectCaption;
using kxeval::kLinkFailedText;
using kxeval::toggleConnection;

}  // namespace kxr8857
