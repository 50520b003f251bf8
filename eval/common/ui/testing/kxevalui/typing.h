// The user at an entry box, offscreen: keys typed one by one (each runs the
// box's change handler, as typing does), the box emptied with the keyboard,
// and the box left (the focus moving on).
#pragma once

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

namespace kxeval::testing {

inline void pressKey(QWidget* w, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

inline void typeInto(QLineEdit* box, const QString& text)
{
    for (QChar c : text)
        pressKey(box, c.toUpper().unicode(), QString(c));
}

// Selects the box's text and deletes it.
inline void emptyBox(QLineEdit* box)
{
    box->selectAll();
    pressKey(box, Qt::Key_Backspace);
}

inline void leaveBox(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason)
{
    QFocusEvent out(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(w, &out);
}

}  // namespace kxeval::testing
