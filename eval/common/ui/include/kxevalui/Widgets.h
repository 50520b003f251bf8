// Small helpers that give Qt controls the event rules the windows rely on:
// a list filled with no selection and no event, option buttons that fire when
// selected, scroll bars that fire when released.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QString>

#include "kx/forms/clicklabel.h"
#include "kx/forms/regcaption.h"
#include "kx/forms/toggle.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPushButton;
class QRadioButton;

namespace kx::forms {
class Form;
}

namespace kxeval {

template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QComboBox* makeList(QWidget* parent, const char* name, const std::vector<std::string>& items);
kx::forms::RegisterCaption* makeCaption(QWidget* parent, const char* name);
// A scroll bar the user sets: it takes the focus and answers the arrow and page keys.
QScrollBar* makeScroll(QWidget* parent, const char* name, Qt::Orientation orientation, int min,
                       int max, int value);
// A label that shows its text as it stands (runs of blanks, trailing blanks,
// spellings), never as rich text.
QLabel* makePlainLabel(std::string_view text, QWidget* parent, const char* name = nullptr);
// A label for a text of any length, such as a folder path: the window never
// grows with it. What does not fit is left out in the middle ("/home/…/regs");
// text() keeps it whole (give it as the tool tip too).
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    // The text as the label draws it at its width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
// A button whose click closes its window and does nothing else; Escape presses it.
QPushButton* makeCloseButton(kx::forms::Form* form, const char* caption, const char* name);
// Click of a list: runs when the selected index changes (also from code).
void onChosen(QComboBox* list, std::function<void(int)> handler);
// Click of an option button: runs when it becomes selected.
void onSelected(QRadioButton* option, std::function<void()> handler);
// Change of a scroll bar: runs when its value changes, not while dragged.
void onReleasedValue(QScrollBar* bar, std::function<void(int)> handler);

}  // namespace kxeval
