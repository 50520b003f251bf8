// The KXR8857 program under the shared harness, with its transceiver windows.
#pragma once

#include "Kxr8857Program.h"
#include "kxevalui/harness.h"
#include "kxtrxui/EvalForms.h"
#include "kxr8857ui/Kxr8857Main.h"
#include "kxevalui/Pause.h"
#include "kxr8857ui/frmTestModes.h"
#include "kxtrxui/synthform.h"

namespace kxtest {

using kxeval::testing::ensureApp;
using kxeval::testing::hex8;
using kxeval::testing::RecordingBoard;
using kxeval::testing::RecordingPause;

struct Program : kxeval::testing::Harness<kxr8857app::Kxr8857Program> {
    using Harness::Harness;

    kxtrxui::synthform& synth() { return forms.synth(); }
    kxr8857ui::frmTestModes& testModes() { return forms.testModes(); }
};

}  // namespace kxtest
