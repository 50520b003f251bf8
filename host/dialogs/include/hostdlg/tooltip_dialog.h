// The base of the host's dialogs: every control that carries a control id
// explains itself in a tool tip, the help text of that id, wrapped to 300
// pixels and shown for 2000 + 35 ms per character. The base also keeps Enter
// from pressing a button the user did not choose.
#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace hostdlg {

// Identifies a dialog to the program when a command's reply comes back.
using ReplyTo = std::uint32_t;

// The control id of a widget (0 when it has none).
void setControlId(QWidget* widget, int id);
int controlId(const QWidget* widget);

// The tip of a control: its help text wrapped as shown, and how long it stays up.
struct ToolTip {
    QString text;  // empty: no tip
    int delayMs = 2000;
};
ToolTip toolTipFor(const QWidget* control);

// Gives every control of a window that carries a control id its tip. For a
// window that does not derive from CToolTipDlg (the main dialog): set the
// controls' ids, then call this once.
void enableToolTips(QWidget* window);

class CToolTipDlg : public QDialog {
    Q_OBJECT
public:
    explicit CToolTipDlg(QWidget* parent = nullptr);

    // The token this dialog's commands carry, unique in the process.
    ReplyTo replyTo() const { return replyTo_; }

    using Tip = ToolTip;
    Tip tipFor(const QWidget* control) const { return toolTipFor(control); }

    // The widget with a control id, or nullptr.
    QWidget* control(int id) const;

protected:
    // Enter or Return: a focused button is pressed (the user chose it), but
    // not one that only got the focus because the window opened on it; there
    // and elsewhere enterPressed() decides. Escape rejects.
    void keyPressEvent(QKeyEvent* event) override;
    // What Enter does away from a button; the base does nothing.
    virtual void enterPressed() {}
    // Call once the controls exist: they get their tips and lose Qt's
    // automatic default buttons.
    void enableToolTips();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Runs handler when the focus leaves the widget for another control: not
    // when a message box or another window takes the focus, and not while a
    // leave handler of this dialog is already running.
    void onFocusLeave(QWidget* widget, std::function<void()> handler);
    // Runs the leave handler of the focused control; false when it has none.
    bool runFocusLeave();
    // Puts the focus back into a box with all its text selected.
    static void returnFocus(QWidget* box);

private:
    void leave(QObject* widget);

    ReplyTo replyTo_;
    // The button the window's activation focused before the user chose any.
    QPointer<QWidget> unchosenButton_;
    std::set<const QObject*> chosenButtons_;
    std::map<QObject*, std::function<void()>> leaveHandlers_;
    bool leaving_ = false;
};

}  // namespace hostdlg
