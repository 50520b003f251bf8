// The synthesizer dialog's three entry boxes and their check, as every
// transceiver program has them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kxeval/fields.h"
#include "kxeval/messages.h"

namespace kxeval {

// The synthesizer calculations' warnings, the same text in every program
// (the programs differ only in the icon and caption they show them with).
inline constexpr char kPfdTooLowText[] = "PFD frequency too low to acheive lock (Nmax = 256) !";
inline constexpr char kInvalidCrystalText[] = "Invalid Crystal Frequency";
inline constexpr char kMinimumNText[] =
    "Minimum N divide is 31. Please lower the PFD frequency by increasing the R-divide or changing the XTAL "
    "frequency ";

// The dialog's entry boxes, as typed.
struct SynthEntries {
    std::string rf;       // MHz
    std::string pfd;      // MHz
    std::string crystal;  // MHz
};

enum class SynthBox { None, Rf, Pfd, Crystal };

// The front panel's lblvcofreq, lblpfd_freq and lblcrystal.
struct FrequencyLabels {
    std::string rf, pfd, crystal;
};

struct SynthNumbers {
    double rf = 0;       // MHz
    double pfd = 0;      // MHz
    double crystal = 0;  // MHz
};

struct SynthCheck {
    std::optional<SynthNumbers> numbers;  // nothing after a refusal
    SynthBox badBox = SynthBox::None;     // the box to empty and focus
    Messages messages;                    // the refusal, with a beep
};

// What a synthesizer dialog shows after a calculation; each text is set only
// when it has a value. A program fills the labels its dialog has.
struct SynthDisplay {
    std::optional<std::string> rfBox, pfdBox, crystalBox;
    std::optional<std::string> lblR, lblN, lblF;
    std::optional<std::string> fstep;          // Label9, "Fstep = 600.59 Hz"
    std::optional<std::string> synthesizer;    // Label3 (external inductor only)
    std::optional<std::string> rxLo;           // lblRxLO
    std::optional<std::string> text1;          // Text1, the synthesizer frequency
    std::optional<std::string> actualChannel;  // LblActualChnFreq
    std::optional<bool> divideBy2Toggle;       // the toggle's new value
    std::optional<bool> noteVisible;
    // Front panel labels lblvcofreq, lblpfd_freq, lblcrystal.
    std::optional<std::string> mainRf, mainPfd, mainCrystal;
    // The boxes on a PLL block diagram, for a window that draws one: crystal
    // (txtVCOout2), R (LblR1), PFD (PFDRef), VCO at twice the synthesizer
    // frequency (VCOFreq), N (NINT) and the synthesizer frequency (SynthFreq).
    // The two outputs copy the LO and channel labels; `loHidden` hides the
    // LO output (a transmit calculation).
    struct PllBoxes {
        std::string crystal, r, pfd, vco, n, synth;
        bool loHidden = false;
    };
    std::optional<PllBoxes> pll;
};

struct SynthResult {
    Messages messages;
    // Refused: nothing changed and the caller does not assemble.
    bool refused = false;
    // The box to empty and focus after a refusal.
    SynthBox clearBox = SynthBox::None;
    // N, FRAC and R reached the fields.
    bool dividersStored = false;
    SynthDisplay display;
};

// The boxes in order RF, PFD, crystal; the first that is not a number, not
// above zero or beyond single precision once scaled (RF in Hz, PFD and crystal
// in kHz) is refused with its own message.
SynthCheck checkSynthEntries(const SynthEntries& entries);

// A program whose calculation takes an unusable crystal as the PFD (and says
// so) needs the crystal box only to hold a number a single can keep.
struct SynthCheckRules {
    bool crystalAnyNumber = false;
};
SynthCheck checkSynthEntries(const SynthEntries& entries, SynthCheckRules rules);

// The reference divide as the transceiver synthesizers work it out: a PFD too
// low for lock warns; a crystal above 40 MHz or below the PFD warns and is
// taken as the PFD; R = crystal / PFD (ties to even); a crystal that is no
// whole multiple of the PFD warns and moves the PFD to crystal / R. An R beyond
// the R field is refused (the message ends the list) and gives nothing.
// `pfd` is above 0.
struct ReferenceDivide {
    std::int16_t r = 0;
    float pfd = 0;
    float crystal = 0;
};
std::optional<ReferenceDivide> referenceDivide(float pfd, float crystal, bool divideBy2, const FieldSpec& rField,
                                               Messages& messages);

// The dialog's three boxes and the front panel's labels (the same texts
// followed by "MHz") for the frequencies a calculation realised.
void showSynthFrequencies(SynthDisplay& display, std::string rf, std::string pfd, std::string crystal);

}  // namespace kxeval
