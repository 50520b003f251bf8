// The receiver dialogs' calculations: the advanced demodulator (correlator K,
// discriminator, post-demodulator bandwidth, clock dividers), AFC, AGC and
// sync-word detection. Each function stores what it computed in the field set
// (or nothing, when its messages hold a refusal) and returns the texts the
// window shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kxr8857/fields.h"
#include "kxeval/messages.h"
#include "kxr8857/shared_values.h"

namespace kxr8857 {

// The R4 K parity bit and half-parity field for correlator K.
void kParityWrites(std::int32_t k, std::vector<FieldWrite>& writes);

// ---------------------------------------------------------------- demodulator

inline constexpr int kLargestDiscriminator = 1023;  // a 10-bit field
inline constexpr int kDiscriminatorWarning = 660;
inline constexpr int kLargestPostDemod = 1023;
// The warning above kDiscriminatorWarning; a variant names its own datasheet.
inline constexpr const char* kDiscriminatorTooWide =
    "Largest Discrim B/W setting is 660. You will need to increase the demod clock to increase the disrcim "
    "b/w. See notes on register 4 in KX8857 Datasheet";

// The three correlator labels (K value, discriminator bandwidth, centre
// frequency). A label whose divisor is 0 stays empty.
struct CorrelatorLabels {
    std::string k;
    std::string bandwidth;
    std::string centre;
    friend bool operator==(const CorrelatorLabels&, const CorrelatorLabels&) = default;
};
CorrelatorLabels correlatorLabels(std::int32_t k, const Kxr8857Fields& fields, const SharedValues& values);

struct DemodStep {
    kxeval::Messages messages;
    // Set when the correlator labels are to be refreshed.
    std::optional<CorrelatorLabels> labels;
};

// The discriminator value for K into R4 with K's parity. A value above 660
// warns and is stored; one above 1023 (or beyond a 16-bit number) is refused
// and nothing is stored.
kxeval::Messages storeDiscriminator(std::int32_t k, Kxr8857Fields& fields, const SharedValues& values,
                            std::string_view tooWide = kDiscriminatorTooWide);

// The discriminator list's entry `index`: the multiplier, then (correlator
// demodulator and a deviation above 0) K from the deviation, R4 and the labels.
DemodStep discriminatorChosen(int index, Kxr8857Fields& fields, SharedValues& values,
                              std::string_view tooWide = kDiscriminatorTooWide);
// K one up or one down. K never goes below 1 nor beyond 16 bits; with a
// deviation above 0 the discriminator and labels follow the new K, and a
// refused discriminator value leaves K as it was.
DemodStep kUp(Kxr8857Fields& fields, SharedValues& values, std::string_view tooWide = kDiscriminatorTooWide);
DemodStep kDown(Kxr8857Fields& fields, SharedValues& values, std::string_view tooWide = kDiscriminatorTooWide);

// The desired post-demodulator bandwidth box. Acts on 1 to 3 characters that
// read as a number; a negative entry or one whose setting is above 1023 is
// refused.
struct PostDemodResult {
    kxeval::Messages messages;
    bool stored = false;
    std::string dialogLabel;  // lblDemodBW of the dialog ("...kHz")
    std::string mainLabel;    // Main's lblDemodBW
    std::string fieldLabel;   // lblDemodBW_disp
};
PostDemodResult postDemodChange(std::string_view text, Kxr8857Fields& fields, const SharedValues& values);

// "R4_DB(20:29) = " and the post-demodulator field value.
std::string postDemodFieldLabel(const Kxr8857Fields& fields);

// The divider boxes and their clock labels as the dialog opens, and its
// achieved-bandwidth label from Main's post-demodulator caption. A divider of
// 0 leaves its clock label empty.
struct DemodDividers {
    std::string ifFilter, bbOffset, demod, cdr, seq;
    std::string ifFilterClock, bbOffsetClock, demodClock, cdrClock, seqClock;
    std::string demodBandwidth;  // the dialog's lblDemodBW
    friend bool operator==(const DemodDividers&, const DemodDividers&) = default;
};
DemodDividers demodDividers(const Kxr8857Fields& fields, const SharedValues& values, std::string_view mainDemodBw);

// ---------------------------------------------------------------- AFC

// A box handler's outcome: messages, whether it stored (then the caller
// assembles) and the label text it gives, if any.
struct BoxResult {
    kxeval::Messages messages;
    bool stored = false;
    std::optional<std::string> label;
};

// The range box: 1 to 3 characters, kHz, in steps of 0.5 kHz (label "= n").
BoxResult afcRangeChange(std::string_view text, Kxr8857Fields& fields);
// The scaling box: 1 to 4 characters.
BoxResult afcScalingChange(std::string_view text, Kxr8857Fields& fields);
// Main's Command8 caption for the AFC enable bit.
std::string afcCaption(bool enabled);

// ---------------------------------------------------------------- AGC

inline constexpr int kAgcLowMax = 63;
inline constexpr int kAgcHighMax = 80;

// The threshold boxes: 1 or 2 characters.
BoxResult agcLowChange(std::string_view text, Kxr8857Fields& fields);
BoxResult agcHighChange(std::string_view text, Kxr8857Fields& fields);
// Return's warnings for the two boxes (high first); an entry that is not a
// number counts as outside the limits.
kxeval::Messages agcReturnWarnings(std::string_view lowText, std::string_view highText);
// Main's Command9 caption for an AGC mode; nothing for another value.
std::optional<std::string> agcCaption(std::uint32_t mode);

// ---------------------------------------------------------------- sync word

BoxResult dplChange(std::string_view text, Kxr8857Fields& fields);
BoxResult matchingErrorsChange(std::string_view text, Kxr8857Fields& fields);
BoxResult syncPatternChange(std::string_view text, Kxr8857Fields& fields);
// Main's Command11 caption for a SWD mode; nothing for another value.
std::optional<std::string> swdCaption(std::uint32_t mode);

}  // namespace kxr8857
