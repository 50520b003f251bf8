// The KXR8853 register model: the field set with its captions and selector,
// the program's module values and the front-panel state its procedures read;
// AssembleRegisters, WriteRegister, ShowFrequencies and the start-up.
#pragma once

#include <cstdint>
#include <string>

#include "kxeval/board.h"
#include "kxeval/messages.h"
#include "kxeval/register_model.h"
#include "kxeval/synth_entries.h"
#include "kxr8853/layout.h"

namespace kxr8853 {

using kxeval::IBoard;
using kxeval::Message;
using kxeval::MessageIcon;
using kxeval::MessageKind;
using kxeval::Messages;
using kxeval::WriteResult;

inline constexpr const char* kCheckReadback = "Check Readback";

// The program's module values. Frequencies are singles, as the program keeps them.
struct Values {
    float rfMHz = 868.3f;        // RF channel frequency
    float pfdMHz = 11.0592f;     // PFD frequency
    float crystalMHz = 11.0592f; // crystal frequency
    std::int32_t rawFrac = 16244;
    std::int16_t rawN = 78;
    std::int16_t rawR = 1;
    float demodClockMHz = 6.0f;
    float cdrClockKHz = 600.0f;
    float actualDeviationKHz = 20.25f;
    float fstepHz = 0.0f;        // set by the deviation procedure
    int readbackType = 0;        // the readback kind last chosen
    std::string deviceName{kCheckReadback};
    std::string siliconRevision{kCheckReadback};
};

// What the role procedures read of the front panel and keep on it. A window
// mirrors its controls here before it calls a procedure and shows what the
// procedure left here afterwards.
struct Panel {
    std::string dataRate = "10";   // txtDatarate, kbps
    std::string deviation = "20";  // TxtFSKdev, kHz
    int modulationIndex = 0;       // cmbModulation
    int demodIndex = 1;            // cmbDemod
    bool inductor = false;         // chkInductor (the KXR8853-1's external inductor)
    bool divideBy2Toggle = false;  // synthform's RF divide-by-2 toggle
    std::string lblRxClk;          // TxRx clock, "#0.00"
    std::string lblDemodBw;        // "#0.0000"
    std::string lblFskDev;         // actual deviation, "#0.000"
    std::string lblClockOut = "OFF";
};

struct Model : kxeval::RegisterModelOf<F> {
    Model() : kxeval::RegisterModelOf<F>(kxr8853Layout()) {}
    Values values;
    Panel panel;
};

// Rebuilds the twelve captioned words (13, 12, 11, 10, 9, 6, 5, 4, 3, 2, 1, 0);
// a caption whose text changes turns pending. Leaves the selector at 0.
void assembleRegisters(Model& model);

// By the selector: a captioned register sends what its caption shows; 7 sends
// the 5-bit readback request; 8 the power-down word (every block on in Rx; in
// Tx all off but the ADC, which keeps what the readback dialog gave it); any
// other selector does nothing.
WriteResult writeRegister(Model& model, IBoard& board);

// The power-down word as a write builds it from the Rx/Tx field (the
// register-8 fields are set on the way, as the write leaves them).
std::uint32_t powerDownWord(Model& model);
// The register-7 word: its three fields plus 7.
std::uint32_t readbackRequestWord(const Model& model);

// "#0.00000" followed by "MHz": 868.30000MHz.
kxeval::FrequencyLabels showFrequencies(const Values& values);

// Main.InitialiseBoard: start values, the front panel's start-up, the
// synthesizer's Calculate and Return; R9-R13 count as written, R0-R6 pending.
Messages initialiseBoard(Model& model);

}  // namespace kxr8853
