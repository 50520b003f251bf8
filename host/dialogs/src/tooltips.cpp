/*
 * Supplies the text and timing of the tool tips and breaks a text into lines of a given width. A
 * lookup maps a control id to a literal in a constant table, with an empty view standing for no
 * tip. The display time follows from the length of that text, and the wrapping asks its caller for
 * widths, which keeps fonts and Qt out of this code. toolTipFor joins the three: it looks up the
 * text, takes the time from the unwrapped text, then wraps it with the metrics of the tool-tip
 * font.
 */
#include "hostdlg/tooltips.h"

#include <algorithm>
#include <utility>

namespace hostdlg {

namespace {

// Pairs a control id with its help text. ToolTipText searches the table by halving, so a new entry
// has to go at its place in ascending id order; an entry out of order can be missed, and of two
// entries with the same id the first is the one found.
struct Tip {
    // The number setControlId stores on the widget. 0 cannot be used for an entry, because
    // controlId returns 0 for a widget without a number and toolTipFor then skips the lookup.
    int id;
    // A literal with static storage, so a view of it stays valid for the whole run. A '\n' is a
    // line break that WrapToWidth keeps, and two in a row give an empty line. toolTipFor decodes
    // the bytes as Latin-1, so a character outside that set would not be shown as written.
    const char* text;
};

// Sorted by control id.
constexpr Tip kTips[] = {
    {1004, "Opens the protocol configuration window."},
    {1005, "Network address to which this packet should be sent."},
    {1006, "Enter test data here as plain ASCII text or a row of hex values.\n\nHex bytes may be entered with or without spaces or the 0x prefix. I.e. the following are equivalent:\n11223344 or 11 22 33 44 or 0x11 0x22 0x33 0x44\n\nASCII entry supports the \\ escape character to allow non-printable characters to be entered. E.g:\n \\n \\r or \\xAB (equates to hex value 0xAB)."},
    {1007, "Check this to request an ACKnowledgement back from the recipient."},
    {1008, "Send the test packet.\nIf the unit is an EP it will get sent immediately.\nIf the unit is a BS then the packet will be queued until the associated EP next wakes up and talks to the BS."},
    {1011, "Start and stop logging to file."},
    {1015, "Save the current config to disk as a .ini file."},
    {1018, "Load a config (.ini) file from disk."},
    {1019, "Enter text here that best describes this configuration."},
    {1020, "Value defined in the .ini file by the register calculation tool.\nThis value must tie in with various register settings such as clock divisors, demod bandwidth etc."},
    {1021, "Select HEX data entry mode."},
    {1022, "Select ASCII data entry mode."},
    {1024, "Packets are queued in the BS for transmission to an EP indefinitely. If the traffic for a given EP needs to be withdrawn or if a newer message needs to be sent, this function purges the packet for the specified EP."},
    {1031, "KXR88xx reference XTAL frequency in units of 100Hz.\nValue is defined in the .ini file."},
    {1032, "Synth reference divide ratio (defined in R1)."},
    {1033, "Byte that defines the preamble bit sequence.\nValue is 8bit hex and default is 0x55\n(Note that all data bytes are sent MSbit first)."},
    {1034, "The network address of this unit.\nValid in the range 1 to max address (defined below).\nReserved values: 0 = invalid, 255 = broadcast."},
    {1035, "Address of the BS in this network.\nValid in the range 1 - max address (defined below).\nReserved values: 0 = invalid, 255 = broadcast."},
    {1036, "Limit the usable range of unit addresses.\nValid in the range 4 - 254.\n(Restricting the address range saves RAM in the BS)."},
    {1037, "Tx/Rx freq in units of 100Hz.\nChanging this field updates both Tx and Rx values of R0.\nWhen freq hopping is enabled this value defines the start of the frequency band covered."},
    {1038, "Number of preamble bytes sent before the syncword.\nValid in the range 2 - 128."},
    {1039, "16 or 24bit hex value that defines the sync word.\n(Note that this value is inserted into R5 on the KXR8853/59 and R11 on the KXR8857 with a right-shift of 1 bit and the last preamble bit is inserted at the top.)"},
    {1040, "Timer value that defines where the start of a transmission occurs in relation to the end of the previously received packet.\nTime units are 256/FCPUcore = 1/24576s.\nSufficient time must be allowed for the CPU to process the received packet and prepare the response.\nValid range is 10-255. Default value is 122 (5ms)."},
    {1041, "Number of times the channel RSSI is sampled when determining whether the channel is clear.\nThis * the measurement period below should span more than the Tx/Rx turnaround time.\nValid in the range 1 - 255."},
    {1042, "Carrier Sense Multiple Access\n(Clear Channel Assessment / Listen Before Tx)\n\nWhen enabled, the protocol checks that the channel is clear before transmitting.\n(Also see PHY settings for RSSI threshold and CCA)."},
    {1043, "Period between RSSI measurements.\nThis * the number of measurements above should span more than the Tx/Rx turnaround time.\nTime units are 256/FCPUcore = 1/24576s.\nValid in the range 1 - 255."},
    {1044, "Value in dBm used by the protocol to determine when the channel is clear.\nValid in the range -127 to 0 dBm."},
    {1045, "Hop channel spacing in units of 100Hz.\nValid in the range 1 to 5000."},
    {1046, "Set the max packet size limit. Reducing the max packet size saves RAM, particularly in the BS.\n(In PER test mode this defines the test packet length.)\nValid in the range 2 to 240 (22 to 240 in PER mode)."},
    {1047, "Defines how many DL messages may be queued in the BS for transmission.\nValid in the range 1 - 128."},
    {1048, "Write the current configuration to the target board's EEPROM.\n\nThis will take > 10s to complete so please do nothing until it has. (Completion is reported in the main log window)."},
    {1049, "Number of times the protocol will re-attempt CCA before reporting TX FAILED to the application layer.\nValid in the range 1 - 32."},
    {1050, "Having failed to gain access to the channel, the protocol backs off for a random time before re-attempting CCA.\nThis specifies the minimum time in RTC ticks (1/128 sec).\nValid in the range 50(approx) to 32767."},
    {1051, "This defines the span between the minimum and maximum backoff times. Units are approx. seconds (127/128s)\nValid in the range 1 to 255."},
    {1053, "Length of sync word in bytes.\nValues allowed are 2 or 3."},
    {1054, "Number of times the MAC will attempt to re-send the packet before reporting TX FAILED to the application layer.\nValid in the range 1 - 32."},
    {1055, "If checked, the protocol will drop back to CCA after failing for max retries to hear an ACK.\nIf not checked, the protocol will report TX FAILED to the application layer."},
    {1057, "Must be checked ONLY for the network BS."},
    {1058, "7bit (decimal) number that is XORd with the lower bits of the slot number to define the hop sequence.\nIn FCC mode 7bits are used, in ETSI mode 6 bits are used."},
    {1059, "Number of minutes after which a locked EP decides that it should wake up and listen for beacons.\nRe-acquisition of hop sync must be done sufficiently often to keep timebase drift under control (depends on CPU XTAL accuracy).\nValid in the range 1 to 32767."},
    {1060, "When hopping is enabled the BS has to send beacons so that the EP units can achieve sequence lock.\nThis defines how many slots apart these are sent (* 0.375s for FCC or 0.3125s for ETSI).\nValid in the range 1 - 255."},
    {1061, "An EP determines the timing of a beacon from the end of the beacon packet. This is the adjustment needed to correctly align the EP's idea of where each slot starts based on the END of the beacon packet last received.\nUnits are RTC ticks (1/128sec) and should be increased as the the beacon packet length increases.\nValid in the range 0 to 48."},
    {1066, "PA level. Changing this value will update the PA field in R2 and re-calculate the ramp values for those devices that do not support PA ramping natively.\nValid in the range 0 (off) to 63 (+13dBm)"},
    {1069, "Reads the Tx duty cycle back from the target board.\n(Duty cycle is integrated over a sliding 1-hour period as per ETSI spec.)"},
    {1070, "When checked, the protocol s/w uses the CLK output from the KXR885x to time data transmission.\n(Note: This is only possible in GFSK mode. The KXR8857, however, provides this CLK in all modes. Setting this incorrectly can cause the target s/w to hang.)"},
    {1072, "Reset the target board remotely.\nThis is necessary in order for new configuration values to come into effect.\n(Note: It is also possible to reset the target by pressing the S1/Reset button on the target board.)"},
    {1076, "Value determined by modulation type and modulation parameters in R2."},
    {1077, "Demodulator type defined in R4 (chip type dependent)"},
    {1078, "Value determined by R1 for the KXR8853/59 and by R4 for the KXR8857."},
    {1079, "Check to turn on AFC.\nThis affects the AFC enable bit in R11.\n(R11 must contain an appropriate AFC coefficient.)"},
    {1080, "Check to enable software PA power ramping.\n(This improves the spectral purity of transmissions.)\nThis option is not required for the KXR8857 as this has PA ramping support in hardware. See R2."},
    {1087, "Read all the configuration values back from the target board's EEPROM.\n\nThis will take > 10s to complete so please do nothing until it has. (Completion is reported in the main log window)."},
    {1088, "BYTE address (in hex) of the target EEPROM data WORD.\n(Note that EEPROM words fall on byte addresses that are multiples of 4.)\nAddresses are valid in the range 0x00 to 0xFC and non-multiples of 4 will be rounded down."},
    {1089, "32bit hex word read back from or to be programmed into the EEPROM.\n(Remember that Keil-C data byte order is BIG-endian.)"},
    {1090, "Read 32bit word from specified EEPROM address."},
    {1091, "Write 32bit word to the specified EEPROM address.\n(Note that EEPROM bits can only be programmed from 1 to 0 so it is often necessary to erase the word before programming.)"},
    {1092, "Erase EEPROM word to all 1s."},
    {1093, "Erase entire target EEPROM (addresses 0x00 to 0xFC)."},
    {1094, "Opens the target EEPROM editor.\nThis allows individual words to be read and modified. Useful for quick changes.\n(It is helpful to have a printout of the EEPROM map to hand. See config.h.)"},
    {1100, "Synth N register value for Rx mode.\n(This should include the IF freq offset.)"},
    {1101, "Synth R and VCO register."},
    {1102, "Tx modulation and PA level."},
    {1103, "Rx clock register."},
    {1104, "Demod setup register."},
    {1105, "KXR8853/59: Sync word register.\n(Note: The protocol requires the value in this reg to be right shifted 1 place and the last preamble bit to be inserted at the top. The sync word field in this GUI takes care of this.)\nKXR8857: IF filter cal."},
    {1106, "KXR8853/59: Correlator / demodulator register.\nKXR8857: IF filter fine cal."},
    {1109, "AGC register."},
    {1110, "KXR8853/59: AGC2 register.\nKXR8857: AFC register."},
    {1111, "KXR8853/59: AFC register.\nKXR8857: Sync word register.\n(Note: The protocol requires the value in this reg to be right shifted 1 place and the last preamble bit to be inserted at the top. The sync word field in this GUI takes care of this.)"},
    {1112, "KXR8853/59: Test register.\nKXR8857: Sync detect pin and mode register."},
    {1113, "KXR8853/59: Offset removal and signal gain.\nKXR8857: TFSK/4FSK and Viterbi register."},
    {1200, "Synth N register value for Tx mode.\n(This is independent from the Rx value so that split-frequency operation may be achieved if needed.)"},
    {1401, "Chip type selection.\n(This also modifies the behaviour of any chip-dependent controls in this dialog.)"},
    {1402, "Chip type selection.\n(This also modifies the behaviour of any chip-dependent controls in this dialog.)"},
    {1403, "Chip type selection.\n(This also modifies the behaviour of any chip-dependent controls in this dialog.)"},
    {1405, "Chip type selection.\n(This also modifies the behaviour of any chip-dependent controls in this dialog.)"},
    {1450, "Drop-down list of predetermined demo configurations.\nUsers can also enter their own hex value 0xAABBCCDD.\nAA = FF to disable proto, 00 to enable.\nBB = Demo control flags\nCC = Repeat period in seconds\nDD = Demo type."},
    {1451, "Update just the demo select word in the target's EEPROM."},
    {1452, "No hopping: Single freq system.\nFCC hopping: 128 freq system with 0.375s slot period.\nETSI hopping: 64 freq system with 0.3125s slot period.\nDebug modes are for lab and/or compliance testing."},
    {1453, "Opens the user guide.\n(Requires a .pdf viewer to be installed.)"},
    {1455, "Opens the PER (packet error rate) test dialog."},
    {1463, "Opens a dialog box that allows test messages to be typed in and sent."},
    {1465, "Number of packets to send in one cycle of the PER (packet error rate) test.\nValid in the range 0 - 65535 (0 will run test forever)."},
    {1466, "This is needed when the link quality is so bad that the last PER test packet is not received. The user should click this after the last PER packet is *known* to have been sent."},
    {1467, "Define the maximum time the CPU will spend in hardware sleep mode when it has nothing to do.\nUnits are RTC timer ticks (1/128 sec).\nA value less than 40 (MIN_SLEEP_PERIOD) will result in the CPU never entering hardware sleep. (A BS needing to support high bit rates will automatically be set to this.)\nValid in the range 0 to 30720 ticks (240sec)."},
    {1470, "Modulation type (defined in R2)."},
};

}  // namespace

// Finds the tip by binary search and returns a view of the table's own literal, so the caller has
// nothing to free. An id without an entry gives an empty view, which the tool-tip filter answers
// by hiding the tip that is up. Example: for 1009 the search stops at 1011, the first id not below
// it; the ids differ, so the result is empty.
std::string_view ToolTipText(int control_id)
{
    // One past the last entry, 1470. The search returns it for a larger id such as 1500.
    const auto end = std::end(kTips);
    // lower_bound calls the comparison with the table entry first and the sought value second, so
    // the two parameters have different types and no Tip has to be built for the search.
    const auto it = std::lower_bound(std::begin(kTips), end, control_id,
                                     [](const Tip& tip, int id) { return tip.id < id; });
    // The search reports a place, not a match. The end test has to come first, since reading
    // it->id past the last entry would be undefined; the second test rejects a place held by a
    // neighbouring id.
    if (it == end || it->id != control_id)
        return {};
    // The view's length is counted up to the terminating zero, which stays outside it, so the
    // display time below is based on the characters of the text alone.
    return it->text;
}

// Gives the time a tip stays up: two seconds plus 35 ms per byte, so a longer text stays longer.
// "Start and stop logging to file." has 31 characters and gets 2000 + 35 * 31 = 3085 ms. An empty
// text gets 2000, which toolTipFor still stores although no tip is then shown.
int ToolTipDelayMs(std::string_view text)
{
    // The size is cast before the multiplication so that the sum is done in int, the return type,
    // and not in the unsigned type of size(). Blanks and line breaks count like other characters.
    return 2000 + 35 * static_cast<int>(text.size());
}

// Fills lines greedily: words are added while the measured line stays within max_width, and breaks
// already in the text are kept. With a measure that counts characters and a width of 5, "aa bb cc"
// becomes "aa bb" and "cc", because adding "cc" would make 8. A single word wider than max_width
// is not split, so a result line can exceed the limit. Empty text gives an empty string.
std::string WrapToWidth(std::string_view text, int max_width,
                        const std::function<int(std::string_view)>& measure)
{
    std::string out;
    // Index of the first character of the paragraph being wrapped. It equals text.size() when the
    // text ends in a break; find then reports npos and substr gives an empty view instead of
    // throwing, so the closing break is preserved.
    std::size_t start = 0;
    while (true) {
        // npos marks the last paragraph: the substr below then takes the rest of the text and the
        // loop ends after writing it.
        const std::size_t nl = text.find('\n', start);
        const std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // Words are kept with the blanks that follow them, so a line that fits is unchanged.
        std::string current;
        // At the top of the inner loop, current holds the output line being filled and pos the
        // next unread character. A round moves pos over a word, a run of blanks or both, so the
        // loop comes to an end. An empty paragraph skips it and still gets its break below.
        std::size_t pos = 0;
        while (pos < line.size()) {
            // If the paragraph begins with a blank, the word found is empty. current then stays
            // empty through the width test, and the blank loop copies the indentation into it.
            std::size_t word_end = line.find(' ', pos);
            if (word_end == std::string_view::npos)
                word_end = line.size();
            const std::string_view word = line.substr(pos, word_end - pos);
            // A copy, because current has to survive unchanged when the longer line turns out too
            // wide. The whole candidate is measured instead of adding up word widths, so the
            // blanks between the words count as well.
            std::string candidate = current;
            candidate += word;
            // With nothing in current the word is taken whatever its width; without that check, a
            // too wide word at the start of a paragraph would put an empty line in front of
            // itself. A width equal to max_width still fits.
            if (!current.empty() && measure(candidate) > max_width) {
                // Blanks at a wrap are dropped, so the finished line has no trailing space and the
                // next one begins with a word. Blanks at the end of a paragraph do not come
                // through here and are kept.
                while (!current.empty() && current.back() == ' ')
                    current.pop_back();
                out += current;
                out += '\n';
                // The word that did not fit opens the next line. It has not been measured on its
                // own, which is how a word wider than the limit gets through whole.
                current.assign(word);
            } else {
                current = std::move(candidate);
            }
            pos = word_end;
            // Blanks are copied one for one, which keeps double spaces where no wrap falls. Their
            // width is tested when the next word arrives, so blanks at the end of a paragraph
            // cannot cause a wrap.
            while (pos < line.size() && line[pos] == ' ') {
                current += ' ';
                ++pos;
            }
        }
        // The last line of the paragraph is still in current when the inner loop ends, since the
        // loop writes a line out just when the following word overflows it.
        out += current;
        if (nl == std::string_view::npos)
            break;
        out += '\n';
        start = nl + 1;
    }
    return out;
}

}  // namespace hostdlg
