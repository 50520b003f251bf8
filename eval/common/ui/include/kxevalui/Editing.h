// Entry controls with the programs' typing rules, which Qt's defaults break:
//  - an editable list takes typed text as text only: it never adds an entry
//    (Qt inserts on Enter), completes one, or selects the entry whose text was
//    typed (Qt does on leaving the box); only a choice from the list selects;
//  - a typing limit stops the user's keys, never text set from code (Qt's
//    maxLength cuts both): the box's handler decides what a longer text means.
#pragma once

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

namespace kxeval {

QComboBox* makeEditableList(QWidget* parent, const char* name, const std::vector<std::string>& items);
// At most `characters` characters can be typed; deleting is always allowed.
void limitTyping(QLineEdit* box, int characters);

}  // namespace kxeval
