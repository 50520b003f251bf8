// Handlers with the programs' control semantics: a control's handler runs when
// its value changes, whether the user or the code changed it, and not when it
// stays the same. onChange() connects one the right way for each kind of control,
// avoiding Qt's traps:
//  - combo box: a list with "no selection" (-1) is a real state; fillList() fills
//    it without an event and leaves it at -1;
//  - option button: the handler runs when it becomes selected (toggled(true)),
//    not on clicks; clearOptions() leaves a group with none selected;
//  - scroll bar: the handler runs when the thumb is released, not while dragged;
//    the bar takes the focus, and each arrow, page, Home or End key runs the
//    handler once, as a release does.
// The handler lives as long as the control.
#pragma once

#include <QStringList>

#include <functional>

class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace kx::forms {

class Toggle;
class Selector;

using Handler = std::function<void()>;

void onChange(QLineEdit *box, Handler handler);        // text changed
void onChange(QComboBox *list, Handler handler);       // index changed ("Click")
void onChange(QCheckBox *box, Handler handler);        // checked or cleared ("Click")
void onChange(QRadioButton *option, Handler handler);  // became selected ("Click")
void onChange(QAbstractSlider *bar, Handler handler);  // position changed, on release
void onChange(Toggle *toggle, Handler handler);        // Toggled
void onChange(Selector *selector, Handler handler);    // Turned

// A bar the user sets takes the focus (Tab, click), shows it with a frame, and
// its arrow keys move the thumb the way they point; onChange does this for
// every bar it connects, and a bar read only later (no handler) needs it too.
void takeKeyboard(QAbstractSlider *bar);

// Replaces a list's items without running its handler; leaves no selection.
void fillList(QComboBox *list, const QStringList &items);
// Clears every option button placed directly in container (one option group),
// so that none is selected. Handlers do not run (none became selected).
void clearOptions(QWidget *container);

}  // namespace kx::forms
