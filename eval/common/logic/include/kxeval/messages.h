// Messages that a calculation asks its window to show, in order.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kxeval {

// A refusal means the entry (or the part of the calculation the message names)
// was not stored; after a warning the values were stored or the work went on.
enum class MessageKind { Refusal, Warning };

// None is a plain box with an OK button only.
enum class MessageIcon { None, Exclamation, Stop, Information };

struct Message {
    MessageKind kind = MessageKind::Warning;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    // The box's caption; empty means the program's title.
    std::optional<std::string> caption;
    // Beep before the box is shown.
    bool beep = false;
    // A refusal of the entry being typed that the program adds to guard its
    // fields: it marks the box while the user types and is shown when the
    // user leaves the box (see kxevalui/Editing.h).
    bool untilLeft = false;

    friend bool operator==(const Message&, const Message&) = default;
};

using Messages = std::vector<Message>;

// True when any message of the list is a refusal.
bool anyRefusal(const Messages& messages);

// The two kinds of message; without an icon a plain box with an OK button.
Message refusal(std::string text, MessageIcon icon = MessageIcon::None,
                std::optional<std::string> caption = std::nullopt, bool beep = false);
// A refusal of an entry, shown when the user leaves the box (untilLeft).
Message entryRefusal(std::string text, MessageIcon icon = MessageIcon::None);
Message warning(std::string text, MessageIcon icon = MessageIcon::None,
                std::optional<std::string> caption = std::nullopt, bool beep = false);

// One text of several sentences, each ended: a part that does not end in ".",
// "!" or "?" (before a closing quote or bracket) gets a full stop. Empty parts
// are left out. Every message made by joining a reason into a text of its own
// is made with it, so a reason given without its full stop (some of the
// programs' texts have none) does not run into the next sentence.
std::string sentences(std::initializer_list<std::string_view> parts);

}  // namespace kxeval
