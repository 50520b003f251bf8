// The dialogs' calculations: advanced demodulator, clock out, readback, AFC,
// AGC, sync word, Gaussian calculator and bias currents. Each procedure acts on
// the model and returns what its window shows, with the ordered messages.
#pragma once

#include <optional>
#include <string>

#include "kxeval/dialog_texts.h"
#include "kxr8853/model.h"

namespace kxr8853 {

// ---------------------------------------------------------------- demodulator

// The divider pair the dialog shows for the R3 demod and CDR dividers: a CDR
// divide above 255 is moved to a larger demod divide keeping demod x CDR about
// the same (1/600 shows as 3/200). The fields are not changed.
struct DividerPair {
    int demod = 0;
    int cdr = 0;
    friend bool operator==(const DividerPair&, const DividerPair&) = default;
};
DividerPair shownDividers(int demod, int cdr);

struct DemodLoad {
    Messages messages;
    std::string txtDemodBw, lblDemodBw;
    int ifFilter = 0, bbOffset = 0, demod = 0, cdr = 0, seq = 0;
    std::string lblIfFilterClk, lblBbOffsetClk, lblDemodClk, lblCdrClk, lblSeqClk;
    std::string txtT4Delay, lblT4Frequency;
    std::string lblDemodBwDisp;  // "R4_DB(6:15) = 5"
    int lockModeIndex = 0;
};
// The part of the dialog's load that only shows the fields: the bandwidth
// boxes, the five dividers (folded) and their clocks.
DemodLoad demodDividers(const Model& model);
// frmDemod.Form_Load: also stores the discriminator (and the K bits with the
// correlator) worked out from the actual deviation.
DemodLoad demodOnLoad(Model& model);

struct DemodBandwidth {
    Messages messages;
    std::optional<std::string> lblDemodBw, lblDemodBwDisp;  // set when stored
};
// txtDemodBW LostFocus: the post-demod bandwidth for a desired bandwidth in kHz.
DemodBandwidth demodBandwidthChange(Model& model, const std::string& text);
// cmbLockmode LostFocus: index 0-3 replaces the R4 lock mode field.
bool lockModeChange(Model& model, int index);

struct DiscriminatorEntry {
    Messages messages;
    std::optional<std::string> box, lblT4Frequency;  // set when stored
};
// txtT4delay Change.
DiscriminatorEntry discriminatorChange(Model& model, const std::string& text);

// ---------------------------------------------------------------- clock out

kxeval::ClockOutLoad clockOutOnLoad(const Model& model);
// UpdateClockout: the CLKOUT divide field and the dialog's and front panel's
// frequency text (also left in panel.lblClockOut); nothing for a position
// outside 0-15.
std::optional<std::string> updateClockOut(Model& model, int position);

// ---------------------------------------------------------------- readback

// cmbReadback Click: the R7 mode and ADC select fields and the readback type.
bool chooseReadbackKind(Model& model, int index);

struct ReadbackResult {
    Messages messages;
    bool reached = false;
    std::optional<std::string> raw;      // lblReadbackDisplay
    std::optional<std::string> decoded;  // lblReadbackSpecificDisplay ("" empties it)
    // Main's Labelrev and devinuse, after a silicon-revision readback.
    std::optional<std::string> labelRev, devInUse;
};
// cmdReadback Click: R7 readback enable, the register-7 readback, decoding. An
// answer that did not come from the board is not decoded and changes no text.
ReadbackResult readback(Model& model, IBoard& board);

struct ReadbackLoad {
    std::optional<bool> adcFrameEnabled;  // nothing when neither Tx nor Rx is chosen
    bool adcToggle = false;
    std::optional<WriteResult> write;     // the toggle's handler ran
};
ReadbackLoad readbackOnLoad(Model& model, IBoard& board);
// Tog_ADC_Enable Toggled: the R8 ADC enable bit, then the power-down word.
WriteResult adcToggle(Model& model, bool on, IBoard& board);

// ---------------------------------------------------------------- AFC

struct AfcLoad {
    Messages messages;
    std::string scaling;
    int kp = 0, ki = 0;
    bool afcOn = false, calOn = false;
};
AfcLoad afcOnLoad(Model& model);
void afcToggle(Model& model, bool on);
void ifCalToggle(Model& model, bool on);
bool kpClick(Model& model, int index);
bool kiClick(Model& model, int index);
// txtAFCScaling Change: 1-4 characters; above 4095 refused.
Messages afcScalingChange(Model& model, const std::string& text);
struct AfcReturn {
    std::string command8, command10;
};
AfcReturn afcReturn(Model& model);

// ---------------------------------------------------------------- AGC

struct AgcLoad {
    Messages messages;
    int modeIndex = -1;                 // -1: nothing selected
    std::optional<bool> gainsEnabled;   // nothing: left as they are
    int lnaIndex = -1, filterIndex = -1;
    std::string high, low;
};
AgcLoad agcOnLoad(Model& model);
// Combo1 Click: the mode; the gain lists' enabled state, nothing for another index.
std::optional<bool> agcModeClick(Model& model, int index);
bool lnaGainClick(Model& model, int index);
bool filterGainClick(Model& model, int index);
Messages agcLowChange(Model& model, const std::string& text);
Messages agcHighChange(Model& model, const std::string& text);
struct AgcReturn {
    Messages messages;
    std::optional<std::string> command9;
};
AgcReturn agcReturn(Model& model, const std::string& lowText, const std::string& highText);

// ---------------------------------------------------------------- sync word

struct SwdLoad {
    int modeIndex = -1;
    int lengthIndex = 0;
    std::string errors;
    std::string pattern;  // "0x2AA"
};
SwdLoad swdOnLoad(Model& model);
bool swdModeClick(Model& model, int index);
bool syncLengthClick(Model& model, int index);
Messages matchingErrorsChange(Model& model, const std::string& text);
// txtPreamble Change: the hex digits after "0x"; a text under two characters
// changes nothing, a pattern beyond 24 bits is refused.
Messages syncPatternChange(Model& model, const std::string& text);
std::optional<std::string> swdReturn(Model& model);  // Command11's caption

// ---------------------------------------------------------------- Gaussian

struct GaussianLoad {
    std::string divider;
    int indexCount = 0, modCtrl = 0;
    bool label6Visible = false, labelGookVisible = false;
};
GaussianLoad gaussianOnLoad(const Model& model);

struct GaussianResult {
    Messages messages;
    bool calculated = false;
    std::optional<std::string> dividerBox;  // " 1" or " 127" when clamped
    std::optional<std::string> lblFdev, lblDatarate;
};
// frmGFSK.CmdCalculate_Click; in GFSK it sets the front panel's deviation box
// and, in every case, its data-rate box, running their handlers when their
// text changes. Does not assemble.
GaussianResult gaussianCalculate(Model& model, int modCtrlIndex, int indexCountIndex,
                                 const std::string& dividerText);
// frmGFSK.cmdUpdate_Click.
void gaussianUpdate(Model& model);

// ---------------------------------------------------------------- bias

struct BiasLoad {
    int vcoAdjust = 0;
    std::string lblVcoAdjust;
    int vcoBias = 0;
    std::string lblVcoBias;
    std::optional<std::string> lblVcoB;  // only the slider's handler sets it
    int mixerIndex = 0;
    int paBias = 0;
    std::string lblPaBias;
};
BiasLoad biasOnLoad(const Model& model);
std::optional<std::string> vcoAdjustChange(Model& model, int v);
struct VcoBiasTexts {
    std::string current, setting;
};
std::optional<VcoBiasTexts> vcoBiasChange(Model& model, int v);
std::optional<std::string> paBiasChange(Model& model, int v);
void mixerLinearityChange(Model& model, int index);

}  // namespace kxr8853
