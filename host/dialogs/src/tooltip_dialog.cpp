#include "hostdlg/tooltip_dialog.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QToolTip>

#include <atomic>

#include "hostdlg/tooltips.h"

namespace hostdlg {

namespace {

constexpr const char* kControlIdProperty = "kxControlId";

std::atomic<ReplyTo> nextReplyTo{1};

}  // namespace

void setControlId(QWidget* widget, int id) { widget->setProperty(kControlIdProperty, id); }

int controlId(const QWidget* widget)
{
    const QVariant v = widget->property(kControlIdProperty);
    return v.isValid() ? v.toInt() : 0;
}

CToolTipDlg::CToolTipDlg(QWidget* parent) : QDialog(parent), replyTo_(nextReplyTo++) {}

QWidget* CToolTipDlg::control(int id) const
{
    const auto widgets = findChildren<QWidget*>();
    for (QWidget* w : widgets)
        if (controlId(w) == id)
            return w;
    return nullptr;
}

ToolTip toolTipFor(const QWidget* control)
{
    const int id = control ? controlId(control) : 0;
    const std::string_view text = id ? ToolTipText(id) : std::string_view{};
    ToolTip tip;
    tip.delayMs = ToolTipDelayMs(text);
    if (text.empty())
        return tip;
    const QFontMetrics metrics(QToolTip::font());
    const std::string wrapped =
        WrapToWidth(text, kToolTipMaxWidth, [&metrics](std::string_view piece) {
            return metrics.horizontalAdvance(
                QString::fromLatin1(piece.data(), static_cast<qsizetype>(piece.size())));
        });
    tip.text = QString::fromLatin1(wrapped.data(), static_cast<qsizetype>(wrapped.size()));
    return tip;
}

namespace {

// Answers the tool-tip request of every control it watches.
class ToolTipFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || controlId(widget) == 0)
            return false;
        const ToolTip tip = toolTipFor(widget);
        if (tip.text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip.text, widget,
                               QRect(), tip.delayMs);
        return true;
    }
};

}  // namespace

void enableToolTips(QWidget* window)
{
    static const QString name = QStringLiteral("kxToolTipFilter");
    QObject* filter = window->findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new ToolTipFilter(window);
        filter->setObjectName(name);
    }
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets)
        if (controlId(w) != 0)
            w->installEventFilter(filter);
}

void CToolTipDlg::enableToolTips()
{
    const auto widgets = findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // A dialog would otherwise make its first button the one Enter presses.
            button->setAutoDefault(false);
            button->setDefault(false);
            button->installEventFilter(this);
        }
    }
    hostdlg::enableToolTips(this);
}

void CToolTipDlg::onFocusLeave(QWidget* widget, std::function<void()> handler)
{
    leaveHandlers_[widget] = std::move(handler);
    // The controls live as long as the dialog, so the map never outlives them.
    widget->installEventFilter(this);
}

void CToolTipDlg::leave(QObject* widget)
{
    const auto it = leaveHandlers_.find(widget);
    if (it == leaveHandlers_.end() || leaving_)
        return;
    leaving_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{leaving_};
    const auto handler = it->second;  // the handler may replace the map's entry
    handler();
}

bool CToolTipDlg::runFocusLeave()
{
    QWidget* w = focusWidget();
    // An editable list's text box reports the list's own leave.
    if (w && !leaveHandlers_.count(w) && w->parentWidget() &&
        qobject_cast<QComboBox*>(w->parentWidget()))
        w = w->parentWidget();
    if (!w || !leaveHandlers_.count(w))
        return false;
    leave(w);
    return true;
}

void CToolTipDlg::returnFocus(QWidget* box)
{
    box->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->selectAll();
    else if (auto* list = qobject_cast<QComboBox*>(box); list && list->lineEdit())
        list->lineEdit()->selectAll();
}

bool CToolTipDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        // The window's activation puts the focus on its first control (the
        // PER dialog's only button); that is not the user choosing it. A later
        // activation gives back the focus without undoing the user's choice.
        const bool activation = event->type() == QEvent::FocusIn &&
                                static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        if (activation && !chosenButtons_.count(button)) {
            unchosenButton_ = button;
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
            chosenButtons_.insert(button);
            if (unchosenButton_ == button)
                unchosenButton_ = nullptr;
        }
    }
    if (event->type() == QEvent::FocusOut && leaveHandlers_.count(watched)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box, a menu or another window taking the focus is not the
        // user leaving the box; the box still has the focus within the dialog.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason) {
            // The box finishes losing the focus first (a line edit drops its
            // selection), so that the handler can put the focus back with the
            // text selected.
            watched->event(event);
            leave(watched);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CToolTipDlg::keyPressEvent(QKeyEvent* event)
{
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && button != unchosenButton_) {
            if (button->isEnabled())
                button->click();
        } else {
            enterPressed();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace hostdlg
