/*
 * Builds the messages that calculations hand back to be shown, marked as refusals or warnings so
 * that a caller can tell whether a list holds anything that stopped the work. The builders only
 * fill in a Message; showing it is left to the caller.
 */
#include "kxeval/messages.h"

#include <algorithm>
#include <utility>

namespace kxeval {

bool anyRefusal(const Messages& messages) {
    return std::any_of(messages.begin(), messages.end(),
                       [](const Message& m) { return m.kind == MessageKind::Refusal; });
}

Message refusal(std::string text, MessageIcon icon, std::optional<std::string> caption, bool beep) {
    return Message{MessageKind::Refusal, std::move(text), icon, std::move(caption), beep};
}

Message entryRefusal(std::string text, MessageIcon icon) {
    Message m = refusal(std::move(text), icon);
    m.untilLeft = true;
    return m;
}

// Drops trailing blanks and empty parts, then joins the rest with single spaces. A full stop is
// added unless the part already ends in one of .!? either bare or just inside one closing quote or
// bracket: "Not saved " and "See (a.)" give "Not saved. See (a.)".
std::string sentences(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
            part.remove_suffix(1);
        if (part.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += part;
        std::string_view end = part;
        if (end.back() == '"' || end.back() == ')')
            end.remove_suffix(1);
        if (end.empty() || std::string_view(".!?").find(end.back()) == std::string_view::npos)
            out += '.';
    }
    return out;
}

Message warning(std::string text, MessageIcon icon, std::optional<std::string> caption, bool beep) {
    return Message{MessageKind::Warning, std::move(text), icon, std::move(caption), beep};
}

}  // namespace kxeval

#include "kxeval/rate_messages.h"

namespace kxeval {

Message jitterWarning() {
    return warning("Clock Recovery Frequency and (32 x Desired Datarate) have more than 3% difference.. Less than "
                   "2% difference is reccomended",
                   MessageIcon::Information, std::string("Excessive Jitter Warning"));
}

}  // namespace kxeval
