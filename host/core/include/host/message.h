// A message box that a host algorithm asks its window to show. Algorithms
// return these in the order they must appear; the window only shows them.
#pragma once

#include <string>
#include <vector>

namespace host {

enum class MessageIcon { None, Stop, Question, Exclamation, Information };
enum class MessageButtons { Ok, OkCancel, YesNo };

struct Message {
    std::string text;
    std::string caption;  // empty: the program's title
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;

    bool operator==(const Message&) const = default;
};

// The "Error" box with the stop icon that every refused entry shows.
Message ErrorMessage(std::string text);

// What an entry handler did: whether the entry was taken and what to show.
struct EntryResult {
    bool taken = true;
    std::vector<Message> messages;
};

}  // namespace host
