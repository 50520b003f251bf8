// Entry controls with the programs' typing rules, which Qt's defaults break:
//  - an editable list takes typed text as text only: it never adds an entry
//    (Qt inserts on Enter), completes one, or selects the entry whose text was
//    typed (Qt does on leaving the box); only a choice from the list selects;
//  - a typing limit stops the user's keys, never text set from code (Qt's
//    maxLength cuts both): the box's handler decides what a longer text means.
//
// The entry rule, for every box whose handler acts on each change of its text
// (connect it with onEntry):
//  - the box's text is the value in effect, or the box is marked: its text in
//    red, the reason as its tool tip. Partial entries are marked, never
//    stopped;
//  - a refusal made for the box's sake (Message::untilLeft) does not interrupt
//    typing: it becomes the mark's reason. Other messages keep their moment;
//  - leaving a marked box returns it to the value in effect and says why. A
//    command is a leave: pressing any push button of the program's windows and
//    choosing a menu entry (leaveEntriesFirst) return every marked box first,
//    so no Update, calculation or file writer ever reads a text not in effect.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QLineEdit;
class QWidget;

namespace kxeval {

struct Message;

QComboBox* makeEditableList(QWidget* parent, const char* name, const std::vector<std::string>& items);
// Gives an existing list the editable-list rule above; leaves it with no entry chosen.
void makeEditable(QComboBox* list);
// At most `characters` characters can be typed; deleting is always allowed.
void limitTyping(QLineEdit* box, int characters);

// Connects the box's change handler under the entry rule; `caption` names the
// box in the messages. The box's text at this moment is in effect. Without a
// word from the handler, its text is taken unless a refusal was shown (or
// held) while it ran.
void onEntry(QLineEdit* box, std::string caption, std::function<void()> handler);
// The same for a box whose handler runs when the box is left (its LostFocus):
// a text the handler does not take returns to the value in effect at once,
// with the rule's message unless the handler showed one of its own.
void onLeave(QLineEdit* box, std::string caption, std::function<void()> handler);
// What a handler (or any calculation that read the box) says of the box's
// current text: taken (now in effect) or not taken, with why (may be empty).
void entryTaken(QLineEdit* box);
void entryNotTaken(QLineEdit* box, const std::string& why = {});
void entryVerdict(QLineEdit* box, bool taken);
// Sets the text from code without running the handler (whose work is done):
// the text is in effect.
void setTextInEffect(QLineEdit* box, const std::string& text);
bool entryMarked(const QLineEdit* box);
// The text in effect of a box under the rule (its text when not marked).
std::string textInEffect(const QLineEdit* box);
// True when `m` is held as the reason of the box whose handler is running
// (the caller then does not show it); every refusal seen meanwhile marks it.
bool holdForEntry(const Message& m);
// Returns every marked box to its value in effect, each with a message; false
// when there was one.
bool leaveEntries();
// The command leaves marked boxes before it runs. For a menu entry, call
// before its handler is connected.
void leaveEntriesFirst(QAction* entry);
void leaveEntriesFirst(QAbstractButton* button);
// Every push button under `window`.
void leaveEntriesOnButtons(QWidget* window);
template <class W>
W leavingEntries(W window)
{
    leaveEntriesOnButtons(window.get());
    return window;
}

}  // namespace kxeval
