// Help texts of the host's dialog controls, looked up by control id, and how
// long a tip stays up and how it is wrapped.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hostdlg {

// The help text of a control id; empty for a control without one.
std::string_view ToolTipText(int control_id);

// How long a tip stays up: 2000 ms plus 35 ms per character.
int ToolTipDelayMs(std::string_view text);

// Tips are wrapped to this width in pixels; their own line breaks stay.
inline constexpr int kToolTipMaxWidth = 300;

// Breaks each line of text at blanks so that no line measures wider than
// max_width (a single word wider than that keeps a line of its own).
// measure gives the width of a piece of text.
std::string WrapToWidth(std::string_view text, int max_width,
                        const std::function<int(std::string_view)>& measure);

}  // namespace hostdlg
